// Files as spreadsheets write them: where the header is, units and notes around the table, the columns a file
// names in its own ways, its encodings; and what a row of such a file becomes (totals, iron, water, volatiles).
#include "dataset_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "dataset.h"

namespace velmora::dataset {
namespace {

struct FileRead {
    std::vector<std::string> header;        // the header's cells
    std::vector<std::string> names;         // each row's name
    std::vector<long> rowNumbers;           // each row's place under the header
    std::vector<std::string> notes;         // the file's notes, joined by " | " in one text below
    std::string error;                      // the refusal, "line N: ..."
    std::string allNotes() const {
        std::string all;
        for (const std::string& n : notes) all += n + " | ";
        return all;
    }
};

FileRead readFile(const std::string& bytes, DatasetOptions options = {}) {
    FileRead out;
    std::string copy = bytes;
    std::FILE* in = fmemopen(copy.data(), copy.size(), "rb");
    try {
        DatasetFile file(in, options);
        if (file.open()) {
            out.header = file.headerCells();
            CsvRecord cells;
            std::vector<DatasetCell> dc;
            DatasetRow row;
            options.allowIronFree = true;
            while (file.next(cells)) {
                dc.assign(cells.size(), {});
                for (std::size_t i = 0; i < cells.size(); ++i) dc[i].text = cells[i];
                readDatasetRow(file.header(), dc, options, Setting::Plutonic, FeScheme{}, row);
                out.names.emplace_back(row.name);
                out.rowNumbers.push_back(file.rowNumber());
            }
            out.notes = file.notes();
        }
    } catch (const CsvError& e) {
        out.error = "line " + std::to_string(e.line) + ": " + e.what();
    }
    std::fclose(in);
    return out;
}

// UTF-16 with its byte-order mark, as "Unicode Text" exports write it.
std::string utf16(const std::string& ascii, bool little) {
    std::string out = little ? std::string("\xFF\xFE", 2) : std::string("\xFE\xFF", 2);
    for (const char c : ascii) {
        if (little) out += c, out += '\0';
        else out += '\0', out += c;
    }
    return out;
}

struct FileCase {
    std::string label;
    std::string bytes;
    std::vector<std::string> names;   // the rows' names, in order
    std::vector<long> rowNumbers;     // their places under the header
    std::vector<std::string> notes;   // parts of the notes, each found
    std::string error;                // part of the refusal; "" when read
};

TEST(DatasetFile, TheTableIsFoundWhereItIs) {
    const std::string table = "Sample ID,SiO2,FeO,MgO\nB-1,50,9,8\nB-2,51,8,7\n";
    const FileCase cases[] = {
        {"a plain table", table, {"B-1", "B-2"}, {1, 2}, {"names from column 'Sample ID'"}, ""},
        {"a title above", "Table 1. Basalts of the rift (wt%)\n" + table, {"B-1", "B-2"}, {1, 2},
         {"line 2 taken as the header: the line above it names no analysis column"}, ""},
        {"a title and a line of commas", "Table 1\n,,,\n" + table, {"B-1", "B-2"}, {1, 2},
         {"line 3 taken as the header: the 2 lines above it"}, ""},
        {"a units row", "Sample ID,SiO2,FeO,MgO\n,wt%,wt%,(wt%)\nB-1,50,9,8\n", {"B-1"}, {1},
         {"line 2 read as units (wt%, (wt%)) and skipped"}, ""},
        {"blank rows and notes under the data",
         table + ",,,\n\nNotes:\nn.d. = not determined\n, , ,\n", {"B-1", "B-2"}, {1, 2},
         {"4 rows with no analysis (lines 4-8) left out"}, ""},
        {"a gap within the data keeps the rows' places",
         "name,SiO2,FeO\na,50,9\n,,\nb,51,8\n", {"a", "b"}, {1, 3},
         {"1 row with no analysis (line 3) left out"}, ""},
        {"a semicolon table under a title with commas",
         "Analyses, majors, 2020\nname;SiO2;FeO\na;50,5;9\n", {"a"}, {1}, {"line 2 taken as the header"}, ""},
        {"the first of the name spellings in the table's order",
         "Label,Sample,SiO2,FeO\nl1,s1,50,9\n", {"l1"}, {1}, {"names from column 'Label'"}, ""},
        {"name itself says nothing", "Sample,name,SiO2,FeO\ns1,n1,50,9\n", {"n1"}, {1}, {}, ""},
        {"UTF-16 little endian", utf16(table, true), {"B-1", "B-2"}, {1, 2}, {"names from column 'Sample ID'"}, ""},
        {"UTF-16 big endian with CR LF", utf16("name,SiO2,FeO\r\nb\xe9,50,9\r\n", false), {"b\xc3\xa9"},
         {1}, {}, ""},
        {"no analysis column anywhere", "sample,locality\na,b\n", {}, {},
         {}, "line 1: no analysis column (SiO2, Al2O3, ...) in any line"},
        {"a workbook", std::string("PK\x03\x04\x14\x00\x06\x00", 8) + "xl/workbook.xml", {}, {}, {},
         "line 1: this file is not text"},
        {"a misspelt first line still says so", "name,Al203,Fe0\na,1,2\n", {}, {}, {},
         "column 'Al203' resembles Al2O3"},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.label);
        DatasetOptions o;
        if (c.label.starts_with("a semicolon")) o.decimalComma = true;
        const FileRead r = readFile(c.bytes, o);
        if (!c.error.empty()) {
            EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
            continue;
        }
        ASSERT_EQ(r.error, "");
        EXPECT_EQ(r.names, c.names);
        EXPECT_EQ(r.rowNumbers, c.rowNumbers);
        for (const std::string& n : c.notes) EXPECT_NE(r.allNotes().find(n), std::string::npos) << r.allNotes();
        if (c.notes.empty()) EXPECT_EQ(r.allNotes(), "");
    }
}

// Columns a file names in its own ways.
TEST(DatasetFile, ColumnsAreTheUsersUnlessDocumented) {
    // `Size` is a plotting program's marker size; `P(ppm)`, `Ti_ppm` and `Cl (ppm)` are elements in ppm.
    const DatasetHeader h =
        parseDatasetHeader({"SiO2", "FeO", "Size", "P(ppm)", "Ti_ppm", "Cl (ppm)", "T", "crystals"}, 1);
    for (const char* user : {"Size", "P(ppm)", "Ti_ppm", "Cl (ppm)"}) {
        const long at = h.find(user);
        ASSERT_GE(at, 0) << user;
        EXPECT_EQ(h.columns[static_cast<std::size_t>(at)].role, ColumnRole::User) << user;
    }
    ASSERT_EQ(h.notes.size(), 1u);
    EXPECT_EQ(h.notes[0], "conditions from columns T (temperature, \u00b0C), crystals (crystal content, vol%)");
}

struct RowRule {
    std::string label;
    std::vector<std::string> header, cells;
    DatasetOptions options;
    bool refused = false;
    std::vector<std::string> messages;  // each found among the row's messages
    std::vector<std::string> absent;    // none found
    double fe2o3 = -1, feo = -1, h2o = -1;  // the calculation's input, where checked
    double inputTotal = -1;
};

DatasetOptions with(void (*set)(DatasetOptions&)) {
    DatasetOptions o;
    set(o);
    return o;
}

TEST(DatasetRows, FilesFromTheWild) {
    const std::vector<std::string> basalt = {"SiO2", "TiO2", "Al2O3", "Fe2O3", "FeO", "MgO", "CaO", "Na2O", "K2O", "Total"};
    const RowRule rules[] = {
        {"a component in ppm never refuses the row", {"SiO2", "FeO", "MgO", "Cl"}, {"50", "10", "40", "350"}, {},
         false, {"Cl 350: ppm?"}, {"over 100"}, -1, 10, -1, 100},
        {"a component that alone carries the total past 115 %", {"SiO2", "FeO", "MgO", "Cl", "F"},
         {"50", "10", "40", "45", "0.1"}, {}, false, {"Cl 45: ppm?", "F 0.1: not used by the calculation"},
         {"outside 85-115"}, -1, 10, -1, 100.1},
        {"junk in a component the calculation does not use", {"SiO2", "FeO", "MgO", "BaO"},
         {"50", "10", "40", "see text"}, {}, false, {"BaO: 'see text' is not a number, left out"}, {}, -1, 10, -1,
         100},
        {"the file's total against the sum, Fe2O3 as total beside FeO", basalt,
         {"49.5", "1.8", "14.2", "11.5", "9.1", "7.1", "10.9", "3", "0.4", "99.2"}, {}, false,
         {"the file's total 99.2 and the sum read 107.5 differ by more than 2 %: Fe2O3 may hold total iron"}, {},
         11.5, 9.1},
        {"--fe2o3-is-total: FeO left out, the total split", basalt,
         {"49.5", "1.8", "14.2", "11.5", "9.1", "7.1", "10.9", "3", "0.4", "99.2"},
         with([](DatasetOptions& o) { o.fe2o3IsTotal = true; }), false, {"Fe2O3 11.5 (10.3477 as FeO) split by"},
         {"differ"}, -1, -1, -1, 98.4},
        {"a total that agrees says nothing", {"SiO2", "FeO", "MgO", "SUM"}, {"50", "10", "39", "99.5"}, {},
         false, {}, {"differ"}},
        {"Fe2O3 alone is total iron", {"SiO2", "Fe2O3", "MgO"}, {"50", "10", "40"}, {}, false,
         {"Fe2O3 10 (8.998 as FeO) split by Le Maitre (1976), plutonic"}},
        {"--fe2o3-as-measured keeps it ferric", {"SiO2", "Fe2O3", "MgO"}, {"50", "10", "40"},
         with([](DatasetOptions& o) { o.fe2o3AsMeasured = true; }), false, {}, {"split"}, 10, -1},
        {"Fe2O3 beside an empty FeO is total iron", {"SiO2", "Fe2O3", "FeO", "MgO"}, {"50", "10", "", "40"}, {},
         false, {"Fe2O3 10 with no FeO read as total iron, split by Le Maitre (1976), plutonic"}},
        {"--fe2o3-as-measured keeps it ferric beside an empty FeO", {"SiO2", "Fe2O3", "FeO", "MgO"},
         {"50", "10", "", "40"}, with([](DatasetOptions& o) { o.fe2o3AsMeasured = true; }), false, {}, {"split"},
         10, -1},
        {"no iron at all", {"SiO2", "Fe2O3", "FeO", "MgO"}, {"49.95", "0", "0", "8"}, {}, true,
         {"no iron given: FeO, Fe2O3 and total iron are empty or 0"}},
        {"--allow-iron-free", {"SiO2", "Fe2O3", "FeO", "MgO"}, {"49.95", "0", "0", "8"},
         with([](DatasetOptions& o) { o.allowIronFree = true; }), false, {}, {"iron"}},
        {"H2O+ is the water, H2O- moisture", {"SiO2", "FeO", "MgO", "H2O+", "H2O-"}, {"50", "10", "38", "1.2", "0.8"},
         {}, false, {"H2O- 0.8 left out (moisture)"}, {}, -1, -1, 1.2, 100},
        {"--h2o-minus as-water", {"SiO2", "FeO", "MgO", "H2O+", "H2O-"}, {"50", "10", "38", "1.2", "0.8"},
         with([](DatasetOptions& o) { o.h2oMinusAsWater = true; }), false, {"H2O 2 from H2O+ and H2O-"}, {}, -1,
         -1, 2},
        {"a carbonatite with LOI 40 %", {"SiO2", "Fe2O3", "FeO", "MgO", "CaO", "CO2", "LOI"},
         {"2", "3", "2", "2", "50", "0", "40"}, {}, false,
         {"the analysis without LOI and volatiles sums to 59 %: the results, computed on the volatile-free rest, "
          "describe a silicate melt"},
         {"outside 85-115"}},
        {"not fresh enough for TAS", {"SiO2", "FeO", "MgO", "H2O", "CO2"}, {"50", "10", "36", "3", "0.8"}, {},
         false,
         {"H2O 3 % and CO2 0.8 %: not fresh enough for TAS (Le Bas et al. 1986 ask H2O+ at most 2 % and CO2 at "
          "most 0.5 %)"}},
        {"fresh enough says nothing", {"SiO2", "FeO", "MgO", "H2O", "CO2"}, {"50", "10", "38", "2", "0.5"}, {},
         false, {}, {"fresh"}},
    };
    for (const RowRule& r : rules) {
        SCOPED_TRACE(r.label);
        const DatasetHeader h = parseDatasetHeader(r.header, 1, nullptr, r.options);
        std::vector<DatasetCell> cells;
        for (const std::string& c : r.cells) cells.push_back({c});
        DatasetRow row;
        readDatasetRow(h, cells, r.options, Setting::Plutonic, FeScheme{}, row);
        EXPECT_EQ(row.refused, r.refused);
        std::string all;
        for (const std::string& m : row.messages) all += m + " | ";
        for (const std::string& m : r.messages) EXPECT_NE(all.find(m), std::string::npos) << all;
        for (const std::string& m : r.absent) EXPECT_EQ(all.find(m), std::string::npos) << all;
        const auto value = [&](Ctl c) {
            const auto& f = row.input.field[idx(c)];
            return f ? std::stod(std::string(*f)) : -1.0;
        };
        if (r.fe2o3 >= 0) EXPECT_DOUBLE_EQ(value(Ctl::txtF3), r.fe2o3);
        if (r.feo >= 0) EXPECT_DOUBLE_EQ(value(Ctl::txtF2), r.feo);
        if (r.h2o >= 0) EXPECT_DOUBLE_EQ(value(Ctl::txtH), r.h2o);
        if (r.inputTotal >= 0) EXPECT_DOUBLE_EQ(row.inputTotal, r.inputTotal);
    }
}

}  // namespace
}  // namespace velmora::dataset
