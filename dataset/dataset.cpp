#include "dataset.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "iron_scheme.h"
#include "quote.h"
#include "shortest_text.h"
#include "tas_fields.h"

namespace velmora::dataset {

namespace {

using R = ColumnRole;

// Field spellings first (the refusal lists them in this order), then the forms compilations use.
constexpr ColumnSpelling kSpellings[] = {
    {"SiO2", R::Field, Ctl::txtSi},
    {"TiO2", R::Field, Ctl::txtTi},
    {"Al2O3", R::Field, Ctl::txtAl},
    {"Fe2O3", R::Field, Ctl::txtF3},
    {"FeO", R::Field, Ctl::txtF2},
    {"MnO", R::Field, Ctl::txtMn},
    {"MgO", R::Field, Ctl::txtMg},
    {"CaO", R::Field, Ctl::txtCa},
    {"Na2O", R::Field, Ctl::txtNa},
    {"K2O", R::Field, Ctl::txtK},
    {"P2O5", R::Field, Ctl::txtPh},
    {"H2O", R::Field, Ctl::txtH},
    {"CO2", R::Field, Ctl::txtCo2},
    {"T", R::Field, Ctl::txtTemp},
    {"P", R::Field, Ctl::txtPres},
    {"crystals", R::Field, Ctl::txtPhi},
    {"size", R::Field, Ctl::txtDm},
    {"name", R::Name},
    {"setting", R::SettingColumn},
    {"FeOT", R::FeOTotal},
    {"FeO*", R::FeOTotal},
    {"FeO(T)", R::FeOTotal},
    {"FeO_T", R::FeOTotal},
    {"FeOtot", R::FeOTotal},
    {"FeO_tot", R::FeOTotal},
    {"FeOtotal", R::FeOTotal},
    {"FeO_total", R::FeOTotal},
    {"Fe2O3T", R::Fe2O3Total},
    {"Fe2O3*", R::Fe2O3Total},
    {"Fe2O3(T)", R::Fe2O3Total},
    {"Fe2O3_T", R::Fe2O3Total},
    {"Fe2O3tot", R::Fe2O3Total},
    {"Fe2O3_tot", R::Fe2O3Total},
    {"Fe2O3total", R::Fe2O3Total},
    {"Fe2O3_total", R::Fe2O3Total},
    {"LOI", R::Loi},
    {"H2O+", R::H2OPlus},
    {"H2OP", R::H2OPlus},
    {"H2O-", R::H2OMinus},
    {"H2OM", R::H2OMinus},
    {"BaO", R::Minor},
    {"SrO", R::Minor},
    {"Cr2O3", R::Minor},
    {"NiO", R::Minor},
    {"ZrO2", R::Minor},
    {"V2O3", R::Minor},
    {"V2O5", R::Minor},
    {"CoO", R::Minor},
    {"Li2O", R::Minor},
    {"Rb2O", R::Minor},
    {"Cs2O", R::Minor},
    {"SO3", R::Minor},
    {"S", R::Minor},
    {"F", R::Minor},
    {"Cl", R::Minor},
};

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Chemical element symbols, lower case: a column named by one is a concentration of that element (ppm in
// compilations), never a misspelt oxide.
constexpr std::string_view kElements[] = {
    "h",  "he", "li", "be", "b",  "c",  "n",  "o",  "f",  "ne", "na", "mg", "al", "si", "p",  "s",  "cl",
    "ar", "k",  "ca", "sc", "ti", "v",  "cr", "mn", "fe", "co", "ni", "cu", "zn", "ga", "ge", "as", "se",
    "br", "kr", "rb", "sr", "y",  "zr", "nb", "mo", "tc", "ru", "rh", "pd", "ag", "cd", "in", "sn", "sb",
    "te", "i",  "xe", "cs", "ba", "la", "ce", "pr", "nd", "pm", "sm", "eu", "gd", "tb", "dy", "ho", "er",
    "tm", "yb", "lu", "hf", "ta", "w",  "re", "os", "ir", "pt", "au", "hg", "tl", "pb", "bi", "po", "at",
    "rn", "fr", "ra", "ac", "th", "pa", "u",  "np", "pu", "am", "cm", "bk", "cf", "es", "fm", "md", "no",
    "lr", "rf", "db", "sg", "bh", "hs", "mt", "ds", "rg", "cn", "nh", "fl", "mc", "lv", "ts", "og"};

bool isElement(std::string_view s) {
    return std::find(std::begin(kElements), std::end(kElements), s) != std::end(kElements);
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The element of a folded name written as a simple oxide ("y2o3" -> "y", "sio2" -> "si"), or empty.
std::string_view oxideElement(std::string_view s) {
    for (std::size_t n : {std::size_t{2}, std::size_t{1}}) {
        if (s.size() <= n || !isElement(s.substr(0, n))) continue;
        std::size_t i = n;
        while (i < s.size() && isDigit(s[i])) ++i;
        if (i >= s.size() || s[i] != 'o') continue;
        ++i;
        while (i < s.size() && isDigit(s[i])) ++i;
        if (i == s.size()) return s.substr(0, n);
    }
    return {};
}

// Whether a and b are one insertion, deletion, substitution or swap of neighbours apart.
bool oneEdit(std::string_view a, std::string_view b) {
    if (a == b) return false;
    if (a.size() > b.size()) std::swap(a, b);
    if (b.size() - a.size() > 1) return false;
    std::size_t i = 0;
    while (i < a.size() && a[i] == b[i]) ++i;
    if (a.size() == b.size()) {
        if (a.substr(i + 1) == b.substr(i + 1)) return true;  // a substitution
        return i + 1 < a.size() && a[i] == b[i + 1] && a[i + 1] == b[i] && a.substr(i + 2) == b.substr(i + 2);
    }
    return a.substr(i) == b.substr(i + 1);  // an insertion
}

bool analysisRole(const ColumnSpelling& s) {
    switch (s.role) {
        case R::Field:
            return s.field <= Ctl::txtCo2;
        case R::Name:
        case R::SettingColumn:
        case R::User:
            return false;
        default:
            return true;
    }
}

bool oxideLike(ColumnRole r, Ctl f) {
    return r == R::Field ? f <= Ctl::txtCo2 : analysisRole({"", r, f});
}

struct FoldedSpelling {
    std::string key;
    const ColumnSpelling* spelling;
};

const std::vector<FoldedSpelling>& foldedTable() {
    static const std::vector<FoldedSpelling> table = [] {
        std::vector<FoldedSpelling> t;
        for (const ColumnSpelling& s : kSpellings) t.push_back({foldColumnName(s.spelling), &s});
        return t;
    }();
    return table;
}

// A number in a message: to four decimals, shortest text.
std::string numberText(double v) {
    char buf[32];
    const double r = std::abs(v) < 1e9 ? std::round(v * 1e4) / 1e4 : v;
    return std::string(buf, writeShortest(buf, r == 0 ? 0.0 : r));
}

// What a cell says.
struct CellValue {
    enum Kind { Empty, Number, Code, Below, Bad } kind = Empty;
    double value = 0;
    bool plain = false;   // a text of digits and a decimal point alone, which the calculation reads as it is
    bool single = false;  // a plain text whose 32-bit value (as the calculation reads it) is `value32`
    float value32 = 0;
};

// Digits with at most one '.' between them: how the calculation's own reading takes it too.
bool plainNumber(std::string_view s) {
    for (const char c : s)
        if (!isDigit(c) && c != '.') return false;
    return true;
}

// Missing and below-detection codes of compilations, matched without regard to case: each reads as 0.
constexpr std::string_view kMissingCodes[] = {"n.d.", "nd", "n.d", "n.a.",   "na",     "n/a", "bdl", "b.d.l.",
                                              "b.d.", "-",  "--",  "\u2014", "\u2013", "tr",  "tr."};

bool equalsFolded(std::string_view cell, std::string_view code) {
    if (cell.size() != code.size()) return false;
    for (std::size_t i = 0; i < cell.size(); ++i)
        if (lower(cell[i]) != code[i]) return false;
    return true;
}

// A decimal number as written: an optional sign, digits with at most one decimal mark, an optional exponent.
// Nothing else (no thousands separator, no "inf", no trailing text); nullopt for anything else or a value out
// of range.
std::optional<double> strictNumber(std::string_view s, bool decimalComma) {
    const char mark = decimalComma ? ',' : '.';
    {
        // The usual cell ("12.345"): up to 15 digits are exact in a double, and so is a power of ten up to
        // 1e22, so their quotient is the correctly rounded value (Clinger 1990), as from_chars gives it.
        static constexpr double kPow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                            1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        std::uint64_t m = 0;
        std::size_t i = 0, digits = 0, fraction = 0;
        while (i < s.size() && isDigit(s[i])) m = m * 10 + static_cast<std::uint64_t>(s[i++] - '0'), ++digits;
        if (i < s.size() && s[i] == mark) {
            ++i;
            while (i < s.size() && isDigit(s[i]))
                m = m * 10 + static_cast<std::uint64_t>(s[i++] - '0'), ++digits, ++fraction;
        }
        if (i == s.size() && digits > 0 && digits <= 15) return static_cast<double>(m) / kPow10[fraction];
    }
    char buf[64];
    if (s.empty() || s.size() >= sizeof buf) return std::nullopt;
    std::size_t i = 0, n = 0;
    if (s[i] == '+' || s[i] == '-') {
        if (s[i] == '-') buf[n++] = '-';
        ++i;
    }
    std::size_t digits = 0;
    while (i < s.size() && isDigit(s[i])) buf[n++] = s[i++], ++digits;
    if (i < s.size() && s[i] == mark) {
        buf[n++] = '.';
        ++i;
        while (i < s.size() && isDigit(s[i])) buf[n++] = s[i++], ++digits;
    }
    if (digits == 0) return std::nullopt;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        buf[n++] = 'e';
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) buf[n++] = s[i++];
        std::size_t expDigits = 0;
        while (i < s.size() && isDigit(s[i])) buf[n++] = s[i++], ++expDigits;
        if (expDigits == 0) return std::nullopt;
    }
    if (i != s.size()) return std::nullopt;
    double v = 0;
    const auto [end, ec] = std::from_chars(buf, buf + n, v);
    if (ec != std::errc() || end != buf + n || !std::isfinite(v)) return std::nullopt;
    return v;
}

inline CellValue readCell(const DatasetCell& cell, bool decimalComma) {
    if (cell.numeric) {
        if (std::isnan(cell.number)) return {};
        if (!std::isfinite(cell.number)) return {CellValue::Bad};
        return {CellValue::Number, cell.number};
    }
    if (!decimalComma) {
        // Most cells: digits with a point between them, read in one pass and handed on as they are written.
        static constexpr double kPow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                            1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        const std::string_view t = cell.text;
        std::uint64_t m = 0;
        std::size_t i = 0, point = t.size();
        for (; i < t.size(); ++i) {
            const unsigned digit = static_cast<unsigned char>(t[i]) - unsigned{'0'};
            if (digit < 10) m = m * 10 + digit;
            else if (t[i] == '.' && point == t.size()) point = i;
            else break;
        }
        const std::size_t whole = point, fraction = point < t.size() ? t.size() - point - 1 : 0;
        if (whole > 0 && i == t.size() && isDigit(t.back()) && whole + fraction <= 15) {
            // The calculation reads up to 12 digits worth at most 2^24 as one float division of two exact
            // floats (NumberFromText): the same division here gives the same float.
            static constexpr float kPow10f[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                                1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
            // m < 10^15 converts from a signed integer, in one instruction.
            const auto n = static_cast<std::int64_t>(m);
            const bool single = whole + fraction <= 12 && n <= (std::int64_t{1} << 24) && fraction <= 10;
            return {CellValue::Number, static_cast<double>(n) / kPow10[fraction], true, single,
                    single ? static_cast<float>(static_cast<std::int32_t>(n)) / kPow10f[fraction] : 0.0f};
        }
    }
    const std::string_view s = trim(cell.text);
    if (s.empty()) return {};
    if (const auto v = strictNumber(s, decimalComma))
        return {CellValue::Number, *v,
                !decimalComma && s.size() == cell.text.size() && isDigit(s.front()) && isDigit(s.back()) &&
                    plainNumber(s)};
    for (std::string_view code : kMissingCodes)
        if (equalsFolded(s, code)) return {CellValue::Code, 0};
    if (s.front() == '<') {
        const auto v = strictNumber(trim(s.substr(1)), decimalComma);
        if (v && *v >= 0) return {CellValue::Below, *v};
    }
    return {CellValue::Bad};
}

std::string cellText(const DatasetCell& cell) {
    return cell.numeric ? numberText(cell.number) : std::string(cell.text);
}

}  // namespace

std::span<const ColumnSpelling> columnSpellings() {
    return kSpellings;
}

bool takeDatasetOption(std::string_view a, const std::function<std::string()>& value, DatasetOptions& o) {
    if (a == "--delimiter") {
        const std::string v = value();
        if (v == "," || v == "comma")
            o.delimiter = ',';
        else if (v == ";" || v == "semicolon")
            o.delimiter = ';';
        else if (v == "tab" || v == "\t")
            o.delimiter = '\t';
        else
            throw OptionError("--delimiter must be comma, semicolon or tab (or ',' or ';'), not " +
                              quoteCell(v));
    } else if (a == "--decimal-comma") {
        o.decimalComma = true;
    } else if (a == "--loi") {
        const std::string v = value();
        if (v == "volatile")
            o.loiAsWater = false;
        else if (v == "as-h2o")
            o.loiAsWater = true;
        else
            throw OptionError("--loi must be volatile or as-h2o, not " + quoteCell(v));
    } else if (a == "--below-detection") {
        const std::string v = value();
        if (v == "zero")
            o.halfBelowDetection = false;
        else if (v == "half")
            o.halfBelowDetection = true;
        else
            throw OptionError("--below-detection must be zero or half, not " + quoteCell(v));
    } else if (a == "--fe-resplit") {
        o.feResplit = true;
    } else if (a == "--fe2o3-is-total") {
        o.fe2o3IsTotal = true;
    } else if (a == "--fe2o3-as-measured") {
        o.fe2o3AsMeasured = true;
    } else if (a == "--allow-iron-free") {
        o.allowIronFree = true;
    } else if (a == "--h2o-minus") {
        const std::string v = value();
        if (v == "moisture")
            o.h2oMinusAsWater = false;
        else if (v == "as-water")
            o.h2oMinusAsWater = true;
        else
            throw OptionError("--h2o-minus must be moisture or as-water, not " + quoteCell(v));
    } else {
        return false;
    }
    return true;
}

std::string foldColumnName(std::string_view name) {
    name = trim(name);
    if (name.size() == 1) return std::string(name);
    std::string s;
    s.reserve(name.size());
    for (char c : name) s.push_back(lower(c));
    // A weight-percent decoration at the end: " (wt%)", "_wt%", " wt.%", "_wt_pct", " [wt. %]", "%".
    static constexpr std::string_view kUnits[] = {"wt.%",   "wt. %", "wt %",   "wt%", "wt_pct",
                                                  "wt pct", "wtpct", "wt.pct", "pct", "%"};
    const auto strip = [&](std::string_view unit, char open, char close) {
        // The tail compared in place: this runs for every header cell, 100 000 of them in a wide frame.
        const std::size_t size = unit.size() + (open ? 1 : 0) + (close ? 1 : 0);
        if (s.size() <= size) return false;
        const std::string_view end = std::string_view(s).substr(s.size() - size);
        if ((open && end.front() != open) || (close && end.back() != close) ||
            end.substr(open ? 1 : 0, unit.size()) != unit)
            return false;
        const std::string_view tail = end;
        const char before = s[s.size() - tail.size() - 1];
        // "pct" and the "wt" forms only after a separator or in brackets; "%" alone anywhere.
        if (!open && unit != "%" && before != ' ' && before != '_') return false;
        s.resize(s.size() - tail.size());
        while (!s.empty() && (isBlank(s.back()) || s.back() == '_')) s.pop_back();
        return !s.empty();
    };
    bool done = false;
    for (std::string_view unit : kUnits)
        if (!done) done = strip(unit, '(', ')') || strip(unit, '[', ']') || strip(unit, 0, 0);
    if (s.empty()) s = std::string(name);  // a decoration alone is a name
    return s;
}

std::string acceptedColumnNames() {
    std::string out;
    for (const ColumnSpelling& s : kSpellings) {
        if (!out.empty()) out += ", ";
        out += s.spelling;
    }
    return "the accepted names: " + out +
           " (in any case, with blanks around them or a unit such as \" (wt%)\", \"_wt%\", \" wt.%\" or "
           "\"_wt_pct\"); every other column is passed through";
}

long DatasetHeader::find(std::string_view name) const {
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (columns[i].header == name) return static_cast<long>(i);
    const std::string key = foldColumnName(name);
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (foldColumnName(columns[i].header) == key) return static_cast<long>(i);
    return -1;
}

namespace {

// A header name in lower case with blanks, '_', '.' and '-' dropped: how the name and total columns are
// matched ("Sample ID", "SAMPLE_ID", "sample id" alike).
std::string compactName(std::string_view name) {
    std::string s;
    for (const char c : trim(name))
        if (c != ' ' && c != '_' && c != '.' && c != '-' && c != '\t') s.push_back(lower(c));
    return s;
}

// The usual spellings of the sample's name column, after `name` itself.
constexpr std::string_view kNameSpellings[] = {"sample",     "sampleid",  "samplename", "label",
                                               "id",         "sampleno",  "samplenumber", "samplecode",
                                               "specimen"};

// The usual spellings of the file's own total of the analysis.
constexpr std::string_view kTotalSpellings[] = {"total",       "totals",     "sum",        "summaj",
                                                "sumoxides",   "oxidesum",   "oxidetotal", "totaloxides",
                                                "majortotal",  "totalmajor", "totalmajors"};

// A unit of concentration in a column's name: the column holds an element or oxide in ppm (or the like), which
// is the user's, whatever the element.
bool concentrationUnit(std::string_view name) {
    std::string s;
    for (const char c : trim(name)) s.push_back(lower(c));
    static constexpr std::string_view kUnits[] = {"ppm", "ppb", "\xc2\xb5g/g", "\xce\xbcg/g", "ug/g",
                                                  "mg/kg", "ng/g"};
    for (const std::string_view u : kUnits) {
        if (s.size() <= u.size()) continue;
        std::string_view rest(s);
        if (rest.ends_with(")") || rest.ends_with("]")) rest.remove_suffix(1);
        rest = trim(rest);
        if (!rest.ends_with(u)) continue;
        rest.remove_suffix(u.size());
        if (rest.empty()) continue;
        const char before = rest.back();
        if (before == '(' || before == '[' || before == '_' || before == ' ' || before == '\t' || before == '-')
            return true;
    }
    return false;
}

bool isCondition(const ColumnSpelling& s) {
    return s.role == R::Field && s.field > Ctl::txtCo2;
}

}  // namespace

bool namesAnalysisColumn(std::string_view cell) {
    if (concentrationUnit(cell)) return false;
    const std::string key = foldColumnName(cell);
    for (const FoldedSpelling& f : foldedTable())
        if (f.key == key) return analysisRole(*f.spelling);
    return false;
}

std::string noAnalysisColumnMessage() {
    return "no analysis column (SiO2, Al2O3, ...) in any line: this is no table of analyses; " +
           acceptedColumnNames();
}

DatasetHeader parseDatasetHeader(const std::vector<std::string>& header, long line,
                                 std::vector<std::string>* unused) {
    return parseDatasetHeader(header, line, unused, DatasetOptions{});
}

DatasetHeader parseDatasetHeader(const std::vector<std::string>& header, long line,
                                 std::vector<std::string>* unused, const DatasetOptions& options) {
    const auto& table = foldedTable();
    DatasetHeader h;
    h.columns.reserve(header.size());
    std::vector<std::size_t> seen;  // the recognised columns so far
    for (std::size_t i = 0; i < header.size(); ++i) {
        DatasetColumn col;
        col.header = header[i];
        // An element in ppm (`P(ppm)`, `Ti_ppm`) is the user's, never an oxide or a condition.
        if (concentrationUnit(header[i])) {
            h.columns.push_back(std::move(col));
            continue;
        }
        const std::string key = foldColumnName(header[i]);
        const FoldedSpelling* found = nullptr;
        for (const FoldedSpelling& f : table)
            if (f.key == key) found = &f;
        // Conditions only from their own names: a `Size` column of a plotting program is a marker's size, not
        // a grain size in mm.
        if (found && isCondition(*found->spelling) && trim(header[i]) != found->spelling->spelling) {
            h.columns.push_back(std::move(col));
            continue;
        }
        if (found) {
            col.role = found->spelling->role;
            col.field = found->spelling->field;
            col.canonical = found->spelling->spelling;
            for (const std::size_t at : seen) {
                const DatasetColumn& other = h.columns[at];
                const bool same =
                    other.role == col.role && (col.role == R::Field   ? other.field == col.field
                                               : col.role == R::Minor ? other.canonical == col.canonical
                                                                      : true);
                if (!same) continue;
                if (!unused)
                    throw CsvError("columns " + quoteCell(other.header) + " and " + quoteCell(header[i]) +
                                       " are both " + std::string(col.canonical) + "; " +
                                       acceptedColumnNames(),
                                   line);
                // Leniently, the column spelt as the table spells it is used, else the first.
                if (col.header == col.canonical && other.header != other.canonical) {
                    unused->push_back(other.header);
                    h.columns[at].role = R::User;
                    h.columns[at].canonical = {};
                } else {
                    unused->push_back(col.header);
                    col.role = R::User;
                    col.canonical = {};
                }
                break;
            }
            if (col.role == R::User) {
                h.columns.push_back(std::move(col));
                continue;
            }
            seen.push_back(i);
            if (oxideLike(col.role, col.field)) h.anyOxide = true;
        } else {
            // A typing error in an oxide's name would leave that oxide out of every row without a word.
            const bool exempt = isElement(key) || key.find('#') != std::string::npos || key.size() < 3;
            for (const FoldedSpelling& f : table) {
                if (exempt || f.key.size() < 3 || !analysisRole(*f.spelling) || !oneEdit(key, f.key))
                    continue;
                const std::string_view element = oxideElement(key);
                if (!element.empty() && element != oxideElement(f.key)) continue;  // another element's oxide
                throw CsvError("column " + quoteCell(header[i]) + " resembles " +
                                   std::string(f.spelling->spelling) + "; " + acceptedColumnNames(),
                               line);
            }
            if (unused && !oxideElement(key).empty() && !isElement(key)) unused->push_back(col.header);
        }
        h.columns.push_back(std::move(col));
    }
    std::erase_if(seen, [&](std::size_t at) { return h.columns[at].role == R::User; });

    // The columns' choices, each said once for the file.
    long fe2o3 = -1, feo = -1, h2oMinus = -1;
    bool ironTotal = false;
    std::string conditions;
    for (std::size_t i = 0; i < h.columns.size(); ++i) {
        const DatasetColumn& c = h.columns[i];
        if (c.role == R::Name && h.name < 0) h.name = static_cast<long>(i);
        if (c.role == R::Field && c.field == Ctl::txtF3) fe2o3 = static_cast<long>(i);
        if (c.role == R::Field && c.field == Ctl::txtF2) feo = static_cast<long>(i);
        if (c.role == R::FeOTotal || c.role == R::Fe2O3Total) ironTotal = true;
        if (c.role == R::H2OMinus) h2oMinus = static_cast<long>(i);
        if (c.role == R::Field && c.field > Ctl::txtCo2) {
            static constexpr std::pair<Ctl, std::string_view> kMeaning[] = {
                {Ctl::txtTemp, "temperature, \u00b0C"},
                {Ctl::txtPres, "pressure, bar"},
                {Ctl::txtPhi, "crystal content, vol%"},
                {Ctl::txtDm, "crystal size, mm"}};
            for (const auto& [f, meaning] : kMeaning)
                if (f == c.field)
                    (conditions += conditions.empty() ? "" : ", ") += c.header + " (" + std::string(meaning) + ")";
        }
    }
    if (h.name < 0) {
        // The first of the usual spellings in the table's own order.
        for (std::size_t i = 0; i < h.columns.size() && h.name < 0; ++i) {
            if (h.columns[i].role != R::User) continue;
            const std::string key = compactName(h.columns[i].header);
            for (const std::string_view n : kNameSpellings)
                if (key == n) h.name = static_cast<long>(i);
        }
        if (h.name >= 0)
            h.notes.push_back("names from column " + quoteCell(h.columns[static_cast<std::size_t>(h.name)].header));
    }
    for (std::size_t i = 0; i < h.columns.size() && h.total < 0; ++i) {
        if (h.columns[i].role != R::User) continue;
        if (const std::string c = compactName(h.columns[i].header);
            c.find("tot") == std::string::npos && c.find("sum") == std::string::npos)
            continue;
        const std::string key = compactName(foldColumnName(h.columns[i].header));
        for (const std::string_view n : kTotalSpellings)
            if (key == n) h.total = static_cast<long>(i);
    }
    if (h.total >= 0)
        h.notes.push_back("the file's own totals from column " +
                          quoteCell(h.columns[static_cast<std::size_t>(h.total)].header) +
                          ", compared with the sum of each row as read");
    if (!conditions.empty()) h.notes.push_back("conditions from columns " + conditions);
    if (fe2o3 >= 0 && options.fe2o3IsTotal) {
        DatasetColumn& c = h.columns[static_cast<std::size_t>(fe2o3)];
        c.role = R::Fe2O3Total;
        std::string note = c.header + " read as total iron (--fe2o3-is-total), split by the iron scheme";
        if (feo >= 0) {
            h.columns[static_cast<std::size_t>(feo)].role = R::Ignored;
            note += "; " + h.columns[static_cast<std::size_t>(feo)].header + " left out";
        }
        h.notes.push_back(std::move(note));
    } else if (fe2o3 >= 0 && feo < 0 && !ironTotal && !options.fe2o3AsMeasured) {
        // XRF tables write total iron as Fe2O3; a file with no FeO beside it gives no ferrous iron at all.
        DatasetColumn& c = h.columns[static_cast<std::size_t>(fe2o3)];
        c.role = R::Fe2O3Total;
        h.notes.push_back(c.header +
                          " read as total iron, split by the iron scheme: the file has no FeO or total-iron "
                          "column (--fe2o3-as-measured keeps it as ferric iron)");
    }
    if (h2oMinus >= 0)
        h.notes.push_back(
            options.h2oMinusAsWater
                ? h.columns[static_cast<std::size_t>(h2oMinus)].header +
                      " added to H2O+ as the rock's water (--h2o-minus as-water)"
                : h.columns[static_cast<std::size_t>(h2oMinus)].header +
                      " is moisture (adsorbed water), left out of the rock's water (--h2o-minus as-water adds "
                      "it)");
    for (std::size_t i = 0; i < h.columns.size(); ++i)
        if (h.columns[i].role == R::User) h.user.push_back(i);
    return h;
}

void readDatasetRow(const DatasetHeader& header, std::span<const DatasetCell> cells, const DatasetOptions& o,
                    Setting runSetting, const FeScheme& runScheme, DatasetRow& out) {
    constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
    out.input.clear();
    out.name = {};
    out.refused = false;
    out.messages.clear();
    out.inputTotal = kNone;
    out.loi = kNone;
    out.quietNormalisation = false;

    std::array<double, kFieldCount> v;
    v.fill(kNone);
    double feot = kNone, fe2o3t = kNone, h2oPlus = kNone, h2oMinus = kNone, minorSum = 0, fileTotal = kNone;
    std::string_view feotName, fe2o3tName, h2oMinusName;
    std::string minors, totalText;
    struct MinorValue {
        std::string_view header;
        std::string written;
        double value;
    };
    std::vector<MinorValue> minorValues;  // the minor components in the raw total
    std::array<double, kFieldCount> asRead;  // the value each plain cell gave, to pass its own text on
    std::array<std::string_view, kFieldCount> plainText{};
    std::uint32_t single = 0;  // plain fields whose 32-bit value is known, in out.input.value
    const auto refuse = [&](std::string message) {
        if (!out.refused) out.messages.clear();  // the reason first, alone
        out.refused = true;
        out.messages.push_back(std::move(message));
    };

    if (header.name >= 0 && static_cast<std::size_t>(header.name) < cells.size() &&
        !cells[static_cast<std::size_t>(header.name)].numeric)
        out.name = cells[static_cast<std::size_t>(header.name)].text;
    if (header.total >= 0 && static_cast<std::size_t>(header.total) < cells.size()) {
        const CellValue t = readCell(cells[static_cast<std::size_t>(header.total)], o.decimalComma);
        if (t.kind == CellValue::Number && t.value > 0) fileTotal = t.value;
    }

    for (std::size_t i = 0; i < header.columns.size() && i < cells.size(); ++i) {
        const DatasetColumn& col = header.columns[i];
        const DatasetCell& cell = cells[i];
        switch (col.role) {
            case R::User:
            case R::Name:
            case R::Ignored:
                continue;
            case R::SettingColumn: {
                const std::string_view t = trim(cell.text);
                if (cell.numeric || t.empty()) continue;
                if (const auto s = parseSetting(t))
                    out.input.setting = *s;
                else
                    refuse("setting must be plutonic or volcanic, not " + quoteCell(t));
                continue;
            }
            default:
                break;
        }
        const CellValue c = readCell(cell, o.decimalComma);
        const bool condition = col.role == R::Field && col.field > Ctl::txtCo2;
        if (c.kind == CellValue::Bad && col.role == R::Minor) {
            // A component the calculation does not use never refuses a row.
            if (!out.refused)
                out.messages.push_back(col.header + ": " + quoteCell(cellText(cell)) +
                                       " is not a number, left out");
            continue;
        }
        if (c.kind == CellValue::Bad ||
            (condition && (c.kind == CellValue::Code || c.kind == CellValue::Below))) {
            refuse(col.header + ": " + quoteCell(cellText(cell)) + " is not a number");
            continue;
        }
        if (c.kind == CellValue::Empty) continue;
        double x = c.value;
        if (c.kind == CellValue::Code) {
            if (!out.refused)
                out.messages.push_back(col.header + ": " + quoteCell(cellText(cell)) +
                                       " read as 0 (not determined or below detection)");
        } else if (c.kind == CellValue::Below) {
            x = o.halfBelowDetection ? c.value / 2 : 0;
            if (!out.refused)
                out.messages.push_back(
                    col.header + ": " + quoteCell(cellText(cell)) + " read as " + numberText(x) +
                    (o.halfBelowDetection ? " (half the detection limit)" : " (below detection)"));
        }
        if (!condition && (x > 100 || (x < 0 && col.role != R::Loi))) {
            const std::string written =
                !cell.numeric                                    ? std::string(trim(cell.text))
                : cell.whole == DatasetCell::Whole::Unsigned ? std::to_string(cell.wholeBits)
                : cell.whole == DatasetCell::Whole::Signed
                    ? std::to_string(static_cast<std::int64_t>(cell.wholeBits))
                    : numberText(cell.number);
            if (col.role == R::Minor) {
                // A component the calculation does not use never refuses a row: such a value is most often a
                // concentration in ppm.
                if (!out.refused)
                    out.messages.push_back(col.header + " " + written +
                                           (x > 100 ? ": ppm?" : ": below 0, left out of the raw total"));
                continue;
            }
            refuse(col.header + " " + quoteCell(written) + (x > 100 ? " is over 100 wt%" : " is below 0 wt%"));
            continue;
        }
        switch (col.role) {
            case R::Field:
                v[idx(col.field)] = x;
                asRead[idx(col.field)] = x;
                plainText[idx(col.field)] = c.plain ? cell.text : std::string_view();
                if (c.single) {
                    single |= 1u << idx(col.field);
                    out.input.value[idx(col.field)] = c.value32;
                }
                break;
            case R::FeOTotal:
                feot = x, feotName = col.header;
                break;
            case R::Fe2O3Total:
                fe2o3t = x, fe2o3tName = col.header;
                break;
            case R::Loi:
                out.loi = x;
                break;
            case R::H2OPlus:
                h2oPlus = x;
                break;
            case R::H2OMinus:
                h2oMinus = x, h2oMinusName = col.header;
                break;
            case R::Minor:
                minorSum += x;
                if (x != 0) minorValues.push_back({col.header, numberText(x), x});
                break;
            default:
                break;
        }
    }
    if (out.refused) return;

    const Setting setting = out.input.setting.value_or(runSetting);
    const auto given = [](double x) { return !std::isnan(x) && x != 0; };
    const auto or0 = [](double x) { return std::isnan(x) ? 0.0 : x; };

    // The raw total: every value as the file gives it, iron once (the measured parts, else the total as
    // written), the water once (H2O, else H2O+ and H2O-), LOI and the minor oxides.
    bool anyAnalysis = minorSum != 0 || !std::isnan(out.loi) || !std::isnan(feot) || !std::isnan(fe2o3t);
    double rawSum = minorSum + or0(out.loi);
    for (std::size_t k = 0; k < kOxideCount; ++k) {
        if (k == Fe2O3 || k == FeO) continue;
        if (!std::isnan(v[k])) rawSum += v[k], anyAnalysis = true;
    }
    const bool waterColumn = !std::isnan(v[idx(Ctl::txtH)]);
    const double rawWater = waterColumn ? v[idx(Ctl::txtH)] : or0(h2oPlus) + or0(h2oMinus);
    if (!waterColumn) rawSum += rawWater;
    anyAnalysis = anyAnalysis || !std::isnan(v[Fe2O3]) || !std::isnan(v[FeO]) || !std::isnan(h2oPlus) ||
                  !std::isnan(h2oMinus);
    const bool bothParts = given(v[Fe2O3]) && given(v[FeO]);
    rawSum += bothParts || !(given(feot) || given(fe2o3t)) ? or0(v[Fe2O3]) + or0(v[FeO])
              : given(feot)                                ? feot
                                                           : fe2o3t;
    if (!anyAnalysis) {
        refuse("no analysis: every analysis cell of the row is empty");
        return;
    }
    // Components the calculation does not use that alone carry the raw total past 115 % are most likely in
    // ppm: the largest are left out of it, each with a word, until it is back within.
    if (rawSum > 115 && rawSum - minorSum <= 115) {
        std::sort(minorValues.begin(), minorValues.end(),
                  [](const MinorValue& a, const MinorValue& b) { return a.value > b.value; });
        while (rawSum > 115 && !minorValues.empty()) {
            const MinorValue& m = minorValues.front();
            rawSum -= m.value;
            out.messages.push_back(std::string(m.header) + " " + m.written + ": ppm?");
            minorValues.erase(minorValues.begin());
        }
    }
    for (const MinorValue& m : minorValues)
        (minors += minors.empty() ? "" : ", ") += std::string(m.header) + " " + m.written;

    // Iron. Measured FeO and Fe2O3 are used as given; a total alone is split; a total with one part gives the
    // other by difference. Totals are compared as FeO (FeO + 0.8998 Fe2O3).
    double& fe2o3 = v[idx(Ctl::txtF3)];
    double& feo = v[idx(Ctl::txtF2)];
    double total = kNone;
    std::string_view totalName;
    if (given(feot) && given(fe2o3t) && std::abs(feot - kFe2O3AsFeO * fe2o3t) > 0.01 * feot) {
        refuse(std::string(feotName) + " " + numberText(feot) + " and " + std::string(fe2o3tName) + " " +
               numberText(fe2o3t) + " disagree by more than 1 % (as FeO, " +
               numberText(kFe2O3AsFeO * fe2o3t) + ")");
        return;
    }
    if (given(feot))
        total = feot, totalName = feotName, totalText = std::string(feotName) + " " + numberText(feot);
    else if (given(fe2o3t))
        total = kFe2O3AsFeO * fe2o3t, totalName = fe2o3tName,
        totalText =
            std::string(fe2o3tName) + " " + numberText(fe2o3t) + " (" + numberText(total) + " as FeO)";
    FeScheme scheme = runScheme;
    if (scheme.kind == FeScheme::None)
        scheme.kind = setting == Setting::Volcanic ? FeScheme::LeMaitreVolcanic : FeScheme::LeMaitrePlutonic;
    const auto schemeName = [&] {
        switch (scheme.kind) {
            case FeScheme::LeMaitreVolcanic:
                return std::string("Le Maitre (1976), volcanic");
            case FeScheme::LeMaitrePlutonic:
                return std::string("Le Maitre (1976), plutonic");
            case FeScheme::Middlemost:
                return std::string("Middlemost (1989)");
            case FeScheme::Ratio:
                return "Fe2O3/(Fe2O3+FeO) = " + numberText(scheme.ratio);
            case FeScheme::None:
                break;
        }
        return std::string();
    };
    const auto split = [&](double asFeO) {
        std::array<double, kOxideCount> wt{};
        for (std::size_t k = 0; k < kOxideCount; ++k) wt[k] = std::isnan(v[k]) ? 0 : v[k];
        wt[Fe2O3] = 0;
        wt[FeO] = asFeO;
        if (scheme.kind == FeScheme::Middlemost) {
            // The calculation checks the field of the record against this one (see RowCalculator).
            const TasField* field = middlemostField(wt, TasBasis::VolatileFree);
            out.input.middlemost = RowInput::MiddlemostSplit{wt, field};
            out.ironMessage = out.messages.size();
        }
        const IronSplit s = splitIron(0, asFeO, schemeFerrousShare(scheme, wt));
        fe2o3 = s.fe2o3;
        feo = s.feo;
    };
    if (!std::isnan(total)) {
        if (given(fe2o3) && given(feo)) {
            const double parts = feo + kFe2O3AsFeO * fe2o3;
            if (std::abs(parts - total) > 0.01 * total) {
                refuse("FeO " + numberText(feo) + " and Fe2O3 " + numberText(fe2o3) + " (" +
                       numberText(parts) + " as FeO) disagree with " + totalText + " by more than 1 %");
                return;
            }
        } else if (given(feo) || given(fe2o3)) {
            const bool haveFeO = given(feo);
            double other = haveFeO ? (total - feo) / kFe2O3AsFeO : total - kFe2O3AsFeO * fe2o3;
            if (other < -0.01 * total) {
                refuse(std::string(haveFeO ? "FeO " + numberText(feo) : "Fe2O3 " + numberText(fe2o3)) +
                       " is more iron than " + totalText);
                return;
            }
            other = std::max(other, 0.0);
            (haveFeO ? fe2o3 : feo) = other;
            out.messages.push_back(std::string(haveFeO ? "Fe2O3" : "FeO") + " " + numberText(other) +
                                   " by difference from " + std::string(totalName));
        } else {
            split(total);
            out.messages.push_back(totalText + " split by " + schemeName() + ": Fe2O3 " + numberText(fe2o3) +
                                   ", FeO " + numberText(feo));
        }
    } else if (given(fe2o3) && !given(feo) && !o.fe2o3AsMeasured && !o.feResplit) {
        // A row whose FeO is empty or 0 gives its iron as Fe2O3 alone: as XRF tables write it, that is the
        // total iron, not ferric iron with no ferrous beside it (a norm of hematite and no magnetite).
        const double given2O3 = fe2o3;
        split(kFe2O3AsFeO * fe2o3);
        out.messages.push_back("Fe2O3 " + numberText(given2O3) + " with no FeO read as total iron, split by " +
                               schemeName() + ": Fe2O3 " + numberText(fe2o3) + ", FeO " + numberText(feo) +
                               " (--fe2o3-as-measured keeps it as ferric iron)");
    }
    if (!o.allowIronFree && !given(fe2o3) && !given(feo) && !given(feot) && !given(fe2o3t)) {
        // A basalt without iron has neither magnetite nor olivine: an empty iron cell is a gap in the table,
        // not a measured zero.
        refuse("no iron given: FeO, Fe2O3 and total iron are empty or 0");
        return;
    }
    if (o.feResplit && runScheme.kind != FeScheme::None && (given(fe2o3) || given(feo))) {
        split((std::isnan(feo) ? 0 : feo) + kFe2O3AsFeO * (std::isnan(fe2o3) ? 0 : fe2o3));
        out.messages.push_back("iron re-split by " + schemeName() + ": Fe2O3 " + numberText(fe2o3) +
                               ", FeO " + numberText(feo));
    }

    // Water: H2O as given; else H2O+, the water bound in the rock's minerals; H2O- is moisture the powder
    // took up, lost below 110 \u00b0C, and no part of the rock unless asked; else, when asked, a positive LOI.
    double& h2o = v[idx(Ctl::txtH)];
    if (std::isnan(h2o) && (!std::isnan(h2oPlus) || !std::isnan(h2oMinus))) {
        if (o.h2oMinusAsWater) {
            h2o = or0(h2oPlus) + or0(h2oMinus);
            if (h2o != 0) out.messages.push_back("H2O " + numberText(h2o) + " from H2O+ and H2O-");
        } else {
            if (!std::isnan(h2oPlus)) h2o = h2oPlus;
            if (given(h2oMinus))
                out.messages.push_back(std::string(h2oMinusName) + " " + numberText(h2oMinus) +
                                       " left out (moisture)");
        }
    }
    const double boundWater = or0(h2o), co2 = or0(v[idx(Ctl::txtCo2)]);
    if (o.loiAsWater && (std::isnan(h2o) || h2o == 0) && given(out.loi) && out.loi > 0) {
        h2o = out.loi;
        out.messages.push_back("LOI " + numberText(out.loi) + " used as H2O");
    }

    out.inputTotal = std::round(rawSum * 1e9) / 1e9;  // without the binary noise of the sum
    out.quietNormalisation = out.inputTotal >= 98 && out.inputTotal <= 102;
    if (out.inputTotal < 85 || out.inputTotal > 115)
        out.messages.push_back("raw total " + numberText(out.inputTotal) + " wt% is outside 85-115 %");
    if (!std::isnan(fileTotal) && std::abs(fileTotal - out.inputTotal) > 0.02 * fileTotal) {
        std::string m = "the file's total " + numberText(fileTotal) + " and the sum read " +
                        numberText(out.inputTotal) + " differ by more than 2 %";
        if (bothParts && out.inputTotal > fileTotal)
            m += ": Fe2O3 may hold total iron (--fe2o3-is-total reads it so)";
        out.messages.push_back(std::move(m));
    }
    if (!minors.empty()) out.messages.push_back(minors + ": not used by the calculation");
    {
        // What is left without LOI and the volatiles: a carbonate rock's LOI is its CO2, and the calculation
        // describes the silicate melt of the rest.
        double minorsKept = 0;
        for (const MinorValue& m : minorValues) minorsKept += m.value;
        const double volatiles = or0(out.loi) + rawWater + co2;
        const double rest = rawSum - volatiles - minorsKept;
        if (rest < 85 && rest + volatiles >= 85)
            out.messages.push_back("the analysis without LOI and volatiles sums to " + numberText(rest) +
                                   " %: the results, computed on the volatile-free rest, describe a silicate melt");
    }
    // Le Bas et al. (1986) ask TAS of fresh rocks only: H2O+ at most 2 % and CO2 at most 0.5 %.
    if (boundWater > 2 || co2 > 0.5) {
        std::string what;
        if (boundWater > 2) what = (waterColumn ? "H2O " : "H2O+ ") + numberText(boundWater) + " %";
        if (co2 > 0.5) (what += what.empty() ? "" : " and ") += "CO2 " + numberText(co2) + " %";
        out.messages.push_back(what + ": not fresh enough for TAS (Le Bas et al. 1986 ask H2O+ at most 2 % and "
                                      "CO2 at most 0.5 %)");
    }

    for (std::size_t k = 0; k < kFieldCount; ++k) {
        if (std::isnan(v[k])) continue;
        if (!plainText[k].empty() && v[k] == asRead[k]) {
            out.input.field[k] = plainText[k];
            out.input.known |= single & (1u << k);
            continue;
        }
        // A number a caller already had (a data frame's cell) or one worked out here: its 32-bit value comes
        // without reading the text again.
        const std::optional<float> f = floatOfShortestText(v[k]);
        if (f) {
            out.input.known |= 1u << k;
            out.input.value[k] = *f;
        }
        if (f && o.fieldsByValue) {
            out.input.field[k] = kUntextedField;
            out.input.untexted |= 1u << k;
            out.input.exact[k] = v[k];
            continue;
        }
        char buf[32];
        out.text[k].assign(buf, writeShortest(buf, v[k]));
        out.input.field[k] = out.text[k];
    }
}

bool hasAnalysisValue(const DatasetHeader& header, std::span<const DatasetCell> cells, const DatasetOptions& o) {
    for (std::size_t i = 0; i < header.columns.size() && i < cells.size(); ++i) {
        const DatasetColumn& col = header.columns[i];
        if (col.role == R::User || col.role == R::Name || col.role == R::SettingColumn || col.role == R::Ignored ||
            (col.role == R::Field && col.field > Ctl::txtCo2))
            continue;
        const CellValue c = readCell(cells[i], o.decimalComma);
        if (c.kind == CellValue::Number || c.kind == CellValue::Below) return true;
    }
    return false;
}

const std::vector<std::string>& calculateDatasetRow(RowCalculator& calc, const DatasetRow& row,
                                                    Outcome& outcome, std::vector<std::string>& messages,
                                                    ValuesRecord& values) {
    constexpr std::string_view kNotice = "Values will be normalized for calculation.";
    values.number[static_cast<std::size_t>(V::InputTotal)] = row.inputTotal;
    values.number[static_cast<std::size_t>(V::Loi)] = row.loi;
    if (row.refused) {
        outcome = Outcome::Error;
        values.number.fill(std::numeric_limits<double>::quiet_NaN());
        values.text.fill(std::string_view());
        values.number[static_cast<std::size_t>(V::InputTotal)] = row.inputTotal;
        values.number[static_cast<std::size_t>(V::Loi)] = row.loi;
        return row.messages;
    }
    calc.run(row.input);
    const std::optional<FieldResplit>& resplit = calc.fieldResplit();
    outcome = calc.outcome();
    calc.values(values);
    values.number[static_cast<std::size_t>(V::InputTotal)] = row.inputTotal;
    values.number[static_cast<std::size_t>(V::Loi)] = row.loi;
    const std::vector<std::string>& own = calc.messages();
    const auto routine = [&](const std::string& m) {
        return row.quietNormalisation && m.find(kNotice) != std::string::npos;
    };
    // Most rows carry no message of the reader's and keep the calculation's as they are: no copy then.
    if (row.messages.empty() && !resplit && std::none_of(own.begin(), own.end(), routine)) return own;
    messages.assign(row.messages.begin(), row.messages.end());
    if (resplit && row.ironMessage < messages.size()) {
        // The reader's split was redone by the ratio of the record's field: the message gives the iron used.
        std::string& m = messages[row.ironMessage];
        m.resize(std::min(m.size(), m.find(": Fe2O3 ")));
        m += std::string(" for the record's field (") +
             (resplit->field ? resplit->field->name : "outside every field") + "): Fe2O3 " +
             numberText(resplit->iron.fe2o3) + ", FeO " + numberText(resplit->iron.feo);
    }
    for (const std::string& m : own)
        if (!routine(m)) messages.push_back(m);
    return messages;
}

}  // namespace velmora::dataset
