// Reading and preparing an analysis: the read step, iron ratio, checks, totals, water saturation with the
// automatic pressure search, and the molar composition.
#include <array>
#include <bit>
#include <cstdint>

#include "calculator.h"
#include "fault.h"
#include "presentation.h"
#include "pressure_search.h"

namespace velmora {

namespace {

// The read step visits K2O before Na2O.
constexpr std::array<OxideId, kOxideCount> kReadOrder = {SiO2, TiO2, Al2O3, Fe2O3, FeO, MnO, MgO,
                                                         CaO,  K2O,  Na2O,  P2O5,  H2O, CO2};

constexpr float kTotalLow = 99.99f;
constexpr float kTotalHigh = 100.01f;

// SameTerms: the calculation's rules at the pressure the read step last worked out the low- and high-silica
// terms at, which are then taken as they are (the same powers of the same pressure).
enum class WaterRules { ReadStep, Calculation, SameTerms };

// Water soluble in the melt (wt% H2O) at pressure P (bar) for silica S (wt%): a straight line in S between the
// low-silica term at S = 25 and the high-silica term at S = 75, extended beyond; an ultramafic term below 25.
double saturation(WaterBudget& w, float silica, float pressureBar, WaterRules rules) {
    const double p = pressureBar;
    if (rules == WaterRules::ReadStep) {
        w.lowSilicaSolubility = 0.0215 * fpow(p, 0.7);
        w.highSilicaSolubility = 0.13 * fpow(p, 0.5);
        w.ultramaficSolubility = 5.096 * fpow(p, 0.635);
    }
    double sat;
    if (silica > 25) {
        if (rules == WaterRules::Calculation) {
            w.lowSilicaSolubility = 0.0215 * fpow(p, 0.7);
            w.highSilicaSolubility = 0.13 * fpow(p, 0.5);
        }
        const float a = f32((static_cast<double>(silica) - 25) / 50);
        const float b = f32((75 - static_cast<double>(silica)) / 50);
        sat = finite(w.highSilicaSolubility * a + w.lowSilicaSolubility * b);
    } else if (rules == WaterRules::ReadStep) {
        sat = w.ultramaficSolubility;
    } else {
        sat = 18.705 * fpow(p, 0.635);
    }
    return sat < 0 ? 0.0 : sat;
}

}  // namespace

void Calculator::waterAtReadStep() {
    WaterBudget& w = state.water;
    w.saturationWater = saturation(w, state.oxides[SiO2], state.cond.pressureBar, WaterRules::ReadStep);
    termsAtReadStep_ = true;
    termsPressure_ = state.cond.pressureBar;
    w.excessWater = f32(static_cast<double>(state.oxides[H2O]) - w.saturationWater);
    if (!(w.excessWater >= 0)) w.excessWater = 0;
    if (texts) showExcessWater(*this);
}

void Calculator::SumEl() {
    termsAtReadStep_ = false;
    tidiedFields = 0;
    try {
        // Without the window's texts the oxide fields keep what was typed: an empty one reads as 0 all the same.
        if (texts) {
            for (OxideId id : kReadOrder)
                if (model[oxideField(id)].empty()) model[oxideField(id)] = "0.000";
        }
        for (OxideId id : kReadOrder) {
            state.oxides[id] = readField(oxideField(id));
            if (texts && !(oxideTextsLater && keepTidied(oxideField(id), state.oxides[id], Fmt::Fixed3)))
                model[oxideField(id)] = fmt(state.oxides[id], Fmt::Fixed3);
        }
        long double total = 0;
        for (float v : state.oxides.wt) total += v;
        state.oxides.total = f32(static_cast<double>(total));
        if (texts) model[Ctl::labTotal] = fmt(state.oxides.total, Fmt::Fixed3);

        RunConditions& rc = state.cond;
        rc.temperatureC = model[Ctl::txtTemp].empty() ? 1000.0f : readField(Ctl::txtTemp);
        if (rc.temperatureC == 0) rc.temperatureC = 0.001f;
        if (rc.temperatureC < -273.15) rc.temperatureC = -273.15f;
        if (rc.temperatureC > 2500) rc.temperatureC = 2500.0f;
        rc.temperatureK = f32(static_cast<double>(rc.temperatureC) + 273.15);
        tidy(Ctl::txtTemp, rc.temperatureC, Fmt::Whole);

        rc.pressureBar = model[Ctl::txtPres].empty() ? 1.0f : readField(Ctl::txtPres);
        if (rc.pressureBar <= 0.1) rc.pressureBar = 0.1f;
        tidy(Ctl::txtPres, rc.pressureBar, Fmt::Fixed1);
        rc.pressureKbar = f32(static_cast<double>(rc.pressureBar) / 1000);

        waterAtReadStep();

        if (model[Ctl::txtPhi].empty()) model[Ctl::txtPhi] = "0";
        rc.crystalFraction = f32(static_cast<double>(readField(Ctl::txtPhi)) / 100);
        if (rc.crystalFraction < 0) rc.crystalFraction = 0;
        if (rc.crystalFraction > 1) rc.crystalFraction = 1;
        // 100 x a 32-bit fraction stays a 32-bit value: a typed 0.5 shows as 1.
        tidy(Ctl::txtPhi, f32(100.0 * rc.crystalFraction), Fmt::Whole);

        if (model[Ctl::txtDm].empty()) model[Ctl::txtDm] = "0";
        rc.grainSizeMm = readField(Ctl::txtDm);
        if (!(rc.grainSizeMm >= 0)) rc.grainSizeMm = 0;
        if (rc.grainSizeMm > 1000) rc.grainSizeMm = 1000;
        tidy(Ctl::txtDm, rc.grainSizeMm, Fmt::Fixed3);

        model[Button::cmdSave] = false;
        model[Button::cmdPrint] = false;
        model[Button::cmdCalculate] = true;
    } catch (const CalcFault& f) {
        // The fields this read step did not reach keep their texts, which later steps read.
        writeUntextedTexts();
        ui.tell(std::string("SumEl error: \r\n\r\n") + f.what(), MsgIcon::Information);
    }
    knownFields = 0;  // the fields now show their tidied texts; a later read step reads those
}

bool Calculator::prepare() {
    OxideAnalysis& ox = state.oxides;
    SumEl();

    if (model.chkFE && f32(static_cast<double>(ox[Fe2O3]) + ox[FeO]) > 0 && (ox[Fe2O3] == 0 || ox[FeO] == 0)) {
        const double proposed = alternateNorm ? 0.95 : 0.0078 * ox[SiO2] + 0.0289;
        if (ui.waveOutputDevices() >= 1) ui.playSound("SystemQuestion");
        const std::string answer = ui.inputBox("Fe2O3/(Fe2O3+FeO) ratio: ", "VELMORA Input", fmt(proposed, Fmt::Fixed2));
        if (answer.empty()) {
            ui.tell("No Fe ratio adjustment made", MsgIcon::Information);
        } else {
            float r = NumberFromText(answer, locale);
            if (r > 1) r = 1;
            if (r < 0) r = 0;
            if ((r == 0 && ox[Fe2O3] == 0) || (r == 1 && ox[FeO] == 0)) {
                ui.tell("No Fe ratio adjustment made", MsgIcon::Information);
            } else {
                // The read step below reads every field again as it shows it.
                writeTidiedTexts();
                if (!texts)
                    for (OxideId id : kReadOrder) model[oxideField(id)] = fmt(ox[id], Fmt::Fixed3);
                // A ratio of weight percents: the iron oxide sum is kept, no oxidation factor is applied.
                if (ox[FeO] != 0) {
                    ox[Fe2O3] = f32(static_cast<double>(r) * ox[FeO]);
                    ox[FeO] = f32(static_cast<double>(ox[FeO]) - ox[Fe2O3]);
                } else {
                    ox[FeO] = f32((1 - static_cast<double>(r)) * ox[Fe2O3]);
                    ox[Fe2O3] = f32(static_cast<double>(ox[Fe2O3]) - ox[FeO]);
                }
                model[Ctl::txtF3] = fmt(ox[Fe2O3], Fmt::Fixed3);
                model[Ctl::txtF2] = fmt(ox[FeO], Fmt::Fixed3);
                SumEl();
            }
        }
    }

    if (ox[Na2O] == 0) ox[Na2O] = 0.00001f;

    const RunConditions& rc = state.cond;
    const char* check = nullptr;
    if (fieldEmpty(Ctl::txtTemp)) check = "Check temperature!";
    else if (fieldEmpty(Ctl::txtPres)) check = "Check pressure!";
    else if (rc.crystalFraction > 0 && !(rc.grainSizeMm > 0)) check = "Enter crystal size!";
    else if (!(rc.grainSizeMm > 0) && state.water.excessWater > 0) check = "Enter vesicle size!";
    if (check) {
        ui.tell(check, MsgIcon::Exclamation);
        return false;
    }

    bool normalise = false;
    if (ox.total < kTotalLow && model.chkAdd) {
        ox[H2O] = f32(static_cast<double>(ox[H2O]) + (100 - static_cast<double>(ox.total)));
        ox.total = 100;
    } else if (ox.total < kTotalLow) {
        ui.tell("Composition total is less than 100 wt%.\r\nValues will be normalized for calculation.",
                MsgIcon::Information);
        normalise = true;
    } else if (ox.total > kTotalHigh) {
        ui.tell("Composition total is greater than 100 wt%.\r\nValues will be normalized for calculation.",
                MsgIcon::Information);
        normalise = true;
    }
    if (normalise) {
        for (float& v : ox.wt) v = f32(fdiv(static_cast<double>(v) * 100, ox.total));
        ox.total = 100;
    }

    if (texts) {
        for (OxideId id : kReadOrder) {
            model[oxideField(id)] = fmt(ox[id], Fmt::Fixed3);
            tidiedFields &= ~(1u << idx(oxideField(id)));
        }
        model[Ctl::labTotal] = fmt(ox.total, Fmt::Fixed3);
    } else {
        // The TAS point is read from these fields as they show the analysis.
        for (OxideId id : {SiO2, Na2O, K2O}) tidy(oxideField(id), ox[id], Fmt::Fixed3);
    }
    return true;
}

// Water beyond saturation at the given pressure; with Auto Pressure, the pressure is raised in steps of
// 0.1 bar until the excess is gone (at most 0.001 wt%) or 10000 bar is reached. The stopping step is found
// without walking the up to 100 000 steps (see pressure_search.h); the state is then that of the stopping step.
void Calculator::waterStep() {
    WaterBudget& w = state.water;
    RunConditions& rc = state.cond;
    const float silica = state.oxides[SiO2];
    const float water = state.oxides[H2O];
    const bool sameTerms = termsAtReadStep_ && std::bit_cast<std::uint32_t>(termsPressure_) ==
                                                   std::bit_cast<std::uint32_t>(rc.pressureBar);
    w.saturationWater =
        saturation(w, silica, rc.pressureBar, sameTerms ? WaterRules::SameTerms : WaterRules::Calculation);
    w.excessWater = water > 0 ? f32(static_cast<double>(water) - w.saturationWater) : 0.0f;
    if (w.excessWater > 0 && model.chkSat) {
        struct : SaturationFunction {
            float silica = 0;
            mutable WaterBudget scratch;
            double operator()(float p) const override {
                return saturation(scratch, silica, p, WaterRules::Calculation);
            }
        } calculationSaturation;
        calculationSaturation.silica = silica;
        rc.pressureBar = SearchSaturationPressure(silica, water, rc.pressureBar, calculationSaturation).pressureBar;
        w.saturationWater = saturation(w, silica, rc.pressureBar, WaterRules::Calculation);
        w.excessWater = f32(static_cast<double>(water) - w.saturationWater);
        if (texts) model[Ctl::txtPres] = fmt(rc.pressureBar, Fmt::Fixed1);
        if (w.excessWater < 0) w.excessWater = 0;
    }
    if (texts) showExcessWater(*this);
}

void Calculator::molarStep() {
    MolarComposition& m = state.molar;
    const OxideAnalysis& ox = state.oxides;
    for (std::size_t i = 0; i < kOxideCount; ++i)
        if (i != H2O) m.molarProportion[i] = ox.wt[i] / m.molecularWeight[i];
    // Water beyond saturation takes no part in the melt composition.
    WaterBudget& w = state.water;
    w.dissolvedWater = ox[H2O];
    if (w.dissolvedWater > w.saturationWater) w.dissolvedWater = w.saturationWater;
    m.molarProportion[H2O] = w.dissolvedWater / 18.0152;
    m.molarProportionSum = 0;
    for (double p : m.molarProportion) m.molarProportionSum += p;
    for (std::size_t i = 0; i < kOxideCount; ++i)
        m.moleFraction[i] = fdiv(m.molarProportion[i], m.molarProportionSum);
    m.totalIronAsFeO = 2 * m.moleFraction[Fe2O3] + m.moleFraction[FeO];
}

void Calculator::moleFractionSums() {
    MolarComposition& m = state.molar;
    m.aluminaMoleFraction = m.moleFraction[Al2O3];
    m.alkaliMoleFraction = m.moleFraction[K2O] + m.moleFraction[Na2O];
    m.calcAlkaliMoleFraction = m.moleFraction[CaO] + m.alkaliMoleFraction;
}

}  // namespace velmora
