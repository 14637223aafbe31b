// Checks of written output, kept apart from the writers' own code so that a fault shared by both is not
// missed: strict UTF-8 (Unicode's well-formed sequences), one JSON value (RFC 8259) and RFC 4180 records.
#pragma once

#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::fuzz {

// The code point of the well-formed sequence at s[i] and its length, or a length of 0.
inline std::size_t decodeUtf8(std::string_view s, std::size_t i, char32_t& cp) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
    std::size_t n;
    if (b(0) < 0x80) return cp = b(0), 1;
    if (b(0) >= 0xC0 && b(0) < 0xE0)
        n = 2, cp = b(0) & 0x1F;
    else if (b(0) >= 0xE0 && b(0) < 0xF0)
        n = 3, cp = b(0) & 0x0F;
    else if (b(0) >= 0xF0 && b(0) < 0xF8)
        n = 4, cp = b(0) & 0x07;
    else
        return 0;
    if (s.size() - i < n) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        if ((b(k) & 0xC0) != 0x80) return 0;
        cp = cp << 6 | (b(k) & 0x3F);
    }
    // The shortest form only, no surrogate, nothing beyond U+10FFFF.
    const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < least[n] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return 0;
    return n;
}

inline bool strictUtf8(std::string_view s) {
    char32_t cp;
    for (std::size_t i = 0, n; i < s.size(); i += n)
        if ((n = decodeUtf8(s, i, cp)) == 0) return false;
    return true;
}

// The text as UTF-8 with every byte outside a well-formed sequence taken as Latin-1: what a writer must give.
inline std::string expectedUtf8(std::string_view s) {
    std::string out;
    char32_t cp;
    for (std::size_t i = 0; i < s.size();) {
        if (const std::size_t n = decodeUtf8(s, i, cp)) {
            out.append(s.substr(i, n));
            i += n;
        } else {
            const auto c = static_cast<unsigned char>(s[i++]);
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// A text as a values CSV cell must read back: as expectedUtf8, with each control character but tab as the
// escape JSON writes for it (\n, \r, \b, \f, \u00XX), independently of the writer's own code.
inline std::string expectedCsvText(std::string_view s) {
    std::string raw;
    for (char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 0x20 || c == '\t') {
            raw.push_back(ch);
            continue;
        }
        const char* named = c == '\n'   ? "\\n"
                            : c == '\r' ? "\\r"
                            : c == '\b' ? "\\b"
                            : c == '\f' ? "\\f"
                                        : nullptr;
        if (named) {
            raw += named;
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            raw += buf;
        }
    }
    return expectedUtf8(raw);
}

// A strict JSON reader: whether `text` is exactly one JSON object (white space around it allowed); the
// members of the object, with their string values unescaped (other values as written).
class JsonObject {
public:
    explicit JsonObject(std::string_view text) : s_(text) {
        ok_ = object(true) && (space(), i_ == s_.size());
    }
    bool ok() const { return ok_; }
    std::size_t size() const { return members_.size(); }
    std::optional<std::string> get(std::string_view key) const {
        for (const auto& [k, v] : members_)
            if (k == key) return v;
        return std::nullopt;
    }

private:
    bool more() const { return i_ < s_.size(); }
    void space() {
        while (more() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n' || s_[i_] == '\r')) ++i_;
    }
    bool eat(char c) {
        space();
        if (!more() || s_[i_] != c) return false;
        ++i_;
        return true;
    }
    static void put(std::string& out, char32_t cp) {
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | cp >> 6));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | cp >> 12));
            out.push_back(static_cast<char>(0x80 | (cp >> 6 & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | cp >> 18));
            out.push_back(static_cast<char>(0x80 | (cp >> 12 & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp >> 6 & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    bool hex4(char32_t& v) {
        if (s_.size() - i_ < 4) return false;
        v = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = s_[i_++];
            const int d = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
            if (d < 0) return false;
            v = v << 4 | static_cast<char32_t>(d);
        }
        return true;
    }
    bool string(std::string& out) {
        if (!eat('"')) return false;
        while (more()) {
            const auto c = static_cast<unsigned char>(s_[i_]);
            if (c == '"') return ++i_, true;
            if (c < 0x20) return false;
            if (c != '\\') {
                char32_t cp;
                const std::size_t n = decodeUtf8(s_, i_, cp);
                if (n == 0) return false;
                out.append(s_.substr(i_, n));
                i_ += n;
                continue;
            }
            if (++i_ == s_.size()) return false;
            const char e = s_[i_++];
            switch (e) {
                case '"':
                case '\\':
                case '/':
                    out.push_back(e);
                    break;
                case 'b':
                    out.push_back('\b');
                    break;
                case 'f':
                    out.push_back('\f');
                    break;
                case 'n':
                    out.push_back('\n');
                    break;
                case 'r':
                    out.push_back('\r');
                    break;
                case 't':
                    out.push_back('\t');
                    break;
                case 'u': {
                    char32_t cp;
                    if (!hex4(cp)) return false;
                    if (cp >= 0xD800 && cp <= 0xDBFF) {
                        char32_t low;
                        if (s_.substr(i_, 2) != "\\u") return false;
                        i_ += 2;
                        if (!hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                        return false;
                    }
                    put(out, cp);
                    break;
                }
                default:
                    return false;
            }
        }
        return false;
    }
    bool digits() {
        const std::size_t from = i_;
        while (more() && s_[i_] >= '0' && s_[i_] <= '9') ++i_;
        return i_ > from;
    }
    bool number() {
        if (more() && s_[i_] == '-') ++i_;
        if (more() && s_[i_] == '0')
            ++i_;
        else if (!digits())
            return false;
        if (more() && s_[i_] == '.' && (++i_, !digits())) return false;
        if (more() && (s_[i_] == 'e' || s_[i_] == 'E')) {
            ++i_;
            if (more() && (s_[i_] == '+' || s_[i_] == '-')) ++i_;
            if (!digits()) return false;
        }
        return true;
    }
    bool value(std::string& out, bool keep) {
        space();
        if (!more()) return false;
        const std::size_t from = i_;
        bool good;
        switch (s_[i_]) {
            case '"':
                return string(out);
            case '{':
                good = object(false);
                break;
            case '[':
                ++i_;
                if (eat(']')) {
                    good = true;
                    break;
                }
                do {
                    std::string item;
                    if (!value(item, false)) return false;
                } while (eat(','));
                good = eat(']');
                break;
            case 't':
                good = s_.substr(i_, 4) == "true" && (i_ += 4, true);
                break;
            case 'f':
                good = s_.substr(i_, 5) == "false" && (i_ += 5, true);
                break;
            case 'n':
                good = s_.substr(i_, 4) == "null" && (i_ += 4, true);
                break;
            default:
                good = number();
        }
        if (good && keep) out.assign(s_.substr(from, i_ - from));
        return good;
    }
    bool object(bool top) {
        if (!eat('{')) return false;
        if (eat('}')) return true;
        do {
            std::string key, v;
            space();
            if (!string(key) || !eat(':') || !value(v, top)) return false;
            if (top) members_.emplace_back(std::move(key), std::move(v));
        } while (eat(','));
        return eat('}');
    }

    std::string_view s_;
    std::size_t i_ = 0;
    bool ok_ = false;
    std::vector<std::pair<std::string, std::string>> members_;
};

// RFC 4180 records, each ended by CR LF: the fields of each, unquoted; nullopt for anything else.
inline std::optional<std::vector<std::vector<std::string>>> csvRecords(std::string_view s) {
    std::vector<std::vector<std::string>> records;
    std::vector<std::string> fields;
    std::size_t i = 0;
    while (i < s.size()) {
        std::string field;
        if (s[i] == '"') {
            for (++i;; ++i) {
                if (i == s.size()) return std::nullopt;
                if (s[i] == '"') {
                    if (i + 1 < s.size() && s[i + 1] == '"')
                        field.push_back(s[++i]);
                    else
                        break;
                } else {
                    field.push_back(s[i]);
                }
            }
            ++i;
        } else {
            while (i < s.size() && s[i] != ',' && s[i] != '\r' && s[i] != '\n' && s[i] != '"')
                field.push_back(s[i++]);
        }
        fields.push_back(std::move(field));
        if (i < s.size() && s[i] == ',') {
            ++i;
        } else if (s.substr(i, 2) == "\r\n") {
            records.push_back(std::move(fields));
            fields.clear();
            i += 2;
        } else {
            return std::nullopt;
        }
    }
    if (!fields.empty()) return std::nullopt;
    return records;
}

}  // namespace velmora::fuzz
