#include "csv_input.h"

#include <utility>

#include "quote.h"

namespace velmora::dataset {

std::vector<Column> parseHeader(const std::vector<std::string>& header, long line,
                                const std::vector<std::string>& extras) {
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
            if (s == h) throw CsvError("repeated column " + quoteCell(h), line);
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
        for (std::size_t e = 0; e < extras.size() && !found; ++e)
            if (extras[e] == h) {
                columns.push_back({Column::Extra, Ctl::txtSi, e});
                found = true;
            }
        if (!found) throw CsvError("unknown column " + quoteCell(h), line);
    }
    return columns;
}

void checkRow(const std::vector<Column>& columns, const CsvRecord& cells, long line) {
    if (cells.size() != columns.size())
        throw CsvError("row has " + std::to_string(cells.size()) + " cells, the header has " +
                           std::to_string(columns.size()),
                       line);
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (columns[i].kind == Column::SettingColumn && !cells[i].empty() && !parseSetting(cells[i]))
            throw CsvError("setting must be plutonic or volcanic, not " + quoteCell(cells[i]), line);
}

void toRowInput(const std::vector<Column>& columns, const CsvRecord& cells, RowInput& row,
                std::string_view& name, std::vector<std::string_view>* extra) {
    row.clear();
    name = {};
    for (std::size_t i = 0; i < columns.size(); ++i) {
        switch (columns[i].kind) {
            case Column::Field: row.field[idx(columns[i].field)] = cells[i]; break;
            case Column::Name: name = cells[i]; break;
            case Column::SettingColumn:
                if (!cells[i].empty()) row.setting = parseSetting(cells[i]);
                break;
            case Column::Extra:
                if (extra) {
                    if (extra->size() <= columns[i].extra) extra->resize(columns[i].extra + 1);
                    (*extra)[columns[i].extra] = cells[i];
                }
                break;
        }
    }
}

}  // namespace velmora::dataset
