// The shortest decimal text that reads back to the same value, character for character std::to_chars without a
// format (C locale), in a third of its time.
#pragma once

#include <optional>

namespace velmora {

// Writes the text at p (at most 32 characters) and returns its end.
char* writeShortest(char* p, float value);
char* writeShortest(char* p, double value);

// The double nearest the shortest text of a float: 50.06f gives 50.06, as a reader of that text gets it.
double decimalDouble(float value);

// The 32-bit value the calculation's reading (NumberFromText, '.' as the decimal mark) gives the shortest text of
// a double, had without writing and reading the text: the double's own float. Nullopt where that may differ and
// the text must be read: a double exactly halfway between two floats (its text, a decimal next to it, may lie
// on either side), below the normal floats or beyond the largest.
std::optional<float> floatOfShortestText(double value);

}  // namespace velmora
