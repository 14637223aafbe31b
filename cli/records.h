// The output records of velmora-cli: one JSON object per line, or one spreadsheet row (RFC 4180) per
// analysis after a header row.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "calculator.h"

namespace velmora::cli {

std::string_view statusText(Outcome o);

// {"row": ..., "name": ..., "status": ..., "messages": [...], "fields": {...}, "labels": {...}}\n
void appendJsonRecord(std::string& out, long row, std::string_view name, const Calculator& c,
                      const std::vector<std::string>& messages);

// The header row of the csv format: name, status, messages, the 17 fields, every label (CR LF ended).
void appendCsvHeader(std::string& out);
// One analysis as a csv row: the messages joined with " | " and every line break inside a message or a label
// (a two-line name or class) shown as " / ".
void appendCsvRecord(std::string& out, std::string_view name, const Calculator& c,
                     const std::vector<std::string>& messages);

// Text as valid UTF-8: well-formed sequences are kept, any other byte is taken as Latin-1.
void appendUtf8(std::string& out, std::string_view s);

}  // namespace velmora::cli
