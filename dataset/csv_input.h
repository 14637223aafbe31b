// The input CSV of the headless commands: which column is which, the checks of each row, and a checked row as
// the calculation's input.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "batch.h"
#include "csv_reader.h"

namespace velmora::dataset {

// A column of the input: a field of the window, the row's name or setting, or an extra column the caller asked
// for (`extra` is its index in that list).
struct Column {
    enum Kind { Field, Name, SettingColumn, Extra } kind;
    Ctl field = Ctl::txtSi;
    std::size_t extra = 0;
};

// The columns of a header row. Throws CsvError for an unknown or repeated column; `extras` are further column
// names the caller accepts (a grouping column, say).
std::vector<Column> parseHeader(const std::vector<std::string>& header, long line,
                                const std::vector<std::string>& extras = {});

// Throws CsvError for a row whose number of cells differs from the header's, or an unknown setting.
void checkRow(const std::vector<Column>& columns, const CsvRecord& cells, long line);

// A checked row as the calculation's input; `name` (and `extra`, sized to the extras) point into `cells`.
void toRowInput(const std::vector<Column>& columns, const CsvRecord& cells, RowInput& row,
                std::string_view& name, std::vector<std::string_view>* extra = nullptr);

}  // namespace velmora::dataset
