// The data-set reader: the column table (folding, spellings, the one-edit rule) and the cells (numbers,
// codes, refusals), then what a row becomes (iron, water, LOI, the raw total).
#include "dataset.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "iron_scheme.h"
#include "number_text.h"
#include "tas_fields.h"

namespace velmora::dataset {
namespace {

TEST(DatasetColumns, NoTwoSpellingsShareAKey) {
    std::map<std::string, std::string_view> keys;
    for (const ColumnSpelling& s : columnSpellings()) {
        const auto [it, added] = keys.emplace(foldColumnName(s.spelling), s.spelling);
        EXPECT_TRUE(added) << s.spelling << " folds as " << it->second << " does";
    }
}

// A header of one column (beside SiO2, so that the data has an analysis): what it is read as, or the refusal.
struct ColumnCase {
    std::string header;
    std::string canonical;  // the table's spelling; "" for a user column
    std::string refusal;    // part of the message when refused
};

TEST(DatasetColumns, Spellings) {
    const ColumnCase cases[] = {
        {"MgO", "MgO", ""},
        {"MGO", "MgO", ""},
        {"  mgo\t", "MgO", ""},
        {"MgO (wt%)", "MgO", ""},
        {"MgO_wt%", "MgO", ""},
        {"MgO wt.%", "MgO", ""},
        {"MgO_wt_pct", "MgO", ""},
        {"MgO [wt. %]", "MgO", ""},
        {"MgO %", "MgO", ""},
        {"FeOT", "FeOT", ""},
        {"FeOt", "FeOT", ""},
        {"FEOT", "FeOT", ""},
        {"FeO*", "FeO*", ""},
        {"FeO(T)", "FeO(T)", ""},
        {"FeOtot", "FeOtot", ""},
        {"Fe2O3T", "Fe2O3T", ""},
        {"FE2O3T", "Fe2O3T", ""},
        {"Fe2O3*", "Fe2O3*", ""},
        {"Fe2O3(T)", "Fe2O3(T)", ""},
        {"Fe2O3tot", "Fe2O3tot", ""},
        {"LOI", "LOI", ""},
        {"loi (wt%)", "LOI", ""},
        {"H2O+", "H2O+", ""},
        {"H2OP", "H2OP", ""},
        {"H2O-", "H2O-", ""},
        {"H2OM", "H2OM", ""},
        {"BAO", "BaO", ""},
        {"CL", "Cl", ""},
        {"S", "S", ""},
        {"F", "F", ""},
        {"T", "T", ""},
        {"P", "P", ""},
        {"NAME", "name", ""},
        {"Setting", "setting", ""},
        // the user's own: one-letter names in lower case, element symbols (ppm), ratios, other oxides, data
        {"t", "", ""},
        {"s", "", ""},
        {"Ba", "", ""},
        {"CO", "", ""},
        {"NI", "", ""},
        {"Mg#", "", ""},
        {"Fe#", "", ""},
        {"Y2O3", "", ""},
        {"CuO", "", ""},
        {"SIO2ADJ", "", ""},
        {"MGOADJ", "", ""},
        {"FEOT_MG", "", ""},
        {"Q_NORM", "", ""},
        {"SUM_MAJ", "", ""},
        {"SAMPLE NAME", "", ""},
        {"", "", ""},
        {"wt%", "", ""},
        // one edit from an oxide's name: a typing error, refused
        {"Al203", "", "column 'Al203' resembles Al2O3"},
        {"SiO", "", "column 'SiO' resembles SiO2"},
        {"MgO.", "", "column 'MgO.' resembles MgO"},
        {"K20", "", "resembles K2O"},
        {"Na2O3", "", "resembles Na2O"},
        {"CaO2", "", "resembles CaO"},
        {"P205", "", "resembles P2O5"},
        {"TIO", "", "resembles TiO2"},
        {"LOI2", "", "resembles LOI"},
        {"MnO2", "", "resembles MnO"},
        {"SO2", "", "resembles SO3"},
    };
    for (const ColumnCase& c : cases) {
        SCOPED_TRACE("header '" + c.header + "'");
        const std::vector<std::string> header = {c.header, "SiO2"};
        if (!c.refusal.empty()) {
            try {
                parseDatasetHeader(header, 1);
                ADD_FAILURE() << "not refused";
            } catch (const CsvError& e) {
                EXPECT_NE(std::string(e.what()).find(c.refusal), std::string::npos) << e.what();
                EXPECT_NE(std::string(e.what()).find("the accepted names: SiO2, TiO2"), std::string::npos);
            }
            continue;
        }
        const DatasetHeader h = parseDatasetHeader(header, 1);
        EXPECT_EQ(h.columns[0].canonical, c.canonical);
        EXPECT_EQ(h.columns[0].role == ColumnRole::User, c.canonical.empty());
        EXPECT_EQ(h.columns[0].header, c.header);
    }
}

TEST(DatasetColumns, OneColumnTwiceIsRefusedOrLeniently) {
    const std::vector<std::string> header = {"MGO", "SiO2", "MgO", "FeOT", "FeO*"};
    try {
        parseDatasetHeader(header, 3);
        ADD_FAILURE() << "not refused";
    } catch (const CsvError& e) {
        EXPECT_EQ(e.line, 3);
        EXPECT_NE(std::string(e.what()).find("columns 'MGO' and 'MgO' are both MgO"), std::string::npos);
    }
    // The Python module's way: the column spelt as the table spells it is used, the others named.
    std::vector<std::string> unused;
    const DatasetHeader h = parseDatasetHeader({"MGO", "SiO2", "MgO", "Y2O3", "Sample"}, 1, &unused);
    EXPECT_EQ(h.columns[0].role, ColumnRole::User);
    EXPECT_EQ(h.columns[2].canonical, "MgO");
    EXPECT_EQ(unused, (std::vector<std::string>{"MGO", "Y2O3"}));
    EXPECT_EQ(h.user, (std::vector<std::size_t>{0, 3, 4}));
}

// One SiO2 cell, read with the options: the value the row gives the calculation, or the refusal.
struct CellCase {
    std::string cell;
    std::string field;    // the SiO2 field text given to the calculation; "-" for none
    std::string message;  // part of the row's first message, or "" for none
    bool refused = false;
    bool decimalComma = false;
    bool half = false;
};

TEST(DatasetCells, Table) {
    const CellCase cases[] = {
        {"50", "50", ""},
        {" 50.25 ", "50.25", ""},
        {"+50", "50", ""},
        {"5e1", "50", ""},
        {".5", "0.5", ""},
        {"0", "0", ""},
        {"", "-", ""},
        {"  ", "-", ""},
        {"n.d.", "0", "SiO2: 'n.d.' read as 0 (not determined or below detection)"},
        {"ND", "0", "'ND' read as 0"},
        {"n.a.", "0", "'n.a.' read as 0"},
        {"NA", "0", "'NA' read as 0"},
        {"bdl", "0", "'bdl' read as 0"},
        {"b.d.l.", "0", "'b.d.l.' read as 0"},
        {"-", "0", "'-' read as 0"},
        {"--", "0", "'--' read as 0"},
        {"\u2014", "0", "read as 0"},
        {"tr", "0", "'tr' read as 0"},
        {"<0.01", "0", "SiO2: '<0.01' read as 0 (below detection)"},
        {"< 0.01", "0", "'< 0.01' read as 0"},
        {"<0.01", "0.005", "'<0.01' read as 0.005 (half the detection limit)", false, false, true},
        {"6,7", "-", "SiO2: '6,7' is not a number", true},
        {"6,7", "6.7", "", false, true},
        {"6.7", "-", "'6.7' is not a number", true, true},
        {"12a", "-", "SiO2: '12a' is not a number", true},
        {"5.5.5", "-", "'5.5.5' is not a number", true},
        {"1e999", "-", "'1e999' is not a number", true},
        {"1,000", "-", "is not a number", true},
        {"inf", "-", "is not a number", true},
        {"nan", "-", "is not a number", true},
        {"0x10", "-", "is not a number", true},
        {"True", "-", "is not a number", true},
        {"<", "-", "is not a number", true},
        {"<-1", "-", "is not a number", true},
        {"101", "-", "SiO2 '101' is over 100 wt%", true},
        {"-0.5", "-", "SiO2 '-0.5' is below 0 wt%", true},
        // The cell as written, not rounded into a contradiction.
        {"100.00001", "-", "SiO2 '100.00001' is over 100 wt%", true},
        {"-0.00001", "-", "SiO2 '-0.00001' is below 0 wt%", true},
    };
    const DatasetHeader h = parseDatasetHeader({"SiO2", "MgO"}, 1);
    for (const CellCase& c : cases) {
        SCOPED_TRACE("cell '" + c.cell + "'");
        DatasetOptions o;
        o.allowIronFree = true;  // the cells alone
        o.decimalComma = c.decimalComma;
        o.halfBelowDetection = c.half;
        const std::vector<DatasetCell> cells = {{c.cell}, {"8"}};
        DatasetRow row;
        readDatasetRow(h, cells, o, Setting::Plutonic, FeScheme{}, row);
        EXPECT_EQ(row.refused, c.refused);
        if (!c.refused) {
            const auto& f = row.input.field[idx(Ctl::txtSi)];
            EXPECT_EQ(f ? std::string(*f) : std::string("-"), c.field);
        }
        if (c.message.empty()) {
            for (const std::string& m : row.messages) EXPECT_EQ(m.find("SiO2"), std::string::npos) << m;
        } else {
            ASSERT_FALSE(row.messages.empty());
            EXPECT_NE(row.messages.front().find(c.message), std::string::npos) << row.messages.front();
        }
    }
}

TEST(DatasetCells, NumbersFromArraysAreReadAsNumbers) {
    const DatasetHeader h = parseDatasetHeader({"SiO2", "MgO", "CaO"}, 1);
    DatasetCell nan;
    nan.numeric = true;
    DatasetCell fifty;
    fifty.numeric = true;
    fifty.number = 50.25;
    DatasetCell big = fifty;
    big.number = 13073;
    const std::vector<DatasetCell> cells = {fifty, nan, {"n.d."}};
    DatasetRow row;
    DatasetOptions o;
    o.allowIronFree = true;
    readDatasetRow(h, cells, o, Setting::Plutonic, FeScheme{}, row);
    EXPECT_FALSE(row.refused);
    EXPECT_EQ(*row.input.field[idx(Ctl::txtSi)], "50.25");
    EXPECT_FALSE(row.input.field[idx(Ctl::txtMg)]);
    EXPECT_EQ(*row.input.field[idx(Ctl::txtCa)], "0");
    readDatasetRow(h, std::vector<DatasetCell>{big, nan, nan}, o, Setting::Plutonic, FeScheme{}, row);
    EXPECT_TRUE(row.refused);
    EXPECT_EQ(row.messages, (std::vector<std::string>{"SiO2 '13073' is over 100 wt%"}));
}

// A plain cell's value is handed to the calculation with its text, so that the text is not read again: it
// must be the very float the calculation reads from that text, over every shape of plain decimal (leading
// zeros, up to 16 digits, whole numbers, the point anywhere), and only where the text is handed on as it is.
TEST(DatasetCells, KnownValuesAreTheFloatsTheTextsRead) {
    const DatasetHeader h = parseDatasetHeader({"SiO2", "T", "FeO", "FeOT"}, 1);
    std::mt19937_64 random(17);
    long known = 0;
    for (int n = 0; n < 400000; ++n) {
        const int digits = 1 + static_cast<int>(random() % 16);
        std::string text;
        for (int d = 0; d < digits; ++d) text += static_cast<char>('0' + random() % 10);
        if (random() % 4 != 0) text.insert(1 + random() % digits, ".");
        if (text.back() == '.') text.pop_back();
        const std::vector<DatasetCell> cells = {{text}, {text}, {}, {}};
        DatasetRow row;
        DatasetOptions o;
        o.allowIronFree = true;
        readDatasetRow(h, cells, o, Setting::Plutonic, FeScheme{}, row);
        for (Ctl c : {Ctl::txtSi, Ctl::txtTemp}) {
            if (!(row.input.known >> idx(c) & 1u)) continue;
            ++known;
            ASSERT_EQ(*row.input.field[idx(c)], text);
            const float want = NumberFromText(text);
            ASSERT_EQ(std::memcmp(&row.input.value[idx(c)], &want, sizeof want), 0) << text;
        }
    }
    EXPECT_GT(known, 100000);
    // The usual cells are known, and so are the parts split from a total (new texts) and a data frame's
    // numbers: each as the float its text reads to.
    DatasetRow row;
    readDatasetRow(h, std::vector<DatasetCell>{{"50.06"}, {"904"}, {"0"}, {"9.5"}}, {}, Setting::Plutonic,
                   FeScheme{}, row);
    const std::uint32_t iron = (1u << idx(Ctl::txtF3)) | (1u << idx(Ctl::txtF2));
    EXPECT_EQ(row.input.known, (1u << idx(Ctl::txtSi)) | (1u << idx(Ctl::txtTemp)) | iron);
    EXPECT_EQ(row.input.value[idx(Ctl::txtSi)], 50.06f);
    EXPECT_EQ(row.input.value[idx(Ctl::txtTemp)], 904.0f);
    DatasetCell number;
    number.numeric = true;
    number.number = 50.06;
    readDatasetRow(h, std::vector<DatasetCell>{number, {"904"}, {"0"}, {"9.5"}}, {}, Setting::Plutonic, FeScheme{},
                   row);
    for (Ctl c : {Ctl::txtSi, Ctl::txtF3, Ctl::txtF2}) {
        ASSERT_TRUE(row.input.known >> idx(c) & 1u);
        const float want = NumberFromText(*row.input.field[idx(c)]);
        EXPECT_EQ(std::memcmp(&row.input.value[idx(c)], &want, sizeof want), 0) << *row.input.field[idx(c)];
    }
}

double fieldValue(const DatasetRow& row, Ctl c) {
    const auto& f = row.input.field[idx(c)];
    return f ? std::stod(std::string(*f)) : std::nan("");
}

// Iron as a row gives it: the FeO and Fe2O3 the calculation gets, or the refusal.
struct IronCase {
    std::string label;
    std::string fe2o3, feo, feot, fe2o3t;
    Setting setting = Setting::Plutonic;
    std::string scheme;  // --fe-scheme, "" for none
    bool resplit = false;
    double ferrousShare = -1;  // FeO / (FeO + Fe2O3) expected after a split; -1: the parts as given below
    double wantFe2O3 = 0, wantFeO = 0;
    std::string message;  // part of a message
    bool refused = false;
};

TEST(DatasetIron, Table) {
    // SiO2 50, Na2O + K2O 4: Le Maitre (1976) plutonic 0.88 - 0.0016 x 50 - 0.027 x 4 = 0.692,
    // volcanic 0.93 - 0.0042 x 50 - 0.022 x 4 = 0.632.
    const IronCase cases[] = {
        {"measured split as given", "3", "7", "", "", Setting::Plutonic, "", false, -1, 3, 7, ""},
        {"measured split, a scheme for other rows", "3", "7", "", "", Setting::Plutonic, "ratio=0.5", false,
         -1, 3, 7, ""},
        {"measured split beside a total that agrees", "3", "7", "9.6994", "", Setting::Plutonic, "", false,
         -1, 3, 7, ""},
        {"total alone, plutonic", "", "", "9", "", Setting::Plutonic, "", false, 0.692, 0, 0,
         "FeOT 9 split by Le Maitre (1976), plutonic"},
        {"total alone with zero parts, volcanic", "0", "0", "9", "", Setting::Volcanic, "", false, 0.632, 0,
         0, "split by Le Maitre (1976), volcanic"},
        {"Fe2O3T alone", "", "", "", "10", Setting::Volcanic, "", false, 0.632, 0, 0,
         "Fe2O3T 10 (8.998 as FeO) split by Le Maitre (1976), volcanic"},
        {"total alone, a fixed ratio", "", "", "9", "", Setting::Plutonic, "ratio=0.25", false, 0.75, 0, 0,
         "Fe2O3/(Fe2O3+FeO) = 0.25"},
        {"total with FeO: Fe2O3 by difference", "", "7", "9", "", Setting::Plutonic, "", false, -1,
         2 / 0.8998, 7, "Fe2O3 2.2227 by difference from FeOT"},
        {"total with Fe2O3: FeO by difference", "2", "0", "9", "", Setting::Plutonic, "", false, -1, 2,
         9 - 2 * 0.8998, "FeO 7.2004 by difference from FeOT"},
        {"two totals that agree", "", "", "9", "10", Setting::Plutonic, "", false, 0.692, 0, 0,
         "FeOT 9 split"},
        {"two totals that disagree", "", "", "9", "12", Setting::Plutonic, "", false, -1, 0, 0,
         "FeOT 9 and Fe2O3T 12 disagree by more than 1 %", true},
        {"a part above the total", "", "10", "9", "", Setting::Plutonic, "", false, -1, 0, 0,
         "FeO 10 is more iron than FeOT 9", true},
        {"measured split against a total", "3", "7", "12", "", Setting::Plutonic, "", false, -1, 0, 0,
         "disagree with FeOT 12", true},
        {"re-split on request", "3", "7", "", "", Setting::Plutonic, "ratio=0.5", true, 0.5, 0, 0,
         "iron re-split by Fe2O3/(Fe2O3+FeO) = 0.5"},
        {"no iron: refused", "", "", "", "", Setting::Plutonic, "", false, -1, 0, 0,
         "no iron given: FeO, Fe2O3 and total iron are empty or 0", true},
        {"zeros are no iron", "0", "0", "0", "", Setting::Plutonic, "", false, -1, 0, 0, "no iron given", true},
    };
    const DatasetHeader h =
        parseDatasetHeader({"SiO2", "Na2O", "K2O", "Fe2O3", "FeO", "FeOT", "Fe2O3T", "setting"}, 1);
    for (const IronCase& c : cases) {
        SCOPED_TRACE(c.label);
        DatasetOptions o;
        o.feResplit = c.resplit;
        const FeScheme scheme = c.scheme.empty() ? FeScheme{} : *parseFeScheme(c.scheme);
        const std::vector<DatasetCell> cells = {{"50"},  {"3"},    {"1"},      {c.fe2o3},
                                                {c.feo}, {c.feot}, {c.fe2o3t}, {settingName(c.setting)}};
        DatasetRow row;
        readDatasetRow(h, cells, o, Setting::Plutonic, scheme, row);
        EXPECT_EQ(row.refused, c.refused);
        if (!c.message.empty()) {
            std::string all;
            for (const std::string& m : row.messages) all += m + " | ";
            EXPECT_NE(all.find(c.message), std::string::npos) << all;
        }
        if (c.refused) continue;
        const double fe2o3 = fieldValue(row, Ctl::txtF3), feo = fieldValue(row, Ctl::txtF2);
        if (c.ferrousShare >= 0) {
            // Iron conserved as FeO, shared as the scheme says.
            const double before = c.feot.empty() && c.fe2o3t.empty() ? 7 + 0.8998 * 3
                                  : c.feot.empty()                   ? 0.8998 * std::stod(c.fe2o3t)
                                                                     : std::stod(c.feot);
            EXPECT_NEAR(feo + kFe2O3AsFeO * fe2o3, before, 1e-9);
            EXPECT_NEAR(feo / (feo + fe2o3), c.ferrousShare, 1e-9);
        } else if (std::isnan(c.wantFeO)) {
            EXPECT_TRUE(std::isnan(fe2o3) && std::isnan(feo));
        } else {
            EXPECT_NEAR(fe2o3, c.wantFe2O3, 1e-9);
            EXPECT_NEAR(feo, c.wantFeO, 1e-9);
        }
    }
}

// Total iron alone, split by the reader with Middlemost (1989), from the basalts to the dacites in steps
// finer than the shift the split gives the point: every record carries the ratio of the Le Bas field it names
// (and its message the iron it carries), except within the sliver along a boundary where the record's own
// field's ratio, applied, puts the point in the other field.
TEST(DatasetIron, MiddlemostSplitNeverContradictsTheRecordsField) {
    const DatasetHeader h = parseDatasetHeader(
        {"SiO2", "TiO2", "Al2O3", "FEOT", "MnO", "MgO", "CaO", "Na2O", "K2O", "P2O5", "H2O"}, 1);
    RunOptions options;  // as the data-set front ends run: the reader splits the iron
    options.setting = Setting::Volcanic;
    options.texts = false;
    RowCalculator calc(options);
    const FeScheme middlemost = *parseFeScheme("middlemost");
    DatasetRow row;
    std::vector<std::string> scratch;
    ValuesRecord v;
    Outcome outcome;
    int sliver = 0;
    for (int step = 0; step <= 4000; ++step) {
        const std::string silica = std::to_string(44 + step * 0.005);
        const std::vector<DatasetCell> cells = {{silica}, {"1"},   {"15"},  {"11"},  {"0.2"}, {"7"},
                                                {"9"},    {"2.5"}, {"0.8"}, {"0.3"}, {"1"}};
        readDatasetRow(h, cells, {}, Setting::Volcanic, middlemost, row);
        const std::vector<std::string>& said = calculateDatasetRow(calc, row, outcome, scratch, v);
        ASSERT_EQ(outcome, Outcome::Ok) << silica;
        const TasField* field = tasFieldAt(TasLayout::LeBas, static_cast<float>(v[V::TasSilica]),
                                           static_cast<float>(v[V::TasAlkali]));
        ASSERT_NE(field, nullptr);
        ASSERT_EQ(v.textOf(V::TasFieldLeBas), field->name);
        const double carried = v[V::Fe2O3] / v[V::FeO];
        // The split's message states the iron the record carries.
        ASSERT_FALSE(said.empty()) << silica;
        const std::string& m = said.front();
        ASSERT_NE(m.find("FEOT 11 split by Middlemost (1989)"), std::string::npos) << m;
        const std::size_t at = m.rfind(": Fe2O3 ");
        ASSERT_NE(at, std::string::npos) << m;
        const double fe2o3 = std::stod(m.substr(at + 8)), feo = std::stod(m.substr(m.rfind("FeO ") + 4));
        EXPECT_NEAR(fe2o3 / feo, carried, 1e-3) << m;
        std::array<double, kOxideCount> record{};
        for (std::size_t i = 0; i < kOxideCount; ++i) record[i] = v.number[i];
        const double r = schemeFerrousShare(middlemost, record, TasBasis::VolatileFree, &field);
        if (std::abs(carried - (1 - r) / r) < 2e-5) continue;
        ++sliver;
        DatasetRow fixedRow;
        readDatasetRow(h, cells, {}, Setting::Volcanic, FeScheme{FeScheme::Ratio, 1 - r}, fixedRow);
        RowCalculator other(options);
        ValuesRecord w;
        std::vector<std::string> otherScratch;
        calculateDatasetRow(other, fixedRow, outcome, otherScratch, w);
        EXPECT_NE(w.textOf(V::TasFieldLeBas), field->name) << silica;
    }
    EXPECT_LT(sliver, 40);  // a few hundredths of a per cent of SiO2 at each of the four boundaries
}

// Water, LOI, minor oxides and the raw total.
struct RowCase {
    std::string label;
    std::vector<std::string> header, cells;
    bool loiAsWater = false;
    double h2o;  // NaN: none
    double total;
    bool quiet;
    std::string message;  // part of a message, "" for none
};

TEST(DatasetRows, WaterLoiMinorsAndTotal) {
    const double none = std::nan("");
    const RowCase cases[] = {
        {"LOI kept apart", {"SiO2", "Al2O3", "LOI"}, {"80", "17", "2"}, false, none, 99, true, ""},
        {"LOI as water", {"SiO2", "Al2O3", "LOI"}, {"80", "17", "2"}, true, 2, 99, true, "LOI 2 used as H2O"},
        {"a negative LOI is no water",
         {"SiO2", "Al2O3", "LOI"},
         {"80", "19", "-0.5"},
         true,
         none,
         98.5,
         true,
         ""},
        {"H2O given: no LOI as water", {"SiO2", "H2O", "LOI"}, {"96", "0.5", "2"}, true, 0.5, 98.5, true, ""},
        {"H2O+ and H2O-: the moisture left out",
         {"SiO2", "Al2O3", "H2OP", "H2OM"},
         {"80", "17", "1", "0.5"},
         false,
         1,
         98.5,
         true,
         "H2OM 0.5 left out (moisture)"},
        {"H2O given beside H2O+", {"SiO2", "H2O", "H2O+"}, {"98", "1", "0.8"}, false, 1, 99, true, ""},
        {"minor oxides counted, named",
         {"SiO2", "Al2O3", "BAO", "SRO", "CL"},
         {"80", "17", "0.2", "0", "0.05"},
         false,
         none,
         97.25,
         false,
         "BAO 0.2, CL 0.05: not used by the calculation"},
        {"a low raw total",
         {"SiO2", "Al2O3"},
         {"60", "20"},
         false,
         none,
         80,
         false,
         "raw total 80 wt% is outside 85-115 %"},
        {"a high raw total", {"SiO2", "Al2O3"}, {"90", "30"}, false, none, 120, false, "raw total 120 wt%"},
        {"iron once: the total as written",
         {"SiO2", "FeOT", "FeO", "Fe2O3"},
         {"90", "9", "0", "0"},
         false,
         none,
         99,
         true,
         "FeOT 9 split"},
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.label);
        const DatasetHeader h = parseDatasetHeader(c.header, 1);
        std::vector<DatasetCell> cells;
        for (const std::string& s : c.cells) cells.push_back({s});
        DatasetOptions o;
        o.loiAsWater = c.loiAsWater;
        o.allowIronFree = true;  // the water and totals alone
        DatasetRow row;
        readDatasetRow(h, cells, o, Setting::Plutonic, FeScheme{}, row);
        ASSERT_FALSE(row.refused);
        const double h2o = fieldValue(row, Ctl::txtH);
        EXPECT_TRUE(std::isnan(c.h2o) ? std::isnan(h2o) : h2o == c.h2o) << h2o;
        EXPECT_DOUBLE_EQ(row.inputTotal, c.total);
        EXPECT_EQ(row.quietNormalisation, c.quiet);
        std::string all;
        for (const std::string& m : row.messages) all += m + " | ";
        if (c.message.empty())
            EXPECT_EQ(all, "");
        else
            EXPECT_NE(all.find(c.message), std::string::npos) << all;
    }
}

}  // namespace
}  // namespace velmora::dataset
