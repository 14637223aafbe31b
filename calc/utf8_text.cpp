#include "utf8_text.h"

#include <cstdint>
#include <cstring>

namespace velmora {

namespace {

// The index of the first byte at or after i that is not ASCII (s.size() if none). Texts are mostly ASCII
// (a results file is some 2 KB of it a row): eight bytes are checked at once.
std::size_t skipAscii(std::string_view s, std::size_t i) {
    constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
    for (; i + 8 <= s.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, s.data() + i, 8);
        if ((word & kHighBits) != 0) break;
    }
    while (i < s.size() && static_cast<unsigned char>(s[i]) < 0x80) ++i;
    return i;
}

void appendLatin1(std::string& out, unsigned char c) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
}

}  // namespace

std::size_t utf8SequenceLength(std::string_view s, std::size_t i, char32_t* codePoint) {
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
    const unsigned char c = at(0);
    if (c < 0x80) {
        if (codePoint) *codePoint = c;
        return 1;
    }
    // The second byte's range depends on the first (Unicode, table 3-7): E0 and F0 exclude the overlong
    // forms, ED the surrogates, F4 what lies beyond U+10FFFF. C0, C1 and F5 to FF never start a sequence.
    std::size_t extra;
    unsigned char low = 0x80, high = 0xBF;
    char32_t cp;
    if (c >= 0xC2 && c <= 0xDF) {
        extra = 1, cp = c & 0x1Fu;
    } else if (c >= 0xE0 && c <= 0xEF) {
        extra = 2, cp = c & 0x0Fu;
        if (c == 0xE0) low = 0xA0;
        if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        extra = 3, cp = c & 0x07u;
        if (c == 0xF0) low = 0x90;
        if (c == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (s.size() - i <= extra) return 0;
    if (at(1) < low || at(1) > high) return 0;
    for (std::size_t k = 1; k <= extra; ++k) {
        if ((at(k) & 0xC0) != 0x80) return 0;
        cp = cp << 6 | (at(k) & 0x3Fu);
    }
    if (codePoint) *codePoint = cp;
    return extra + 1;
}

bool isUtf8(std::string_view s) {
    for (std::size_t i = skipAscii(s, 0); i < s.size(); i = skipAscii(s, i)) {
        const std::size_t n = utf8SequenceLength(s, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

void appendUtf8OrLatin1(std::string& out, std::string_view s) {
    std::size_t plain = 0;  // start of the pending run of bytes to copy as they are
    for (std::size_t i = skipAscii(s, 0); i < s.size(); i = skipAscii(s, i)) {
        if (const std::size_t n = utf8SequenceLength(s, i)) {
            i += n;
            continue;
        }
        out.append(s.substr(plain, i - plain));
        appendLatin1(out, static_cast<unsigned char>(s[i]));
        plain = ++i;
    }
    out.append(s.substr(plain));
}

std::string utf8OrLatin1(std::string_view s) {
    std::string out;
    out.reserve(s.size() + s.size() / 8);
    appendUtf8OrLatin1(out, s);
    return out;
}

std::string latin1ToUtf8(std::string_view s) {
    std::string out;
    out.reserve(s.size() * 2);
    for (char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80)
            out.push_back(ch);
        else
            appendLatin1(out, c);
    }
    return out;
}

}  // namespace velmora
