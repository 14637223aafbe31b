// The results text file: the writer's print zones and padding, the reader's fixed places.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "calculator.h"
#include "examples.h"
#include "fake_interaction.h"
#include "results_file.h"

namespace velmora {
namespace {

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t pos = 0, end;
    while ((end = text.find("\r\n", pos)) != std::string::npos) {
        lines.push_back(text.substr(pos, end - pos));
        pos = end + 2;
    }
    EXPECT_EQ(pos, text.size()) << "every line ends with CR LF";
    return lines;
}

Calculator calculatedExample(test::FakeInteraction& ui, std::string_view name) {
    Calculator c(ui);
    const ExampleRock* rock = findExample(name);
    for (std::size_t i = 0; i < kOxideCount; ++i) c.model[oxideField(static_cast<OxideId>(i))] = rock->oxideText[i];
    c.model.optPlut = rock->setting.value_or(Setting::Plutonic) == Setting::Plutonic;
    c.Calculate();
    return c;
}

TEST(ResultsFile, WritesTheBasaltFileToTheByte) {
    test::FakeInteraction ui;
    const Calculator c = calculatedExample(ui, "Basalt");
    std::ifstream f(VELMORA_TEST_DATA "/basalt-results.txt", std::ios::binary);
    std::stringstream expected;
    expected << f.rdbuf();
    EXPECT_EQ(writeResultsFile(c.model, "basalt"), expected.str());
}

TEST(ResultsFile, LayoutOfZonesAndPadding) {
    test::FakeInteraction ui;
    Calculator c = calculatedExample(ui, "Granite");
    c.model[Ctl::txtSi] = "100.000";  // six characters and more
    const auto lines = splitLines(writeResultsFile(c.model, ""));
    ASSERT_EQ(lines.size(), 46u);
    EXPECT_EQ(lines[0], "VELMORA Results:            ");  // the empty name still starts in column 29
    EXPECT_EQ(lines[5], "  SiO2        " + std::string(" 100.000"));
    EXPECT_EQ(lines[6].substr(14, 7), "  0.310");
    EXPECT_EQ(lines[6].substr(28, 18), "  Pressure (Bars):");
    EXPECT_EQ(lines[6].substr(56), "1.0");
    EXPECT_EQ(lines[43], std::string(103, '-'));
    EXPECT_EQ(lines[4].size(), 103u);
    EXPECT_TRUE(lines[44].empty() && lines[45].empty());
    EXPECT_EQ(lines[23].substr(0, 4), "  Qz");
}

TEST(ResultsFile, GetElAndGetCond) {
    struct Case {
        const char* line;
        const char* el;
        const char* cond;
    } cases[] = {
        {"SiO2         50.060", "50.060", "50.060"},
        {"TiO2          1.860         Pressure (Bars):          1.0", "1.860 ", "1.0"},
        {"Al2O3      100.000", "100.00", "100.000"},
        {"FeO           7.460         Crys. size (mm):          1234567890", "7.460 ", ""},
        {"MnO", "", ""},
        {"MnO   ", "", ""},
        {"MgO           6.960         Excess H2O (Wt%):         ", "6.960 ", ""},
        {"x 12", "", "12"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.line);
        EXPECT_EQ(GetEl(k.line), k.el);
        EXPECT_EQ(GetCond(k.line), k.cond);
    }
}

TEST(ResultsFile, ReadsBackWhatItWrote) {
    test::FakeInteraction ui;
    Calculator saved = calculatedExample(ui, "Granodiorite");
    saved.model[Ctl::txtTemp] = "1100";
    saved.model[Ctl::txtPres] = "2000.0";
    saved.model[Ctl::txtPhi] = "5";
    saved.model[Ctl::txtDm] = "0.600";
    const std::string text = writeResultsFile(saved.model, "a,b");
    // Open: the fields as read (a value below 10 may carry a blank of the fill), then tidied by the read step.
    Calculator opened(ui);
    opened.ClearAll();
    readResultsFile(text, opened.model);
    EXPECT_EQ(opened.model[Ctl::txtTi], "0.540 ");
    opened.SumEl();
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        SCOPED_TRACE(kControlName[i]);
        EXPECT_EQ(opened.model.text[i], saved.model.text[i]);
    }
}

TEST(ResultsFile, ShortFileFillsWhatItReaches) {
    WindowModel m;
    m[Ctl::txtSi] = "keep?";
    readResultsFile("VELMORA Results: x\r\n\r\n\r\nhead\r\n----\r\n  SiO2          50.060\r\n  TiO2     1.5", m);
    EXPECT_EQ(m[Ctl::txtSi], "50.060");
    EXPECT_EQ(m[Ctl::txtTi], "1.5");
    EXPECT_EQ(m[Ctl::txtPres], "1.5");  // the last blank within ten characters of the end
    EXPECT_EQ(m[Ctl::txtAl], "");    // not reached
    EXPECT_EQ(m[Ctl::txtTemp], "1000");
}

TEST(ResultsFile, Latin1TextIsReadAsLatin1) {
    WindowModel m;
    std::string text = "\r\n\r\n\r\n\r\n\r\n  SiO2          5\xB5.060\r\n";
    readResultsFile(text, m);
    EXPECT_EQ(m[Ctl::txtSi], "5\xC2\xB5.06");
}

}  // namespace
}  // namespace velmora
