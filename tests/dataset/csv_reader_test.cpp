// The CSV reader: what each kind of record reads as, the refusals with their lines, and records of every
// length around the reader's buffer, read both as a record of views and as one string per cell.
#include "csv_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace velmora::dataset {
namespace {

using Records = std::vector<std::vector<std::string>>;

struct Input {
    explicit Input(const std::string& bytes) : file(std::tmpfile()) {
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::rewind(file);
    }
    ~Input() { std::fclose(file); }
    std::FILE* file;
};

// Every record with its line, through the reader's record of views.
Records readRecords(const std::string& bytes, CsvLimits limits = {}, char delimiter = ',',
                    std::vector<long>* lines = nullptr) {
    Input in(bytes);
    CsvReader reader(in.file, limits, delimiter);
    Records out;
    CsvRecord record;
    while (reader.next(record)) {
        out.emplace_back();
        for (std::size_t i = 0; i < record.size(); ++i) out.back().emplace_back(record[i]);
        if (lines) lines->push_back(reader.recordLine());
    }
    return out;
}

// The same through the strings, which must agree.
Records readStrings(const std::string& bytes, CsvLimits limits = {}, char delimiter = ',') {
    Input in(bytes);
    CsvReader reader(in.file, limits, delimiter);
    Records out;
    std::vector<std::string> cells;
    while (reader.next(cells)) out.push_back(cells);
    return out;
}

struct ReaderCase {
    std::string input;
    Records records;
    char delimiter = ',';
};

TEST(CsvReader, Records) {
    const std::string bom = "\xEF\xBB\xBF";
    const ReaderCase cases[] = {
        {"a,b\n1,2\n", {{"a", "b"}, {"1", "2"}}},
        {"a,b\r\n1,2\r\n", {{"a", "b"}, {"1", "2"}}},
        {"a,b\r1,2\r", {{"a", "b"}, {"1", "2"}}},
        {"a,b\n1,2", {{"a", "b"}, {"1", "2"}}},  // no line end at the end
        {"\n\r\n\ra,b\n\n1,2\n\n", {{"a", "b"}, {"1", "2"}}},
        {",\n,,x,\n", {{"", ""}, {"", "", "x", ""}}},
        {"\"a,b\",\"say \"\"hi\"\"\",\"two\nlines\"\n", {{"a,b", "say \"hi\"", "two\nlines"}}},
        {"\"a,b\",1,2,\"c\"\"d\",3\r\n4,\"\"\n", {{"a,b", "1", "2", "c\"d", "3"}, {"4", ""}}},
        {"\"\",x\"y\",\"\"\"\"\n", {{"", "x\"y\"", "\""}}},  // a quote inside an unquoted cell is a byte
        {bom + "a,b\n", {{"a", "b"}}},
        {"\xEF\xBB"
         "a,b\n",
         {{"\xEF\xBB"
           "a",
           "b"}}},  // a partial mark is data
        {"\xEF"
         "\"a\n",
         {{"\xEF\"a"}}},
        {"a;b;c\n1,5;2;3\n", {{"a", "b", "c"}, {"1,5", "2", "3"}}, 0},
        {"a\tb\n1\t2\n", {{"a", "b"}, {"1", "2"}}, 0},
        {"a,b;c\n", {{"a", "b;c"}}, 0},
        {"caf\xC3\xA9,\x80\xFF\n", {{"caf\xC3\xA9", "\x80\xFF"}}},
    };
    for (const ReaderCase& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(readRecords(c.input, {}, c.delimiter), c.records);
        EXPECT_EQ(readStrings(c.input, {}, c.delimiter), c.records);
    }
}

struct RefusalCase {
    std::string input;
    CsvLimits limits;
    std::string message;
    long line;
};

TEST(CsvReader, RefusalsNameTheLine) {
    const RefusalCase cases[] = {
        {"a,b\n\"open,1\n2\n", {}, "unterminated quoted field", 2},
        {"a,b\n\n\"x\"y,1\n", {}, "text after a closing quote", 3},
        {"a\n\"two\nlines\"\n\"x\"y\n", {}, "text after a closing quote", 4},
        {"a\n123456789\n", {8, 100, 10}, "cell longer than 8 bytes", 2},
        {"a\n\"1234\"\"5678\"\n", {8, 100, 10}, "cell longer than 8 bytes", 2},
        {"a\n1,2,3,4\n", {8, 100, 3}, "row has more than 3 cells", 2},
        {"a\n1,2,3,\"\"\n", {8, 100, 3}, "row has more than 3 cells", 2},
        {"a\n123456789\"x\n", {8, 100, 10}, "cell longer than 8 bytes", 2},
        {"a\n1234567,1234567,\"1\"\n", {8, 16, 10}, "line longer than 16 bytes", 2},
        {"a\n\"q\",1,2,3\n", {8, 100, 3}, "row has more than 3 cells", 2},  // after a quoted cell
        {"a\n\"q\",123456789\n", {8, 100, 10}, "cell longer than 8 bytes", 2},
        {"a\n\"q\",1234567,1234567\n", {8, 16, 10}, "line longer than 16 bytes", 2},
        {"a\n1234567,1234567,1234567\n", {8, 16, 10}, "line longer than 16 bytes", 2},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.input);
        for (bool strings : {false, true}) {
            try {
                if (strings)
                    readStrings(c.input, c.limits);
                else
                    readRecords(c.input, c.limits);
                ADD_FAILURE() << "not refused";
            } catch (const CsvError& e) {
                EXPECT_EQ(e.what(), c.message);
                EXPECT_EQ(e.line, c.line);
            }
        }
    }
}

// Records of every length, plain and quoted, many across the ends of the reader's buffer (64 KiB) and a few
// longer than it: each reads back as written, on its own line.
TEST(CsvReader, RecordsAcrossTheBuffer) {
    std::mt19937 random(22);
    const std::string alphabet = "0123456789.abc ,\"\n\r;\xC3\xA9";
    Records written;
    std::string bytes;
    std::vector<long> lines;
    long line = 1;
    for (int r = 0; r < 4000; ++r) {
        const std::size_t cells = 1 + random() % 30;
        written.emplace_back();
        lines.push_back(line);
        for (std::size_t i = 0; i < cells; ++i) {
            const std::size_t length = random() % 400 == 0 ? random() % 70000 : random() % 12;
            const bool plain = random() % 4 != 0;
            std::string cell;
            for (std::size_t k = 0; k < length; ++k)
                cell += plain ? alphabet[random() % 12] : alphabet[random() % alphabet.size()];
            if (cells == 1 && cell.empty()) cell = "x";  // an empty record is a blank line
            written.back().push_back(cell);
            if (i) bytes += ',';
            if (plain && cell.find_first_of(",\"\r\n") == std::string::npos) {
                bytes += cell;
                continue;
            }
            bytes += '"';
            for (char c : cell) {
                if (c == '"') bytes += '"';
                if (c == '\n') ++line;
                bytes += c;
            }
            bytes += '"';
        }
        bytes += random() % 2 ? "\r\n" : "\n";
        ++line;
    }
    const CsvLimits limits{1 << 20, 4 << 20, 1024};
    std::vector<long> read;
    EXPECT_EQ(readRecords(bytes, limits, ',', &read), written);
    EXPECT_EQ(read, lines);
    EXPECT_EQ(readStrings(bytes, limits), written);
}

}  // namespace
}  // namespace velmora::dataset
