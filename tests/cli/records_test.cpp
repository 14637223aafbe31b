// The values writers: a text of any length, with a byte that needs quoting or escaping at any place, is
// written as such a text must be (plain texts are copied whole, a word at a time, so every length and place
// counts); whole numbers are their digits and ".0" in either width.
#include "records.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "shortest_text.h"

namespace velmora::cli {
namespace {

std::size_t firstTextColumn() {
    for (std::size_t i = 0; i < kValueCount; ++i)
        if (kValueColumns[i].type == ValueType::Text) return i;
    return kValueCount;
}

ValuesRecord emptyRecord() {
    ValuesRecord v;
    v.number.fill(std::numeric_limits<double>::quiet_NaN());
    return v;
}

// The cells of one record as written, its line end taken off.
std::vector<std::string> splitCsv(const std::string& line) {
    std::vector<std::string> cells(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"')
            cells.back() += c, ++i;
        else if (c == '"')
            quoted = !quoted;
        else if (c == ',' && !quoted)
            cells.emplace_back();
        else
            cells.back() += c;
    }
    return cells;
}

std::string csvCell(std::string_view text, std::size_t column) {
    ValuesRecord v = emptyRecord();
    v.text[column] = text;
    std::string out;
    appendValuesCsvRecord(out, 1, "n", Outcome::Ok, {}, v);
    EXPECT_EQ(out.substr(out.size() - 2), "\r\n");
    return splitCsv(out.substr(0, out.size() - 2)).at(4 + column);
}

TEST(ValuesWriters, TextsOfEveryLengthWithASpecialByteAnywhere) {
    const std::size_t column = firstTextColumn();
    ASSERT_LT(column, kValueCount);
    for (std::size_t length = 0; length <= 40; ++length) {
        const std::string plain(length, 'x');
        SCOPED_TRACE(length);
        EXPECT_EQ(csvCell(plain, column), plain);
        for (std::size_t at = 0; at < length; ++at) {
            for (char special : {',', '"', '\n'}) {
                std::string text = plain;
                text[at] = special;
                const std::string written = csvCell(text, column);
                EXPECT_EQ(written, text);  // quoted, and read back the same
                ValuesRecord v = emptyRecord();
                v.text[column] = text;
                std::string json;
                appendValuesJsonRecord(json, 1, "n", Outcome::Ok, {}, v);
                const std::string escaped = special == '"' ? "\\\"" : special == '\n' ? "\\n" : ",";
                const std::string expected = '"' + plain.substr(0, at) + escaped + plain.substr(at + 1) + '"';
                EXPECT_NE(json.find(": " + expected), std::string::npos) << json;
            }
        }
    }
}

TEST(ValuesWriters, WholeNumbersAreTheirDigitsWithAPoint) {
    const auto cellOf = [](double x) {
        ValuesRecord v = emptyRecord();
        v.number[0] = x;
        std::string out;
        appendValuesCsvRecord(out, 1, "n", Outcome::Ok, {}, v);
        return splitCsv(out.substr(0, out.size() - 2)).at(4);
    };
    ASSERT_NE(kValueColumns[0].type, ValueType::Text);
    for (const double x : {0.0, -0.0, 1.0, -7.0, 99999.0, -99999.0, 100000.0, 1e15, 123456789.0}) {
        char buf[40];
        const std::string shortest = kValueColumns[0].type == ValueType::Double
                                         ? std::string(buf, writeShortest(buf, x))
                                         : std::string(buf, writeShortest(buf, static_cast<float>(x)));
        const bool plain = shortest.find_first_of(".e") == std::string::npos;
        EXPECT_EQ(cellOf(x), plain && std::abs(x) < 1e15 ? shortest + ".0" : shortest) << x;
    }
}

}  // namespace
}  // namespace velmora::cli
