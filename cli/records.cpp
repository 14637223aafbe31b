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

// Whether any of the 8 bytes is a control character, '"', '\\' or not ASCII: the bytes a JSON string cannot
// take as they are (a word at a time, so the plain runs of a text cost a few instructions per 8 bytes).
bool needsEscape(std::uint64_t x) {
    constexpr std::uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
    auto hasZero = [&](std::uint64_t v) { return (v - ones) & ~v & highs; };
    return ((x | (x - 0x2020202020202020ull)) & highs) != 0 || hasZero(x ^ (ones * '"')) != 0 ||
           hasZero(x ^ (ones * '\\')) != 0;
}

template <class Word>
Word load(const char* p) {
    Word w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// Whether no byte of s is one that `special` looks for, 8 bytes at a time: the plain texts, nearly all, are
// then copied as they are. The last bytes go as the last 8 (overlapping the word before), a text under 8
// bytes as its first and last 4 or its first, middle and last byte, padded with blanks (which no writer
// treats specially): a byte seen twice is checked twice, no harm, and a copy of a variable length (a library
// call) is not needed.
template <class Special>
bool plainText(std::string_view s, Special special) {
    const char* p = s.data();
    const std::size_t n = s.size();
    if (n >= 8) {
        for (std::size_t i = 0; i + 8 <= n; i += 8)
            if (special(load<std::uint64_t>(p + i))) return false;
        return n % 8 == 0 || !special(load<std::uint64_t>(p + n - 8));
    }
    std::uint64_t word = 0x2020202020202020ull;
    if (n >= 4) {
        word = load<std::uint32_t>(p) | std::uint64_t{load<std::uint32_t>(p + n - 4)} << 32;
    } else if (n > 0) {
        const auto byte = [&](std::size_t i) { return std::uint64_t{static_cast<unsigned char>(p[i])}; };
        word = (word & ~std::uint64_t{0xFFFFFF}) | byte(0) | byte(n / 2) << 8 | byte(n - 1) << 16;
    }
    return !special(word);
}

// n bytes from `from` to `to` (apart), the short pieces records are made of without a library call: two
// copies of a fixed size, overlapping, cover any length from that size to twice it.
inline void copyPiece(char* to, const char* from, std::size_t n) {
    if (n > 32) {
        std::memcpy(to, from, n);
    } else if (n >= 16) {
        std::memcpy(to, from, 16);
        std::memcpy(to + n - 16, from + n - 16, 16);
    } else if (n >= 8) {
        std::memcpy(to, from, 8);
        std::memcpy(to + n - 8, from + n - 8, 8);
    } else if (n >= 4) {
        std::memcpy(to, from, 4);
        std::memcpy(to + n - 4, from + n - 4, 4);
    } else if (n > 0) {
        to[0] = from[0];
        to[n / 2] = from[n / 2];
        to[n - 1] = from[n - 1];
    }
}

// A control character as JSON escapes it (\n, \r, \t, \b, \f, else \u00XX); the CSV writers show the control
// characters of a text the same way, so that both values formats write a name alike.
void appendControlEscape(std::string& out, unsigned char c) {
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
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        default: {
            static constexpr char hex[] = "0123456789abcdef";
            const char e[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15]};
            out.append(e, sizeof e);
        }
    }
}

bool jsonPlain(std::string_view s) {
    return plainText(s, [](std::uint64_t word) { return needsEscape(word); });
}

// JSON string with the control characters escaped; bytes that are not UTF-8 are taken as Latin-1. Runs of
// plain characters are copied at once.
void appendJsonString(std::string& out, std::string_view s) {
    if (jsonPlain(s)) {
        const std::size_t at = out.size();
        out.resize(at + s.size() + 2);
        char* p = out.data() + at;
        *p = '"';
        if (!s.empty()) std::memcpy(p + 1, s.data(), s.size());
        p[s.size() + 1] = '"';
        return;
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
        if (c == '"')
            out += "\\\"";
        else if (c == '\\')
            out += "\\\\";
        else if (c >= 0x80)
            appendLatin1(out, c);
        else
            appendControlEscape(out, c);
    }
    out.append(s.data() + plain, s.size() - plain);
    out.push_back('"');
}

// Appends s with its line breaks (runs of CR and LF, with the spaces around them) as " / ".
void appendOneLine(std::string& out, std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        // The next CR or LF: two library scans cost less than a look at every byte.
        std::size_t brk = std::min(s.find('\n', i), s.size());
        if (const void* cr = std::memchr(s.data() + i, '\r', brk - i))
            brk = static_cast<std::size_t>(static_cast<const char*>(cr) - s.data());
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
// (Any control character counts, CR and LF among them: the others, seldom seen, are then found plain by the
// closer look of appendCsvField.)
bool csvSpecial(std::uint64_t x) {
    constexpr std::uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
    auto hasZero = [&](std::uint64_t v) { return (v - ones) & ~v & highs; };
    return ((x | (x - 0x2020202020202020ull)) & highs) != 0 || hasZero(x ^ (ones * ',')) != 0 ||
           hasZero(x ^ (ones * '"')) != 0;
}

bool csvPlain(std::string_view s) {
    return plainText(s, [](std::uint64_t word) { return csvSpecial(word); });
}

bool csvControl(char ch) {
    return static_cast<unsigned char>(ch) < 0x20 && ch != '\t';
}

// A CSV field (RFC 4180). With `escapeControls` (the values format) a control character but tab is shown as
// its escape rather than written raw or, for a line break, quoted.
void appendCsvField(std::string& out, std::string_view s, bool escapeControls = false) {
    if (csvPlain(s)) {
        out.append(s);
        return;
    }
    bool quote = false, ascii = true, control = false;
    for (char ch : s) {
        quote |= ch == ',' || ch == '"' || ch == '\r' || ch == '\n';
        ascii &= static_cast<unsigned char>(ch) < 0x80;
        control |= csvControl(ch);
    }
    if (control && escapeControls) {
        // A control character but tab is shown as its JSON escape: spreadsheet readers cut a text at a NUL
        // (pandas) or take a line break for the record's end, and the escape is what values-jsonl writes.
        std::string shown;
        shown.reserve(s.size() + 16);
        for (char ch : s)
            if (csvControl(ch))
                appendControlEscape(shown, static_cast<unsigned char>(ch));
            else
                shown.push_back(ch);
        return appendCsvField(out, shown, false);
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

void appendMessages(std::string& out, const std::vector<std::string>& messages, bool escapeControls = false);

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

std::size_t totalSize(std::span<const std::string> texts) {
    std::size_t n = 0;
    for (const std::string& t : texts) n += t.size();
    return n;
}

// A record written into room made once for its whole (a bound on its length), piece by piece with plain
// copies rather than an append and its checks per piece, and appended to `out` at once when it is finished.
// A piece of unknown length (a text to escape or quote) goes through the string's own appends, after what
// the room holds so far.
class RecordRoom {
public:
    RecordRoom(std::string& out, std::size_t bound) : out_(out) {
        std::string& room = storage();
        if (room.size() < bound) room.resize(bound);  // grows to the longest record, so seldom
        begin_ = p_ = room.data();
    }
    ~RecordRoom() {
        // Room kept for one very long record (a cell near its limit) is given back.
        if (std::string& room = storage(); room.size() > kKeep) std::string().swap(room);
    }
    RecordRoom(const RecordRoom&) = delete;
    RecordRoom& operator=(const RecordRoom&) = delete;

    void put(char c) { *p_++ = c; }
    void put(std::string_view s) {
        copyPiece(p_, s.data(), s.size());
        p_ += s.size();
    }
    // Where the next byte goes, for a writer of its own (a number: 34 bytes at most).
    char*& cursor() { return p_; }
    template <class Append>
    void append(Append&& append) {
        flush();
        append(out_);
    }
    // The record's last piece: what the room holds goes into `out`. (Not left to the destructor, which must
    // not throw: a record given up half-way leaves nothing of itself in the room.)
    void finish(std::string_view last) {
        put(last);
        flush();
    }

private:
    static constexpr std::size_t kKeep = std::size_t{1} << 16;
    // One per thread: the workers write their batches at once.
    static std::string& storage() {
        thread_local std::string room;
        return room;
    }
    void flush() {
        out_.append(begin_, static_cast<std::size_t>(p_ - begin_));
        p_ = begin_;
    }

    std::string& out_;
    char* begin_;
    char* p_;
};

// A text as a JSON string, or a CSV field: takes (in the bound) its length and two bytes. The texts to escape
// or quote, seldom seen, go out of line, so that the plain ones pay for no more than they use.
[[gnu::noinline]] void putEscaped(RecordRoom& room, std::string_view s) {
    room.append([&](std::string& out) { appendJsonString(out, s); });
}

[[gnu::noinline]] void putQuoted(RecordRoom& room, std::string_view s) {
    room.append([&](std::string& out) { appendCsvField(out, s); });
}

[[gnu::noinline]] void putValuesQuoted(RecordRoom& room, std::string_view s) {
    room.append([&](std::string& out) { appendCsvField(out, s, true); });
}

inline void putJsonString(RecordRoom& room, std::string_view s) {
    if (!jsonPlain(s)) return putEscaped(room, s);
    room.put('"');
    room.put(s);
    room.put('"');
}

inline void putCsvField(RecordRoom& room, std::string_view s) {
    if (!csvPlain(s)) return putQuoted(room, s);
    room.put(s);
}

// A text cell of the values format: its control characters shown as escapes.
inline void putValuesCsvField(RecordRoom& room, std::string_view s) {
    if (!csvPlain(s)) return putValuesQuoted(room, s);
    room.put(s);
}

// {"row": ..., "name": ..., "status": ..., "messages": [...]   (the record goes on after it)
void putJsonHead(RecordRoom& room, long row, std::string_view name, Outcome outcome,
                 const std::vector<std::string>& messages) {
    room.put("{\"row\": ");
    char*& p = room.cursor();
    p = std::to_chars(p, p + 20, row).ptr;
    room.put(", \"name\": ");
    putJsonString(room, name);
    room.put(", \"status\": \"");
    room.put(statusText(outcome));
    room.put("\", \"messages\": [");
    for (std::size_t i = 0; i < messages.size(); ++i) {
        if (i) room.put(", ");
        putJsonString(room, messages[i]);
    }
    room.put(']');
}

// The room the head takes at most: its keys, the row number and the status in 128 bytes, then the texts.
std::size_t headBound(std::string_view name, Outcome outcome, const std::vector<std::string>& messages) {
    std::size_t n = 128 + statusText(outcome).size() + name.size();
    for (const std::string& m : messages) n += m.size() + 4;
    return n;
}

}  // namespace

void appendJsonRecord(std::string& out, long row, std::string_view name, const Calculator& c,
                      const std::vector<std::string>& messages) {
    const auto& keys = jsonKeys();
    static const std::size_t keysSize = totalSize(std::span(keys).first(idx(kFirstLabel) + kLabelCount));
    const auto fields = std::span(c.model.text).first(kFieldCount);
    const auto labels = std::span(c.model.text).subspan(idx(kFirstLabel), kLabelCount);
    constexpr std::string_view kFields = ", \"fields\": {", kLabels = "}, \"labels\": {", kEnd = "}}\n";
    RecordRoom room(out, headBound(name, c.outcome, messages) + kFields.size() + kLabels.size() +
                             kEnd.size() + keysSize + totalSize(fields) + totalSize(labels) +
                             2 * (kFieldCount + kLabelCount));
    putJsonHead(room, row, name, c.outcome, messages);
    room.put(kFields);
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        room.put(keys[i]);
        putJsonString(room, c.model.text[i]);
    }
    room.put(kLabels);
    for (std::size_t i = idx(kFirstLabel); i < idx(kFirstLabel) + kLabelCount; ++i) {
        room.put(keys[i]);
        putJsonString(room, c.model.text[i]);
    }
    room.finish(kEnd);
}

void appendCsvHeader(std::string& out) {
    out += "name,status,messages";
    for (std::size_t i = 0; i < kFieldCount; ++i) (out += ',') += kControlName[i];
    for (std::size_t i = idx(kFirstLabel); i < idx(kFirstLabel) + kLabelCount; ++i) (out += ',') += kControlName[i];
    out += "\r\n";
}

void appendCsvRecord(std::string& out, std::string_view name, const Calculator& c,
                     const std::vector<std::string>& messages) {
    const auto fields = std::span(c.model.text).first(kFieldCount);
    const auto labels = std::span(c.model.text).subspan(idx(kFirstLabel), kLabelCount);
    RecordRoom room(out, name.size() + statusText(c.outcome).size() + 2 + totalSize(fields) +
                             totalSize(labels) + kFieldCount + kLabelCount + 2);
    putCsvField(room, name);
    room.put(',');
    room.put(statusText(c.outcome));
    room.put(',');
    room.append([&](std::string& o) { appendMessages(o, messages); });
    for (const std::string& t : fields) {
        room.put(',');
        putCsvField(room, t);
    }
    for (const std::string& t : labels) {
        room.put(',');
        if (csvPlain(t))
            room.put(t);
        else if (!hasLineBreak(t))
            room.append([&](std::string& o) { appendCsvField(o, t); });
        else
            room.append([&](std::string& o) { appendCsvField(o, oneLine(t)); });
    }
    room.finish("\r\n");
}

namespace {

// The shortest text that reads back to the same value (of its own width), in the C locale; nothing for no value.
// A whole number keeps a ".0", so that a reader that types columns by their texts (pandas.read_csv) reads
// every numeric column as a float.
[[gnu::always_inline]] inline char* writeNumber(char* p, double v, ValueType type) {
    if (!std::isfinite(v)) return p;
    const double a = std::abs(v);
    if (a < 1e5 && static_cast<double>(static_cast<std::int32_t>(v)) == v) {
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
    if (a < 1e15 && static_cast<double>(static_cast<std::int64_t>(v)) == v &&
        std::find_if(p, end, [](char c) { return c == '.' || c == 'e'; }) == end) {
        *end++ = '.';
        *end++ = '0';
    }
    return end;
}

// The messages joined with " | ", each on one line, as one CSV field. The program's messages need quoting only
// for what the user typed into them, so the joined text is checked once.
void appendMessages(std::string& out, const std::vector<std::string>& messages, bool escapeControls) {
    if (messages.empty()) return;
    thread_local std::string joined;
    joined.clear();
    for (std::size_t i = 0; i < messages.size(); ++i) {
        if (i) joined += " | ";
        appendOneLine(joined, messages[i]);
    }
    appendCsvField(out, joined, escapeControls);
}

// The cells of a record after the row's own, each after its key (values-jsonl) or the separator (values): the
// numbers written straight into the record, from their digits.
template <class Text>
void appendValueCells(RecordRoom& room, const ValuesRecord& v, char separator, Text&& text,
                      const std::array<std::string, kValueCount>* keys) {
    for (std::size_t i = 0; i < kValueCount; ++i) {
        if (keys)
            room.put((*keys)[i]);
        else
            room.put(separator);
        if (kValueColumns[i].type == ValueType::Text) {
            text(room, v.text[i]);
            continue;
        }
        if (kValueColumns[i].type == ValueType::Flag) {
            const double f = v.number[i];
            if (f == f)
                room.put(f != 0 ? std::string_view("true") : std::string_view("false"));
            else if (keys)
                room.put(std::string_view("null"));
            continue;
        }
        char*& p = room.cursor();
        char* const end = writeNumber(p, v.number[i], kValueColumns[i].type);
        if (keys && end == p) {
            std::memcpy(p, "null", 4);
            p += 4;
        } else {
            p = end;
        }
    }
}

// The room the cells take at most: a number's text is 34 bytes at most (the shortest text, 32, and ".0"), a
// text its length and two quotes, or "null".
std::size_t valueCellsBound(const ValuesRecord& v, std::size_t keysSize) {
    constexpr std::size_t kNumber = 34;
    static const std::vector<std::size_t> texts = [] {
        std::vector<std::size_t> t;
        for (std::size_t i = 0; i < kValueCount; ++i)
            if (kValueColumns[i].type == ValueType::Text) t.push_back(i);
        return t;
    }();
    std::size_t n = keysSize + kValueCount * kNumber;
    for (std::size_t i : texts) n += v.text[i].size() + 4;
    return n;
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

std::string joinMessages(const std::vector<std::string>& messages) {
    std::string joined;
    for (std::size_t i = 0; i < messages.size(); ++i) {
        if (i) joined += " | ";
        appendOneLine(joined, messages[i]);
    }
    return joined;
}

void appendValuesCsvHeader(std::string& out, std::span<const std::string_view> user) {
    out += "row,name,status,messages";
    for (std::string_view u : user) {
        out += ',';
        appendCsvField(out, u, true);
    }
    for (const ValueColumn& col : kValueColumns) (out += ',') += col.name;
    out += "\r\n";
}

void appendValuesCsvRecord(std::string& out, long row, std::string_view name, Outcome outcome,
                           const std::vector<std::string>& messages, const ValuesRecord& v,
                           std::span<const std::string_view> user) {
    std::size_t bound = 24 + name.size() + statusText(outcome).size() + valueCellsBound(v, kValueCount) + 2;
    for (std::string_view u : user) bound += u.size() + 1;
    RecordRoom room(out, bound);
    char*& p = room.cursor();
    p = std::to_chars(p, p + 20, row).ptr;
    room.put(',');
    putValuesCsvField(room, name);
    room.put(',');
    room.put(statusText(outcome));
    room.put(',');
    if (!messages.empty()) room.append([&](std::string& o) { appendMessages(o, messages, true); });
    for (std::string_view u : user) {
        room.put(',');
        putValuesCsvField(room, u);
    }
    appendValueCells(room, v, ',', putValuesCsvField, nullptr);
    room.finish("\r\n");
}

void appendValuesJsonRecord(std::string& out, long row, std::string_view name, Outcome outcome,
                            const std::vector<std::string>& messages, const ValuesRecord& v,
                            std::span<const std::string_view> userNames, std::span<const std::string_view> user) {
    const auto& keys = valueKeys();
    static const std::size_t keysSize = totalSize(keys);
    const std::size_t users = std::min(user.size(), userNames.size());
    std::size_t bound = headBound(name, outcome, messages) + valueCellsBound(v, keysSize) + 2;
    for (std::size_t i = 0; i < users; ++i) bound += userNames[i].size() + user[i].size() + 8;
    RecordRoom room(out, bound);
    putJsonHead(room, row, name, outcome, messages);
    for (std::size_t i = 0; i < users; ++i) {
        room.put(", ");
        putJsonString(room, userNames[i]);
        room.put(": ");
        putJsonString(room, user[i]);
    }
    appendValueCells(
        room, v, ',',
        [](RecordRoom& r, std::string_view t) {
            if (t.data())
                putJsonString(r, t);
            else
                r.put("null");
        },
        &keys);
    room.finish("}\n");
}

}  // namespace velmora::cli
