// Numbers as the text a user would type into a field, and the values the program keeps as 32-bit floats as
// the double nearest their shortest text, so that a number matches what the command writes and a reader
// parses.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "shortest_text.h"

namespace velmora::python {

// Room for the longest shortest-round-trip text of a double ("-2.2250738585072014e-308").
inline constexpr std::size_t kNumberTextSize = 32;

// The shortest text that reads back to `v`, character for character std::to_chars(v); empty for NaN (an empty
// field).
template <class Real>
inline std::string_view fieldText(Real v, char (&buf)[kNumberTextSize]) {
    if (std::isnan(v)) return std::string_view(buf, 0);
    return std::string_view(buf, static_cast<std::size_t>(writeShortest(buf, v) - buf));
}

template <class Int>
inline std::string_view integerText(Int v, char (&buf)[kNumberTextSize]) {
    return std::string_view(buf,
                            static_cast<std::size_t>(std::to_chars(buf, buf + kNumberTextSize, v).ptr - buf));
}

// The double nearest the shortest decimal text of the float `v` (what a reader of "3.214913e-05" gets). A
// whole number below 2^24 is a float exactly and its own shortest text (any other decimal that reads as that
// float is within half a unit of it, so has a fraction, so more digits): it is its own answer, without its
// digits.
inline double singleAsDecimal(double v) {
    if (std::fabs(v) < 16777216.0 && static_cast<double>(static_cast<std::int32_t>(v)) == v) return v;
    return decimalDouble(static_cast<float>(v));
}

}  // namespace velmora::python
