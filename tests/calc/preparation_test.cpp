// The read step, the preparation phase of Calculate, and water saturation with the pressure search.
#include <gtest/gtest.h>

#include <cmath>

#include "calculator.h"
#include "examples.h"
#include "fake_interaction.h"

namespace velmora {
namespace {

using test::FakeInteraction;

// The tests compare this text whole, including the carriage return and line feed, so a change of
// wording or line ending in the program has to be made here too.
constexpr const char* kLessThan100 =
    "Composition total is less than 100 wt%.\r\nValues will be normalized for calculation.";
constexpr const char* kGreaterThan100 =
    "Composition total is greater than 100 wt%.\r\nValues will be normalized for calculation.";

// ASSERT_NE leaves this helper but not its caller, so after an unknown name the calling test goes
// on with the fields unfilled. The oxides go in as text, so that the step under test does the
// parsing itself. A rock without a setting leaves optPlut as it was.
void loadExample(Calculator& c, std::string_view name) {
    const ExampleRock* rock = findExample(name);
    ASSERT_NE(rock, nullptr);
    for (std::size_t i = 0; i < kOxideCount; ++i) c.model[oxideField(static_cast<OxideId>(i))] = rock->oxideText[i];
    if (rock->setting) c.model.optPlut = *rock->setting == Setting::Plutonic;
}

TEST(ReadStep, TidiesFieldsAndAppliesBounds) {
    struct Case {
        const char *temp, *pres, *phi, *dm;
        const char *tempShown, *presShown, *phiShown, *dmShown;
        float temperatureC, pressureBar, crystalFraction, grainSizeMm;
    } cases[] = {
        {"1000", "1.0", "0", "1.0", "1000", "1.0", "0", "1.000", 1000, 1, 0, 1},
        {"0", "0", "150", "2000", "0", "0.1", "100", "1000.000", 0.001f, 0.1f, 1, 1000},
        {"-300", "abc", "-5", "-1", "-273", "0.1", "0", "0.000", -273.15f, 0.1f, 0, 0},
        {"3000", "12.34", "0.5", "", "2500", "12.3", "1", "0.000", 2500, 12.34f, 0.005f, 0},
        {"", "", "", "0.125", "1000", "1.0", "0", "0.125", 1000, 1, 0, 0.125f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.temp) + "/" + k.pres + "/" + k.phi + "/" + k.dm);
        FakeInteraction ui;
        Calculator c(ui);
        c.model[Ctl::txtTemp] = k.temp;
        c.model[Ctl::txtPres] = k.pres;
        c.model[Ctl::txtPhi] = k.phi;
        c.model[Ctl::txtDm] = k.dm;
        c.SumEl();
        EXPECT_EQ(c.model[Ctl::txtTemp], k.tempShown);
        EXPECT_EQ(c.model[Ctl::txtPres], k.presShown);
        EXPECT_EQ(c.model[Ctl::txtPhi], k.phiShown);
        EXPECT_EQ(c.model[Ctl::txtDm], k.dmShown);
        EXPECT_EQ(c.state.cond.temperatureC, k.temperatureC);
        // The comparison is exact, so the expected value is added in double and rounded to float
        // once; adding in float could differ in the last bit.
        EXPECT_EQ(c.state.cond.temperatureK, static_cast<float>(static_cast<double>(k.temperatureC) + 273.15));
        EXPECT_EQ(c.state.cond.pressureBar, k.pressureBar);
        EXPECT_EQ(c.state.cond.pressureKbar, static_cast<float>(static_cast<double>(k.pressureBar) / 1000));
        EXPECT_EQ(c.state.cond.crystalFraction, k.crystalFraction);
        EXPECT_EQ(c.state.cond.grainSizeMm, k.grainSizeMm);
        // Correcting a field is silent: no message box may appear.
        EXPECT_TRUE(ui.shown.empty());
    }
}

TEST(ReadStep, FillsEmptyOxidesAndShowsTheTotal) {
    FakeInteraction ui;
    Calculator c(ui);
    // Both buttons start enabled so that the checks below can see SumEl switch them off; results
    // shown before an edit no longer belong to the new input.
    c.model[Button::cmdSave] = c.model[Button::cmdPrint] = true;
    c.model[Ctl::txtTi] = ".54";
    c.model[Ctl::txtSi] = "50.06";
    c.SumEl();
    EXPECT_EQ(c.model[Ctl::txtTi], "0.540");
    EXPECT_EQ(c.model[Ctl::txtSi], "50.060");
    EXPECT_EQ(c.model[Ctl::txtCo2], "0.000");
    EXPECT_EQ(c.model[Ctl::labTotal], "50.600");
    EXPECT_EQ(c.state.oxides[SiO2], 50.06f);
    EXPECT_FALSE(c.model[Button::cmdSave]);
    EXPECT_FALSE(c.model[Button::cmdPrint]);
    EXPECT_TRUE(c.model[Button::cmdCalculate]);
}

TEST(ReadStep, ReportsItsOwnFaultAndGoesOn) {
    FakeInteraction ui;
    Calculator c(ui);
    c.model[Ctl::txtSi] = "3e38";
    c.model[Ctl::txtAl] = "3e38";  // the total overflows a float
    c.SumEl();
    // The fault is caught inside SumEl and ends as one message, so no exception reaches the test.
    // Either entry alone fits a float, whose largest value is about 3.4e38, but their sum of 6e38
    // does not.
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, "SumEl error: \r\n\r\nOverflow");
    EXPECT_EQ(ui.shown[0].icon, MsgIcon::Information);
    EXPECT_EQ(ui.shown[0].caption, "Vokra Velmora");
}

TEST(VariableZero, ClearsStateButKeepsMolecularWeights) {
    FakeInteraction ui;
    Calculator c(ui);
    loadExample(c, "Basalt");
    // A full calculation first fills the state, so the zeros checked below come from VariableZero
    // and not from a fresh object.
    c.Calculate();
    c.VariableZero();
    // The reset value is 273 exactly, neither 0 nor the 273.15 that SumEl adds to the Celsius
    // temperature.
    EXPECT_EQ(c.state.cond.temperatureK, 273.0f);
    EXPECT_EQ(c.state.oxides[SiO2], 0);
    EXPECT_EQ(c.state.norm.albite, 0);
    EXPECT_EQ(c.state.molar.molecularWeight, kMolecularWeight);
}

struct IronCase {
    const char *fe3, *fe2, *answer;  // answer nullptr: Cancel
    const char *fe3Shown, *fe2Shown;
    bool noAdjustment;
};

TEST(Preparation, AdjustsTheIronRatio) {
    const IronCase cases[] = {
        {"0", "10", "0.3", "3.000", "7.000", false},
        {"8", "0", "1", "8.000", "0.000", true},
        {"8", "0", "0", "0.000", "8.000", false},
        {"8", "0", "5", "8.000", "0.000", true},   // above 1 acts as 1
        {"0", "10", "-2", "0.000", "10.000", true},  // below 0 acts as 0
        {"0", "10", nullptr, "0.000", "10.000", true},
        {"0", "10", "abc", "0.000", "10.000", true},  // reads as 0
    };
    for (const IronCase& k : cases) {
        SCOPED_TRACE(std::string(k.fe3) + "/" + k.fe2 + "/" + (k.answer ? k.answer : "cancel"));
        FakeInteraction ui;
        // Cancel is played as an empty answer, which must end like a ratio of 0 here.
        ui.answers.push_back(k.answer ? k.answer : "");
        Calculator c(ui);
        c.model.chkFE = true;
        // The proposed ratio is computed from silica, so this field has to be filled for the
        // proposal checked below.
        c.model[Ctl::txtSi] = "50";
        c.model[Ctl::txtF3] = k.fe3;
        c.model[Ctl::txtF2] = k.fe2;
        c.model.chkAdd = true;  // no normalisation message
        ASSERT_TRUE(c.prepare());
        ASSERT_GE(ui.shown.size(), 1u);
        EXPECT_EQ(ui.shown[0].text, "Fe2O3/(Fe2O3+FeO) ratio: ");
        EXPECT_EQ(ui.shown[0].caption, "VELMORA Input");
        EXPECT_EQ(ui.proposals[0], "0.42");  // 0.0078 x 50 + 0.0289
        EXPECT_EQ(c.model[Ctl::txtF3], k.fe3Shown);
        EXPECT_EQ(c.model[Ctl::txtF2], k.fe2Shown);
        if (k.noAdjustment) {
            ASSERT_EQ(ui.shown.size(), 2u);
            EXPECT_EQ(ui.shown[1].text, "No Fe ratio adjustment made");
            EXPECT_EQ(ui.shown[1].icon, MsgIcon::Information);
        } else {
            EXPECT_EQ(ui.shown.size(), 1u);
        }
    }
}

// With silica left empty the formula of the previous test would propose 0.0289, shown as 0.03. The
// expected 0.95 shows that the alternate norm uses a different default.
TEST(Preparation, IronQuestionOnlyWhenOneIronOxideIsMissing) {
    FakeInteraction ui;
    ui.devices = 1;
    Calculator alt(ui, /*alternateNorm=*/true);
    alt.model.chkFE = true;
    alt.model[Ctl::txtF2] = "10";
    alt.model.chkAdd = true;
    alt.prepare();
    ASSERT_EQ(ui.proposals.size(), 1u);
    EXPECT_EQ(ui.proposals[0], "0.95");
    EXPECT_EQ(ui.sounds, std::vector<std::string>{"SystemQuestion"});

    // Both calculators share one fake, so the single check at the end covers two cases: both iron
    // oxides present, and both zero, where there is no iron to split.
    FakeInteraction quiet;
    Calculator both(quiet);
    both.model.chkFE = true;
    both.model[Ctl::txtF3] = "1";
    both.model[Ctl::txtF2] = "1";
    both.model.chkAdd = true;
    both.prepare();
    Calculator none(quiet);
    none.model.chkFE = true;
    none.model.chkAdd = true;
    none.prepare();
    EXPECT_TRUE(quiet.shown.empty());
}

// The third row breaks both rules, crystals without a size and water without a vesicle size. The
// crystal message must come first and alone, because the first failed check ends the calculation.
TEST(Preparation, ChecksStopInOrder) {
    struct Case {
        const char *phi, *dm, *water;
        const char* message;
    } cases[] = {
        {"10", "0", "0", "Enter crystal size!"},
        {"0", "0", "3", "Enter vesicle size!"},
        {"10", "0", "3", "Enter crystal size!"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.message);
        FakeInteraction ui;
        Calculator c(ui);
        loadExample(c, "Basalt");
        c.model[Ctl::txtPhi] = k.phi;
        c.model[Ctl::txtDm] = k.dm;
        c.model[Ctl::txtH] = k.water;
        // A marker in a result label shows that a stopped calculation leaves the earlier results
        // on display.
        c.model[Ctl::labIUGS] = "previous";
        c.Calculate();
        EXPECT_EQ(c.outcome, Outcome::Stopped);
        ASSERT_EQ(ui.shown.size(), 1u);
        EXPECT_EQ(ui.shown[0].text, k.message);
        EXPECT_EQ(ui.shown[0].icon, MsgIcon::Exclamation);
        EXPECT_EQ(c.model[Ctl::labIUGS], "previous");
    }
}

// Alumina 49 and water 1 make up the fixed 50. With chkAdd, silica 46 gives a total of 96, and the
// missing 4 goes to water, 1 + 4 = 5.000. Water cannot lower a total that is too high, so silica
// 54 gives 104, the message, and a rescaling of water to 1 / 104 x 100 = 0.962.
TEST(Preparation, HandlesTotalsAwayFrom100) {
    struct Case {
        const char* silica;  // the rest of the analysis sums to 50
        bool addWater;
        const char* message;  // nullptr: none
        const char* waterShown;
    } cases[] = {
        {"49.99", false, nullptr, "1.000"},    // 99.99 exactly passes
        {"50.01", false, nullptr, "1.000"},    // 100.01 exactly passes
        {"49.98", false, kLessThan100, "1.000"},
        {"50.02", false, kGreaterThan100, "1.000"},
        {"46", true, nullptr, "5.000"},        // 96 with 1.0 H2O ends with 5.0 H2O
        {"54", true, kGreaterThan100, "0.962"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.silica);
        FakeInteraction ui;
        Calculator c(ui);
        c.model[Ctl::txtSi] = k.silica;
        c.model[Ctl::txtAl] = "49";
        c.model[Ctl::txtH] = "1";
        c.model.chkAdd = k.addWater;
        ASSERT_TRUE(c.prepare());
        if (k.message) {
            ASSERT_EQ(ui.shown.size(), 1u);
            EXPECT_EQ(ui.shown[0].text, k.message);
            EXPECT_EQ(ui.shown[0].icon, MsgIcon::Information);
        } else {
            EXPECT_TRUE(ui.shown.empty());
        }
        EXPECT_EQ(c.model[Ctl::txtH], k.waterShown);
        // Whichever path a row takes, the stored total must end inside the accepted band; later
        // steps receive an analysis close to 100.
        const float total = c.state.oxides.total;
        EXPECT_TRUE(total >= 99.99f && total <= 100.01f) << total;
    }
}

// A zero total cannot be scaled to 100, so the normalisation message is followed by the fault text
// and then by the general scope message. The order of the three is part of the check, and earlier
// results stay on display.
TEST(Preparation, AllZeroOxidesTakeTheErrorExit) {
    FakeInteraction ui;
    Calculator c(ui);
    c.model[Ctl::labQz] = "previous";
    c.Calculate();
    EXPECT_EQ(c.outcome, Outcome::Error);
    ASSERT_EQ(ui.shown.size(), 3u);
    EXPECT_EQ(ui.shown[0].text, kLessThan100);
    // rfind with position 0 can match only at the start, so this compares the prefix and leaves
    // the fault description after it open.
    EXPECT_EQ(ui.shown[1].text.rfind("Calculate error: \r\n\r\n", 0), 0u);
    EXPECT_EQ(ui.shown[1].icon, MsgIcon::Information);
    EXPECT_EQ(ui.shown[2].text, "Error: Composition or parameters outside calculational scope");
    EXPECT_EQ(ui.shown[2].icon, MsgIcon::None);
    EXPECT_EQ(c.model[Ctl::labQz], "previous");
    EXPECT_FALSE(c.model[Button::cmdSave]);
}

// All 100 wt% are missing here and go to water, so the total check passes and the fault comes in a
// later step. The filled water field proves that the top-up had already run.
TEST(Preparation, AllZeroWithAddedWaterFailsAtTheNormScaling) {
    FakeInteraction ui;
    Calculator c(ui);
    c.model.chkAdd = true;
    c.Calculate();
    EXPECT_EQ(c.outcome, Outcome::Error);
    EXPECT_EQ(c.model[Ctl::txtH], "100.000");
}

// The stored soda is a tiny positive number instead of zero, while the field still shows 0.000.
// Code that tests soda for zero after prepare will therefore not find it.
TEST(Preparation, ZeroSodaEntersTheNormAsATrace) {
    FakeInteraction ui;
    Calculator c(ui);
    loadExample(c, "Basalt");
    c.model[Ctl::txtNa] = "0";
    c.model.chkAdd = true;
    ASSERT_TRUE(c.prepare());
    EXPECT_EQ(c.state.oxides[Na2O], 0.00001f);
    EXPECT_EQ(c.model[Ctl::txtNa], "0.000");
}

// Water saturation: 0.0215 P^0.7 at 25 % silica, blended linearly to 0.13 P^0.5 at 75 %.
TEST(Water, SaturationTermsAndBlend) {
    FakeInteraction ui;
    Calculator c(ui);
    // At 50 % silica both blend weights are 0.5, since (50 - 25) / 50 = (75 - 50) / 50, so the
    // expected value is the plain mean of the two terms.
    c.model[Ctl::txtSi] = "50";
    c.model[Ctl::txtPres] = "1000";
    c.SumEl();
    const double low = 0.0215 * std::pow(1000.0, 0.7), high = 0.13 * std::pow(1000.0, 0.5);
    EXPECT_DOUBLE_EQ(c.state.water.saturationWater, (low + high) / 2);
    EXPECT_DOUBLE_EQ(c.state.water.ultramaficSolubility, 5.096 * std::pow(1000.0, 0.635));

    Calculator u(ui);
    u.model[Ctl::txtSi] = "20";
    u.model[Ctl::txtAl] = "80";
    u.SumEl();
    // At 20 % silica the read step and the calculation step use different coefficients, 5.096 and
    // 18.705. Pressure is not set and counts as 1 bar, where the power term is 1 and the
    // coefficient itself is the result. waterStep overwrites the value that SumEl stored.
    EXPECT_DOUBLE_EQ(u.state.water.saturationWater, 5.096);
    u.waterStep();
    EXPECT_DOUBLE_EQ(u.state.water.saturationWater, 18.705);
}

// The same label follows two rules: SumEl shows an undersaturated melt as 0.000, while Calculate
// shows the negative difference between water and saturation.
TEST(Water, ExcessIsNegativeAfterCalculateButNotAfterEnter) {
    FakeInteraction ui;
    Calculator c(ui);
    loadExample(c, "Basalt");
    c.model[Ctl::txtH] = "0.05";
    c.model[Ctl::txtPres] = "1000";
    c.model.chkAdd = true;
    c.SumEl();
    EXPECT_EQ(c.model[Ctl::labHxs], "0.000");
    c.Calculate();
    ASSERT_EQ(c.outcome, Outcome::Ok);
    EXPECT_EQ(c.model[Ctl::labHxs].front(), '-');
    EXPECT_EQ(c.state.water.dissolvedWater, c.state.oxides[H2O]);  // all of it dissolves
}

TEST(Water, DissolvedWaterIsAtMostTheSaturation) {
    FakeInteraction ui;
    Calculator c(ui);
    loadExample(c, "Basalt");
    c.model[Ctl::txtH] = "8";
    c.model.chkAdd = true;
    c.Calculate();  // the volcanic basalt at 1 bar: vesicles, no pressure search
    ASSERT_EQ(c.outcome, Outcome::Ok);
    EXPECT_EQ(c.state.water.dissolvedWater, c.state.water.saturationWater);
    // Mole fraction times the sum of molar proportions gives back the moles of water. It must
    // equal the saturation water over its molecular weight, which shows that excess water was kept
    // out of the melt composition.
    EXPECT_DOUBLE_EQ(c.state.molar.moleFraction[H2O] * c.state.molar.molarProportionSum,
                     c.state.water.saturationWater / 18.0152);
    EXPECT_GT(c.state.water.excessWater, 0);
}

// The search raises the pressure in 0.1 bar float steps and stops at the first step whose excess is at most
// 0.001, or at 10000 bar.
TEST(Water, PressureSearchStopsAtTheFirstSufficientStep) {
    for (const char* water : {"1", "4", "30"}) {
        SCOPED_TRACE(water);
        FakeInteraction ui;
        Calculator c(ui);
        loadExample(c, "Rhyolite");
        c.model[Ctl::txtH] = water;
        c.model.chkSat = true;
        c.model.chkAdd = true;
        ASSERT_TRUE(c.prepare());
        const float before = c.state.cond.pressureKbar;
        c.waterStep();
        const float p = c.state.cond.pressureBar;
        EXPECT_EQ(c.model[Ctl::txtPres], format(p, Fmt::Fixed1));
        // The search changes the pressure in bar but not the one in kilobar, so after it the two
        // fields no longer describe the same pressure.
        EXPECT_EQ(c.state.cond.pressureKbar, before);
        EXPECT_GE(c.state.water.excessWater, 0.0f);
        const double h = c.state.oxides[H2O];
        const double s = c.state.oxides[SiO2];
        // A separate copy of the saturation formula for silica above 25 %. The weights are rounded
        // to float before use, because the comparisons near 0.001 depend on the last digits.
        auto sat = [&](double pb) {
            const float a = static_cast<float>((s - 25) / 50), b = static_cast<float>((75 - s) / 50);
            return 0.13 * std::pow(pb, 0.5) * a + 0.0215 * std::pow(pb, 0.7) * b;
        };
        if (p < 10000) {
            EXPECT_LE(static_cast<float>(h - sat(p)), 0.001f);
            // At the stopping step the difference may already be slightly below zero; the label
            // then shows zero.
            EXPECT_EQ(c.model[Ctl::labHxs], format(std::max(0.0f, static_cast<float>(h - sat(p))), Fmt::Fixed3));
        } else {
            EXPECT_GT(c.state.water.excessWater, 0.001f);  // 30 % water is not dissolved even at 10 kbar
        }
        // One step earlier the excess was still above the limit, so the search did not run past
        // the first pressure that was high enough.
        EXPECT_GT(static_cast<float>(h - sat(static_cast<float>(p - 0.1))), 0.001f);
    }
}

// With no water there is no excess to remove, so the pressure stays at its starting value although
// chkSat is on.
TEST(Water, DryAnalysisNeverSearches) {
    FakeInteraction ui;
    Calculator c(ui);
    loadExample(c, "Basalt");
    c.model.chkSat = true;
    c.Calculate();
    EXPECT_EQ(c.model[Ctl::txtPres], "1.0");
    EXPECT_EQ(c.model[Ctl::labHxs], "0.000");
}

}  // namespace
}  // namespace velmora
