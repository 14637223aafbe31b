// The shortest decimal text that reads back to the same value (std::to_chars without a format, C locale), with
// a fast path for the short decimals that fill an analysis.
#pragma once

namespace velmora {

// Writes the text at p (at most 32 characters) and returns its end. The value must be finite.
char* writeShortest(char* p, float value);
char* writeShortest(char* p, double value);

// The double nearest the shortest text of a float: 50.06f gives 50.06, as a reader of that text gets it.
double decimalDouble(float value);

}  // namespace velmora
