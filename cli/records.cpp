#include "records.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "batch.h"
#include "shortest_text.h"
#include "utf8_text.h"

namespace velmora::cli {

namespace {

void appendLatin1(std::string& out, unsigned char c) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
}

// JSON string with the control characters escaped; bytes that are not UTF-8 are taken as Latin-1. Runs of
// plain characters are copied at once.
// Whether any of the 8 bytes is a control character, '"', '\\' or not ASCII: the bytes a JSON string cannot
// take as they are (a word at a time, so the plain runs of a text cost a few instructions per 8 bytes).
bool needsEscape(std::uint64_t x) {
    constexpr std::uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
    auto hasZero = [&](std::uint64_t v) { return (v - ones) & ~v & highs; };
    return ((x | (x - 0x2020202020202020ull)) & highs) != 0 || hasZero(x ^ (ones * '"')) != 0 ||
           hasZero(x ^ (ones * '\\')) != 0;
}

void appendJsonString(std::string& out, std::string_view s) {
    // Most texts are short and plain: checked a word at a time and copied at once.
    std::size_t plainEnd = 0;
    while (plainEnd + 8 <= s.size()) {
        std::uint64_t word;
        std::memcpy(&word, s.data() + plainEnd, sizeof word);
        if (needsEscape(word)) break;
        plainEnd += 8;
    }
    if (plainEnd + 8 > s.size()) {
        std::uint64_t word = 0x2020202020202020ull;  // blanks: nothing to escape
        if (s.size() > plainEnd) std::memcpy(&word, s.data() + plainEnd, s.size() - plainEnd);
        if (!needsEscape(word)) {
            const std::size_t at = out.size();
            out.resize(at + s.size() + 2);
            char* p = out.data() + at;
            *p = '"';
            if (!s.empty()) std::memcpy(p + 1, s.data(), s.size());
            p[s.size() + 1] = '"';
            return;
        }
    }
    out.push_back('"');
    std::size_t plain = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        while (i + 8 <= s.size()) {
            std::uint64_t word;
            std::memcpy(&word, s.data() + i, sizeof word);
            if (needsEscape(word)) break;
            i += 8;
        }
        if (i >= s.size()) break;
        const auto c = static_cast<unsigned char>(s[i]);
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') continue;
        if (c >= 0x80) {
            if (const std::size_t n = utf8SequenceLength(s, i)) {
                i += n - 1;
                continue;
            }
        }
        out.append(s.data() + plain, i - plain);
        plain = i + 1;
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            default:
                if (c >= 0x80) {
                    appendLatin1(out, c);
                } else {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                }
        }
    }
    out.append(s.data() + plain, s.size() - plain);
    out.push_back('"');
}

// Appends s with its line breaks (runs of CR and LF, with the spaces around them) as " / ".
void appendOneLine(std::string& out, std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        std::size_t brk = i;
        while (brk < s.size() && s[brk] != '\r' && s[brk] != '\n') ++brk;
        out.append(s.data() + i, brk - i);
        if (brk == s.size()) break;
        while (!out.empty() && out.back() == ' ') out.pop_back();
        i = brk;
        while (i < s.size() && (s[i] == '\r' || s[i] == '\n' || s[i] == ' ')) ++i;
        out += " / ";
    }
}

std::string oneLine(std::string_view s) {
    std::string out;
    out.reserve(s.size() + 8);
    appendOneLine(out, s);
    return out;
}

// Whether any of the 8 bytes is one a CSV field cannot take as it is: ',', '"', CR, LF, or not ASCII.
bool csvSpecial(std::uint64_t x) {
    constexpr std::uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
    auto hasZero = [&](std::uint64_t v) { return (v - ones) & ~v & highs; };
    return (x & highs) != 0 || hasZero(x ^ (ones * ',')) != 0 || hasZero(x ^ (ones * '"')) != 0 ||
           hasZero(x ^ (ones * '\r')) != 0 || hasZero(x ^ (ones * '\n')) != 0;
}

void appendCsvField(std::string& out, std::string_view s) {
    // Plain texts (nearly all) are found a word at a time and copied as they are.
    std::size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, s.data() + i, sizeof word);
        if (csvSpecial(word)) break;
    }
    if (i + 8 > s.size()) {
        std::uint64_t word = 0x2020202020202020ull;
        if (s.size() > i) std::memcpy(&word, s.data() + i, s.size() - i);
        if (!csvSpecial(word)) {
            out.append(s);
            return;
        }
    }
    bool quote = false, ascii = true;
    for (char ch : s) {
        quote |= ch == ',' || ch == '"' || ch == '\r' || ch == '\n';
        ascii &= static_cast<unsigned char>(ch) < 0x80;
    }
    if (!quote) {
        if (ascii) out.append(s);
        else appendUtf8OrLatin1(out, s);
        return;
    }
    out.push_back('"');
    std::size_t from = 0;
    for (std::size_t q = s.find('"'); q != std::string_view::npos; q = s.find('"', from)) {
        appendUtf8OrLatin1(out, s.substr(from, q + 1 - from));
        out.push_back('"');
        from = q + 1;
    }
    appendUtf8OrLatin1(out, s.substr(from));
    out.push_back('"');
}

void appendMessages(std::string& out, const std::vector<std::string>& messages);

bool hasLineBreak(std::string_view s) {
    for (char ch : s)
        if (ch == '\r' || ch == '\n') return true;
    return false;
}

// ", "name": " for every control, built once.
const std::array<std::string, kControlCount>& jsonKeys() {
    static const std::array<std::string, kControlCount> keys = [] {
        std::array<std::string, kControlCount> k;
        for (std::size_t i = 0; i < kControlCount; ++i) {
            const bool first = i == 0 || i == idx(kFirstLabel);
            k[i] = std::string(first ? "" : ", ") + '"' + std::string(kControlName[i]) + "\": ";
        }
        return k;
    }();
    return keys;
}

}  // namespace

namespace {

// {"row": ..., "name": ..., "status": ..., "messages": [...]   (the record goes on after it)
void appendJsonHead(std::string& out, long row, std::string_view name, Outcome outcome,
                    const std::vector<std::string>& messages) {
    out += "{\"row\": ";
    char digits[24];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, row).ptr);
    out += ", \"name\": ";
    appendJsonString(out, name);
    out += ", \"status\": \"";
    out += statusText(outcome);
    out += "\", \"messages\": [";
    for (std::size_t i = 0; i < messages.size(); ++i) {
        if (i) out += ", ";
        appendJsonString(out, messages[i]);
    }
    out += ']';
}

}  // namespace

void appendJsonRecord(std::string& out, long row, std::string_view name, const Calculator& c,
                      const std::vector<std::string>& messages) {
    const auto& keys = jsonKeys();
    appendJsonHead(out, row, name, c.outcome, messages);
    out += ", \"fields\": {";
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        out += keys[i];
        appendJsonString(out, c.model.text[i]);
    }
    out += "}, \"labels\": {";
    for (std::size_t i = idx(kFirstLabel); i < idx(kFirstLabel) + kLabelCount; ++i) {
        out += keys[i];
        appendJsonString(out, c.model.text[i]);
    }
    out += "}}\n";
}

void appendCsvHeader(std::string& out) {
    out += "name,status,messages";
    for (std::size_t i = 0; i < kFieldCount; ++i) (out += ',') += kControlName[i];
    for (std::size_t i = idx(kFirstLabel); i < idx(kFirstLabel) + kLabelCount; ++i) (out += ',') += kControlName[i];
    out += "\r\n";
}

void appendCsvRecord(std::string& out, std::string_view name, const Calculator& c,
                     const std::vector<std::string>& messages) {
    appendCsvField(out, name);
    out += ',';
    out += statusText(c.outcome);
    out += ',';
    appendMessages(out, messages);
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        out += ',';
        appendCsvField(out, c.model.text[i]);
    }
    for (std::size_t i = idx(kFirstLabel); i < idx(kFirstLabel) + kLabelCount; ++i) {
        out += ',';
        const std::string& t = c.model.text[i];
        if (!hasLineBreak(t)) appendCsvField(out, t);
        else appendCsvField(out, oneLine(t));
    }
    out += "\r\n";
}

namespace {

// The shortest text that reads back to the same value (of its own width), in the C locale; nothing for no value.
// A whole number keeps a ".0", so that a reader that types columns by their texts (pandas.read_csv) reads
// every numeric column as a float.
[[gnu::always_inline]] inline char* writeNumber(char* p, double v, ValueType type) {
    if (!std::isfinite(v)) return p;
    const double a = std::abs(v);
    const bool whole = a < 1e15 && static_cast<double>(static_cast<std::int64_t>(v)) == v;
    if (whole && a < 1e5) {
        // Below 1e5 a whole number's shortest text is its digits, in either width: five digits at most, as
        // many as any exponent form, and a tie goes to the plain form. So the digits are written as they are,
        // without the search for the shortest ones (zeros above all: a norm has many).
        if (std::signbit(v)) *p++ = '-';
        p = std::to_chars(p, p + 5, static_cast<std::uint32_t>(a)).ptr;
        *p++ = '.';
        *p++ = '0';
        return p;
    }
    char* end = type == ValueType::Double ? writeShortest(p, v) : writeShortest(p, static_cast<float>(v));
    // Above, only a whole number written without a point or an exponent takes the ".0".
    if (whole && std::find_if(p, end, [](char c) { return c == '.' || c == 'e'; }) == end) {
        *end++ = '.';
        *end++ = '0';
    }
    return end;
}

// The messages joined with " | ", each on one line, as one CSV field. The program's messages need quoting only
// for what the user typed into them, so the joined text is checked once.
void appendMessages(std::string& out, const std::vector<std::string>& messages) {
    if (messages.empty()) return;
    thread_local std::string joined;
    joined.clear();
    for (std::size_t i = 0; i < messages.size(); ++i) {
        if (i) joined += " | ";
        appendOneLine(joined, messages[i]);
    }
    appendCsvField(out, joined);
}

// The cells of a record after the row's own: numbers written once, straight from their digits, into a block that
// goes into the record whole between the texts (a few appends per record rather than one per cell).
template <class Text>
void appendValueCells(std::string& out, const ValuesRecord& v, char separator, Text&& text,
                      const std::array<std::string, kValueCount>* keys) {
    char block[4096];
    char* p = block;
    const auto flush = [&] {
        out.append(block, static_cast<std::size_t>(p - block));
        p = block;
    };
    for (std::size_t i = 0; i < kValueCount; ++i) {
        const std::size_t keySize = keys ? (*keys)[i].size() : 1;
        if (static_cast<std::size_t>(block + sizeof block - p) < keySize + 40) flush();
        if (keys) {
            std::memcpy(p, (*keys)[i].data(), keySize);
            p += keySize;
        } else {
            *p++ = separator;
        }
        if (kValueColumns[i].type == ValueType::Text) {
            flush();
            text(out, v.text[i]);
            continue;
        }
        char* end = writeNumber(p, v.number[i], kValueColumns[i].type);
        if (keys && end == p) {
            std::memcpy(p, "null", 4);
            end = p + 4;
        }
        p = end;
    }
    flush();
}

// ", "column": " for every values column, built once.
const std::array<std::string, kValueCount>& valueKeys() {
    static const std::array<std::string, kValueCount> keys = [] {
        std::array<std::string, kValueCount> k;
        for (std::size_t i = 0; i < kValueCount; ++i) k[i] = ", \"" + std::string(kValueColumns[i].name) + "\": ";
        return k;
    }();
    return keys;
}

}  // namespace

void appendValuesCsvHeader(std::string& out, std::span<const std::string_view> user) {
    out += "row,name,status,messages";
    for (std::string_view u : user) {
        out += ',';
        appendCsvField(out, u);
    }
    for (const ValueColumn& col : kValueColumns) (out += ',') += col.name;
    out += "\r\n";
}

void appendValuesCsvRecord(std::string& out, long row, std::string_view name, Outcome outcome,
                           const std::vector<std::string>& messages, const ValuesRecord& v,
                           std::span<const std::string_view> user) {
    char digits[24];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, row).ptr);
    out += ',';
    appendCsvField(out, name);
    out += ',';
    out += statusText(outcome);
    out += ',';
    appendMessages(out, messages);
    for (std::string_view u : user) {
        out += ',';
        appendCsvField(out, u);
    }
    appendValueCells(out, v, ',', [](std::string& o, std::string_view t) { appendCsvField(o, t); }, nullptr);
    out += "\r\n";
}

void appendValuesJsonRecord(std::string& out, long row, std::string_view name, Outcome outcome,
                            const std::vector<std::string>& messages, const ValuesRecord& v,
                            std::span<const std::string_view> userNames, std::span<const std::string_view> user) {
    const auto& keys = valueKeys();
    appendJsonHead(out, row, name, outcome, messages);
    for (std::size_t i = 0; i < user.size() && i < userNames.size(); ++i) {
        out += ", ";
        appendJsonString(out, userNames[i]);
        out += ": ";
        appendJsonString(out, user[i]);
    }
    appendValueCells(
        out, v, ',',
        [](std::string& o, std::string_view t) {
            if (t.data()) appendJsonString(o, t);
            else o += "null";
        },
        &keys);
    out += "}\n";
}

}  // namespace velmora::cli
