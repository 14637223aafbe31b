#include "quote.h"

#include <cstdio>

namespace velmora::cli {

namespace {

// Length of the well-formed UTF-8 sequence at s[i] (lead byte 0x80 or above), or 0; its code point in `cp`.
std::size_t utf8Sequence(std::string_view s, std::size_t i, unsigned& cp) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t extra;
    if (c >= 0xC2 && c <= 0xDF)
        extra = 1, cp = c & 0x1Fu;
    else if ((c & 0xF0) == 0xE0)
        extra = 2, cp = c & 0x0Fu;
    else if (c >= 0xF0 && c <= 0xF4)
        extra = 3, cp = c & 0x07u;
    else
        return 0;
    if (i + extra >= s.size()) return 0;
    for (std::size_t k = 1; k <= extra; ++k) {
        const auto t = static_cast<unsigned char>(s[i + k]);
        if ((t & 0xC0) != 0x80) return 0;
        cp = cp << 6 | (t & 0x3Fu);
    }
    // Overlong forms, surrogates and code points beyond U+10FFFF are not UTF-8.
    if ((extra == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
        (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
        return 0;
    return extra + 1;
}

}  // namespace

std::string quoteCell(std::string_view cell, std::size_t maxChars) {
    std::string out = "'";
    std::size_t chars = 0;
    char esc[12];
    for (std::size_t i = 0; i < cell.size(); ++chars) {
        if (chars == maxChars) {
            out += "\u2026";
            break;
        }
        const auto c = static_cast<unsigned char>(cell[i]);
        if (c < 0x80) {
            switch (c) {
                case '\n':
                    out += "\\n";
                    break;
                case '\r':
                    out += "\\r";
                    break;
                case '\t':
                    out += "\\t";
                    break;
                case '\\':
                    out += "\\\\";
                    break;
                default:
                    if (c < 0x20 || c == 0x7F) {
                        std::snprintf(esc, sizeof esc, "\\x%02x", c);
                        out += esc;
                    } else {
                        out.push_back(static_cast<char>(c));
                    }
            }
            ++i;
            continue;
        }
        unsigned cp = 0;
        const std::size_t n = utf8Sequence(cell, i, cp);
        if (n == 0) {
            std::snprintf(esc, sizeof esc, "\\x%02x", c);
            out += esc;
            ++i;
        } else if (cp < 0xA0) {
            // The C1 controls (U+0080 to U+009F): some terminals act on them as on escape sequences.
            std::snprintf(esc, sizeof esc, "\\u%04x", cp);
            out += esc;
            i += n;
        } else {
            out.append(cell.substr(i, n));
            i += n;
        }
    }
    out += "'";
    return out;
}

}  // namespace velmora::cli
