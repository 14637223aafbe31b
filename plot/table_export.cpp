#include "table_export.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <xlsxwriter.h>

#include "batch.h"
#include "records.h"
#include "shortest_text.h"
#include "utf8_text.h"

namespace velmora {

namespace {
constexpr std::size_t kRowColumns = 4;  // row, name, status, messages
}

std::size_t exportColumnCount(const ValuesTable& table) {
    return kRowColumns + table.userNames().size() + kValueCount;
}

std::string exportColumnName(const ValuesTable& table, std::size_t column) {
    static constexpr const char* kRow[] = {"row", "name", "status", "messages"};
    if (column < kRowColumns) return kRow[column];
    column -= kRowColumns;
    if (column < table.userNames().size()) return table.userNames()[column];
    return std::string(kValueColumns[column - table.userNames().size()].name);
}

std::vector<std::string_view> rawCsvCells(std::string_view record) {
    std::vector<std::string_view> cells;
    std::size_t start = 0;
    bool quoted = false;
    for (std::size_t i = 0; i < record.size(); ++i) {
        const char c = record[i];
        if (c == '"')
            quoted = !quoted;  // a doubled quote inside turns it off and on again
        else if (c == ',' && !quoted) {
            cells.push_back(record.substr(start, i - start));
            start = i + 1;
        }
    }
    cells.push_back(record.substr(start));
    return cells;
}

namespace {

// One record of the writer with only the kept cells, the line end kept.
void appendKept(std::string& out, std::string_view record, const std::vector<bool>& keep) {
    if (keep.empty()) {
        out += record;
        return;
    }
    std::string_view body = record;
    if (body.size() >= 2 && body.substr(body.size() - 2) == "\r\n") body.remove_suffix(2);
    const std::vector<std::string_view> cells = rawCsvCells(body);
    bool first = true;
    for (std::size_t c = 0; c < cells.size() && c < keep.size(); ++c) {
        if (!keep[c]) continue;
        if (!first) out += ',';
        out += cells[c];
        first = false;
    }
    out += "\r\n";
}

}  // namespace

std::string valuesCsv(const ValuesTable& table, std::span<const std::size_t> rows, const std::vector<bool>& keep) {
    std::vector<std::string_view> userNames(table.userNames().begin(), table.userNames().end());
    std::string out, record;
    cli::appendValuesCsvHeader(record, userNames);
    appendKept(out, record, keep);
    ValuesRecord v;
    std::vector<std::string_view> user(userNames.size());
    for (std::size_t i : rows) {
        table.record(i, v);
        for (std::size_t k = 0; k < user.size(); ++k) user[k] = table.user(i, k);
        record.clear();
        cli::appendValuesCsvRecord(record, table.rowNumber(i), table.name(i), table.outcome(i), table.messages(i), v,
                                   user);
        appendKept(out, record, keep);
    }
    return out;
}

namespace {

// A value as the CSV's reader reads it back: a 32-bit value through its shortest text, so a spreadsheet shows
// 49.2 and not the float's binary expansion.
double exportedNumber(double v, ValueType type) {
    if (type != ValueType::Single) return v;
    char buf[40];
    char* end = writeShortest(buf, static_cast<float>(v));
    *end = '\0';
    return std::strtod(buf, nullptr);
}

// A user's cell that is a plain decimal number goes to the workbook as a number.
bool plainNumber(std::string_view t, double& out) {
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    if (t.empty() || t.size() > 40) return false;
    for (char c : t)
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E')) return false;
    const std::string s(t);
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return end == s.c_str() + s.size() && std::isfinite(out);
}

// Texts longer than a cell takes are cut at a character's start.
std::string cellText(std::string_view raw) {
    std::string t = utf8OrLatin1(raw);
    constexpr std::size_t kMax = 32767;
    if (t.size() > kMax) {
        std::size_t cut = kMax;
        while (cut > 0 && (static_cast<unsigned char>(t[cut]) & 0xC0) == 0x80) --cut;
        t.resize(cut);
    }
    return t;
}

}  // namespace

std::string writeValuesXlsx(const std::string& fileName, const ValuesTable& table, std::span<const std::size_t> rows,
                            const std::vector<bool>& keep) {
    // Written beside the file and moved over it once complete: an old file is never left half replaced.
    std::string temp = fileName + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) return "cannot create a file beside " + fileName;
    ::close(fd);
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;  // rows go to the file as written: a million rows stay flat in memory
    lxw_workbook* book = workbook_new_opt(temp.c_str(), &options);
    if (!book) {
        std::remove(temp.c_str());
        return "cannot write " + fileName;
    }
    lxw_worksheet* sheet = workbook_add_worksheet(book, "Values");
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    std::vector<std::size_t> columns;
    for (std::size_t c = 0; c < exportColumnCount(table); ++c)
        if (keep.empty() || (c < keep.size() && keep[c])) columns.push_back(c);
    for (std::size_t k = 0; k < columns.size(); ++k)
        worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(k),
                               cellText(exportColumnCaption(table, columns[k])).c_str(), bold);
    worksheet_freeze_panes(sheet, 1, 0);
    const std::size_t users = table.userNames().size();
    lxw_row_t r = 1;
    for (std::size_t i : rows) {
        for (std::size_t k = 0; k < columns.size(); ++k) {
            const std::size_t c = columns[k];
            const auto col = static_cast<lxw_col_t>(k);
            auto text = [&](std::string_view t) {
                if (!t.empty()) worksheet_write_string(sheet, r, col, cellText(t).c_str(), nullptr);
            };
            if (c == 0) {
                worksheet_write_number(sheet, r, col, static_cast<double>(table.rowNumber(i)), nullptr);
            } else if (c == 1) {
                text(table.name(i));
            } else if (c == 2) {
                text(statusText(table.outcome(i)));
            } else if (c == 3) {
                text(cli::joinMessages(table.messages(i)));
            } else if (c < kRowColumns + users) {
                const std::string_view cell = table.user(i, c - kRowColumns);
                double x = 0;
                if (plainNumber(cell, x))
                    worksheet_write_number(sheet, r, col, x, nullptr);
                else
                    text(cell);
            } else {
                const std::size_t v = c - kRowColumns - users;
                if (kValueColumns[v].type == ValueType::Text) {
                    text(table.text(i, v));
                } else {
                    const double x = table.number(i, v);
                    if (kValueColumns[v].type == ValueType::Flag) {
                        if (std::isfinite(x)) worksheet_write_boolean(sheet, r, col, x != 0, nullptr);
                    } else if (std::isfinite(x))
                        worksheet_write_number(sheet, r, col, exportedNumber(x, kValueColumns[v].type), nullptr);
                }
            }
        }
        ++r;
        if (r > LXW_ROW_MAX - 1) break;  // a sheet holds 1048576 rows
    }
    const lxw_error e = workbook_close(book);
    if (e != LXW_NO_ERROR) {
        std::remove(temp.c_str());
        return std::string("cannot write ") + fileName + ": " + lxw_strerror(e);
    }
    if (std::rename(temp.c_str(), fileName.c_str()) != 0) {
        std::remove(temp.c_str());
        return "cannot replace " + fileName;
    }
    return {};
}

std::string exportColumnCaption(const ValuesTable& table, std::size_t column) {
    if (column < kRowColumns + table.userNames().size()) return exportColumnName(table, column);
    return valueCaption(kValueColumns[column - kRowColumns - table.userNames().size()].name);
}

std::string valueCaption(std::string_view name) {
    // The unit the name ends with, shown apart from it.
    static constexpr std::pair<std::string_view, std::string_view> kUnits[] = {
        {"_wt_pct", "wt%"}, {"_pct_of_mafics", "% of mafics"}, {"_pct", "%"}, {"_kg_m3", "kg/m³"},
        {"_Pa_s", "log10 Pa s"}, {"_per_K", "1/K"}, {"_C", "°C"}, {"_bar", "bar"}, {"_mm", "mm"},
        {"_fraction", "fraction"},
    };
    std::string_view stem = name;
    std::string_view unit;
    for (const auto& [suffix, u] : kUnits)
        if (stem.size() > suffix.size() && stem.substr(stem.size() - suffix.size()) == suffix) {
            stem.remove_suffix(suffix.size());
            unit = u;
            break;
        }
    if (stem.substr(0, 6) == "log10_") stem.remove_prefix(6);
    std::string out;
    for (char c : stem) out += c == '_' ? ' ' : c;
    if (unit == "fraction") out += " fraction";
    else if (!unit.empty()) out += " (" + std::string(unit) + ")";
    return out;
}

}  // namespace velmora
