// Rock classification: the felsic ratios and their labels, the Shand and silica-saturation classes, and the
// ultramafic, plutonic and volcanic names, driven through the Calculator's state without a norm run.
#include "classify.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "calculator.h"
#include "examples.h"
#include "fault.h"

namespace velmora {
namespace {

// One message box exactly as the calculator asked for it, so a test can check the icon and buttons
// as well as the words.
struct Shown {
    std::string text;
    MsgIcon icon;
    MsgButtons buttons;
    std::string caption;
};

// Stands in for the window. A message is recorded and answered with Ok at once, so a calculation
// that reports something runs on without a user. An input box is not expected in these tests and
// counts as a failure.
class RecordingUi : public Interaction {
public:
    // Messages in the order they were raised. Nothing clears the list, but googletest builds a new
    // fixture for each test, so a count covers one test from its start.
    std::vector<Shown> shown;
    MsgResult message(const std::string& text, MsgIcon icon, MsgButtons buttons,
                      const std::string& caption) override {
        shown.push_back({text, icon, buttons, caption});
        return MsgResult::Ok;
    }
    std::string inputBox(const std::string& prompt, const std::string&, const std::string&) override {
        // ADD_FAILURE marks the test as failed without leaving the function. The fatal macros
        // cannot be used here because they return void, so an empty answer goes back and the
        // calculation continues.
        ADD_FAILURE() << "unexpected input box: " << prompt;
        return {};
    }
};

// Marker placed in the labels before a call. Finding it afterwards proves that the code did not
// write the label, which an empty string could not tell apart from a label written as blank.
constexpr const char* kUntouched = "untouched";

// Shared setup: a calculator on the recording interface whose result labels hold the marker. Tests
// fill c.state directly and call a single classification step, so their inputs need not be
// something a norm run could yield.
class ClassifyTest : public ::testing::Test {
protected:
    // Must stay declared before c: members are initialised in declaration order, and c takes ui in
    // its constructor.
    RecordingUi ui;
    Calculator c{ui};

    void SetUp() override {
        for (Ctl l : {Ctl::Label36, Ctl::labXq, Ctl::labXp, Ctl::labShand, Ctl::labIUGS}) c.model[l] = kUntouched;
    }
};

// Next float toward zero, which is the next lower one for the positive limits used here. It tests
// a limit at the closest value a 32-bit field can hold, where a hand-written 0.8999f would leave a
// gap.
float below(float x) { return std::nextafter(x, 0.0f); }
// Next float upward. The target 2x + 1 is greater than x for any x above -1, so the step goes up
// from zero as well; for 54 the target is 109 and the result about 54.000004.
float above(float x) { return std::nextafter(x, 2.0f * x + 1.0f); }

// ---- felsic ratios -------------------------------------------------------------------------------------

struct FelsicCase {
    // Name of the row, put into the failure trace because the loop gives all rows the same source
    // line.
    const char* what;
    // Norm amounts in percent: quartz, orthoclase, albite, anorthite, leucite, nepheline,
    // kaliophilite. A row need not add up to 100, since the ratio is taken over the minerals
    // present.
    double qz, orth, ab, an, lc, ne, kp;
    float plag;  // expected plagioclaseRatio
    const char* labXq;
    const char* labXp;
};

// Walks the cases of the plagioclase ratio. With feldspar it starts from anorthite over all
// feldspar: 16 / (40 + 24 + 16) = 0.2, below 0.65, so it is multiplied by 2.6 to 0.52 and capped
// at 1. With leucite and no orthoclase, leucite joins the numerator: (10 + 20) / (5 + 10) = 2,
// which is not capped, hence the label of -100 and 200. Without feldspar the foids decide: 12 /
// (12 + 4) = 0.75.
TEST_F(ClassifyTest, FelsicSplitAndLabels) {
    const FelsicCase cases[] = {
        {"p/(p+a) = 0.2 stretched to 0.52", 20, 40, 24, 16, 0, 0, 0, static_cast<float>(0.2f * 2.6), "Quartz = 20",
         "Alkali Feld. = 48    Plagioclase = 52"},
        {"p/(p+a) = 0.4: 1.04 capped at 1", 0, 30, 30, 40, 0, 0, 0, 1.0f, "Quartz = 0",
         "Alkali Feld. = 0    Plagioclase = 100"},
        {"p/(p+a) = 0.7 left alone", 5, 10, 20, 70, 0, 0, 0, 0.7f, "Quartz = 5",
         "Alkali Feld. = 30    Plagioclase = 70"},
        // 0.65f lies below the double 0.65: a mixed-width comparison would stretch this one.
        {"0.65 compared in 32 bits", 0, 35, 0, 65, 0, 0, 0, 0.65f, "Quartz = 0",
         "Alkali Feld. = 35    Plagioclase = 65"},
        {"just below 0.65 is stretched", 0, 35.01, 0, 64.99, 0, 0, 0, 1.0f, "Quartz = 0",
         "Alkali Feld. = 0    Plagioclase = 100"},
        {"no orthoclase: leucite over albite + anorthite, r = 2", 0, 0, 5, 10, 20, 0, 0, 2.0f, "Foids = 20",
         "Alkali Feld. = -100    Plagioclase = 200"},
        {"no feldspar, nepheline only", 0, 0, 0, 0, 0, 30, 0, 0.0f, "Foids = 30",
         "Alkali Feld. = 100    Plagioclase = 0"},
        {"no feldspar, kaliophilite and leucite", 0, 0, 0, 0, 12, 0, 4, 0.75f, "Foids = 16",
         "Alkali Feld. = 25    Plagioclase = 75"},
        {"a trace of alkali feldspar alone counts as half", 40, 0.005, 0, 0, 0, 0, 0, 0.5f, "Quartz = 40",
         "Alkali Feld. = 50    Plagioclase = 50"},
        {"foids shown as their total, not the net value", 10, 15, 0, 10, 0, 25, 0, 0.52f, "Foids = 25",
         "Alkali Feld. = 48    Plagioclase = 52"},
        {"net quartz rounds half away from zero", 12.5, 50, 0, 10, 0, 0, 0, static_cast<float>(f32(10.0 / 60) * 2.6),
         "Quartz = 13", "Alkali Feld. = 57    Plagioclase = 43"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // Clears the minerals a row does not name. The felsic results and labels of the previous
        // row stay, and the call has to overwrite them.
        c.state.norm = {};
        c.state.norm.quartz = k.qz;
        c.state.norm.orthoclase = k.orth;
        c.state.norm.albite = k.ab;
        c.state.norm.anorthite = k.an;
        c.state.norm.leucite = k.lc;
        c.state.norm.nepheline = k.ne;
        c.state.norm.kaliophilite = k.kp;
        // Fatal on purpose: after a refusal the ratios and labels would still be those of the
        // previous row, and the checks below would report misleading differences.
        ASSERT_TRUE(ComputeFelsicRatios(c));
        // Allows a few units in the last place, because the expected 0.2f * 2.6 and the computed
        // value may be rounded at different steps.
        EXPECT_FLOAT_EQ(c.state.felsic.plagioclaseRatio, k.plag);
        // Exact comparison: the subtraction is done in double and narrowed to float once. Doing it
        // in 32 bits could give another last digit.
        EXPECT_EQ(c.state.felsic.alkaliFeldsparRatio, static_cast<float>(1.0 - c.state.felsic.plagioclaseRatio));
        // Checks the gross foid total, not what is left after quartz. In the row with quartz 10
        // and nepheline 25 it is 0.25, which is also why that label reads 25 and not 15.
        EXPECT_DOUBLE_EQ(c.state.felsic.foidFraction, (k.lc + k.ne + k.kp) / 100);
        EXPECT_EQ(c.model[Ctl::Label36], "Felsic Minerals (Q-A-P-F)");
        EXPECT_EQ(c.model[Ctl::labXq], k.labXq);
        EXPECT_EQ(c.model[Ctl::labXp], k.labXp);
    }
    // The recorder is shared by all rows, so one check after the loop covers them all.
    EXPECT_TRUE(ui.shown.empty());
}

// A norm with neither quartz, feldspar nor foid is refused through the return value and one
// message, not through an exception. The labels keep their earlier text, so a caller has to look
// at the result before using them.
TEST_F(ClassifyTest, NoFelsicMineralStopsWithError) {
    c.state.norm.olivine = 60;
    c.state.norm.diopside = 40;
    c.state.norm.corundum = 5;
    EXPECT_FALSE(ComputeFelsicRatios(c));
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, "Error");
    EXPECT_EQ(ui.shown[0].icon, MsgIcon::None);
    EXPECT_EQ(ui.shown[0].buttons, MsgButtons::Ok);
    EXPECT_EQ(ui.shown[0].caption, "Vokra Velmora");
    for (Ctl l : {Ctl::Label36, Ctl::labXq, Ctl::labXp}) EXPECT_EQ(c.model[l], kUntouched);
}

// Leucite over a trace of albite: the ratio fits a float, 100 times it does not. The fault comes from the
// calculation, so a run without the window's texts takes the error exit at the same step.
TEST_F(ClassifyTest, PercentBeyondAFloatIsAFault) {
    for (bool texts : {true, false}) {
        c.texts = texts;
        c.state.norm = {};
        c.state.norm.leucite = 1;
        // Leucite 1 over albite 1e-37 gives a ratio of 1e37, under the float limit of about
        // 3.4e38. The percentage is 1e39 and exceeds it.
        c.state.norm.albite = 1e-37;
        EXPECT_THROW(ComputeFelsicRatios(c), CalcFault) << texts;
        EXPECT_EQ(c.model[Ctl::labXp], kUntouched);
    }
}

// Quartz makes the rock felsic, so the refusal with a message does not apply, yet there is no
// feldspar or foid to take the plagioclase ratio over. The step then ends in a CalcFault, with no
// message shown from here and labXp not written.
TEST_F(ClassifyTest, QuartzAloneIsAFault) {
    c.state.norm.quartz = 35;
    c.state.norm.hypersthene = 65;
    EXPECT_THROW(ComputeFelsicRatios(c), CalcFault);
    EXPECT_TRUE(ui.shown.empty());
    EXPECT_EQ(c.model[Ctl::labXp], kUntouched);
}

// ---- Shand class and silica saturation ------------------------------------------------------------------

struct ShandCase {
    const char* what;
    // Net quartz fraction, negative when foids outweigh quartz, then the mole fractions of
    // alumina, of lime plus alkalis, and of alkalis alone. The class depends on how A lies
    // relative to the other two.
    double q, A, CNK, NK;
    const char* expected;  // nullptr: label not written
};

TEST_F(ClassifyTest, ShandClassLaterTestWins) {
    const ShandCase cases[] = {
        {"peraluminous", 0.3, 0.16, 0.15, 0.08, "Peraluminous\rSilica oversaturated"},
        {"metaluminous", 0.1, 0.14, 0.15, 0.08, "Metaluminous\rSilica oversaturated"},
        {"subaluminous", 0.0999, 0.085, 0.15, 0.08, "Subaluminous\rSilica saturated"},
        {"peralkaline", -0.0001, 0.06, 0.15, 0.08, "Peralkaline\rSilica undersaturated"},
        {"no lime: tests 1 and 3 hold, 3 wins", 0.0, 0.105, 0.1, 0.1, "Subaluminous\rSilica saturated"},
        {"A = CNK writes nothing", 0.2, 0.15, 0.15, 0.05, nullptr},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // Needed for the last row, which expects no write at all: without the reset it would find
        // the class of the row before it.
        c.model[Ctl::labShand] = kUntouched;
        c.state.felsic.netQuartzFraction = k.q;
        c.state.molar.aluminaMoleFraction = k.A;
        c.state.molar.calcAlkaliMoleFraction = k.CNK;
        c.state.molar.alkaliMoleFraction = k.NK;
        ClassifyShand(c);
        // A null expectation stands for the marker. When no class applies, the saturation line is
        // left out too, although q = 0.2 would count as oversaturated.
        EXPECT_EQ(c.model[Ctl::labShand], k.expected ? k.expected : kUntouched);
    }
}

// ---- rock names -----------------------------------------------------------------------------------------

struct NameCase {
    bool plutonic;
    // Kept in double while P is a float, matching the widths in which the limits are tested.
    // Changing either type would move rows that sit exactly on a limit to the other side.
    double q;
    float P;
    const char* expected;
    // From here on the fields have defaults, and rows are filled by position, so a row that sets a
    // late field must spell out the ones before it. The defaults avoid the special branches: a
    // mafic sum of 20 is far from ultramafic, and no calcite rules out carbonatite.
    float M = 20;        // maficNormSum
    double fs = 0.5;     // feldspars over the raw norm total
    double ne = 0, lc = 0;
    float s = 50, m = 5;  // SiO2, MgO
    double ol = 0, cc = 0;
};

// Readable values for the first field of a row, which chooses the plutonic or the volcanic tables.
constexpr bool Plu = true;
constexpr bool Vol = false;

// Writes one row straight into the state NameRock reads. The ratios are set independently of the
// minerals, so a row can pair a q with a feldspar share that no real norm would combine.
void applyNameCase(Calculator& c, const NameCase& k) {
    c.model.optPlut = k.plutonic;
    // Starts from an empty state so that calcite, olivine or foids of the previous row cannot
    // change the name.
    c.state = {};
    c.state.felsic.netQuartzFraction = k.q;
    c.state.felsic.plagioclaseRatio = k.P;
    c.state.norm.maficNormSum = k.M;
    c.state.norm.normRawTotal = 100;
    // All feldspar is entered as orthoclase. With a raw total of 100, fs = 0.85 becomes 85 / 100,
    // which lands exactly on the anorthosite limit.
    c.state.norm.orthoclase = 100 * k.fs;
    c.state.norm.nepheline = k.ne;
    c.state.norm.leucite = k.lc;
    c.state.norm.olivine = k.ol;
    c.state.norm.calcite = k.cc;
    c.state.oxides[SiO2] = k.s;
    c.state.oxides[MgO] = k.m;
}

// q selects a band and P a column within it. The upper end of a quartz band belongs to the band:
// 0.9 is still a granitoid, 0.9001 is quartzolite. Where a field holds two names, a mafic sum of
// 35 or more picks gabbro and less picks diorite. The feldspar share is tested before that, so the
// row with a mafic sum of 50 and a share of 0.9 is a quartz anorthosite and not a quartz gabbro.
TEST_F(ClassifyTest, PlutonicNamesAtBandAndTableBoundaries) {
    const NameCase cases[] = {
        {Plu, 0.9001, 0.5f, "QUARTZOLITE (SILEXITE)"},
        {Plu, 0.9, 0.5f, "Quartz-rich GRANITOID"},
        {Plu, 0.6001, 0.05f, "Quartz-rich GRANITOID"},
        // granite band, 0.2 < q <= 0.6; the 32-bit 0.1 is above the double 0.1
        {Plu, 0.6, 0.1f, "ALKALI-FELDSPAR GRANITE"},
        {Plu, 0.3, above(0.1f), "GRANITE\r(SYENOGRANITE)"},
        {Plu, 0.3, 0.35f, "GRANITE\r(SYENOGRANITE)"},
        {Plu, 0.3, 0.65f, "GRANITE\r(MONZOGRANITE)"},
        {Plu, 0.3, 0.9f, "GRANODIORITE"},
        {Plu, 0.2001, above(0.9f), "TONALITE"},
        // quartz syenite band, 0.15 < q <= 0.2
        {Plu, 0.2, 0.1f, "ALKALI-FELDSPAR QUARTZ SYENITE"},
        {Plu, 0.2, 0.35f, "QUARTZ SYENITE"},
        {Plu, 0.2, 0.65f, "QUARTZ MONZONITE"},
        {Plu, 0.2, 0.9f, "QUARTZ MONZODIORITE", 34.9f},
        {Plu, 0.2, 0.9f, "QUARTZ MONZOGABBRO", 35.0f},
        {Plu, 0.2, 0.95f, "QUARTZ ANORTHOSITE", 50.0f, 0.9},
        {Plu, 0.2, 0.95f, "QUARTZ GABBRO", 35.0f, 0.5},
        {Plu, 0.1501, 0.95f, "QUARTZ DIORITE", 34.9f, 0.5},
        // syenite band, 0 <= q <= 0.15; P = 0.9 already belongs to the anorthosite/gabbro/diorite row
        {Plu, 0.15, 0.1f, "ALKALI-FELDSPAR SYENITE"},
        {Plu, 0.0, 0.35f, "SYENITE"},
        {Plu, 0.0, 0.65f, "MONZONITE"},
        {Plu, 0.1, below(0.9f), "MONZODIORITE", 34.9f},
        {Plu, 0.1, below(0.9f), "MONZOGABBRO", 35.0f},
        {Plu, 0.1, 0.9f, "ANORTHOSITE", 10.0f, 0.85},
        {Plu, 0.1, 0.9f, "GABBRO", 35.0f, 0.84},
        {Plu, 0.1, 0.9f, "DIORITE", 34.9f, 0.84},
        // foid-bearing band, -0.1 < q < 0; the foid kind by nepheline >= leucite; no anorthosite
        {Plu, -0.0001, 0.1f, "<Nepheline>-bearing ALKALI-FELDSPAR SYENITE", 20, 0.5, 3, 1},
        {Plu, -0.05, 0.35f, "<Leucite>-bearing SYENITE", 20, 0.5, 1, 3},
        {Plu, -0.05, 0.65f, "<Nepheline>-bearing MONZONITE", 20, 0.5, 2, 2},
        {Plu, -0.05, below(0.9f), "<Nepheline>-bearing MONZODIORITE", 34.9f, 0.5, 0, 0},
        {Plu, -0.05, below(0.9f), "<Leucite>-bearing MONZOGABBRO", 35.0f, 0.5, 0, 5},
        {Plu, -0.0999, 0.9f, "<Leucite>-bearing DIORITE", 34.9f, 0.9, 0, 5},
        {Plu, -0.05, 0.9f, "<Nepheline>-bearing GABBRO", 35.0f, 0.9, 5, 0},
        // foid band, -0.6 < q <= -0.1, one middle field 0.1 < P <= 0.5
        {Plu, -0.1, 0.1f, "<Nepheline> SYENITE", 20, 0.5, 10, 0},
        {Plu, -0.3, 0.5f, "<Leucite> MONZOSYENITE", 20, 0.5, 0, 30},
        {Plu, -0.3, above(0.5f), "<Nepheline> MONZODIORITE", 34.9f, 0.5, 30, 0},
        {Plu, -0.3, below(0.9f), "<Leucite> MONZOGABBRO", 35.0f, 0.5, 0, 30},
        {Plu, -0.5999, 0.9f, "<Nepheline> DIORITE", 34.9f, 0.5, 30, 0},
        {Plu, -0.3, 0.9f, "<Leucite> GABBRO", 35.0f, 0.9, 0, 30},
        // foidolites, q <= -0.6
        {Plu, -0.6, 0.5f, "LEUCITOITE"},
        {Plu, -0.9, above(0.5f), "NEPHELINOITE"},
        // a mafic total of exactly 60 is not ultramafic
        {Plu, 0.3, 0.5f, "GRANITE\r(MONZOGRANITE)", 60.0f},
    };
    for (const auto& k : cases) {
        // Puts the deciding inputs and the expected name in the trace, since rows have no
        // description of their own.
        SCOPED_TRACE(testing::Message() << "q=" << k.q << " P=" << k.P << " M=" << k.M << " -> " << k.expected);
        applyNameCase(c, k);
        NameRock(c);
        EXPECT_EQ(c.model[Ctl::labIUGS], k.expected);
    }
}

TEST_F(ClassifyTest, VolcanicNamesAtBandAndTableBoundaries) {
    const NameCase cases[] = {
        // rhyolite band, q > 0.2
        {Vol, 0.2001, 0.1f, "ALKALI RHYOLITE"},
        {Vol, 0.5, 0.35f, "RHYOLITE"},
        {Vol, 0.5, 0.65f, "RHYODACITE"},
        {Vol, 0.5, 0.9f, "DACITE"},
        {Vol, 0.5, above(0.9f), "QUARTZ ANDESITE"},
        // quartz trachyte band, 0.15 < q <= 0.2: three splits only
        {Vol, 0.2, 0.1f, "ALKALI QUARTZ TRACHYTE"},
        {Vol, 0.18, 0.35f, "QUARTZ TRACHYTE"},
        {Vol, 0.1501, 0.65f, "QUARTZ LATITE"},
        {Vol, 0.18, above(0.65f), "ANDESITE"},
        // trachyte band, -0.1 < q <= 0.15: silica columns s > 55, 52 < s <= 55, s <= 52
        {Vol, 0.15, 0.1f, "ALKALI TRACHYTE\r(TRACHYANDESITE)", 20, 0.5, 0, 0, above(55.0f)},
        {Vol, 0.1, 0.05f, "ALKALI TRACHYTE\r(BASALTIC TRACHYANDESITE)", 20, 0.5, 0, 0, 55.0f},
        {Vol, 0.1, 0.05f, "ALKALI TRACHYTE\r(TRACHYBASALT)", 20, 0.5, 0, 0, 52.0f},
        {Vol, 0.0, 0.35f, "TRACHYTE\r(TRACHYANDESITE)", 20, 0.5, 0, 0, 60.0f},
        {Vol, 0.0, 0.35f, "TRACHYTE\r(BASALTIC TRACHYANDESITE)", 20, 0.5, 0, 0, above(52.0f)},
        {Vol, 0.0, above(0.1f), "TRACHYTE\r(TRACHYBASALT)", 20, 0.5, 0, 0, 48.0f},
        {Vol, -0.0999, 0.65f, "LATITE\r(TRACHYANDESITE)", 20, 0.5, 0, 0, 58.0f},
        {Vol, 0.0, 0.5f, "LATITE\r(BASALTIC TRACHYANDESITE/MUGEARITE)", 20, 0.5, 0, 0, 53.0f},
        {Vol, 0.0, above(0.35f), "LATITE\r(TRACHYBASALT)", 20, 0.5, 0, 0, 50.0f},
        {Vol, 0.0, above(0.65f), "LATITE-ANDESITE\r(TRACHYANDESITE)", 20, 0.5, 0, 0, 58.0f},
        {Vol, 0.0, 0.87f, "LATITE-ANDESITE\r(BASALTIC TRACHYANDESITE)", 20, 0.5, 0, 0, 53.0f},
        {Vol, 0.0, below(0.87f), "LATITE-BASALT\r(TRACHYBASALT/HAWAIITE)", 20, 0.5, 0, 0, 52.0f},
        {Vol, 0.0, 0.87f, "LATITE-BASALT\r(TRACHYBASALT or HAWAIITE)", 20, 0.5, 0, 0, 52.0f},
        {Vol, 0.0, below(0.9f), "LATITE-BASALT\r(TRACHYBASALT or HAWAIITE)", 20, 0.5, 0, 0, 45.0f},
        // basalt group, P >= 0.9
        {Vol, 0.001, 0.9f, "ANDESITE", 20, 0.5, 0, 0, above(54.0f)},
        {Vol, 0.001, 0.9f, "THOLEITIC BASALT", 20, 0.5, 0, 0, 54.0f, 5, 10},
        {Vol, 0.0, 0.95f, "OLIVINE BASALT", 20, 0.5, 0, 0, 58.0f, 5, 4.001},
        {Vol, -0.05, 0.95f, "OLIVINE BASALT", 20, 0.5, 0, 0, 48.0f, 5, 10},
        {Vol, -0.0501, 0.95f, "ALKALI OLIVINE-BASALT", 20, 0.5, 0, 0, 45.0f, 5, 10},
        {Vol, 0.0, 0.95f, "BASALT", 20, 0.5, 0, 0, 48.0f, 5, 4},
        {Vol, -0.05, 0.95f, "BASALT", 20, 0.5, 0, 0, 45.0f, 5, 2},
        {Vol, -0.08, 1.0f, "ALKALI BASALT", 20, 0.5, 0, 0, 45.0f, 5, 0},
        // phonolite and tephrite band, -0.35 < q <= -0.1; the picrite suffix from MgO 12 on
        {Vol, -0.1, 0.25f, "PHONOLITE", 20, 0.5, 0, 0, 50.0f, 15},
        {Vol, -0.2, 0.5f, "TEPHRITIC PHONOLITE", 20, 0.5, 0, 0, 50.0f, 15},
        {Vol, -0.2, 0.75f, "PHONOLITIC TEPHRITE", 20, 0.5, 0, 0, 50.0f, 15, 5},
        {Vol, -0.2, above(0.75f), "BASANITE\r(OLIVINE TEPHRITE)", 20, 0.5, 0, 0, 45.0f, below(12.0f), 5},
        {Vol, -0.3499, 0.9f, "BASANITE\r(OLIVINE TEPHRITE) (PICRITE)", 20, 0.5, 0, 0, 45.0f, 12.0f, 0.01},
        {Vol, -0.2, 0.8f, "TEPHRITE (PICRITE)", 20, 0.5, 0, 0, 45.0f, 15.0f, 0},
        {Vol, -0.2, 0.8f, "TEPHRITE", 20, 0.5, 0, 0, 45.0f, 5.0f, 0},
        // foidite band, -0.75 < q <= -0.35
        {Vol, -0.35, 0.5f, "PHONOLITIC FOIDITE\r(LEUCITITE) (PICRITE)", 20, 0.5, 0, 0, 40.0f, 12.0f},
        {Vol, -0.7499, above(0.5f), "TEPHRITIC FOIDITE\r(NEPHELINITE)", 20, 0.5, 0, 0, 40.0f, 3.0f},
        {Vol, -0.5, 0.1f, "PHONOLITIC FOIDITE\r(LEUCITITE)", 20, 0.5, 0, 0, 40.0f, 3.0f},
        // leucitites and nephelinites, q <= -0.75; no picrite suffix here
        {Vol, -0.75, 0.5f, "LEUCITITE", 20, 0.5, 0, 0, 40.0f, 15.0f},
        {Vol, -0.9, above(0.5f), "NEPHELINITE", 20, 0.5, 0, 0, 40.0f, 15.0f},
        // no ultramafic branch for volcanic rocks
        {Vol, 0.5, 0.5f, "RHYODACITE", 90.0f},
    };
    for (const auto& k : cases) {
        // SiO2 takes the place of the mafic sum in this trace, because it separates rows that
        // share q and P.
        SCOPED_TRACE(testing::Message() << "q=" << k.q << " P=" << k.P << " s=" << k.s << " -> " << k.expected);
        applyNameCase(c, k);
        NameRock(c);
        EXPECT_EQ(c.model[Ctl::labIUGS], k.expected);
    }
}

// Carbonatite needs SiO2 below 25 and calcite above 25, both strict: the rows with exactly 25 of
// either keep their ordinary name. It replaces the whole text, so the tephrite row with MgO 15
// ends as plain CARBONATITE without the picrite suffix.
TEST_F(ClassifyTest, CarbonatiteReplacesPlutonicAndVolcanicNames) {
    const NameCase cases[] = {
        {Plu, 0.3, 0.5f, "CARBONATITE", 20, 0.5, 0, 0, 20.0f, 5, 0, 30},
        {Plu, -0.9, 0.8f, "CARBONATITE", 20, 0.5, 0, 0, below(25.0f), 5, 0, 25.001},
        {Plu, 0.3, 0.5f, "GRANITE\r(MONZOGRANITE)", 20, 0.5, 0, 0, 25.0f, 5, 0, 30},
        {Plu, 0.3, 0.5f, "GRANITE\r(MONZOGRANITE)", 20, 0.5, 0, 0, 20.0f, 5, 0, 25},
        {Vol, -0.2, 0.8f, "CARBONATITE", 20, 0.5, 0, 0, 20.0f, 15.0f, 0, 30},
        {Vol, 0.05, 0.95f, "CARBONATITE", 20, 0.5, 0, 0, 20.0f, 5, 0, 30},
        {Vol, 0.05, 0.95f, "THOLEITIC BASALT", 20, 0.5, 0, 0, 25.0f, 5, 0, 30},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "q=" << k.q << " s=" << k.s << " cc=" << k.cc << " -> " << k.expected);
        applyNameCase(c, k);
        NameRock(c);
        EXPECT_EQ(c.model[Ctl::labIUGS], k.expected);
    }
}

// ---- ultramafic names -----------------------------------------------------------------------------------

struct UltramaficCase {
    // Olivine, diopside, hypersthene and acmite. They are scaled to their own sum: 100, 0, 85 and
    // 15 add up to 200, so olivine is shown as 50.
    double ol, di, hy, ac;
    const char* name;
    const char* labXq;
    const char* labXp;
};

// Olivine share picks the group: 80 is dunite, 79 a peridotite named by its pyroxenes, 40 an
// olivine pyroxenite, 20 a pyroxenite without the olivine prefix. Within a group the orthopyroxene
// share decides, counting half the diopside: with diopside 10 and acmite 30 it is 5 / 40 = 0.125,
// below 0.15, hence wehrlite. The displayed shares are rounded one by one, so 50, 43 and 8 can add
// up to 101.
TEST_F(ClassifyTest, UltramaficNamesAndShares) {
    const UltramaficCase cases[] = {
        {100, 0, 0, 0, "PERIDOTITE\r(Dunite)", "Olivine = 100", "Orthopyroxene = 0    Clinopyroxene = 0"},
        {80, 0, 20, 0, "PERIDOTITE\r(Dunite)", "Olivine = 80", "Orthopyroxene = 20    Clinopyroxene = 0"},
        {79, 0, 21, 0, "PERIDOTITE\r(Harzburgite)", "Olivine = 79", "Orthopyroxene = 21    Clinopyroxene = 0"},
        // orthoShare exactly 0.85 and 0.15; shares of 42.5 and 7.5 round half away from zero
        {100, 0, 85, 15, "PERIDOTITE\r(Harzburgite)", "Olivine = 50", "Orthopyroxene = 43    Clinopyroxene = 8"},
        {100, 0, 15, 85, "PERIDOTITE\r(Wehrlite)", "Olivine = 50", "Orthopyroxene = 8    Clinopyroxene = 43"},
        // half the diopside counts as orthopyroxene in the name, none of it in the shares
        {60, 40, 0, 0, "PERIDOTITE\r(Lherzolite)", "Olivine = 60", "Orthopyroxene = 0    Clinopyroxene = 40"},
        {60, 10, 0, 30, "PERIDOTITE\r(Wehrlite)", "Olivine = 60", "Orthopyroxene = 0    Clinopyroxene = 40"},
        {40, 0, 60, 0, "PYROXENITE\r(Olivine Orhtopyroxenite)", "Olivine = 40",
         "Orthopyroxene = 60    Clinopyroxene = 0"},
        {40, 60, 0, 0, "PYROXENITE\r(Olivine Websterite)", "Olivine = 40", "Orthopyroxene = 0    Clinopyroxene = 60"},
        {30, 0, 0, 70, "PYROXENITE\r(Olivine Clinopyroxenite)", "Olivine = 30",
         "Orthopyroxene = 0    Clinopyroxene = 70"},
        {20, 0, 80, 0, "PYROXENITE\r(Orthopyroxenite)", "Olivine = 20", "Orthopyroxene = 80    Clinopyroxene = 0"},
        {20, 30, 50, 0, "PYROXENITE\r(Websterite)", "Olivine = 20", "Orthopyroxene = 50    Clinopyroxene = 30"},
        {10, 0, 0, 90, "PYROXENITE\r(Clinopyroxenite)", "Olivine = 10", "Orthopyroxene = 0    Clinopyroxene = 90"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        c.model.optPlut = true;
        c.state = {};
        c.state.norm.olivine = k.ol;
        c.state.norm.diopside = k.di;
        c.state.norm.hypersthene = k.hy;
        c.state.norm.acmite = k.ac;
        // Above the limit of 60, which together with optPlut sends NameRock into the ultramafic
        // branch.
        c.state.norm.maficNormSum = 65.0f;
        c.state.oxides[SiO2] = 20.0f;  // with calcite 30 a plutonic or volcanic name would become CARBONATITE
        c.state.norm.calcite = 30;
        NameRock(c);
        EXPECT_EQ(c.model[Ctl::labIUGS], k.name);
        // In this branch NameRock also replaces the heading and both share labels, which otherwise
        // carry the felsic text from ComputeFelsicRatios. It therefore has to run after that
        // function.
        EXPECT_EQ(c.model[Ctl::Label36], "Ferromagnesian Minerals (OL-OPX-CPX)");
        EXPECT_EQ(c.model[Ctl::labXq], k.labXq);
        EXPECT_EQ(c.model[Ctl::labXp], k.labXp);
    }
}

// Keeps one set of minerals and ratios and changes only the mafic sum and the setting, so a change
// of name can come from nothing else.
TEST_F(ClassifyTest, UltramaficOnlyAboveSixtyAndOnlyPlutonic) {
    c.state.norm.olivine = 90;
    c.state.norm.diopside = 10;
    c.state.felsic.netQuartzFraction = -0.9;
    c.state.felsic.plagioclaseRatio = 0.4f;
    c.state.oxides[SiO2] = 40.0f;

    c.state.norm.maficNormSum = 60.0f;
    NameRock(c);
    EXPECT_EQ(c.model[Ctl::labIUGS], "LEUCITOITE");
    // Has to be checked before the next call, which writes the olivine share into this label.
    EXPECT_EQ(c.model[Ctl::labXq], kUntouched);

    // The smallest float above 60 is enough to switch. Olivine is 90 of 100, so the name is dunite
    // whatever q and P say.
    c.state.norm.maficNormSum = above(60.0f);
    NameRock(c);
    EXPECT_EQ(c.model[Ctl::labIUGS], "PERIDOTITE\r(Dunite)");

    // The same rock as volcanic skips the ultramafic branch even at 95 and is named from q = -0.9
    // and P = 0.4.
    c.model.optPlut = false;
    c.state.norm.maficNormSum = 95.0f;
    NameRock(c);
    EXPECT_EQ(c.model[Ctl::labIUGS], "LEUCITITE");
}

// ---- whole calculation on the example rocks ------------------------------------------------------------

struct ExampleCase {
    // Key for findExample, so it must match the name in the example table exactly.
    const char* rock;
    Setting setting;
    const char* labXq;
    const char* labXp;
    const char* labShand;
    const char* labIUGS;
};

// Runs the example rocks from oxide texts to final labels, which checks that the steps pass their
// results on in the right order. The tests above cover the limits; this one covers the connections
// between steps.
TEST_F(ClassifyTest, ExampleRocksThroughTheWholeCalculation) {
    constexpr Setting V = Setting::Volcanic;
    constexpr Setting P = Setting::Plutonic;
    // Expected texts depend on the example oxide values as well as on the code, so editing an
    // example can change them. Rocks listed twice show what the setting affects: Hawaiite keeps
    // its ratios and gets another name, while Dunite also changes from olivine shares to quartz
    // and feldspar.
    const ExampleCase cases[] = {
        {"Rhyolite", V, "Quartz = 33", "Alkali Feld. = 76    Plagioclase = 24", "Peraluminous\rSilica oversaturated",
         "RHYOLITE"},
        {"Latite", P, "Quartz = 14", "Alkali Feld. = 44    Plagioclase = 56", "Metaluminous\rSilica oversaturated",
         "MONZONITE"},
        {"Phonolite", V, "Foids = 18", "Alkali Feld. = 96    Plagioclase = 4", "Subaluminous\rSilica undersaturated",
         "PHONOLITE"},
        {"Hawaiite", V, "Foids = 2", "Alkali Feld. = 13    Plagioclase = 87", "Metaluminous\rSilica undersaturated",
         "LATITE-BASALT\r(TRACHYBASALT/HAWAIITE)"},
        {"Hawaiite", P, "Foids = 2", "Alkali Feld. = 13    Plagioclase = 87", "Metaluminous\rSilica undersaturated",
         "<Nepheline>-bearing MONZODIORITE"},
        {"Tephrite", V, "Foids = 17", "Alkali Feld. = 25    Plagioclase = 75", "Metaluminous\rSilica undersaturated",
         "BASANITE\r(OLIVINE TEPHRITE)"},
        {"Nephelinite", V, "Foids = 39", "Alkali Feld. = -206    Plagioclase = 306",
         "Metaluminous\rSilica undersaturated", "TEPHRITIC FOIDITE\r(NEPHELINITE)"},
        {"Carbonatite", V, "Quartz = 0", "Alkali Feld. = 100    Plagioclase = 0", "Subaluminous\rSilica saturated",
         "CARBONATITE"},
        {"Carbonatite", P, "Quartz = 0", "Alkali Feld. = 100    Plagioclase = 0", "Subaluminous\rSilica saturated",
         "CARBONATITE"},
        {"Neph. Syenite", P, "Foids = 24", "Alkali Feld. = 95    Plagioclase = 5",
         "Subaluminous\rSilica undersaturated", "<Nepheline> SYENITE"},
        {"Anorthosite", P, "Quartz = 1", "Alkali Feld. = 0    Plagioclase = 100", "Metaluminous\rSilica saturated",
         "ANORTHOSITE"},
        {"Gabbro", P, "Quartz = 2", "Alkali Feld. = 0    Plagioclase = 100", "Metaluminous\rSilica saturated",
         "DIORITE"},
        {"Tholeiite", P, "Quartz = 2", "Alkali Feld. = 0    Plagioclase = 100", "Metaluminous\rSilica saturated",
         "GABBRO"},
        {"Pyroxenite", P, "Olivine = 23", "Orthopyroxene = 12    Clinopyroxene = 65",
         "Metaluminous\rSilica saturated", "PYROXENITE\r(Olivine Websterite)"},
        {"Peridotite", P, "Olivine = 61", "Orthopyroxene = 27    Clinopyroxene = 12",
         "Metaluminous\rSilica saturated", "PERIDOTITE\r(Lherzolite)"},
        {"Harzburgite", P, "Olivine = 75", "Orthopyroxene = 19    Clinopyroxene = 6",
         "Subaluminous\rSilica saturated", "PERIDOTITE\r(Harzburgite)"},
        {"Dunite", P, "Olivine = 80", "Orthopyroxene = 20    Clinopyroxene = 0", "Subaluminous\rSilica saturated",
         "PERIDOTITE\r(Dunite)"},
        {"Dunite", V, "Quartz = 0", "Alkali Feld. = 100    Plagioclase = 0", "Subaluminous\rSilica saturated",
         "ALKALI TRACHYTE\r(TRACHYBASALT)"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.rock << (k.setting == P ? " plutonic" : " volcanic"));
        const ExampleRock* rock = findExample(k.rock);
        // Fatal, since the pointer is dereferenced below; a misspelled rock name ends the test
        // here instead of crashing it.
        ASSERT_NE(rock, nullptr);
        // A new interface and calculator for each row, so no label, state or message carries over
        // from the previous rock. The fixture's own pair is not used.
        RecordingUi calcUi;
        Calculator calc{calcUi};
        // Enters the oxides as text into the model fields, as a user would, so parsing is part of
        // the test. The index serves both as OxideId and as position in oxideText, so the two
        // orders must agree.
        for (std::size_t i = 0; i < kOxideCount; ++i)
            calc.model[oxideField(static_cast<OxideId>(i))] = std::string(rock->oxideText[i]);
        calc.model.optPlut = k.setting == P;
        calc.Calculate();
        // Checked before the labels, because after a failed calculation they would not describe
        // this rock.
        ASSERT_EQ(calc.outcome, Outcome::Ok);
        EXPECT_TRUE(calcUi.shown.empty());
        // Derives the expected heading from the first label: it begins with Olivine in the
        // ultramafic rows and with Quartz or Foids in the others. A new row must keep to these
        // words.
        const bool ultramafic = k.labXq[0] == 'O';
        EXPECT_EQ(calc.model[Ctl::Label36],
                  ultramafic ? "Ferromagnesian Minerals (OL-OPX-CPX)" : "Felsic Minerals (Q-A-P-F)");
        EXPECT_EQ(calc.model[Ctl::labXq], k.labXq);
        EXPECT_EQ(calc.model[Ctl::labXp], k.labXp);
        // The Shand class is expected for the ultramafic rocks too; the ultramafic branch replaces
        // the share labels but not this one.
        EXPECT_EQ(calc.model[Ctl::labShand], k.labShand);
        EXPECT_EQ(calc.model[Ctl::labIUGS], k.labIUGS);
    }
}

}  // namespace
}  // namespace velmora
