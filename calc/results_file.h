// The results text file of one analysis: 46 lines laid out in 14-column print zones, CR LF line ends. The
// writer reads the window's texts; the reader takes back only the oxides and the conditions.
#pragma once

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "number_text.h"
#include "window_model.h"

namespace velmora {

// The whole file text for the window as it stands, valid UTF-8 (bytes that are not are taken as Latin-1).
// `name` is the chosen file name without its last four characters; a line break in it is written as a blank,
// so that it cannot shift the lines the reader takes the values from.
std::string writeResultsFile(const WindowModel& model, std::string_view name,
                             const NumberLocale& locale = {});

// A results file holds 46 lines, and the reader needs only the first 18 of them. Its longest line is the name
// line, whose name comes from a file name or a command-line argument; a line longer than this limit is not
// one the program wrote, and reading stops there rather than take in a file that never ends.
inline constexpr int kResultsFileLines = 46;
inline constexpr std::size_t kResultsLineLimit = std::size_t{1} << 20;

// A file refused as no results file (a line beyond kResultsLineLimit); what() says which line.
class ResultsFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A source of bytes: fills up to `size` bytes and returns how many, 0 at the end.
using ByteSource = std::function<std::size_t(char* buffer, std::size_t size)>;

// Fills the thirteen oxide fields and the four condition fields from a results file, as far as the file goes
// (a short file fills what it reaches). Bytes that are not valid UTF-8 are taken as Latin-1. Reads no further
// than the file's 46 lines; throws ResultsFileError for a longer line, leaving the model as it was.
void readResultsFile(const ByteSource& source, WindowModel& model);
void readResultsFile(std::string_view fileText, WindowModel& model);

// Whether a file's first line (its line end removed or not) is the one Save writes: "VELMORA Results: "
// and the name. Open reads no other file.
bool isResultsFileFirstLine(std::string_view line);

// Value of an oxide line and of a condition line, after the line's leading blanks were removed.
std::string GetEl(std::string_view line);
std::string GetCond(std::string_view line);

}  // namespace velmora
