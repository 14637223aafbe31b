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

bool isUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        const std::size_t n = c < 0x80                   ? 1
                              : (c >= 0xC2 && c <= 0xDF) ? 2
                              : (c & 0xF0) == 0xE0       ? 3
                              : (c >= 0xF0 && c <= 0xF4) ? 4
                                                         : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

TEST(ResultsFile, AnyNameReadsBackToTheSameAnalysis) {
    test::FakeInteraction ui;
    const Calculator saved = calculatedExample(ui, "Basalt");
    const struct {
        const char* what;
        std::string name;
    } names[] = {
        {"line feed", "a\nb"},
        {"CR LF", "x\r\ny"},
        {"carriage return", "\r"},
        {"only line breaks", "\n\n\n\n\n\n"},
        {"Latin-1 byte", "caf\xE9"},
        {"long name", std::string(200000, 'n') + "\n" + std::string(200000, 'm')},
    };
    for (const auto& k : names) {
        SCOPED_TRACE(k.what);
        const std::string text = writeResultsFile(saved.model, k.name);
        EXPECT_TRUE(isUtf8(text));
        const auto lines = splitLines(text);
        ASSERT_EQ(lines.size(), 46u);
        EXPECT_EQ(lines[0].find_first_of("\r\n"), std::string::npos);
        Calculator opened(ui);
        opened.ClearAll();
        readResultsFile(text, opened.model);
        opened.SumEl();
        for (std::size_t i = 0; i < kFieldCount; ++i) {
            SCOPED_TRACE(kControlName[i]);
            EXPECT_EQ(opened.model.text[i], saved.model.text[i]);
        }
    }
}

TEST(ResultsFile, RawBytesInTheFieldsAreWrittenAsUtf8) {
    // The command's fields keep their input bytes when a calculation stops before tidying them.
    WindowModel m;
    m[Ctl::txtTemp] = "\xFF\xFE junk";
    m[Ctl::txtPres] = "\xE9";
    m[Ctl::txtSi] = "\xC3\xA9";  // valid UTF-8 stays as it is
    const std::string text = writeResultsFile(m, "n");
    EXPECT_TRUE(isUtf8(text));
    EXPECT_NE(text.find("\xC3\xBF\xC3\xBE junk"), std::string::npos);
    EXPECT_NE(text.find("  \xC3\xA9\r\n"), std::string::npos);
}

// A source that hands out `text` over and over (or once), `chunk` bytes at a time, and counts what it gave.
struct CountingSource {
    std::string text;
    bool repeat = false;
    std::size_t chunk = 1 << 16;
    std::size_t given = 0;
    std::size_t operator()(char* buf, std::size_t size) {
        if (!repeat && given >= text.size()) return 0;
        const std::size_t n = std::min(size, chunk);
        for (std::size_t i = 0; i < n; ++i) buf[i] = text[(given + i) % text.size()];
        given += n;
        return !repeat ? std::min(n, text.size() - (given - n)) : n;
    }
};

TEST(ResultsFile, ReadsNoFurtherThanTheFormatHolds) {
    test::FakeInteraction ui;
    const Calculator saved = calculatedExample(ui, "Andesite");
    const std::string text = writeResultsFile(saved.model, "andesite");
    WindowModel whole;
    readResultsFile(text, whole);
    // Byte by byte (a CR LF split between reads) gives the same fields as the whole text.
    CountingSource bytewise{text, false, 1};
    WindowModel m;
    readResultsFile(ByteSource(std::ref(bytewise)), m);
    EXPECT_EQ(m.text, whole.text);

    // Endless lines: reading stops after line 46.
    CountingSource endlessLines{"  SiO2          50.060\r\n", true, 64};
    readResultsFile(ByteSource(std::ref(endlessLines)), m);
    EXPECT_LE(endlessLines.given, 46u * 24 + 64);
    EXPECT_EQ(m[Ctl::txtSi], "50.060");

    // A line that never ends (a link to /dev/zero) is refused once past the limit, in bounded reading, and a
    // line too long further down likewise; the fields stay as they were.
    WindowModel before;
    before[Ctl::txtSi] = "keep";
    auto refusal = [&](auto&& read) {
        WindowModel after = before;
        std::string what;
        try {
            read(after);
        } catch (const ResultsFileError& e) {
            what = e.what();
        }
        EXPECT_EQ(after.text, before.text);
        return what;
    };
    CountingSource zeros{std::string(1, '\0'), true};
    EXPECT_NE(
        refusal([&](WindowModel& w) { readResultsFile(ByteSource(std::ref(zeros)), w); }).find("line 1 "),
        std::string::npos);
    EXPECT_LE(zeros.given, kResultsLineLimit + (std::size_t{1} << 16));
    const std::string longLine7 = "\r\n\r\n\r\n\r\n\r\n  SiO2          50.060\r\n  TiO2          1.000" +
                                  std::string(kResultsLineLimit, ' ') + "\r\n";
    EXPECT_NE(refusal([&](WindowModel& w) { readResultsFile(longLine7, w); }).find("line 7 "),
              std::string::npos);
    // Just within the limit is still read.
    WindowModel ok;
    readResultsFile("VELMORA Results: " + std::string(kResultsLineLimit - 17, 'x') +
                        "\r\n\r\n\r\n\r\n\r\n"
                        "  SiO2          50.060\r\n",
                    ok);
    EXPECT_EQ(ok[Ctl::txtSi], "50.060");
}

// Open reads only a file whose first line is the one Save writes: every file written is one, and a line that
// only resembles it is not.
TEST(ResultsFile, FirstLineAsSaveWritesIt) {
    for (const char* name : {"basalt", "", "a name longer than one print zone of fourteen columns"}) {
        const std::string file = writeResultsFile(WindowModel{}, name);
        EXPECT_TRUE(isResultsFileFirstLine(file.substr(0, file.find("\r\n") + 2))) << name;
        EXPECT_TRUE(isResultsFileFirstLine(file.substr(0, file.find("\r\n")))) << name;
    }
    for (const char* line : {"", "VELMORA Results:", "  VELMORA Results:            x", "VELMORA Results: x",
                             "velmora results:            x", "name,SiO2,Al2O3\n", "\x89PNG\r\n"})
        EXPECT_FALSE(isResultsFileFirstLine(line)) << line;
}

}  // namespace
}  // namespace velmora
