// Reading numbers from what a user typed or a file stored.
#pragma once

#include <string_view>

namespace velmora {

// Decimal separator and thousands grouping of the user's locale ("." and "," in the C locale).
struct NumberLocale {
    char decimal = '.';
    char group = ',';
};

// The lenient reading used wherever a typed or stored number is read: "" and "False" give 0, "True" 1;
// otherwise the value of the longest leading part of the text that reads as a number (blanks around it, a
// sign, digits with the locale's decimal separator, an exponent), rounded to a 32-bit float, or 0 when no
// leading part reads. A part whose value does not fit a 32-bit float does not read. Linear in the length.
float NumberFromText(std::string_view text, const NumberLocale& locale = {});
inline float NumberFromText(float value, const NumberLocale& = {}) { return value; }

// The longest leading decimal number of a text (blanks skipped, "." as separator whatever the locale, no
// exponent), or 0 when the text does not start with one. Used for the texture test on txtPhi and txtDm.
double LeadingNumber(std::string_view text);

}  // namespace velmora
