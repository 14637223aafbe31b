// Cells quoted in messages on standard error: short, and harmless to a terminal.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velmora::dataset {

// The cell in single quotes: at most its first `maxChars` characters (then "…"), control characters and bytes
// that are not UTF-8 shown as escapes (\n, \r, \t, \xNN, \uNNNN), a backslash doubled. The result is valid
// UTF-8 with no control character in it.
std::string quoteCell(std::string_view cell, std::size_t maxChars = 40);

}  // namespace velmora::dataset
