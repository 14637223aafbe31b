// Decimal digits of a binary floating-point value, as printf's "%.*e" gives them.
#pragma once

namespace velmora {

// Writes the first `significant` (1 to 17) decimal digits of |value|, rounded from its exact binary value to
// nearest with ties to even, into digits[0 .. significant) and returns the decimal exponent of the first digit
// (value 0 gives zeros and exponent 0). `value` must be finite.
int decimalDigits(double value, int significant, char* digits);

}  // namespace velmora
