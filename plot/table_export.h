// A data set's table written out: the values CSV exactly as velmora-cli's values format writes the same rows
// (the one writer of cli/records), or an Excel workbook with numbers as numbers.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "values_table.h"

namespace velmora {

// The columns of the values format for a table, in output order: row, name, status, messages, the user's
// columns, then the values record's.
std::size_t exportColumnCount(const ValuesTable& table);
std::string exportColumnName(const ValuesTable& table, std::size_t column);
// The caption a person reads: a values column's name with its unit apart ("SiO2 (wt%)", "liquidus (°C)");
// the row's and the user's columns as they are named.
std::string exportColumnCaption(const ValuesTable& table, std::size_t column);
std::string valueCaption(std::string_view valueColumnName);

// The rows (indices into the table, in the order given) as the values CSV: the header row, then a record per
// row. `keep` (one flag per export column; empty: all) leaves columns out; the cells kept are the writer's own
// bytes.
std::string valuesCsv(const ValuesTable& table, std::span<const std::size_t> rows, const std::vector<bool>& keep = {});

// The same rows and columns as an .xlsx workbook: a sheet "Values", the header row frozen with the units in
// it, numbers as numbers (no cell where there is no value), texts as texts. Returns the empty text, or why it
// could not be written.
std::string writeValuesXlsx(const std::string& fileName, const ValuesTable& table, std::span<const std::size_t> rows,
                            const std::vector<bool>& keep = {});

// The cells of one CSV record (RFC 4180, without its line end) as they stand in it, quotes included.
std::vector<std::string_view> rawCsvCells(std::string_view record);

}  // namespace velmora
