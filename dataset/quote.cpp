#include "quote.h"

#include <cstdio>

#include "utf8_text.h"

namespace velmora::dataset {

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
        char32_t cp = 0;
        const std::size_t n = utf8SequenceLength(cell, i, &cp);
        if (n == 0) {
            std::snprintf(esc, sizeof esc, "\\x%02x", c);
            out += esc;
            ++i;
        } else if (cp < 0xA0) {
            // The C1 controls (U+0080 to U+009F): some terminals act on them as on escape sequences.
            std::snprintf(esc, sizeof esc, "\\u%04x", static_cast<unsigned>(cp));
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

}  // namespace velmora::dataset
