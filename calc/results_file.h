// The results text file of one analysis: 46 lines laid out in 14-column print zones, CR LF line ends. The
// writer reads the window's texts; the reader takes back only the oxides and the conditions.
#pragma once

#include <string>
#include <string_view>

#include "number_text.h"
#include "window_model.h"

namespace velmora {

// The whole file text for the window as it stands. `name` is the chosen file name without its last four
// characters.
std::string writeResultsFile(const WindowModel& model, std::string_view name, const NumberLocale& locale = {});

// Fills the thirteen oxide fields and the four condition fields from a results file's text, as far as the text
// goes (a short file fills what it reaches). Bytes that are not valid UTF-8 are taken as Latin-1.
void readResultsFile(std::string_view fileText, WindowModel& model);

// Value of an oxide line and of a condition line, after the line's leading blanks were removed.
std::string GetEl(std::string_view line);
std::string GetCond(std::string_view line);

}  // namespace velmora
