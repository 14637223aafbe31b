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
                // Quoted and read back the same; a line break shown as its escape, the record on one line.
                EXPECT_EQ(written,
                          special == '\n' ? plain.substr(0, at) + "\\n" + plain.substr(at + 1) : text);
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

// A control character but tab in a text is written as the same visible escape in both values formats, so that
// a spreadsheet reader neither cuts the text at a NUL nor takes a line break for the record's end; tab, DEL
// and the characters beyond ASCII stay as they are.
TEST(ValuesWriters, ControlCharactersAsVisibleEscapes) {
    const std::size_t column = firstTextColumn();
    ASSERT_LT(column, kValueCount);
    const struct {
        std::string text;
        std::string csv;   // the cell as read back from the CSV
        std::string json;  // the JSON string as written
    } cases[] = {
        {std::string("r\0one", 5), "r\\u0000one", "\"r\\u0000one\""},
        {"a\x01"
         "b\x1f",
         "a\\u0001b\\u001f", "\"a\\u0001b\\u001f\""},
        {"\x1b[31mred", "\\u001b[31mred", "\"\\u001b[31mred\""},
        {"two\r\nlines", "two\\r\\nlines", "\"two\\r\\nlines\""},
        {"\b\f", "\\b\\f", "\"\\b\\f\""},
        {"tab\there", "tab\there", "\"tab\\there\""},
        {"del\x7f", "del\x7f", "\"del\x7f\""},
        {"q\"uote,\x02", "q\"uote,\\u0002", "\"q\\\"uote,\\u0002\""},
        {std::string("\xc3\x84tna\0", 6), "\xc3\x84tna\\u0000", "\"\xc3\x84tna\\u0000\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.csv);
        EXPECT_EQ(csvCell(c.text, column), c.csv);
        ValuesRecord v = emptyRecord();
        v.text[column] = c.text;
        std::string json;
        appendValuesJsonRecord(json, 1, c.text, Outcome::Ok, {c.text}, v);
        EXPECT_NE(json.find("\"name\": " + c.json), std::string::npos) << json;
        EXPECT_NE(json.find(": " + c.json + ","), std::string::npos) << json;
        // The name, the messages and the user's columns alike, each record on one line.
        std::string csv;
        const std::string_view user[] = {c.text};
        appendValuesCsvRecord(csv, 1, c.text, Outcome::Ok, {c.text}, v, user);
        EXPECT_EQ(csv.find_first_of(std::string("\0\n\r", 3)), csv.size() - 2) << csv;
        const std::vector<std::string> cells = splitCsv(csv.substr(0, csv.size() - 2));
        EXPECT_EQ(cells.at(1), c.csv);
        // A message's line breaks join its lines (" / "), as before.
        if (c.text.find_first_of("\r\n") == std::string::npos) {
            EXPECT_EQ(cells.at(3), c.csv);
        }
        EXPECT_EQ(cells.at(4), c.csv);
        std::string header;
        appendValuesCsvHeader(header, user);
        EXPECT_EQ(splitCsv(header.substr(0, header.size() - 2)).at(4), c.csv);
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
