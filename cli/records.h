// The output records of velmora-cli: one JSON object per line, or one spreadsheet row (RFC 4180) per
// analysis after a header row.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "calculator.h"
#include "values.h"

namespace velmora::cli {

// {"row": ..., "name": ..., "status": ..., "messages": [...], "fields": {...}, "labels": {...}}\n
void appendJsonRecord(std::string& out, long row, std::string_view name, const Calculator& c,
                      const std::vector<std::string>& messages);

// The header row of the csv format: name, status, messages, the 17 fields, every label (CR LF ended).
void appendCsvHeader(std::string& out);
// One analysis as a csv row: the messages joined with " | " and every line break inside a message or a label
// (a two-line name or class) shown as " / ".
void appendCsvRecord(std::string& out, std::string_view name, const Calculator& c,
                     const std::vector<std::string>& messages);

// The messages of a row as the values formats write them: joined with " | ", each on one line (a line break
// inside one shown as " / ").
std::string joinMessages(const std::vector<std::string>& messages);

// The values format: a header row, then per analysis its row number, name, status, messages (joined with " | "),
// the user's own columns as the input gives them and every column of the values record, numbers in full (a
// whole number as "1200.0"; CR LF line ends, RFC 4180 quoting; a control character but tab in a text shown as
// its JSON escape, so that a record is one line and no reader cuts a text at a NUL).
void appendValuesCsvHeader(std::string& out, std::span<const std::string_view> user = {});
void appendValuesCsvRecord(std::string& out, long row, std::string_view name, Outcome outcome,
                           const std::vector<std::string>& messages, const ValuesRecord& v,
                           std::span<const std::string_view> user = {});
// The same record as one flat JSON object per line (the user's columns as texts under their names); null where
// the calculation produced no value.
void appendValuesJsonRecord(std::string& out, long row, std::string_view name, Outcome outcome,
                            const std::vector<std::string>& messages, const ValuesRecord& v,
                            std::span<const std::string_view> userNames = {},
                            std::span<const std::string_view> user = {});

}  // namespace velmora::cli
