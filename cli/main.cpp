// velmora-cli: the program's whole calculation without a display, over CSV files of analyses.
#include <clocale>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "calculator.h"
#include "csv_reader.h"
#include "examples.h"
#include "results_file.h"
#include "scripted_interaction.h"

namespace velmora::cli {
namespace {

enum class Format { Jsonl, Results };

struct Options {
    std::optional<Setting> setting;  // default for rows without one
    bool addWater = false, autoPressure = false, adjustFe = false, alternateNorm = false, feSeparation = false;
    std::optional<std::string> feRatio;
    Format format = Format::Jsonl;
    std::string fileName;
    std::string input;  // empty or "-": standard input
    bool examples = false;  // the built-in example rocks instead of an input
};

constexpr const char* kUsage =
    "usage: velmora-cli [--setting plutonic|volcanic] [--add-water] [--auto-pressure] [--adjust-fe]\n"
    "                   [--alternate-norm] [--fe-separation] [--fe-ratio TEXT] [--format jsonl|results]\n"
    "                   [--file-name NAME] [--examples | INPUT.csv | -]\n";

struct UsageError {
    std::string what;
};

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::optional<Setting> parseSetting(std::string_view text) {
    const std::string t = lower(text);
    if (t == "plutonic") return Setting::Plutonic;
    if (t == "volcanic") return Setting::Volcanic;
    return std::nullopt;
}

Options parseArgs(int argc, char** argv) {
    Options o;
    bool inputSeen = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        // "--option=value" is the same as "--option value" (and can carry an empty value).
        std::optional<std::string> inlineValue;
        if (const std::size_t eq = a.find('='); a.starts_with("--") && eq != std::string_view::npos) {
            inlineValue = std::string(a.substr(eq + 1));
            a = a.substr(0, eq);
        }
        auto value = [&]() -> std::string {
            if (inlineValue) return *std::exchange(inlineValue, std::nullopt);
            if (i + 1 >= argc) throw UsageError{std::string(a) + " needs a value"};
            return argv[++i];
        };
        if (a == "--setting") {
            const std::string v = value();
            o.setting = parseSetting(v);
            if (!o.setting) throw UsageError{"--setting must be plutonic or volcanic, not '" + v + "'"};
        } else if (a == "--add-water") o.addWater = true;
        else if (a == "--auto-pressure") o.autoPressure = true;
        else if (a == "--adjust-fe") o.adjustFe = true;
        else if (a == "--alternate-norm") o.alternateNorm = true;
        else if (a == "--fe-separation") o.feSeparation = true;
        else if (a == "--fe-ratio") o.feRatio = value();
        else if (a == "--examples") o.examples = true;
        else if (a == "--file-name") {
            // The first line carries the name minus its last four characters, as "Save" does with ".txt".
            const std::string v = value();
            o.fileName = v.size() > 4 ? v.substr(0, v.size() - 4) : std::string();
        }
        else if (a == "--format") {
            const std::string v = value();
            if (v == "jsonl") o.format = Format::Jsonl;
            else if (v == "results") o.format = Format::Results;
            else throw UsageError{"--format must be jsonl or results, not '" + v + "'"};
        } else if (a == "-h" || a == "--help") {
            std::fputs(kUsage, stdout);
            std::exit(0);
        } else if (a.size() > 1 && a[0] == '-' && a != "-") {
            throw UsageError{"unknown option " + std::string(a)};
        } else {
            if (inputSeen) throw UsageError{"more than one input file"};
            o.input = a;
            inputSeen = true;
        }
        if (inlineValue) throw UsageError{std::string(a) + " takes no value"};
    }
    return o;
}

NumberLocale environmentLocale() {
    NumberLocale loc;
    if (std::setlocale(LC_NUMERIC, "")) {
        const std::lconv* lc = std::localeconv();
        if (lc->decimal_point && std::strlen(lc->decimal_point) == 1) loc.decimal = lc->decimal_point[0];
        if (lc->thousands_sep && std::strlen(lc->thousands_sep) == 1) loc.group = lc->thousands_sep[0];
    }
    std::setlocale(LC_NUMERIC, "C");
    return loc;
}

// JSON string with the control characters escaped; bytes that are not UTF-8 are taken as Latin-1.
void appendJsonString(std::string& out, std::string_view s) {
    out.push_back('"');
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        switch (c) {
            case '"': out += "\\\""; continue;
            case '\\': out += "\\\\"; continue;
            case '\n': out += "\\n"; continue;
            case '\r': out += "\\r"; continue;
            case '\t': out += "\\t"; continue;
            case '\b': out += "\\b"; continue;
            case '\f': out += "\\f"; continue;
            default: break;
        }
        if (c < 0x20 || c == 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
            continue;
        }
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
            continue;
        }
        std::size_t extra = (c >= 0xC2 && c <= 0xDF) ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c >= 0xF0 && c <= 0xF4) ? 3 : 0;
        bool valid = extra > 0 && i + extra < s.size();
        for (std::size_t k = 1; valid && k <= extra; ++k)
            valid = (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
        if (valid) {
            out.append(s.substr(i, extra + 1));
            i += extra;
        } else {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    out.push_back('"');
}

std::string_view statusText(Outcome o) {
    switch (o) {
        case Outcome::Ok: return "ok";
        case Outcome::Stopped: return "stopped";
        case Outcome::Error: return "error";
        case Outcome::None: break;
    }
    return "stopped";
}

void appendJsonRecord(std::string& out, long row, std::string_view name, const Calculator& c,
                      const std::vector<std::string>& messages) {
    out += "{\"row\": ";
    out += std::to_string(row);
    out += ", \"name\": ";
    appendJsonString(out, name);
    out += ", \"status\": \"";
    out += statusText(c.outcome);
    out += "\", \"messages\": [";
    for (std::size_t i = 0; i < messages.size(); ++i) {
        if (i) out += ", ";
        appendJsonString(out, messages[i]);
    }
    out += "], \"fields\": {";
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        if (i) out += ", ";
        appendJsonString(out, kControlName[i]);
        out += ": ";
        appendJsonString(out, c.model.text[i]);
    }
    out += "}, \"labels\": {";
    for (std::size_t i = idx(kFirstLabel); i < idx(kFirstLabel) + kLabelCount; ++i) {
        if (i != idx(kFirstLabel)) out += ", ";
        appendJsonString(out, kControlName[i]);
        out += ": ";
        appendJsonString(out, c.model.text[i]);
    }
    out += "}}\n";
}

// Column of the input CSV: a field of the window, or the row's name or setting.
struct Column {
    enum Kind { Field, Name, SettingColumn } kind;
    Ctl field = Ctl::txtSi;
};

std::vector<Column> parseHeader(const std::vector<std::string>& header, long line) {
    static const std::pair<std::string_view, Ctl> kFieldColumns[] = {
        {"SiO2", Ctl::txtSi},  {"TiO2", Ctl::txtTi}, {"Al2O3", Ctl::txtAl}, {"Fe2O3", Ctl::txtF3},
        {"FeO", Ctl::txtF2},   {"MnO", Ctl::txtMn},  {"MgO", Ctl::txtMg},   {"CaO", Ctl::txtCa},
        {"Na2O", Ctl::txtNa},  {"K2O", Ctl::txtK},   {"P2O5", Ctl::txtPh},  {"H2O", Ctl::txtH},
        {"CO2", Ctl::txtCo2},  {"T", Ctl::txtTemp},  {"P", Ctl::txtPres},   {"crystals", Ctl::txtPhi},
        {"size", Ctl::txtDm}};
    std::vector<Column> columns;
    std::vector<std::string_view> seen;
    for (const std::string& h : header) {
        for (std::string_view s : seen)
            if (s == h) throw CsvError("repeated column '" + h + "'", line);
        seen.push_back(h);
        if (h == "name") {
            columns.push_back({Column::Name});
            continue;
        }
        if (h == "setting") {
            columns.push_back({Column::SettingColumn});
            continue;
        }
        bool found = false;
        for (const auto& [n, ctl] : kFieldColumns)
            if (n == h) {
                columns.push_back({Column::Field, ctl});
                found = true;
            }
        if (!found) throw CsvError("unknown column '" + h + "'", line);
    }
    return columns;
}

// A window as it stands right after start-up, with the command's options on its check boxes.
void startUp(Calculator& c, const Options& o) {
    c.ClearAll();
    c.model.chkAdd = o.addWater;
    c.model.chkSat = o.autoPressure;
    c.model.chkFE = o.adjustFe;
    c.model.chkFeSep = o.alternateNorm && o.feSeparation;
}

class Output {
public:
    ~Output() { flush(); }
    std::string buf;
    void maybeFlush() {
        if (buf.size() > (1 << 16)) flush();
    }
    void flush() {
        if (!buf.empty()) std::fwrite(buf.data(), 1, buf.size(), stdout);
        buf.clear();
    }
};

void emit(Output& out, const Options& o, long row, std::string_view name, const Calculator& calc,
          const ScriptedInteraction& ui, const NumberLocale& locale) {
    if (o.format == Format::Jsonl) appendJsonRecord(out.buf, row, name, calc, ui.shown);
    else out.buf += writeResultsFile(calc.model, o.fileName, locale);
    out.maybeFlush();
}

// The built-in example rocks, each in its own setting, as the example list loads them.
int runExamples(const Options& o, const NumberLocale& locale) {
    Output out;
    long row = 0;
    for (const ExampleRock& rock : exampleRocks()) {
        ScriptedInteraction ui(o.feRatio);
        Calculator calc(ui, o.alternateNorm, locale);
        startUp(calc, o);
        for (std::size_t i = 0; i < kOxideCount; ++i)
            calc.model[oxideField(static_cast<OxideId>(i))] = rock.oxideText[i];
        calc.model.optPlut = rock.setting.value_or(o.setting.value_or(Setting::Plutonic)) == Setting::Plutonic;
        calc.Calculate();
        emit(out, o, ++row, rock.name, calc, ui, locale);
    }
    return 0;
}

int runCsv(const Options& o, std::FILE* in, const NumberLocale& locale) {
    CsvReader reader(in);
    std::vector<std::string> cells;
    if (!reader.next(cells)) return 0;  // no header: nothing to calculate
    const std::vector<Column> columns = parseHeader(cells, reader.recordLine());
    Output out;
    long row = 0;
    while (reader.next(cells)) {
        if (cells.size() != columns.size())
            throw CsvError("row has " + std::to_string(cells.size()) + " cells, the header has " +
                               std::to_string(columns.size()),
                           reader.recordLine());
        ++row;
        ScriptedInteraction ui(o.feRatio);
        Calculator calc(ui, o.alternateNorm, locale);
        startUp(calc, o);
        std::string name;
        std::optional<Setting> setting = o.setting;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            switch (columns[i].kind) {
                case Column::Field: calc.model[columns[i].field] = cells[i]; break;
                case Column::Name: name = cells[i]; break;
                case Column::SettingColumn:
                    if (!cells[i].empty()) {
                        setting = parseSetting(cells[i]);
                        if (!setting)
                            throw CsvError("setting must be plutonic or volcanic, not '" + cells[i] + "'",
                                           reader.recordLine());
                    }
                    break;
            }
        }
        calc.model.optPlut = setting.value_or(Setting::Plutonic) == Setting::Plutonic;
        calc.Calculate();
        emit(out, o, row, name, calc, ui, locale);
    }
    return 0;
}

// A results file opened as the window's "Open" does: oxides and conditions from the file, then the calculation.
int runResultsFile(const Options& o, const NumberLocale& locale) {
    std::ifstream f(o.input, std::ios::binary);
    if (!f) {
        std::fprintf(stderr, "velmora-cli: cannot open %s\n", o.input.c_str());
        return 2;
    }
    const std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    ScriptedInteraction ui(o.feRatio);
    Calculator calc(ui, o.alternateNorm, locale);
    startUp(calc, o);
    calc.model.optPlut = o.setting.value_or(Setting::Plutonic) == Setting::Plutonic;
    readResultsFile(text, calc.model);
    calc.SumEl();
    calc.Calculate();
    const std::string out = writeResultsFile(calc.model, o.fileName, locale);
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}

bool endsWith(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

}  // namespace
}  // namespace velmora::cli

int main(int argc, char** argv) {
    using namespace velmora::cli;
    Options o;
    try {
        o = parseArgs(argc, argv);
    } catch (const UsageError& e) {
        std::fprintf(stderr, "velmora-cli: %s\n%s", e.what.c_str(), kUsage);
        return 2;
    }
    const velmora::NumberLocale locale = environmentLocale();
    if (o.examples) return runExamples(o, locale);
    if (o.format == Format::Results && endsWith(o.input, ".txt")) return runResultsFile(o, locale);

    std::FILE* in = stdin;
    if (!o.input.empty() && o.input != "-") {
        in = std::fopen(o.input.c_str(), "rb");
        if (!in) {
            std::fprintf(stderr, "velmora-cli: cannot open %s: %s\n", o.input.c_str(), std::strerror(errno));
            return 2;
        }
    }
    try {
        const int rc = runCsv(o, in, locale);
        if (in != stdin) std::fclose(in);
        return rc;
    } catch (const CsvError& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "velmora-cli: %s: line %ld: %s\n", o.input.empty() ? "-" : o.input.c_str(), e.line,
                     e.what());
        return 2;
    }
}
