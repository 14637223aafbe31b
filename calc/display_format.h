// The display formats of the window and the results file. A value is first turned into decimal text with 7
// significant digits (32-bit float) or 15 (64-bit), then rounded to the format's places, half away from zero.
#pragma once

#include <string>

#include "number_text.h"

namespace velmora {

enum class Fmt {
    Fixed3,      // "#0.000" and "0.000"
    Fixed2,      // "0.00"
    Fixed1,      // "0.0"
    Fixed4,      // "0.0000"
    Whole,       // "0"
    Grouped,     // "#,##0"
    Exp3,        // "0.000E+00"
    Scientific,  // "Scientific": 1.23E+04
    General,     // general number format of a whole count
};

std::string format(float value, Fmt fmt, const NumberLocale& locale = {});
std::string format(double value, Fmt fmt, const NumberLocale& locale = {});
// 16-bit and other whole counts.
std::string format(int value, Fmt fmt, const NumberLocale& locale = {});
// The general route of the above: the value's first `significant` digits (7 for a float, 15 for a double),
// rounded to the format. The float formats take quicker routes to the same text where they can.
std::string formatByDigits(double value, int significant, Fmt fmt, const NumberLocale& locale = {});

// What a later step reads back from format(value, fmt, locale): NumberFromText(text, locale) and
// LeadingNumber(text). For the fixed formats (Fixed1 to Fixed4, Whole) of the values a calculation shows,
// with a decimal point or comma, found without the text; the text route for the rest (where format may
// throw).
float shownNumber(float value, Fmt fmt, const NumberLocale& locale = {});
double shownLeadingNumber(float value, Fmt fmt, const NumberLocale& locale = {});

}  // namespace velmora
