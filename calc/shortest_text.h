// The shortest decimal text that reads back to the same value, character for character std::to_chars without a
// format (C locale), in a third of its time.
#pragma once

#include <cstdint>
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

// Writes `value` with `decimals` places (0 to 6), character for character std::to_chars(fixed, decimals): the
// exact binary value rounded to those places, a tie to even. Returns the text's end; at most 350 characters.
char* writeFixed(char* p, double value, int decimals);

// The decimal value m x 10^e of a value's shortest text, exactly (a float's 69.2 is sixty-nine point two), for
// comparisons on the decimal a value is written with; ok is false for a value that is not finite.
struct ShortestDecimal {
    std::int64_t m = 0;
    int e = 0;
    bool ok = false;
};
ShortestDecimal shortestDecimal(float value);
ShortestDecimal shortestDecimal(double value);

}  // namespace velmora
