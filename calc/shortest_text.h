// The shortest decimal text that reads back to the same value, character for character std::to_chars without a
// format (C locale), in a third of its time.
#pragma once

namespace velmora {

// Writes the text at p (at most 32 characters) and returns its end.
char* writeShortest(char* p, float value);
char* writeShortest(char* p, double value);

// The double nearest the shortest text of a float: 50.06f gives 50.06, as a reader of that text gets it.
double decimalDouble(float value);

}  // namespace velmora
