#include "csv_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstring>

namespace velmora::dataset {

namespace {

// The bytes that end a run of plain text outside quotes.
std::array<bool, 256> unquotedStop(char delimiter) {
    std::array<bool, 256> stop{};
    stop[static_cast<unsigned char>(delimiter)] = stop['\n'] = stop['\r'] = stop['"'] = true;
    return stop;
}

}  // namespace

char detectDelimiter(std::string_view line) {
    std::size_t comma = 0, semicolon = 0, tab = 0;
    bool quoted = false;
    for (const char c : line) {
        if (c == '"') quoted = !quoted;
        if (quoted) continue;
        if (c == '\n' || c == '\r') break;
        comma += c == ',';
        semicolon += c == ';';
        tab += c == '\t';
    }
    if (semicolon > comma && semicolon >= tab) return ';';
    if (tab > comma && tab > semicolon) return '\t';
    return ',';
}

std::string notTextMessage() {
    return "this file is not text (it holds NUL or other control bytes): a workbook or another binary file; "
           "save the table as CSV (comma-separated values) or as Unicode text";
}

CsvReader::CsvReader(std::FILE* in, CsvLimits limits, char delimiter)
    : in_(in),
      limits_(limits),
      buf_(1 << 16),
      delimiter_(delimiter),
      stop_(unquotedStop(delimiter ? delimiter : ',')) {}

void CsvReader::start() {
    started_ = true;
    pending_.resize(buf_.size());
    std::size_t got = 0;
    // A pipe may deliver the first bytes in pieces: enough to judge them.
    while (got < 512) {
        const std::size_t n = std::fread(pending_.data() + got, 1, pending_.size() - got, in_);
        if (n == 0) break;
        got += n;
    }
    const int error = errno;
    if (got == 0 && std::ferror(in_))
        throw CsvError(std::string("cannot read the input: ") + std::strerror(error), line_);
    pending_.resize(got);
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(pending_[i]); };
    if (got >= 2 && ((byte(0) == 0xFF && byte(1) == 0xFE) || (byte(0) == 0xFE && byte(1) == 0xFF))) {
        encoding_ = byte(0) == 0xFF ? Encoding::Utf16LE : Encoding::Utf16BE;
        pendingAt_ = 2;
        return;
    }
    // Text has no NUL byte and few control bytes other than tab, line ends and form feed.
    std::size_t controls = 0;
    for (std::size_t i = 0; i < got; ++i) {
        const unsigned char c = byte(i);
        if (c == 0) throw NotTextError();
        controls += c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != 0x1A;
    }
    if (controls >= 8 && controls * 10 > got) throw NotTextError();
}

std::size_t CsvReader::readInput(char* dst, std::size_t room) {
    if (!started_) start();
    if (encoding_ == Encoding::Bytes) {
        if (pendingAt_ < pending_.size()) {
            const std::size_t n = std::min(room, pending_.size() - pendingAt_);
            std::memcpy(dst, pending_.data() + pendingAt_, n);
            pendingAt_ += n;
            if (pendingAt_ == pending_.size()) std::vector<char>().swap(pending_), pendingAt_ = 0;
            return n;
        }
        return std::fread(dst, 1, room, in_);
    }
    // UTF-16: each unit gives at most 3 bytes of UTF-8, a surrogate pair 4 for its two units.
    std::size_t out = 0;
    const auto put = [&](unsigned cp) {
        if (cp < 0x80) {
            dst[out++] = static_cast<char>(cp);
        } else if (cp < 0x800) {
            dst[out++] = static_cast<char>(0xC0 | (cp >> 6));
            dst[out++] = static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            dst[out++] = static_cast<char>(0xE0 | (cp >> 12));
            dst[out++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            dst[out++] = static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            dst[out++] = static_cast<char>(0xF0 | (cp >> 18));
            dst[out++] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            dst[out++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            dst[out++] = static_cast<char>(0x80 | (cp & 0x3F));
        }
    };
    while (out == 0) {
        // Raw bytes: what start() read first, then the input.
        const std::size_t want = room / 3 * 2;
        std::size_t at = 0;
        if (raw_.size() < want) {
            const std::size_t had = raw_.size();
            raw_.resize(want);
            std::size_t n;
            if (pendingAt_ < pending_.size()) {
                n = std::min(want - had, pending_.size() - pendingAt_);
                std::memcpy(raw_.data() + had, pending_.data() + pendingAt_, n);
                pendingAt_ += n;
            } else {
                n = std::fread(raw_.data() + had, 1, want - had, in_);
            }
            raw_.resize(had + n);
            if (n == 0) {
                // The end: a lone byte or high surrogate left is no character.
                if (!raw_.empty() || highSurrogate_) put(0xFFFD);
                raw_.clear();
                highSurrogate_ = 0;
                return out;
            }
        }
        const bool little = encoding_ == Encoding::Utf16LE;
        for (; at + 1 < raw_.size() && out + 4 <= room; at += 2) {
            const unsigned a = static_cast<unsigned char>(raw_[at]), b = static_cast<unsigned char>(raw_[at + 1]);
            const unsigned unit = little ? a | (b << 8) : (a << 8) | b;
            if (highSurrogate_) {
                if (unit >= 0xDC00 && unit <= 0xDFFF) {
                    put(0x10000 + ((highSurrogate_ - 0xD800) << 10) + (unit - 0xDC00));
                    highSurrogate_ = 0;
                    continue;
                }
                put(0xFFFD);
                highSurrogate_ = 0;
            }
            if (unit >= 0xD800 && unit <= 0xDBFF)
                highSurrogate_ = unit;
            else if (unit >= 0xDC00 && unit <= 0xDFFF)
                put(0xFFFD);
            else
                put(unit);
        }
        raw_.erase(raw_.begin(), raw_.begin() + static_cast<std::ptrdiff_t>(at));
    }
    return out;
}

int CsvReader::peek() {
    if (pos_ == len_) {
        consumed_ += len_;
        len_ = readInput(buf_.data(), buf_.size());
        const int error = errno;
        pos_ = 0;
        if (len_ == 0) {
            // fread gives 0 at the end and on a failure alike (a directory, a closed descriptor, an I/O
            // error); a failure must not pass for the end of the input.
            if (std::ferror(in_))
                throw CsvError(std::string("cannot read the input: ") + std::strerror(error), line_);
            return EOF;
        }
    }
    return static_cast<unsigned char>(buf_[pos_]);
}

int CsvReader::get() {
    const int c = peek();
    if (c != EOF) ++pos_;
    return c;
}

namespace {

// The high bit of every byte of x that is zero, exactly: no borrow runs from one byte into the next, so every
// bit found is a byte of its own.
constexpr std::uint64_t zeroBytes(std::uint64_t x) {
    constexpr std::uint64_t low7 = 0x7F7F7F7F7F7F7F7Full;
    return ~(((x & low7) + low7) | x | low7);
}

constexpr std::uint64_t everyByte(char c) {
    return 0x0101010101010101ull * static_cast<unsigned char>(c);
}

// Up to 8 bytes from p, the first in the lowest byte whatever the machine's order; zeros past `size`.
std::uint64_t loadWord(const char* p, std::size_t size) {
    std::uint64_t word = 0;
    if (size >= 8) {
        std::memcpy(&word, p, 8);  // one load, where a copy of a variable size is a library call
    } else {
        std::memcpy(&word, p, size);
    }
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    return word;
}

}  // namespace

bool CsvReader::next(std::vector<std::string>& cells) {
    if (!next(strings_)) {
        cells.clear();
        return false;
    }
    cells.resize(strings_.size());
    for (std::size_t i = 0; i < strings_.size(); ++i) cells[i].assign(strings_[i]);
    return true;
}

bool CsvReader::next(CsvRecord& r) {
    r.text_.clear();
    r.cells_.clear();
    if (atStart_) {
        atStart_ = false;
        if (delimiter_ == 0) {
            // Once, from the header line as far as the first read holds it; never guessed per row.
            peek();
            // A pipe may deliver the header line in pieces: read on until it is whole (or the buffer full).
            // With a header test, the whole first block, to find the header line in it.
            while (len_ + 4 <= buf_.size() &&
                   (headerTest_ || !std::memchr(buf_.data() + pos_, '\n', len_ - pos_))) {
                const std::size_t got = readInput(buf_.data() + len_, buf_.size() - len_);
                if (got == 0) break;
                len_ += got;
            }
            std::string_view block(buf_.data() + pos_, len_ - pos_);
            delimiter_ = detectDelimiter(block);
            for (std::string_view rest = block; headerTest_ && !rest.empty();) {
                const std::size_t end = rest.find('\n');
                const std::string_view line = rest.substr(0, end);
                if (headerTest_(line)) {
                    delimiter_ = detectDelimiter(line);
                    break;
                }
                if (end == std::string_view::npos) break;
                rest.remove_prefix(end + 1);
            }
            stop_ = unquotedStop(delimiter_);
        }
        if (peek() == 0xEF) {
            // A byte-order mark only when all three bytes are there; anything else is data.
            static const unsigned char bom[] = {0xEF, 0xBB, 0xBF};
            std::size_t k = 0;
            while (k < 3 && peek() == bom[k]) ++k, get();
            if (k != 3) {
                // The partial bytes are the start of the first cell.
                r.text_.assign(reinterpret_cast<const char*>(bom), k);
                r.cells_.push_back({0, 0});
                return readRest(r);
            }
        }
    }
    // Skip blank lines.
    for (;;) {
        const int c = peek();
        if (c == EOF) return false;
        if (c == '\n') {
            get();
            ++line_;
        } else if (c == '\r') {
            get();
            if (peek() == '\n') get();
            ++line_;
        } else {
            break;
        }
    }
    recordLine_ = line_;
    recordStart_ = offset();
    r.cells_.push_back({0, 0});
    return readPlainLine(r) == PlainLine::Whole || readRest(r);
}

// Most records are a line of plain cells, whole in the buffer: the bytes that mean something are found eight
// at a time, each cell is kept as its place in the line, and the line is copied at once. Called at the start
// of a cell (open and empty, the record's last); at a quote, or at the buffer's end, what is read so far goes
// into the record, the cell left open for readRest to go on from; what would go beyond a limit is left to
// readRest, with nothing read, to be refused there.
CsvReader::PlainLine CsvReader::readPlainLine(CsvRecord& r) {
    const char* const line = buf_.data() + pos_;
    const std::size_t size = len_ - pos_;
    const std::size_t base = r.text_.size(), cellsBefore = r.cells_.size();
    const std::uint64_t before = offset() - recordStart_;  // the record's bytes before `line`
    const auto nothing = [&] {
        r.cells_.resize(cellsBefore);
        return PlainLine::None;
    };
    if (r.cells_.size() > limits_.cells) return nothing();
    const std::uint64_t delimiters = everyByte(delimiter_), quotes = everyByte('"'), crs = everyByte('\r'),
                        lfs = everyByte('\n');
    std::size_t cellBegin = 0;  // the open cell's, in `line`
    const auto part = [&](std::size_t at) {
        if (at - cellBegin > limits_.cellBytes || before + at > limits_.lineBytes) return nothing();
        r.text_.append(line, at);
        pos_ += at;
        return PlainLine::Part;
    };
    for (std::size_t at = 0; at < size; at += 8) {
        const std::uint64_t word = loadWord(line + at, size - at);
        std::uint64_t found = zeroBytes(word ^ delimiters) | zeroBytes(word ^ quotes) |
                              zeroBytes(word ^ crs) | zeroBytes(word ^ lfs);
        for (; found; found &= found - 1) {
            const std::size_t stop = at + static_cast<std::size_t>(std::countr_zero(found)) / 8;
            if (stop >= size) return part(size);  // a zero past the buffer's end: no stop
            const char c = line[stop];
            if (c == '"') return part(stop);
            if (stop - cellBegin > limits_.cellBytes) return nothing();
            r.cells_.back().end = base + stop;
            if (c == delimiter_) {
                cellBegin = stop + 1;
                r.cells_.push_back({base + cellBegin, base + cellBegin});
                if (r.cells_.size() > limits_.cells) return nothing();
                continue;
            }
            if (before + stop > limits_.lineBytes) return nothing();
            r.text_.append(line, stop);
            pos_ += stop + 1;
            if (c == '\r' && peek() == '\n') get();
            ++line_;
            return PlainLine::Whole;
        }
    }
    return part(size);
}

void CsvReader::refuseLimits(const CsvRecord& r) const {
    if (r.text_.size() - r.cells_.back().begin > limits_.cellBytes)
        throw CsvError("cell longer than " + std::to_string(limits_.cellBytes) + " bytes", recordLine_);
    if (offset() - recordStart_ > limits_.lineBytes)
        throw CsvError("line longer than " + std::to_string(limits_.lineBytes) + " bytes", recordLine_);
    throw CsvError("row has more than " + std::to_string(limits_.cells) + " cells", recordLine_);
}

// A record byte by byte, from its open cell (empty, the partial byte-order mark, or where readPlainLine
// stopped), back to readPlainLine after each delimiter. The cells go into the record's text with the
// delimiter between them, as a plain line has them.
bool CsvReader::readRest(CsvRecord& r) {
    recordLine_ = line_;
    recordStart_ = offset() - r.text_.size();  // a partial byte-order mark belongs to the record
    std::string& text = r.text_;
    const auto endRecord = [&] {
        r.cells_.back().end = text.size();
        return true;
    };
    bool quoted = false;       // inside a quoted field
    bool afterQuote = false;   // a quoted field just closed
    long quoteLine = line_;
    for (;;) {
        // Runs of plain bytes are copied at once; only the bytes that mean something go one by one below.
        if (pos_ < len_ && !afterQuote) {
            const char* begin = buf_.data() + pos_;
            const char* end = buf_.data() + len_;
            const char* stop;
            if (quoted) {
                stop =
                    static_cast<const char*>(std::memchr(begin, '"', static_cast<std::size_t>(end - begin)));
                if (!stop) stop = end;
                line_ += std::count(begin, stop, '\n');
            } else {
                stop = std::find_if(begin, end,
                                    [this](char ch) { return stop_[static_cast<unsigned char>(ch)]; });
            }
            if (stop != begin) {
                text.append(begin, stop);
                pos_ += static_cast<std::size_t>(stop - begin);
                checkLimits(r);
                continue;
            }
        }
        const int c = get();
        if (c == EOF) {
            if (quoted) throw CsvError("unterminated quoted field", quoteLine);
            return endRecord();
        }
        if (quoted) {
            if (c == '"') {
                if (peek() == '"') {
                    get();
                    text.push_back('"');
                    checkLimits(r);
                } else {
                    quoted = false;
                    afterQuote = true;
                }
            } else {
                if (c == '\n') ++line_;
                text.push_back(static_cast<char>(c));
            }
            continue;
        }
        if (c == delimiter_) {
            r.cells_.back().end = text.size();
            text.push_back(delimiter_);
            r.cells_.push_back({text.size(), text.size()});
            afterQuote = false;
            checkLimits(r);
            // The rest of the line word by word again (after a quoted cell, say).
            if (readPlainLine(r) == PlainLine::Whole) return true;
        } else if (c == '\n') {
            ++line_;
            return endRecord();
        } else if (c == '\r') {
            if (peek() == '\n') get();
            ++line_;
            return endRecord();
        } else if (afterQuote) {
            throw CsvError("text after a closing quote", line_);
        } else if (c == '"' && text.size() == r.cells_.back().begin) {
            quoted = true;
            quoteLine = line_;
        } else {
            text.push_back(static_cast<char>(c));
            checkLimits(r);
        }
    }
}

void CsvRecord::shrink(std::size_t keepBytes) {
    if (text_.capacity() > keepBytes) std::string().swap(text_);
    if (cells_.capacity() * sizeof(Span) > keepBytes) std::vector<Span>().swap(cells_);
}

}  // namespace velmora::dataset
