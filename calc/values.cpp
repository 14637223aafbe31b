#include "values.h"

#include <cmath>
#include <initializer_list>
#include <limits>

#include "calculator.h"
#include "indices.h"
#include "iugs_name.h"
#include "tas_fields.h"

namespace velmora {

namespace {
constexpr ValueType D = ValueType::Double, S = ValueType::Single, T = ValueType::Text, F = ValueType::Flag;

// The oxides the IUGS criteria read, on the basis of the TAS point, and the record's own norm (which sums to
// 100 % without water, so it is already on a volatile-free basis).
IugsInput iugsInput(const AnalysisState& s, TasBasis basis) {
    std::array<double, kOxideCount> wt{};
    for (std::size_t i = 0; i < kOxideCount; ++i) wt[i] = s.oxides.wt[i];
    const double k = basis == TasBasis::VolatileFree ? volatileFreeFactor(wt) : 1;
    IugsInput in;
    in.silica = wt[SiO2] * k;
    in.titania = wt[TiO2] * k;
    in.magnesia = wt[MgO] * k;
    in.soda = wt[Na2O] * k;
    in.potash = wt[K2O] * k;
    in.olivine = s.norm.olivine;
    in.quartz = s.norm.quartz;
    in.anorthite = s.norm.anorthite;
    in.albite = s.norm.albite;
    in.orthoclase = s.norm.orthoclase;
    return in;
}
}  // namespace

static_assert(static_cast<std::size_t>(V::ExpansionInRange) - static_cast<std::size_t>(V::LiquidusInRange) + 1 ==
                  kRangeModelCount,
              "one range column per model, in the order of RangeModel");

const std::array<ValueColumn, kValueCount> kValueColumns = {{
    {"SiO2_wt_pct", S, "SiO2 of the analysis as calculated: after the Fe ratio step, normalisation and added water"},
    {"TiO2_wt_pct", S, "TiO2, as SiO2"},
    {"Al2O3_wt_pct", S, "Al2O3, as SiO2"},
    {"Fe2O3_wt_pct", S, "Fe2O3, as SiO2"},
    {"FeO_wt_pct", S, "FeO, as SiO2"},
    {"MnO_wt_pct", S, "MnO, as SiO2"},
    {"MgO_wt_pct", S, "MgO, as SiO2"},
    {"CaO_wt_pct", S, "CaO, as SiO2"},
    {"Na2O_wt_pct", S, "Na2O, as SiO2 (a zero Na2O is calculated as 0.00001)"},
    {"K2O_wt_pct", S, "K2O, as SiO2"},
    {"P2O5_wt_pct", S, "P2O5, as SiO2"},
    {"H2O_wt_pct", S, "H2O, as SiO2 (with the water added to make up 100 %)"},
    {"CO2_wt_pct", S, "CO2, as SiO2"},
    {"total_wt_pct", S, "sum of the thirteen oxides as calculated"},
    {"input_total_wt_pct", D, "raw total of the analysis as read, before normalisation (data sets)"},
    {"loi_wt_pct", D, "loss on ignition as read (data sets)"},
    {"temperature_C", S, "temperature"},
    {"pressure_bar", S, "pressure, after the automatic search for the saturation pressure"},
    {"crystal_fraction", S, "crystal content, volume fraction 0-1"},
    {"grain_size_mm", S, "crystal or vesicle size"},
    {"excess_water_wt_pct", S, "water beyond saturation"},
    {"dissolved_water_wt_pct", D, "water dissolved in the melt"},
    {"saturation_water_wt_pct", D, "water soluble in the melt at the pressure"},
    {"tas_SiO2_wt_pct", S,
     "SiO2 of the TAS point: the analysis as calculated, recalculated to 100 % without H2O and CO2 "
     "(the window's point with --tas-basis as-analysed)"},
    {"tas_alkali_wt_pct", S, "Na2O + K2O of the TAS point, on the same basis"},
    {"window_tas_SiO2_wt_pct", S,
     "SiO2 of the point the window plots (the analysis as calculated, volatiles in)"},
    {"window_tas_alkali_wt_pct", S, "Na2O + K2O of the window's point"},
    {"tas_field_le_bas", T,
     "field of the TAS point on Le Bas et al. (1986); empty beyond the composition limits and for a carbonatite"},
    {"tas_field_cox", T,
     "field of the TAS point on Cox, Bell & Pankhurst (1979); empty outside every field and for a carbonatite"},
    {"iugs_name", T,
     "volcanic root name of Le Maitre et al. (2002) within the Le Bas field, or a high-Mg rock of "
     "Le Bas (2000), or a carbonatite of Woolley & Kempe (1989) (no TAS field then)"},
    {"norm_quartz_wt_pct", D, "CIPW norm: quartz"},
    {"norm_corundum_wt_pct", D, "corundum"},
    {"norm_orthoclase_wt_pct", D, "orthoclase"},
    {"norm_albite_wt_pct", D, "albite"},
    {"norm_anorthite_wt_pct", D, "anorthite"},
    {"norm_leucite_wt_pct", D, "leucite"},
    {"norm_kaliophilite_wt_pct", D, "kaliophilite"},
    {"norm_nepheline_wt_pct", D, "nepheline"},
    {"norm_diopside_wt_pct", D, "diopside"},
    {"norm_hypersthene_wt_pct", D, "hypersthene"},
    {"norm_acmite_wt_pct", D, "acmite"},
    {"norm_wollastonite_wt_pct", D, "wollastonite"},
    {"norm_olivine_wt_pct", D, "olivine"},
    {"norm_magnetite_wt_pct", D, "magnetite (empty with the alternate norm: see iron metal)"},
    {"norm_ilmenite_wt_pct", D, "ilmenite"},
    {"norm_hematite_wt_pct", D, "hematite (empty with the alternate norm: see iron metal)"},
    {"norm_sphene_wt_pct", D, "sphene (titanite)"},
    {"norm_rutile_wt_pct", D, "rutile"},
    {"norm_apatite_wt_pct", D, "apatite"},
    {"norm_calcite_wt_pct", D, "calcite"},
    {"norm_perovskite_wt_pct", D, "perovskite"},
    {"norm_calcium_orthosilicate_wt_pct", D, "calcium orthosilicate"},
    {"norm_potassium_metasilicate_wt_pct", D, "potassium metasilicate"},
    {"norm_sodium_metasilicate_wt_pct", D, "sodium metasilicate"},
    {"norm_hercynite_wt_pct", D, "hercynite (alternate norm)"},
    {"norm_mullite_wt_pct", D, "mullite (alternate norm)"},
    {"norm_iron_metal_wt_pct", D, "ferric iron as iron metal (alternate norm); empty with the standard norm"},
    {"net_quartz_pct", D, "quartz less feldspathoids, percent of the norm (negative when foids outweigh quartz)"},
    {"foids_pct", D, "nepheline + kaliophilite + leucite, percent of the norm"},
    {"alkali_feldspar_pct", S, "alkali feldspar share of the feldspars (Q-A-P-F), percent"},
    {"plagioclase_pct", S, "plagioclase share of the feldspars (Q-A-P-F), percent"},
    {"olivine_pct_of_mafics", D, "ultramafic rocks: olivine, percent of olivine + pyroxenes; empty otherwise"},
    {"orthopyroxene_pct_of_mafics", D, "ultramafic rocks: orthopyroxene, as olivine"},
    {"clinopyroxene_pct_of_mafics", D, "ultramafic rocks: clinopyroxene (diopside + acmite), as olivine"},
    {"shand_class", T, "Shand (1943) alumina saturation; empty exactly on a boundary"},
    {"silica_saturation", T, "silica saturation class"},
    {"rock_name", T, "IUGS-style rock name (first line of the window's name)"},
    {"rock_subname", T, "its sub-name (second line), empty where there is none"},
    {"melt_density_kg_m3", D, "melt density"},
    {"mineral_density_kg_m3", D, "density of the normative minerals"},
    {"particle_density_kg_m3", D, "melt and crystals"},
    {"bulk_density_kg_m3", D, "melt, crystals and vesicles"},
    {"gas_volume_fraction", D, "volume fraction of free water vapour (volcanic)"},
    {"vesicle_fraction", D, "vesicle volume fraction (the gas fraction, at most 0.65)"},
    {"texture", T, "texture as the window names it (MAGMA, Porphyritic LAVA, ...)"},
    {"vesicularity", T, "plutonic: Phaneritic or Aphanitic; volcanic: LAVA, Vesicular LAVA or TEPHRA"},
    {"liquidus_C", S, "liquidus temperature"},
    {"log10_viscosity_shaw_glass_Pa_s", D, "Shaw (1972) melt viscosity, unbounded"},
    {"log10_viscosity_shaw_effective_Pa_s", D, "Shaw with the crystal and bubble correction, unbounded"},
    {"log10_viscosity_bw_glass_Pa_s", D, "Bottinga & Weill (1972) melt viscosity"},
    {"log10_viscosity_bw_effective_Pa_s", D, "Bottinga & Weill with the Einstein-Roscoe factor"},
    {"glass_expansion_per_K", S, "volumetric thermal expansion coefficient of the melt"},
    {"mineral_expansion_per_K", S, "volumetric thermal expansion coefficient of the normative minerals"},
    {"mg_number", D, "Mg#: 100 Mg / (Mg + Fe2+), molar, iron as calculated"},
    {"mg_number_total_fe", D, "Mg# with all iron as Fe2+: 100 Mg / (Mg + Fe), molar"},
    {"FeOt_MgO", D, "(FeO + 0.8998 Fe2O3) / MgO, by weight (Miyashiro 1974)"},
    {"differentiation_index", D, "Thornton & Tuttle (1960): normative q + or + ab + ne + lc + kp"},
    {"solidification_index", D, "Kuno (1959): 100 MgO / (MgO + FeO + Fe2O3 + Na2O + K2O), by weight"},
    {"crystallisation_index", D, "Poldervaart & Parker (1964): normative an + Mg-di + fo + 0.7007616 en"},
    {"alkalinity_ratio", D, "Wright (1969), with its K2O/Na2O rule; empty where Al2O3 + CaO do not exceed the alkalis"},
    {"norm_salic_wt_pct", D, "CIPW salic minerals: q + c + or + ab + an + lc + ne + kp (+ mullite)"},
    {"norm_femic_wt_pct", D, "CIPW femic minerals: every other normative mineral"},
    {"A_CNK", D, "molar Al2O3 / (CaO + Na2O + K2O) (Shand 1943; Maniar & Piccoli 1989)"},
    {"A_NK", D, "molar Al2O3 / (Na2O + K2O)"},
    {"fe_index", D, "Frost et al. (2001) Fe-index: (FeO + 0.8998 Fe2O3) / (FeO + 0.8998 Fe2O3 + MgO), by weight"},
    {"MALI_wt_pct", D, "Frost et al. (2001) modified alkali-lime index Na2O + K2O - CaO, on the TAS point's basis"},
    {"ASI", D, "Frost et al. (2001) aluminium saturation index: molar Al2O3 / (CaO - 3.34 P2O5 + Na2O + K2O)"},
    {"alkaline_series", T, "Irvine & Baragar (1971) on the TAS point: alkaline or subalkaline"},
    {"afm_series", T, "Irvine & Baragar (1971) AFM: tholeiitic or calc-alkaline; subalkaline rows only"},
    {"K2O_series", T,
     "Peccerillo & Taylor (1976): low-K, calc-alkaline, high-K calc-alkaline or shoshonite; SiO2 48-78 only"},
    {"frost_fe_class", T, "Frost et al. (2001): ferroan or magnesian"},
    {"frost_mali_class", T, "Frost et al. (2001): alkalic, alkali-calcic, calc-alkalic or calcic"},
    {"frost_asi_class", T, "Frost et al. (2001): peraluminous, metaluminous or peralkaline"},
    {"liquidus_in_range", F, "the liquidus formula within its calibration range (no range stated in its source)"},
    {"shaw_in_range", F,
     "the Shaw (1972) melt viscosity within its range: no CO2, from 0.1 to 1e12 Pa s"},
    {"shaw_effective_in_range", F, "the Shaw effective viscosity at most 1e12 Pa s"},
    {"bottinga_weill_in_range", F,
     "the Bottinga & Weill (1972) melt viscosity within its range: no dissolved H2O or CO2, at most 1e12 Pa s"},
    {"einstein_roscoe_in_range", F,
     "the Einstein-Roscoe factor within its range: no vesicles, crystals at most 0.99, at most 1e12 Pa s"},
    {"water_solubility_in_range", F,
     "the water solubility within its calibration range (no range stated in its source)"},
    {"density_in_range", F, "the melt and particle densities within 2000-4000 kg/m3"},
    {"expansion_in_range", F,
     "the expansion coefficients within their calibration range (no range stated in their source)"},
    {"range_notes", T,
     "what is outside a model's range and by how much (\"Shaw: CO2 0.52 %, not considered by the method\"), "
     "joined with \"; \"; empty where nothing is"},
}};

void fillValues(const Calculator& c, ValuesRecord& out, TasBasis basis, const ValueSelection& keep) {
    constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
    auto asked = [&](V v) { return keep.test(static_cast<std::size_t>(v)); };
    auto askedAny = [&](std::initializer_list<V> vs) {
        for (V v : vs)
            if (asked(v)) return true;
        return false;
    };
    // The indices and series read the analysis and the TAS point; the norm's indices only the norm.
    const bool oxideIndicesAsked =
        askedAny({V::MgNumber, V::MgNumberTotalFe, V::FeOtMgO, V::SolidificationIndex, V::AlkalinityRatio,
                  V::ACNK, V::ANK, V::FeIndex, V::Mali, V::Asi, V::AlkalineSeries, V::AfmSeries, V::K2OSeries,
                  V::FrostFeClass, V::FrostMaliClass, V::FrostAsiClass});
    const bool normIndicesAsked =
        askedAny({V::DifferentiationIndex, V::CrystallisationIndex, V::NormSalic, V::NormFemic});
    const bool tasAsked =
        askedAny({V::TasSilica, V::TasAlkali, V::TasFieldLeBas, V::TasFieldCox, V::IugsName});
    out.number.fill(kNone);
    out.text.fill(std::string_view());
    const AnalysisState& s = c.state;
    const Stage reached = s.reached;
    auto set = [&](V v, double x) { out.number[static_cast<std::size_t>(v)] = x; };
    auto setText = [&](V v, std::string_view t) { out.text[static_cast<std::size_t>(v)] = t; };
    auto at = [&](Stage st) { return reached >= st; };

    if (at(Stage::Prepared)) {
        for (std::size_t i = 0; i < kOxideCount; ++i) out.number[i] = s.oxides.wt[i];
        set(V::Total, s.oxides.total);
    }
    if (at(Stage::Prepared) && oxideIndicesAsked) {
        std::array<double, kOxideCount> wt{};
        for (std::size_t i = 0; i < kOxideCount; ++i) wt[i] = s.oxides.wt[i];
        // The record's own TAS point once the calculation placed it, so that each class agrees with it.
        std::optional<TasPoint> point;
        if (at(Stage::Done) && s.classes.tasPoint) point = tasPointOf(s, basis);
        const OxideIndices x = oxideIndices(wt, basis, point);
        set(V::MgNumber, x.mgNumber);
        set(V::MgNumberTotalFe, x.mgNumberTotalFe);
        set(V::FeOtMgO, x.feOtMgO);
        set(V::SolidificationIndex, x.solidification);
        set(V::AlkalinityRatio, x.alkalinityRatio);
        set(V::ACNK, x.aCnk);
        set(V::ANK, x.aNk);
        set(V::FeIndex, x.feIndex);
        set(V::Mali, x.mali);
        set(V::Asi, x.asi);
        auto setClass = [&](V v, const char* t) {
            if (t) setText(v, t);
        };
        // The series are drawn on silicate rocks' diagrams (TAS, AFM, K2O and Frost et al.'s against SiO2): a
        // carbonatite has none of them, only its alumina saturation.
        if (carbonatiteName(wt).empty()) {
            setClass(V::AlkalineSeries, x.alkalineSeries);
            setClass(V::AfmSeries, x.afmSeries);
            setClass(V::K2OSeries, x.k2oSeries);
            setClass(V::FrostFeClass, x.feClass);
            setClass(V::FrostMaliClass, x.maliClass);
        }
        setClass(V::FrostAsiClass, x.asiClass);
    }
    if (at(Stage::Prepared)) {
        set(V::TemperatureC, s.cond.temperatureC);
        set(V::PressureBar, s.cond.pressureBar);
        set(V::CrystalFraction, s.cond.crystalFraction);
        set(V::GrainSizeMm, s.cond.grainSizeMm);
    }
    if (at(Stage::Water)) {
        set(V::ExcessWater, s.water.excessWater);
        set(V::DissolvedWater, s.water.dissolvedWater);
        set(V::SaturationWater, s.water.saturationWater);
    }
    if (at(Stage::Norm)) {
        const CipwNorm& n = s.norm;
        const double minerals[] = {n.quartz,       n.corundum,  n.orthoclase, n.albite,      n.anorthite,
                                   n.leucite,      n.kaliophilite, n.nepheline, n.diopside,  n.hypersthene,
                                   n.acmite,       n.wollastonite, n.olivine,  n.magnetite,  n.ilmenite,
                                   n.hematite,     n.sphene,    n.rutile,     n.apatite,     n.calcite,
                                   n.perovskite,   n.calciumOrthosilicate,    n.potassiumMetasilicate,
                                   n.sodiumMetasilicate,        n.hercynite,  n.mullite};
        std::size_t i = static_cast<std::size_t>(V::Quartz);
        for (double m : minerals) out.number[i++] = m;
        if (c.alternateNorm) {
            // Magnetite and hematite are reported together as iron metal.
            set(V::IronMetal, n.hematite);
            set(V::Magnetite, kNone);
            set(V::Hematite, kNone);
        }
        if (normIndicesAsked) {
            const NormIndices ni = normIndices(n, c.alternateNorm);
            set(V::DifferentiationIndex, ni.differentiation);
            set(V::CrystallisationIndex, ni.crystallisation);
            set(V::NormSalic, ni.salic);
            set(V::NormFemic, ni.femic);
        }
    }
    if (at(Stage::Expansion)) {
        set(V::GlassExpansion, s.props.glassExpansion);
        set(V::MineralExpansion, s.props.mineralExpansion);
    }
    if (at(Stage::Densities)) {
        set(V::MeltDensity, 1000 * s.props.meltDensity);
        set(V::MineralDensity, 1000 * s.props.mineralDensity);
        set(V::ParticleDensity, 1000 * s.props.particleDensity);
        set(V::BulkDensity, 1000 * s.props.bulkDensity);
        set(V::GasFraction, s.props.gasVolumeFraction);
        set(V::VesicleFraction, s.props.vesicleFraction);
    }
    if (at(Stage::Felsic)) {
        set(V::NetQuartz, 100 * s.felsic.netQuartzFraction);
        set(V::Foids, 100 * s.felsic.foidFraction);
        set(V::AlkaliFeldspar, s.felsic.alkaliFeldsparPercent);
        set(V::Plagioclase, s.felsic.plagioclasePercent);
    }
    if (at(Stage::Shand)) {
        if (s.classes.shandClass) setText(V::ShandClass, s.classes.shandClass);
        setText(V::SilicaSaturation, s.classes.silicaSaturation);
    }
    if (at(Stage::Named)) {
        const std::string_view name = s.classes.rockName;
        const std::size_t br = name.find('\r');
        setText(V::RockName, name.substr(0, br));
        setText(V::RockSubname, br == std::string_view::npos ? std::string_view("") : name.substr(br + 1));
        if (s.classes.maficRatios) {
            set(V::OlivineOfMafics, s.classes.olivinePercent);
            set(V::OrthopyroxeneOfMafics, s.classes.orthopyroxenePercent);
            set(V::ClinopyroxeneOfMafics, s.classes.clinopyroxenePercent);
        }
    }
    if (at(Stage::Liquidus)) {
        setText(V::Texture, s.classes.texture);
        setText(V::Vesicularity, s.classes.vesicularity);
        set(V::Liquidus, s.props.liquidusTemperature);
    }
    // ln(poise) to log10(Pa s).
    constexpr double kLog10E = 0.43429448190325182765;
    if (at(Stage::BottingaWeill)) {
        set(V::BottingaWeillGlass, s.props.bwGlassViscosity * kLog10E - 1);
        set(V::BottingaWeillEffective, std::log10(s.props.bwEffectiveViscosity) - 1);
    }
    if (at(Stage::Shaw)) {
        set(V::ShawGlass, s.props.shawGlassViscosity * kLog10E - 1);
        set(V::ShawEffective, s.props.shawEffectiveLog * kLog10E - 1);
    }
    const RangeCheck& ranges = c.ranges;
    for (std::size_t m = 0; m < kRangeModelCount; ++m) {
        const InRange r = ranges.in[m];
        if (r != InRange::NotComputed)
            out.number[static_cast<std::size_t>(V::LiquidusInRange) + m] = r == InRange::Yes ? 1 : 0;
    }
    if (ranges.computed) setText(V::RangeNotes, ranges.allNotes);
    if (at(Stage::Done) && s.classes.tasPoint) {
        set(V::WindowTasSilica, s.classes.tasSilica);
        set(V::WindowTasAlkali, s.classes.tasTotalAlkali);
        const std::optional<TasPoint> p = tasAsked ? tasPointOf(s, basis) : std::nullopt;
        if (p) {
            set(V::TasSilica, p->silica);
            set(V::TasAlkali, p->alkali);
            std::array<double, kOxideCount> wt{};
            for (std::size_t i = 0; i < kOxideCount; ++i) wt[i] = s.oxides.wt[i];
            if (const std::string_view carbonatite = carbonatiteName(wt); !carbonatite.empty()) {
                // No TAS field or name: TAS classifies silicate rocks only (Le Bas et al. 1986).
                setText(V::TasFieldLeBas, "");
                setText(V::TasFieldCox, "");
                setText(V::IugsName, carbonatite);
            } else {
                if (askedAny({V::TasFieldLeBas, V::IugsName})) {
                    const TasField* leBas = tasFieldAt(TasLayout::LeBas, p->silica, p->alkali);
                    setText(V::TasFieldLeBas, leBas ? leBas->name : "");
                    if (asked(V::IugsName))
                        setText(V::IugsName,
                                iugsVolcanicName(leBas ? leBas->id : nullptr, iugsInput(s, basis)));
                }
                if (asked(V::TasFieldCox)) {
                    const TasField* cox = tasFieldAt(TasLayout::Cox, p->silica, p->alkali);
                    setText(V::TasFieldCox, cox ? cox->name : "");
                }
            }
        }
    }
}

}  // namespace velmora
