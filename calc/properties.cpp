// Partial molar volumes, thermal expansion, densities and gas fraction of the melt, and the end of the
// calculation: texture, liquidus, viscosities with their crystal and bubble corrections, the TAS record.
#include "properties.h"

#include <cmath>
#include <string>

#include "calculator.h"
#include "fault.h"
#include "presentation.h"

namespace velmora {

namespace {

// Volume linear in temperature through its 900 and 1250 degree values, never below the 900 degree value.
double meltVolume(double v900, double v1250, double temperatureC) {
    const double v = v1250 + (temperatureC - 1250) * ((v1250 - v900) / 350);
    return v < v900 ? v900 : v;
}

// Mineral expansion a1 Tk + a0 - a2 / Tk^2, 1/K, as a 32-bit value.
float expansion(double a1, double a0, double a2, double tk) {
    double alpha = a1 * tk + a0;
    if (a2 != 0) alpha = alpha - fdiv(a2, tk * tk);
    return f32(alpha);
}

// The nineteen displayed normative minerals with their densities (g/cm3), in display order.
struct DensityTerm {
    double CipwNorm::*mineral;
    double density;
};
constexpr DensityTerm kMineralDensity[] = {
    {&CipwNorm::quartz, 2.65},   {&CipwNorm::corundum, 4},        {&CipwNorm::orthoclase, 2.55},
    {&CipwNorm::albite, 2.6},    {&CipwNorm::anorthite, 2.73},    {&CipwNorm::leucite, 2.44},
    {&CipwNorm::nepheline, 2.6}, {&CipwNorm::diopside, 3.25},     {&CipwNorm::hypersthene, 3.3},
    {&CipwNorm::acmite, 3.48},   {&CipwNorm::wollastonite, 2.85}, {&CipwNorm::olivine, 3.25},
    {&CipwNorm::magnetite, 5.2}, {&CipwNorm::ilmenite, 4.9},      {&CipwNorm::hematite, 5.1},
    {&CipwNorm::sphene, 3.5},    {&CipwNorm::rutile, 4.25},       {&CipwNorm::apatite, 3.15},
    {&CipwNorm::calcite, 2.72},
};

// Texture and vesicularity from the crystal and size fields as written back by the read step.
void classifyTexture(Calculator& c) {
    Classification& k = c.state.classes;
    const double crystalsPercent = c.shownLeading(Ctl::txtPhi);
    const double sizeMm = c.shownLeading(Ctl::txtDm);
    if (c.setting() == Setting::Plutonic) {
        k.texture = "MAGMA";
        k.vesicularity = crystalsPercent > 1 && sizeMm > 1 ? "Phaneritic" : "Aphanitic";
        return;
    }
    const bool porphyritic = crystalsPercent > 1 && sizeMm > 0.5;
    const double vesicles = c.state.props.vesicleFraction;
    if (vesicles < 0.1) {
        k.texture = porphyritic ? "Porphyritic LAVA" : "Aphyric LAVA";
        k.vesicularity = "LAVA";
    } else if (vesicles < 0.5) {
        k.texture = porphyritic ? "Porphyritic  Vesicular LAVA" : "Aphyric  Vesicular LAVA";
        k.vesicularity = "Vesicular LAVA";
    } else {
        k.texture = porphyritic ? "Porphyritic  TEPHRA" : "Aphyric  TEPHRA";
        k.vesicularity = "TEPHRA";
    }
}

// Shaw ln(poise) of the melt: the whole melt at or above the liquidus, below it a blend with the residual
// melt weighted by the undercooling over 350 degrees (not bounded, so it extrapolates past 350).
double shawGlassLog(const Calculator& c) {
    const float liquidus = c.state.props.liquidusTemperature;
    const float temperature = c.state.cond.temperatureC;
    if (temperature >= liquidus) return VisShaw(c);
    const float f = f32((static_cast<double>(liquidus) - temperature) / 350);
    const float whole = VisShaw(c);
    double residual = 0;
    VisShawSub(c, residual);
    return residual * f + static_cast<double>(f32((1.0 - f) * whole));
}

}  // namespace

void ComputePartialMolarVolumes(Calculator& c) {
    const double t = c.state.cond.temperatureC;
    const double p = c.state.cond.pressureKbar;
    auto& v = c.state.props.partialMolarVolume;
    v[SiO2] = meltVolume(26.68, 26.77, t);
    v[TiO2] = 21;
    v[Al2O3] = meltVolume(37.44, 37.8, t);
    v[Fe2O3] = 52;
    v[FeO] = meltVolume(11.8, 12.5, t);
    v[MnO] = 14;
    v[MgO] = meltVolume(10.18, 11.15, t);
    v[CaO] = meltVolume(15, 16.05, t);
    v[Na2O] = meltVolume(25.45, 27.86, t);
    v[K2O] = meltVolume(39.15, 43.95, t);
    // Dissolved volatiles: one pressure-dependent volume for water and carbon dioxide.
    v[kVolH2O] = 0.084 * std::pow(p, 2) + (0.007 * (t - 900) + 24.7 - 1.5 * p) - 0.0014 * std::pow(p, 3);
    v[kVolCO2] = v[kVolH2O];
}

void CoefThermEx(Calculator& c) {
    const auto& x = c.state.molar.moleFraction;
    const auto& n = c.state.norm;
    auto& props = c.state.props;
    const bool alternate = c.alternateNorm;
    const double tc = c.state.cond.temperatureC;
    const double tk = c.state.cond.temperatureK;

    // Glass: additive expansion terms of the oxides.
    double glass = x[SiO2] * 0 + x[TiO2] * 32.3 + x[Al2O3] * 7.1;
    if (alternate)
        glass = glass + 35.5 * 0.7 * (x[Fe2O3] + x[FeO]);
    else
        glass = glass + x[Fe2O3] * 21.9 + x[FeO] * 21.9;
    glass = f32(glass + x[MnO] * 0);
    glass = f32(glass + x[MgO] * 23.3 + x[CaO] * 17.9 + x[Na2O] * 26.4 + x[K2O] * 26.7);
    if (alternate && c.feSeparation()) glass = f32(glass - 35.5 * 0.7 * (x[FeO] + x[Fe2O3]));
    props.glassExpansion = f32(fdiv(flog(1 + glass * 1e-5 * tc), tc));

    // Minerals: weight-averaged expansion of the normative assemblage.
    const float corundum = expansion(4.198e-9, 2.276e-5, 0.0897, tk);
    const float quartz = expansion(9.6581e-8, 1.417e-5, 1.6973, tk);
    const float orthoclase = expansion(3.549e-8, -9.7e-7, 0, tk);
    const float nepheline = expansion(4.1498e-8, 1.819e-5, 0, tk);
    const float leucite = expansion(-2.2071e-8, 6.515e-5, 0, tk);
    const float wollastonite = expansion(1.0096e-8, 2.474e-5, 0, tk);
    const float hercynite = expansion(1.9392e-8, 9.77e-6, 0, tk);
    const float olivine =
        alternate ? expansion(7.422e-9, 2.386e-5, 0.5381, tk) : expansion(1.153e-8, 3.034e-5, 0.0518, tk);
    const float magnetite = alternate ? 0.0f : expansion(8.0591e-8, -3.53e-6, 0, tk);
    const float ilmenite = expansion(3.482e-9, 2.689e-5, 0, tk);
    const float hematite = alternate ? 0.0f : expansion(3.8014e-8, 1.238e-5, 0, tk);
    const float calcite = expansion(3.3941e-8, 7.13e-6, 1.214, tk);
    const float albite = expansion(1.0271e-8, 2.199e-5, 0, tk);
    const float anorthite = expansion(5.97e-10, 1.394e-5, 0, tk);
    const float plagioclase = expansion(5.038e-9, 1.524e-5, 0.555, tk);
    constexpr float mullite = 1.67e-5f, diopside = 3.33e-5f, hypersthene = 3.27e-5f, acmite = 2.47e-5f,
                    rutile = 2.89e-5f, ironOxides = 3.54e-5f;

    const double w =
        f32(n.corundum + n.quartz + n.mullite + n.orthoclase + n.albite + n.anorthite + n.nepheline +
            n.leucite + n.diopside + n.hypersthene + n.acmite + n.wollastonite + n.hercynite + n.olivine +
            n.magnetite + n.ilmenite + n.hematite + n.rutile + n.calcite);
    auto share = [w](double mineral) { return fdiv(mineral, w); };
    double a =
        share(n.corundum) * corundum + share(n.quartz) * quartz + share(n.mullite) * mullite +
        share(n.orthoclase) * orthoclase + share(n.nepheline) * nepheline + share(n.leucite) * leucite +
        share(n.diopside) * diopside + share(n.hypersthene) * hypersthene + share(n.acmite) * acmite +
        share(n.wollastonite) * wollastonite + share(n.hercynite) * hercynite + share(n.olivine) * olivine +
        share(n.magnetite) * magnetite + share(n.ilmenite) * ilmenite + share(n.hematite) * hematite;
    if (alternate) a = a + share(f32(n.magnetite + n.hematite)) * ironOxides;
    a = f32(a + share(n.rutile) * rutile + share(n.calcite) * calcite);

    // Intermediate plagioclase expands unlike either end member.
    const double feldspar = n.albite + n.anorthite;
    const double albiteShare = feldspar > 0 ? n.albite / feldspar : 0;
    if (feldspar > 0 && albiteShare > 0.4 && albiteShare < 0.6)
        a = f32(a + share(feldspar) * plagioclase);
    else
        a = f32(a + share(n.albite) * albite + share(n.anorthite) * anorthite);
    props.mineralExpansion = a < 0 ? 0.0f : static_cast<float>(a);

    if (c.texts) showExpansion(c);
}

void ComputeDensities(Calculator& c) {
    const auto& x = c.state.molar.moleFraction;
    const auto& mw = c.state.molar.molecularWeight;
    const auto& vol = c.state.props.partialMolarVolume;
    const auto& cond = c.state.cond;
    auto& props = c.state.props;

    // Mole-fraction-weighted mean of the oxide densities M / V; P2O5 has no volume.
    double melt = 0;
    auto add = [&](OxideId id, std::size_t volumeIndex) {
        if (x[id] > 0) melt += fdiv(x[id] * mw[id], vol[volumeIndex]);
    };
    for (OxideId id : {SiO2, TiO2, Al2O3, Fe2O3, FeO, MnO, MgO, CaO, Na2O, K2O}) add(id, id);
    add(H2O, kVolH2O);
    add(CO2, kVolCO2);

    double weighted = 0, total = 0;
    for (const auto& term : kMineralDensity) weighted += term.density * (c.state.norm.*term.mineral);
    for (const auto& term : kMineralDensity) total += c.state.norm.*term.mineral;
    props.mineralDensity = fdiv(weighted, total);

    props.meltDensity = melt;
    const double crystals = cond.crystalFraction;
    props.particleDensity = melt * (1 - crystals) + props.mineralDensity * crystals;

    // Free water of a lava forms bubbles: water vapour as an ideal gas beside the melt, by volume.
    props.gasVolumeFraction = 0;
    if (c.state.water.excessWater > 0 && c.setting() == Setting::Volcanic) {
        const double gasMass = f32(c.state.water.excessWater / 100.0);
        const double meltVolume = fdiv(1, 1000 * props.particleDensity);
        const double gasVolume = fdiv(0.004615 * (cond.temperatureC - 700.0) + 4.48913, cond.pressureBar);
        const double mixture = gasMass * gasVolume + (1 - gasMass) * meltVolume;
        double gas = fdiv(gasMass * gasVolume, mixture);
        if (gas < 0) gas = 0;
        if (gas > 0.9999) gas = 0.9999;
        props.gasVolumeFraction = gas;
    }
    double vesicles = props.gasVolumeFraction;
    if (vesicles > 0.65) vesicles = 0.65;
    if (vesicles < 0) vesicles = 0;
    props.vesicleFraction = vesicles;
    props.bulkDensity = props.particleDensity * (1 - props.vesicleFraction);
}

void FinalStretch(Calculator& c) {
    auto& props = c.state.props;
    const auto& cond = c.state.cond;

    if (c.texts) showDensities(c);
    classifyTexture(c);
    if (c.texts) showTexture(c);

    props.liquidusTemperature = Liquidus(c);
    c.state.reached = Stage::Liquidus;
    if (c.texts) showLiquidus(c);

    props.solidsFraction = cond.crystalFraction + props.vesicleFraction;
    if (props.solidsFraction > 0.99) props.solidsFraction = 0.99;

    // Bottinga-Weill with the Einstein-Roscoe factor for crystals and bubbles; poise / 10 = Pa s.
    ViscBW(c, props.bwGlassViscosity);
    props.bwViscosity = fexp(props.bwGlassViscosity);
    props.bwEffectiveViscosity = finite(fpow(1 - props.solidsFraction, -2.5) * props.bwViscosity);
    c.state.reached = Stage::BottingaWeill;
    if (c.texts) showBottingaWeill(c);

    // Shaw, with a correction that grows with grain size and shrinks with the spacing of the particles.
    props.shawGlassViscosity = shawGlassLog(c);
    double effective = props.shawGlassViscosity;
    if (props.vesicleFraction + cond.crystalFraction != 0) {
        props.spacingRatio = fpow(fdiv(1, props.solidsFraction), 0.3333);
        if (props.spacingRatio < 1.07) props.spacingRatio = 1.07;
        props.sizeCorrection = 0.011 * 1000 * cond.grainSizeMm / (props.spacingRatio - 1) - 0.15;
        if (props.sizeCorrection < 0) props.sizeCorrection = 0;
        effective = props.sizeCorrection + props.shawGlassViscosity;
    }
    // The state keeps the logarithms unbounded; only the shown values stop at e^50 poise.
    props.shawEffectiveLog = effective;
    double glass = props.shawGlassViscosity;
    if (glass > 50) glass = 50;
    if (effective > 50) effective = 50;
    props.shawViscosity = std::exp(glass);
    props.shawEffectiveViscosity = std::exp(effective);
    c.state.reached = Stage::Shaw;
    if (c.texts) showShaw(c);

    c.model[Button::cmdSave] = true;
    c.model[Button::cmdPrint] = c.ui.printerInstalled();

    auto& tas = c.tas;
    tas.count = static_cast<std::int16_t>(tas.count + 1);
    if (tas.count > TasPointList::kCapacity) tas.count = TasPointList::kCapacity;
    tas.silica[tas.count] = c.shownNum(Ctl::txtSi);
    tas.totalAlkali[tas.count] = f32(static_cast<double>(c.shownNum(Ctl::txtNa)) + c.shownNum(Ctl::txtK));
    Classification& k = c.state.classes;
    k.tasSilica = tas.silica[tas.count];
    k.tasTotalAlkali = tas.totalAlkali[tas.count];
    k.tasPoint = true;
    c.state.reached = Stage::Done;
    c.model[Button::cmdPlot] = true;

    if (c.texts) showAnalysesCount(c);
}

}  // namespace velmora
