// Text of outside origin as valid UTF-8. Names, groups and cells come from files in any encoding; the outputs
// promise UTF-8, so every writer keeps well-formed UTF-8 sequences and takes any other byte as Latin-1.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velmora {

// Length of the well-formed UTF-8 sequence that starts at s[i] (Unicode's table of well-formed byte
// sequences: no overlong form, no surrogate, nothing beyond U+10FFFF), or 0 when the bytes there are not one.
// 1 for ASCII. Its code point goes to *codePoint when asked for.
std::size_t utf8SequenceLength(std::string_view s, std::size_t i, char32_t* codePoint = nullptr);

// Whether the whole text is well-formed UTF-8.
bool isUtf8(std::string_view s);

// The text with its well-formed UTF-8 sequences kept and every other byte taken as Latin-1 (appended to out).
void appendUtf8OrLatin1(std::string& out, std::string_view s);
std::string utf8OrLatin1(std::string_view s);

// Every byte taken as Latin-1.
std::string latin1ToUtf8(std::string_view s);

}  // namespace velmora
