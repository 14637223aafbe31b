// Melt volumes, expansion, densities, liquidus, the Shaw and Bottinga-Weill viscosities and the last
// displays of a calculation, driven through the state of a Calculator.
#include "properties.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "calculator.h"
#include "fault.h"

using namespace velmora;

namespace {

// Prompts are counted so that a test can assert that none appeared, and the printer flag can be
// switched between two runs.
class QuietUi : public Interaction {
public:
    bool printer = false;
    int prompts = 0;
    MsgResult message(const std::string&, MsgIcon, MsgButtons, const std::string&) override {
        ++prompts;
        return MsgResult::Ok;
    }
    std::string inputBox(const std::string&, const std::string&, const std::string&) override {
        ++prompts;
        return {};
    }
    bool printerInstalled() override { return printer; }
};

// Mole fractions of the analysis as the molar step makes them (all water dissolved).
void fillMoleFractions(AnalysisState& s) {
    // The sum has to be complete before any fraction can be formed, hence two loops. Afterwards
    // the fractions add up to 1.
    double sum = 0;
    std::array<double, kOxideCount> n{};
    for (std::size_t i = 0; i < kOxideCount; ++i) sum += n[i] = s.oxides.wt[i] / s.molar.molecularWeight[i];
    for (std::size_t i = 0; i < kOxideCount; ++i) s.molar.moleFraction[i] = n[i] / sum;
    // One Fe2O3 holds two iron atoms and one FeO holds one, so the ferric fraction counts twice.
    // This needs the finished fractions from the loop above.
    s.molar.totalIronAsFeO = 2 * s.molar.moleFraction[Fe2O3] + s.molar.moleFraction[FeO];
    s.water.dissolvedWater = s.oxides[H2O];
}

// Celsius and Kelvin are separate fields and the steps under test read one or the other, so they
// must be set together. The sum is formed in double and rounded to float once.
void setTemperature(AnalysisState& s, float celsius) {
    s.cond.temperatureC = celsius;
    s.cond.temperatureK = static_cast<float>(celsius + 273.15);
}

// A dry basalt with a plausible norm, at 1200 C and 1 bar, ready for the last steps of a calculation.
class BasaltTest : public ::testing::Test {
protected:
    // ui stands before c because members are built in the order of declaration, and c is
    // constructed from ui.
    QuietUi ui;
    Calculator c{ui};

    void SetUp() override {
        auto& s = c.state;
        // The weights add up to 100, so rescaling the analysis to 100 leaves it nearly unchanged
        // and expected values stay easy to derive.
        const float wt[kOxideCount] = {49.2f, 1.8f, 15.8f, 2.5f, 8.4f, 0.2f, 7.5f,
                                       10.6f, 2.8f, 0.9f,  0.3f, 0,    0};
        for (std::size_t i = 0; i < kOxideCount; ++i) s.oxides.wt[i] = wt[i];
        fillMoleFractions(s);
        setTemperature(s, 1200);
        s.cond.pressureBar = 1;
        s.cond.pressureKbar = 0.001f;
        s.norm.quartz = 1.5;
        s.norm.orthoclase = 5.3;
        s.norm.albite = 23.7;
        s.norm.anorthite = 29.6;
        s.norm.diopside = 17.8;
        s.norm.hypersthene = 13.9;
        s.norm.magnetite = 3.6;
        s.norm.ilmenite = 3.4;
        s.norm.apatite = 0.7;
        s.props.particleDensity = 2.8;
        s.props.bulkDensity = 2.8;
        c.model.optPlut = false;
        // The last steps read these fields as text, not from the state: silica and alkalis for the
        // analysis record, crystal content and size for the texture. A test that changes one of
        // them has to set the text.
        c.model[Ctl::txtSi] = "49.200";
        c.model[Ctl::txtNa] = "2.800";
        c.model[Ctl::txtK] = "0.900";
        c.model[Ctl::txtPhi] = "0";
        c.model[Ctl::txtDm] = "1.000";
    }
};

// ----- partial molar volumes ------------------------------------------------------------------------------

TEST(PartialMolarVolumes, LinearInTemperatureAboveTheFloor) {
    // The silica, alumina and potash volumes rise linearly, with the 900 C value as a floor: 500 C
    // and absolute zero give the same as 900. Silica gains 0.09 per 350 degrees, so 1250 gives
    // 26.77, 1600 gives 26.86, and 1075, halfway between 900 and 1250, gives the mean of the two.
    QuietUi ui;
    Calculator c(ui);
    struct Case {
        float celsius;
        double si, al, k;
    } cases[] = {
        {1250, 26.77, 37.8, 43.95},
        {900, 26.68, 37.44, 39.15},
        {500, 26.68, 37.44, 39.15},
        {-273.15f, 26.68, 37.44, 39.15},
        {1600, 26.77 + 0.09, 37.8 + 0.36, 43.95 + 4.8},
        {1075, (26.68 + 26.77) / 2, (37.44 + 37.8) / 2, (39.15 + 43.95) / 2},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.celsius);
        c.state.cond.temperatureC = tc.celsius;
        ComputePartialMolarVolumes(c);
        const auto& v = c.state.props.partialMolarVolume;
        EXPECT_NEAR(v[SiO2], tc.si, 1e-12);
        EXPECT_NEAR(v[Al2O3], tc.al, 1e-12);
        EXPECT_NEAR(v[K2O], tc.k, 1e-12);
        // Titania, ferric iron and manganese have volumes that do not change with temperature, so
        // they are compared exactly.
        EXPECT_EQ(v[TiO2], 21);
        EXPECT_EQ(v[Fe2O3], 52);
        EXPECT_EQ(v[MnO], 14);
        // For these four oxides the rows check just the lower limit, not the slope.
        EXPECT_GE(v[FeO], 11.8);
        EXPECT_GE(v[MgO], 10.18);
        EXPECT_GE(v[CaO], 15);
        EXPECT_GE(v[Na2O], 25.45);
    }
}

TEST(PartialMolarVolumes, WaterDependsOnPressureAndTemperature) {
    QuietUi ui;
    Calculator c(ui);
    c.state.cond.temperatureC = 900;
    c.state.cond.pressureKbar = 0.001f;
    ComputePartialMolarVolumes(c);
    // At 900 C the temperature part vanishes and 1.5 per kilobar is left. The tolerance is wider
    // than below because 0.001 is stored as a float.
    EXPECT_NEAR(c.state.props.partialMolarVolume[kVolH2O], 24.7 - 1.5 * 0.001, 1e-7);
    // Carbon dioxide takes the volume computed for water, so a change to the water formula moves
    // both.
    EXPECT_EQ(c.state.props.partialMolarVolume[kVolCO2], c.state.props.partialMolarVolume[kVolH2O]);

    c.state.cond.temperatureC = 1200;
    c.state.cond.pressureKbar = 10;
    ComputePartialMolarVolumes(c);
    EXPECT_NEAR(c.state.props.partialMolarVolume[kVolH2O], 8.4 + 2.1 + 24.7 - 15 - 1.4, 1e-9);
}

// ----- expansion coefficients -----------------------------------------------------------------------------

float alpha(double a1, double a0, double a2, double tk) {
    // The arguments come in the order slope, constant, inverse-square term. The result is rounded
    // to float because the tests compare exactly with stored float values. The last term takes
    // over near absolute zero and can make the result negative.
    return static_cast<float>(a1 * tk + a0 - a2 / (tk * tk));
}

// The intermediate coefficient applies strictly between shares of 0.4 and 0.6. At 40 to 60 the end
// members are still mixed by weight, 0.4 of the albite value and 0.6 of the anorthite value; at 41
// to 59 the single plagioclase value replaces the mix.
TEST(CoefThermEx, PlagioclaseShareBetweenFourAndSixTenthsIsIntermediate) {
    QuietUi ui;
    Calculator c(ui);
    setTemperature(c.state, 1000);
    const double tk = c.state.cond.temperatureK;
    const float ab = alpha(1.0271e-8, 2.199e-5, 0, tk), an = alpha(5.97e-10, 1.394e-5, 0, tk);
    const float plag = alpha(5.038e-9, 1.524e-5, 0.555, tk);
    struct Case {
        double albite, anorthite;
        bool intermediate;
    } cases[] = {{40, 60, false}, {60, 40, false}, {41, 59, true},  {50, 50, true},
                 {59, 41, true},  {30, 70, false}, {100, 0, false}, {0, 100, false}};
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.albite);
        c.state.norm = {};
        c.state.norm.albite = tc.albite;
        c.state.norm.anorthite = tc.anorthite;
        CoefThermEx(c);
        // The plagioclase sum is rounded to float before the division. Leaving that out could
        // change the last bit and fail the exact comparison.
        const double w = static_cast<float>(tc.albite + tc.anorthite);
        const float expected = tc.intermediate
                                   ? static_cast<float>(plag)
                                   : static_cast<float>(tc.albite / w * ab + tc.anorthite / w * an);
        EXPECT_EQ(c.state.props.mineralExpansion, expected);
    }
}

TEST(CoefThermEx, NormWithoutPlagioclaseStillHasAMineralValue) {
    QuietUi ui;
    Calculator c(ui);
    setTemperature(c.state, 1000);
    c.state.norm.quartz = 30;
    c.state.norm.diopside = 10;
    c.state.norm.sphene = 5;   // takes no part
    c.state.norm.apatite = 5;  // takes no part
    CoefThermEx(c);
    // Sphene and apatite are left out of the divisor too, so quartz weighs 30 / 40 and diopside 10
    // / 40, not 30 / 50 and 10 / 50.
    const float qz = alpha(9.6581e-8, 1.417e-5, 1.6973, c.state.cond.temperatureK);
    EXPECT_EQ(c.state.props.mineralExpansion,
              static_cast<float>(static_cast<float>(30.0 / 40 * qz + 10.0 / 40 * 3.33e-5f) + 0.0));
}

TEST(CoefThermEx, NegativeMineralSumIsClampedToZero) {
    QuietUi ui;
    Calculator c(ui);
    setTemperature(c.state, -268.15f);  // about 5 K: the 1/Tk^2 terms dominate
    // At 5 K the quartz term is about -1.6973 / 25 = -0.068, far larger than the positive terms
    // near 1e-5, so the weighted sum is below zero before the clamp.
    c.state.norm.quartz = 50;
    c.state.norm.albite = 50;
    c.state.molar.moleFraction[SiO2] = 1;
    CoefThermEx(c);
    EXPECT_EQ(c.state.props.mineralExpansion, 0.0f);
    const std::string& cte = c.model[Ctl::labCTE];
    EXPECT_EQ(cte.substr(0, 7), "Glass: ");
    // The last 23 characters are exactly the mineral part, so the glass number in front can take
    // any value.
    EXPECT_EQ(cte.substr(cte.size() - 23), "     Mineral: 0.000E+00");
}

TEST(CoefThermEx, GlassTermsAndLabel) {
    QuietUi ui;
    Calculator c(ui);
    setTemperature(c.state, 1000);
    c.state.norm.quartz = 1;
    auto& x = c.state.molar.moleFraction;
    x = {};
    x[SiO2] = 0.7;
    x[Na2O] = 0.3;
    CoefThermEx(c);
    // Silica adds nothing to the sum, so soda alone gives 0.3 x 26.4 = 7.92, and the expected
    // coefficient is ln(1.0792) / 1000, about 7.6e-5.
    const float s = static_cast<float>(0.3 * 26.4);
    EXPECT_EQ(c.state.props.glassExpansion, static_cast<float>(std::log(1 + s * 1e-5 * 1000) / 1000));
    EXPECT_EQ(c.model[Ctl::labCTE], "Glass: " + format(c.state.props.glassExpansion, Fmt::Exp3) +
                                        "     Mineral: " + format(c.state.props.mineralExpansion, Fmt::Exp3));
}

// The two melts differ in nothing but iron, 0.15 FeO against 0.05 FeO with 0.02 Fe2O3. With the
// separation on, both must give the same glass expansion.
TEST(CoefThermEx, FeSeparationTakesTheIronOutOfTheGlass) {
    QuietUi ui;
    Calculator c(ui, /*alternateNorm=*/true);
    c.model.chkFeSep = true;
    setTemperature(c.state, 1100);
    c.state.norm.quartz = 1;
    auto& x = c.state.molar.moleFraction;
    float withIron[2];
    for (int i = 0; i < 2; ++i) {
        x = {};
        x[SiO2] = 0.6;
        x[Al2O3] = 0.15;
        x[CaO] = 0.1;
        x[FeO] = i == 0 ? 0.15 : 0.05;
        x[Fe2O3] = i == 0 ? 0.0 : 0.02;
        CoefThermEx(c);
        withIron[i] = c.state.props.glassExpansion;
    }
    EXPECT_FLOAT_EQ(withIron[0], withIron[1]);
    // x still holds the second melt, so with the option off the higher value comes from its iron
    // alone.
    c.model.chkFeSep = false;
    CoefThermEx(c);
    EXPECT_GT(c.state.props.glassExpansion, withIron[1]);
}

// Neither mineral has an expansion coefficient here, so the weights add up to zero and the step
// faults instead of dividing by zero.
TEST(CoefThermEx, NormWithoutExpansionMineralsFaults) {
    QuietUi ui;
    Calculator c(ui);
    setTemperature(c.state, 1000);
    c.state.norm.sphene = 10;
    c.state.norm.apatite = 5;
    EXPECT_THROW(CoefThermEx(c), CalcFault);
}

// ----- densities ------------------------------------------------------------------------------------------

class DensityTest : public BasaltTest {
protected:
    // The base setup must run first because the volumes depend on its temperature and pressure,
    // and the densities in turn divide by these volumes.
    void SetUp() override {
        BasaltTest::SetUp();
        ComputePartialMolarVolumes(c);
    }
    // The reference melt density adds X times M over V for the first ten oxides; the ones after
    // them take no part. Zero fractions are skipped.
    double meltDensity() {
        const auto& s = c.state;
        double rho = 0;
        for (std::size_t i = 0; i < 10; ++i)
            if (s.molar.moleFraction[i] > 0)
                rho += s.molar.moleFraction[i] * s.molar.molecularWeight[i] / s.props.partialMolarVolume[i];
        return rho;
    }
};

TEST_F(DensityTest, CrystalFractionMixesMeltAndMinerals) {
    // Mineral density is the mean of the mineral densities weighted by norm amount, not by volume.
    // With a crystal fraction of 0.25 the particle density is then 0.75 of the melt value plus
    // 0.25 of this one.
    const double minerals = (1.5 * 2.65 + 5.3 * 2.55 + 23.7 * 2.6 + 29.6 * 2.73 + 17.8 * 3.25 + 13.9 * 3.3 +
                             3.6 * 5.2 + 3.4 * 4.9 + 0.7 * 3.15) /
                            (1.5 + 5.3 + 23.7 + 29.6 + 17.8 + 13.9 + 3.6 + 3.4 + 0.7);
    struct Case {
        float crystals;
        double particle;
    } cases[] = {{0, meltDensity()}, {1, minerals}, {0.25f, 0.75 * meltDensity() + 0.25 * minerals}};
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.crystals);
        c.state.cond.crystalFraction = tc.crystals;
        ComputeDensities(c);
        EXPECT_NEAR(c.state.props.mineralDensity, minerals, 1e-12);
        EXPECT_NEAR(c.state.props.particleDensity, tc.particle, 1e-12);
        EXPECT_EQ(c.state.props.gasVolumeFraction, 0);
        EXPECT_EQ(c.state.props.bulkDensity, c.state.props.particleDensity);
    }
}

// Plutonic rocks keep zero gas even with free water, so bulk and particle density stay equal.
TEST_F(DensityTest, FreeWaterMakesBubblesOnlyInLava) {
    c.state.water.excessWater = 0.1f;
    c.state.cond.pressureBar = 100;
    c.model.optPlut = true;
    ComputeDensities(c);
    EXPECT_EQ(c.state.props.gasVolumeFraction, 0);
    EXPECT_EQ(c.state.props.bulkDensity, c.state.props.particleDensity);

    c.model.optPlut = false;
    ComputeDensities(c);
    // w is the mass fraction of vapour, 0.1 / 100 = 0.001, and vm and vg are the volumes per mass
    // of melt and vapour. At 100 bar vg is about 0.068 against less than 0.0004 for the melt, so a
    // thousandth of the mass fills roughly 0.15 of the volume.
    const double w = static_cast<float>(0.1f / 100.0), vm = 1 / (1000 * c.state.props.particleDensity);
    const double vg = (0.004615 * 500 + 4.48913) / 100;
    const double gas = w * vg / (w * vg + (1 - w) * vm);
    EXPECT_NEAR(c.state.props.gasVolumeFraction, gas, 1e-12);
    EXPECT_EQ(c.state.props.vesicleFraction, c.state.props.gasVolumeFraction);
    EXPECT_NEAR(c.state.props.bulkDensity, c.state.props.particleDensity * (1 - gas), 1e-12);

    // The gas fraction is kept as computed, but the vesicle fraction stops at 0.65. Bulk density
    // uses the limited value, so it does not fall below 0.35 of the particle density.
    c.state.water.excessWater = 2;  // about 0.8 of the volume
    ComputeDensities(c);
    EXPECT_NEAR(c.state.props.gasVolumeFraction, 0.8, 0.01);
    EXPECT_EQ(c.state.props.vesicleFraction, 0.65);
    EXPECT_DOUBLE_EQ(c.state.props.bulkDensity, 0.35 * c.state.props.particleDensity);
}

TEST_F(DensityTest, GasFractionAboveTwoThirdsLimitsTheVesicles) {
    c.state.water.excessWater = 0.2f;  // at 1 bar most of the volume is vapour
    ComputeDensities(c);
    EXPECT_GT(c.state.props.gasVolumeFraction, 0.9);
    EXPECT_LT(c.state.props.gasVolumeFraction, 0.9999);
    EXPECT_EQ(c.state.props.vesicleFraction, 0.65);
    EXPECT_DOUBLE_EQ(c.state.props.bulkDensity, 0.35 * c.state.props.particleDensity);

    // Half of the mass as vapour at 1 bar would fill about 0.99995 of the volume, just over the
    // upper limit of 0.9999.
    c.state.water.excessWater = 50;
    ComputeDensities(c);
    EXPECT_EQ(c.state.props.gasVolumeFraction, 0.9999);
    EXPECT_EQ(c.state.props.vesicleFraction, 0.65);
}

// Mullite has no density in the mean, so the sum of weights is zero and no mineral density can be
// formed.
TEST_F(DensityTest, NormWithoutDensityMineralsFaults) {
    c.state.norm = {};
    c.state.norm.mullite = 3;  // not among the density minerals
    EXPECT_THROW(ComputeDensities(c), CalcFault);
}

// ----- liquidus -------------------------------------------------------------------------------------------

TEST(Liquidus, EmpiricalFormula) {
    // The formula uses three ratios: alumina over silica plus alumina, lime over lime plus
    // alkalis, and MgO over MgO plus FeO. The dry row gives 969 + 212.2 - 69 + 62.65 = 1174.85. A
    // missing MgO turns the last ratio to 0 and a missing FeO turns it to 1; neither is a fault.
    QuietUi ui;
    Calculator c(ui);
    auto& ox = c.state.oxides;
    struct Case {
        const char* name;
        float si, al, fe, mg, ca, na, k, h2o;
        double expected;
    } cases[] = {
        // dry, anhydrous oxides summing to 100: f = 1
        {"dry", 50, 20, 10, 10, 5, 3, 2, 0, 969 + 742.7 * 20 / 70 - 138 * 5.0 / 10 + 125.3 * 0.5},
        {"no MgO", 50, 20, 20, 0, 5, 3, 2, 0, 969 + 742.7 * 20 / 70 - 138 * 5.0 / 10},
        {"no FeO", 50, 20, 0, 20, 5, 3, 2, 0, 969 + 742.7 * 20 / 70 - 138 * 5.0 / 10 + 125.3},
        // wet: the dry oxides (sum 100) rescale to 90, water rescales with them
        {"wet", 50, 20, 10, 10, 5, 3, 2, 10, 969 - 33.1 * 9 + 742.7 * 20 / 70 - 138 * 5.0 / 10 + 125.3 * 0.5},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        // Clearing all oxides keeps the values of one row, and any oxide the table does not list,
        // out of the next.
        ox = {};
        ox[SiO2] = tc.si, ox[Al2O3] = tc.al, ox[FeO] = tc.fe, ox[MgO] = tc.mg, ox[CaO] = tc.ca,
        ox[Na2O] = tc.na, ox[K2O] = tc.k, ox[H2O] = tc.h2o;
        EXPECT_NEAR(Liquidus(c), tc.expected, 1e-3);
    }
}

// Three denominators are brought to zero in turn: the anhydrous total, silica plus alumina, and
// lime plus alkalis.
TEST(Liquidus, ZeroSumsFault) {
    QuietUi ui;
    Calculator c(ui);
    auto& ox = c.state.oxides;
    ox[H2O] = 100;  // pure water: 0 / 0
    EXPECT_THROW(Liquidus(c), CalcFault);
    ox = {};
    ox[CaO] = 50, ox[MgO] = 50, ox[Na2O] = 0.00001f;  // no silica, no alumina
    EXPECT_THROW(Liquidus(c), CalcFault);
    ox = {};
    // The negative potash cancels the soda, so lime plus alkalis is zero while the other two
    // denominators stay positive.
    ox[SiO2] = 60, ox[Al2O3] = 20, ox[MgO] = 20, ox[Na2O] = 1, ox[K2O] = -1;  // no alkalis or lime left
    EXPECT_THROW(Liquidus(c), CalcFault);
}

// ----- Bottinga-Weill -------------------------------------------------------------------------------------

TEST(ViscBW, SilicaRangesAndTheirBoundaries) {
    // Each upper boundary belongs to its range: 0.75 still takes 13.22, and 0.7500001 takes 13.62.
    // The same holds at 0.65, 0.55 and 0.45. With silica as the sole oxide, L is the silica
    // coefficient times x.
    QuietUi ui;
    Calculator c(ui);
    c.state.cond.temperatureC = 1200;
    struct Case {
        double x, coefficient;
    } cases[] = {{0.76, 13.62}, {0.75, 13.22}, {0.70, 13.22}, {0.65, 12.32}, {0.60, 12.32},
                 {0.55, 10.33}, {0.50, 10.33}, {0.45, 5.35},  {0.10, 5.35},  {0.7500001, 13.62}};
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.x);
        c.state.molar.moleFraction = {};
        c.state.molar.moleFraction[SiO2] = tc.x;
        double l = 0;
        ViscBW(c, l);
        EXPECT_DOUBLE_EQ(l, tc.coefficient * tc.x);
    }
}

TEST(ViscBW, TemperatureRuleAndItsExceptions) {
    QuietUi ui;
    Calculator c(ui);
    auto& x = c.state.molar.moleFraction;
    x = {};
    x[SiO2] = 0.8;
    x[MnO] = 0.1;
    x[MgO] = 0.1;
    // The iron term comes from this total and not from the FeO fraction, which is zero here, so a
    // test has to set it by hand.
    c.state.molar.totalIronAsFeO = 0.1;
    double l = 0;
    c.state.cond.temperatureC = 1200;
    ViscBW(c, l);
    EXPECT_NEAR(l, 13.62 * 0.8 + 3.7 * 0.1 - 4.31 * 0.1 - 0.6 * 0.1, 1e-12);
    c.state.cond.temperatureC = 1300;
    ViscBW(c, l);
    // The silica coefficient falls by 0.82 per 50 degrees, 13.62 at 1200, 12.8 at 1250, and goes
    // on at that rate to 11.98 at 1300.
    EXPECT_NEAR(l, (12.8 - 0.82) * 0.8 + 5.1 * 0.1 - 4.59 * 0.1 + (-0.6 - 0.59) * 0.1, 1e-12);

    // range B lime: 4.06 per 50 degrees, extended far outside 1200-1250
    x = {};
    x[SiO2] = 0.7;
    x[CaO] = 0.3;
    c.state.molar.totalIronAsFeO = 0;
    for (float t : {1200.0f, 1000.0f, 1600.0f}) {
        c.state.cond.temperatureC = t;
        ViscBW(c, l);
        // The lines are extended without a limit. At 1000 C silica has 13.22 + 0.82 x 4 = 16.5 and
        // lime -2.86 + 4.06 x 4 = 13.38; at 1600 C lime reaches -35.34.
        EXPECT_NEAR(l, (13.22 + 0.82 * (1200 - t) / 50) * 0.7 + (-2.86 + 4.06 * (1200 - t) / 50) * 0.3, 1e-9);
    }
}

TEST(ViscBW, AluminaPairsWithLimeFirst) {
    QuietUi ui;
    Calculator c(ui);
    c.state.cond.temperatureC = 1200;
    auto& x = c.state.molar.moleFraction;
    struct Case {
        const char* name;
        // Alumina is shared out in the order lime, soda, potash, magnesia, manganese. In the soda
        // row 0.10 alumina takes 0.04 lime, 0.05 soda and 0.01 potash. In the manganese row the
        // partners add up to 0.15, and the remaining 0.05 alumina adds nothing.
        double al, ca, na, k, mg, mn, expectedAluminate;  // range D at 1200 C; L minus the plain oxide terms
    } cases[] = {
        // lime takes all alumina: no soda, potash, magnesia or manganese pairing
        {"lime", 0.10, 0.12, 0.05, 0.02, 0.03, 0.01, 0.10 * 7.1 - 0.10 * -1.4},
        {"no alumina", 0.0, 0.12, 0.05, 0.02, 0.03, 0.01, 0.0},
        // lime, then all soda, then potash partly
        {"soda", 0.10, 0.04, 0.05, 0.02, 0.03, 0.01,
         0.04 * 7.1 + 0.04 * 1.4 + 2 * 0.05 * 11.15 + 0.05 * 7.37 + 0.01 * 0},
        // everything paired: manganese takes the spinel and magnesia coefficients (0 and -2.8 in range D)
        {"manganese", 0.20, 0.04, 0.05, 0.02, 0.03, 0.01,
         0.04 * 7.1 + 0.04 * 1.4 + 2 * 0.05 * 11.15 + 0.05 * 7.37 + 0 + 0.03 * 2.8 + 0.01 * 2.8},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        x = {};
        x[SiO2] = 0.5, x[Al2O3] = tc.al, x[CaO] = tc.ca, x[Na2O] = tc.na, x[K2O] = tc.k, x[MgO] = tc.mg,
        x[MnO] = tc.mn;
        c.state.molar.totalIronAsFeO = 0;
        double l = 0;
        ViscBW(c, l);
        // The plain terms use the full oxide amounts, although a paired share no longer counts as
        // free oxide. The expected values therefore add that share back, such as 0.10 x 1.4 for
        // lime in the first row.
        const double plain = 10.33 * 0.5 + -2.8 * tc.mg + -1.4 * tc.ca + -7.37 * tc.na;
        EXPECT_NEAR(l - plain, tc.expectedAluminate, 1e-12);
    }
}

// ----- Shaw -----------------------------------------------------------------------------------------------

TEST(VisShaw, WholeMeltSlope) {
    QuietUi ui;
    Calculator c(ui);
    setTemperature(c.state, 1200);
    auto& ox = c.state.oxides;
    // One mole of each makes both fractions 0.5, so the slope is 0.5 x (4.5 x 0.5) / (1 - 0.5) =
    // 2.25. With 1e4 / T near 6.79 the logarithm is about 5.5.
    ox[SiO2] = 60.05f, ox[CaO] = 56.08f;  // about one mole each
    const double nSi = 60.05f / 60.05, nCa = 56.08f / 56.08;
    const double xSi = nSi / (nSi + nCa), xCa = nCa / (nSi + nCa);
    const double s = xCa * (4.5 * xSi) / (1 - xSi);
    const double u = static_cast<float>(1e4 / c.state.cond.temperatureK);
    EXPECT_EQ(VisShaw(c), static_cast<float>(u * s - s * 1.5 - 6.4));
}

TEST(VisShaw, ZeroSumsFault) {
    QuietUi ui;
    Calculator c(ui);
    setTemperature(c.state, 1200);
    EXPECT_THROW(VisShaw(c), CalcFault);  // no oxides at all
    c.state.oxides[SiO2] = 100;
    // Silica alone makes the slope divide by 1 - 1 = 0, a different fault from the empty analysis
    // above.
    EXPECT_THROW(VisShaw(c), CalcFault);  // pure silica: 1 - X(SiO2) = 0
}

TEST_F(BasaltTest, ResidualMeltWithoutCrystalsIsShawOfItsOwnMoles) {
    // With no crystals nothing is taken out of the melt, so the result has a closed form to
    // compare with.
    c.state.cond.crystalFraction = 0;
    double result = 0;
    VisShawSub(c, result);
    const auto& ox = c.state.oxides;
    const auto& mw = c.state.molar.molecularWeight;
    double anhydrous = 0;
    for (OxideId id : {SiO2, Al2O3, CaO, TiO2, MgO, FeO, Fe2O3, MnO, Na2O, K2O, P2O5}) anhydrous += ox[id];
    // The oxides are rescaled to 100 without water. The factor is rounded to float, as the
    // tolerance of the final comparison allows for.
    const double g = static_cast<float>(anhydrous / 100);
    auto n = [&](OxideId id) { return ox[id] / g / mw[id]; };
    // Alumina and ferric iron enter with half their moles, and ferrous iron, manganese and
    // magnesia join ferric iron in one group. The slope and the constants 1.5 and 6.4 then work as
    // in VisShaw.
    const double si = n(SiO2), ti = n(TiO2), al = n(Al2O3) / 2, fm = n(Fe2O3) / 2 + n(FeO) + n(MnO) + n(MgO),
                 ca = n(CaO), alk = n(Na2O) + n(K2O), p = n(P2O5);
    const double oxygens = si + ti + al + fm + ca + (alk + p) / 2;
    const double s =
        (6.7 * al + 3.4 * fm + 4.5 * (ca + ti) + 1.4 * alk) * si / (oxygens * oxygens) / (1 - si / oxygens);
    EXPECT_NEAR(result, s * (1e4 / c.state.cond.temperatureK - 1.5) - 6.4, 1e-5);
}

TEST_F(BasaltTest, ResidualMeltFaults) {
    c.state.cond.crystalFraction = 0.2f;
    double result = 0;
    // A plagioclase total this large is above 32768, where the float counter of the passes stops
    // growing, so the step must fault.
    c.state.norm.albite = 40000;  // the pass counter would stall below this total
    EXPECT_THROW(VisShawSub(c, result), CalcFault);

    c.state.norm = {};
    c.state.norm.apatite = 1;  // none of the removable minerals: zero removal sum
    EXPECT_THROW(VisShawSub(c, result), CalcFault);

    c.state.oxides = {};
    c.state.oxides[H2O] = 100;  // pure water
    EXPECT_THROW(VisShawSub(c, result), CalcFault);
}

// The pass count must be that of the literal 32-bit counter. count(P) is a step function rising by one at
// each counter value, so checking every counter value and the float just below it covers every total.
TEST(PlagioclasePasses, CountEqualsTheFloatCounterAtEveryStep) {
    // The count is the number of counter values from 0 up to and including the total, so a total
    // of 0 still gives one pass. Adding 0.001f collects rounding error, which is why 10 gives
    // 10000 and not 10001, and 50 gives 50016. Dividing the total by 0.001 would miss this.
    EXPECT_EQ(PlagioclasePassCount(1.0f), 1001);
    EXPECT_EQ(PlagioclasePassCount(10.0f), 10000);
    EXPECT_EQ(PlagioclasePassCount(50.0f), 50016);
    EXPECT_EQ(PlagioclasePassCount(0.0f), 1);
    EXPECT_EQ(PlagioclasePassCount(1e-30f), 1);

    std::int64_t k = 0;
    std::int64_t mismatches = 0;
    // The counter has to stay a float, since its rounding error is what is being checked. k is the
    // index of the current counter value: a total equal to it allows k + 1 passes, and the float
    // just below allows k.
    for (float counter = 0.0f; counter < 32768.0f; counter += 0.001f, ++k) {
        if (PlagioclasePassCount(counter) != k + 1) ++mismatches;
        if (counter > 0 && PlagioclasePassCount(std::nextafter(counter, 0.0f)) != k) ++mismatches;
        // Stopping at the first difference gives one readable failure instead of one for every
        // later step.
        if (mismatches > 0) {
            ADD_FAILURE() << "counter value " << k << " = " << counter;
            break;
        }
    }
    EXPECT_EQ(mismatches, 0);
    // The largest float below 32768 admits all the counter values that the loop has visited.
    EXPECT_EQ(PlagioclasePassCount(std::nextafter(32768.0f, 0.0f)), k);
}

TEST(PlagioclasePasses, ATotalTheCounterCannotPassFaults) {
    // From 32768 on, neighbouring floats are 0.0039 apart, so adding 0.001 rounds back to the same
    // number and the counter would never pass the total. Below it the spacing is 0.00195, and
    // 0.001 is just over half of that, so the counter still moves.
    EXPECT_THROW(PlagioclasePassCount(32768.0f), CalcFault);
    EXPECT_THROW(PlagioclasePassCount(1e9f), CalcFault);
}

// ----- the final stretch ----------------------------------------------------------------------------------

TEST_F(BasaltTest, TextureAndVesicularity) {
    // Crystal content and size come from the text, read up to the first character that does not
    // fit: " 10abc" is 10. Lava is vesicular from a fraction of 0.1 and tephra at 0.5. The
    // unrounded value decides, so 0.09999 is not vesicular although its label shows 0.1000.
    struct Case {
        bool plutonic;
        const char* phi;
        const char* dm;
        double vesicles;
        const char* tex;
        const char* ves;
    } cases[] = {
        {true, "25", "2.000", 0, "MAGMA", "Phaneritic"},
        {true, "25", "0.800", 0, "MAGMA", "Aphanitic"},
        {true, "1", "2.000", 0, "MAGMA", "Aphanitic"},
        {true, "2", "1.000", 0, "MAGMA", "Aphanitic"},
        {false, "5", "0.600", 0, "Porphyritic LAVA", "Ves. Vol. Frac. = 0.0000"},
        {false, "5", "0.500", 0, "Aphyric LAVA", "Ves. Vol. Frac. = 0.0000"},
        {false, "0", "0.600", 0.3, "Aphyric  Vesicular LAVA", "Ves. Vol. Frac. = 0.3000"},
        {false, "0", "0.600", 0.1, "Aphyric  Vesicular LAVA", "Ves. Vol. Frac. = 0.1000"},
        {false, "0", "0.600", 0.09999, "Aphyric LAVA", "Ves. Vol. Frac. = 0.1000"},
        {false, "10", "3.000", 0.5, "Porphyritic  TEPHRA", "Gas Vol. Frac. >= 0.50"},
        {false, " 10abc", "\t3", 0.65, "Porphyritic  TEPHRA", "Gas Vol. Frac. >= 0.50"},
        {false, "abc", "3.000", 0, "Aphyric LAVA", "Ves. Vol. Frac. = 0.0000"},
        {false, "1e3", "3.000", 0, "Aphyric LAVA", "Ves. Vol. Frac. = 0.0000"},  // no exponent: reads as 1
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(std::string(tc.phi) + " / " + tc.dm);
        c.model.optPlut = tc.plutonic;
        c.model[Ctl::txtPhi] = tc.phi;
        c.model[Ctl::txtDm] = tc.dm;
        // Both fractions get the same value, so the rows hold whichever of the two a label is
        // taken from.
        c.state.props.gasVolumeFraction = tc.vesicles;
        c.state.props.vesicleFraction = tc.vesicles;
        FinalStretch(c);
        EXPECT_EQ(c.model[Ctl::labTex], tc.tex);
        EXPECT_EQ(c.model[Ctl::labVes], tc.ves);
    }
}

TEST_F(BasaltTest, DensitiesLiquidusAndButtons) {
    c.state.props.particleDensity = 2.65;
    c.state.props.bulkDensity = 1234.5678;
    ui.printer = true;
    FinalStretch(c);
    // The stored density is multiplied by 1000, rounded to a whole number and given thousands
    // separators: 1234.5678 becomes 1,234,568.
    EXPECT_EQ(c.model[Ctl::labPden], "2,650 kg/m^3");
    EXPECT_EQ(c.model[Ctl::labBden], "1,234,568 kg/m^3");
    EXPECT_EQ(c.model[Ctl::labLiquid], format(Liquidus(c), Fmt::Whole));
    EXPECT_TRUE(c.model[Button::cmdSave]);
    EXPECT_TRUE(c.model[Button::cmdPrint]);
    EXPECT_TRUE(c.model[Button::cmdPlot]);
    ui.printer = false;
    // The first run switched this button on. Without the reset the check below could not tell
    // whether the second run had enabled it.
    c.model[Button::cmdPrint] = false;
    FinalStretch(c);
    EXPECT_FALSE(c.model[Button::cmdPrint]);
    EXPECT_EQ(ui.prompts, 0);
}

TEST_F(BasaltTest, ViscositiesWithoutSolidsEqualTheGlass) {
    // The fixture sets neither crystals nor vesicles, so the effective viscosities get no
    // correction and must be equal, not just close.
    FinalStretch(c);
    const auto& p = c.state.props;
    EXPECT_EQ(p.bwEffectiveViscosity, p.bwViscosity);
    EXPECT_EQ(p.shawEffectiveViscosity, p.shawViscosity);
    // The stored viscosity is divided by 10 for display alone. The four prefixes differ in their
    // spaces, and the comparison includes them.
    EXPECT_EQ(c.model[Ctl::labBw], "Glass:  " + format(p.bwViscosity / 10, Fmt::Scientific));
    EXPECT_EQ(c.model[Ctl::labBwe], "Eff.:  " + format(p.bwViscosity / 10, Fmt::Scientific));
    EXPECT_EQ(c.model[Ctl::labS], "Glass: " + format(p.shawViscosity / 10, Fmt::Scientific));
    EXPECT_EQ(c.model[Ctl::labSe], "Eff. :  " + format(p.shawViscosity / 10, Fmt::Scientific));
}

TEST_F(BasaltTest, CrystalAndBubbleCorrections) {
    // solids above 0.99: Einstein-Roscoe factor 0.01^-2.5
    c.state.cond.crystalFraction = 0.5f;
    c.state.cond.grainSizeMm = 1;
    c.state.props.vesicleFraction = 0.65;
    setTemperature(c.state, 1300);
    FinalStretch(c);
    auto& p = c.state.props;
    // Crystals of 0.5 with vesicles of 0.65 are limited to 0.99. At 1 the factor (1 - solids)^-2.5
    // would divide by zero; at 0.99 it is 1e5.
    EXPECT_EQ(p.solidsFraction, 0.99);
    EXPECT_NEAR(p.bwEffectiveViscosity / p.bwViscosity, 1e5, 1e-6);
    EXPECT_EQ(p.spacingRatio, 1.07);  // (1 / 0.99)^0.3333 is below the floor
    // The floor of 1.07 keeps the divisor at 0.07 or more, since the unlimited ratio here is about
    // 1.003. The correction is then near 157, so the logarithm below ends at its limit of 50.
    EXPECT_NEAR(p.sizeCorrection, 11.0 / 0.07 - 0.15, 1e-9);
    EXPECT_NEAR(std::log(p.shawEffectiveViscosity),
                std::min(50.0, p.sizeCorrection + std::log(p.shawViscosity)), 1e-9);

    // tiny grains: the size correction would be negative and is raised to 0
    c.state.cond.crystalFraction = 0.3f;
    c.state.props.vesicleFraction = 0;
    c.state.cond.grainSizeMm = 0.001f;
    FinalStretch(c);
    EXPECT_EQ(p.sizeCorrection, 0);
    // A correction of 0 leaves the Shaw value unchanged, while the Bottinga-Weill value still gets
    // its solids factor, 0.7^-2.5 or about 2.44.
    EXPECT_EQ(p.shawEffectiveViscosity, p.shawViscosity);
    EXPECT_NEAR(p.bwEffectiveViscosity / p.bwViscosity, std::pow(0.7, -2.5), 1e-5);
}

TEST_F(BasaltTest, ShawLogarithmsAreBoundedAtFifty) {
    setTemperature(c.state, -200);
    c.state.cond.crystalFraction = 0.3f;
    c.state.cond.grainSizeMm = 5;
    FinalStretch(c);
    // shawGlassViscosity holds a natural logarithm and keeps its full size. The limit of 50
    // applies when the viscosity is formed from it, and exp(50) / 10 gives the 5.18E+20 of the
    // labels.
    EXPECT_GT(c.state.props.shawGlassViscosity, 50);  // bounded for display only
    EXPECT_EQ(c.state.props.shawViscosity, std::exp(50.0));
    EXPECT_EQ(c.state.props.shawEffectiveViscosity, std::exp(50.0));
    EXPECT_EQ(c.model[Ctl::labS], "Glass: 5.18E+20");
    EXPECT_EQ(c.model[Ctl::labSe], "Eff. :  5.18E+20");
}

// Above the liquidus the melt alone; below it a blend weighted by the undercooling over 350 degrees.
TEST_F(BasaltTest, ShawBlendAroundTheLiquidus) {
    c.state.cond.crystalFraction = 0.2f;
    c.state.cond.grainSizeMm = 1;
    // The liquidus depends on the oxides and not on the temperature, so one value serves all the
    // rows that change the temperature.
    const float liquidus = Liquidus(c);
    struct Case {
        float celsius;
        // The weight is the distance below the liquidus divided by 350 and is not limited to 1. At
        // 700 degrees below it is 2, and the whole melt then enters with a weight of -1.
        double weight;  // share of the residual melt
    } cases[] = {
        {liquidus, 0}, {liquidus + 50, 0}, {liquidus - 350, 1}, {liquidus - 700, 2}, {liquidus - 35, 0.1f}};
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.celsius);
        setTemperature(c.state, tc.celsius);
        FinalStretch(c);
        const double whole = VisShaw(c);
        double expected = whole;
        if (tc.weight > 0) {
            double residual = 0;
            VisShawSub(c, residual);
            const float f = static_cast<float>(tc.weight);
            // The second product is rounded to float before the addition and the first is not. The
            // comparison is exact, so the casts must stay where they are.
            expected = residual * f + static_cast<float>((1.0 - f) * whole);
        }
        EXPECT_EQ(c.state.props.shawGlassViscosity, expected);
    }
}

TEST_F(BasaltTest, TasRecordIsCappedAtOneHundred) {
    FinalStretch(c);
    EXPECT_EQ(c.tas.count, 1);
    // Records start at index 1; slot 0 stays empty, as the check further down confirms.
    EXPECT_EQ(c.tas.silica[1], 49.2f);
    EXPECT_EQ(c.tas.totalAlkali[1], static_cast<float>(2.8f + static_cast<double>(0.9f)));
    EXPECT_EQ(c.model[Ctl::labRes], "Analyses: 1");

    // A count of 99 lets the next run fill the last place. The run after that keeps the count at
    // 100 and overwrites entry 100, so the newest analysis is kept and the one before it is lost.
    c.tas.count = 99;
    FinalStretch(c);
    EXPECT_EQ(c.tas.count, 100);
    // The record takes silica from the text field, so changing the text is enough and the state
    // keeps its old oxides.
    c.model[Ctl::txtSi] = "55.500";
    FinalStretch(c);
    EXPECT_EQ(c.tas.count, 100);
    EXPECT_EQ(c.tas.silica[100], 55.5f);
    EXPECT_EQ(c.tas.silica[0], 0.0f);
    EXPECT_EQ(c.model[Ctl::labRes], "Analyses: 100");
}

// The liquidus is worked out before its label, the record count and the buttons are touched. A
// fault there must leave all of them as they were, so no half-finished analysis is counted or
// offered for saving.
TEST_F(BasaltTest, AFaultLeavesTheCounterAndButtonsAlone) {
    c.state.oxides = {};
    c.state.oxides[H2O] = 100;  // the liquidus divides 0 by 0
    c.model[Ctl::labLiquid] = "previous";
    EXPECT_THROW(FinalStretch(c), CalcFault);
    EXPECT_EQ(c.tas.count, 0);
    EXPECT_FALSE(c.model[Button::cmdSave]);
    EXPECT_EQ(c.model[Ctl::labLiquid], "previous");
    EXPECT_EQ(c.model[Ctl::labRes], "Analyses: 0");
}

}  // namespace
