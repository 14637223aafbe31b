#include "csv_reader.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

namespace velmora::cli {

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

CsvReader::CsvReader(std::FILE* in, CsvLimits limits, char delimiter)
    : in_(in),
      limits_(limits),
      buf_(1 << 16),
      delimiter_(delimiter),
      stop_(unquotedStop(delimiter ? delimiter : ',')) {}

int CsvReader::peek() {
    if (pos_ == len_) {
        consumed_ += len_;
        len_ = std::fread(buf_.data(), 1, buf_.size(), in_);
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

bool CsvReader::next(std::vector<std::string>& cells) {
    if (atStart_) {
        atStart_ = false;
        if (delimiter_ == 0) {
            // Once, from the header line as far as the first read holds it; never guessed per row.
            peek();
            // A pipe may deliver the header line in pieces: read on until it is whole (or the buffer full).
            while (len_ < buf_.size() && !std::memchr(buf_.data() + pos_, '\n', len_ - pos_)) {
                const std::size_t got = std::fread(buf_.data() + len_, 1, buf_.size() - len_, in_);
                if (got == 0) break;
                len_ += got;
            }
            delimiter_ = detectDelimiter(std::string_view(buf_.data() + pos_, len_ - pos_));
            stop_ = unquotedStop(delimiter_);
        }
        if (peek() == 0xEF) {
            // A byte-order mark only when all three bytes are there; anything else is data.
            static const unsigned char bom[] = {0xEF, 0xBB, 0xBF};
            std::size_t k = 0;
            while (k < 3 && peek() == bom[k]) ++k, get();
            if (k != 3) {
                std::string partial(reinterpret_cast<const char*>(bom), k);
                cells.assign(1, partial);
                // Fall through into the normal reader with the partial bytes as the start of the first cell.
                return readRest(cells);
            }
        }
    }
    cells.clear();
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
    cells.emplace_back();
    return readRest(cells);
}

void CsvReader::refuseLimits(const std::vector<std::string>& cells) const {
    if (cells.back().size() > limits_.cellBytes)
        throw CsvError("cell longer than " + std::to_string(limits_.cellBytes) + " bytes", recordLine_);
    if (offset() - recordStart_ > limits_.lineBytes)
        throw CsvError("line longer than " + std::to_string(limits_.lineBytes) + " bytes", recordLine_);
    throw CsvError("row has more than " + std::to_string(limits_.cells) + " cells", recordLine_);
}

bool CsvReader::readRest(std::vector<std::string>& cells) {
    recordLine_ = line_;
    recordStart_ = offset() - cells.back().size();  // a partial byte-order mark belongs to the record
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
                cells.back().append(begin, stop);
                pos_ += static_cast<std::size_t>(stop - begin);
                checkLimits(cells);
                continue;
            }
        }
        const int c = get();
        if (c == EOF) {
            if (quoted) throw CsvError("unterminated quoted field", quoteLine);
            return true;
        }
        if (quoted) {
            if (c == '"') {
                if (peek() == '"') {
                    get();
                    cells.back().push_back('"');
                    checkLimits(cells);
                } else {
                    quoted = false;
                    afterQuote = true;
                }
            } else {
                if (c == '\n') ++line_;
                cells.back().push_back(static_cast<char>(c));
            }
            continue;
        }
        if (c == delimiter_) {
            cells.emplace_back();
            afterQuote = false;
            checkLimits(cells);
        } else if (c == '\n') {
            ++line_;
            return true;
        } else if (c == '\r') {
            if (peek() == '\n') get();
            ++line_;
            return true;
        } else if (afterQuote) {
            throw CsvError("text after a closing quote", line_);
        } else if (c == '"' && cells.back().empty()) {
            quoted = true;
            quoteLine = line_;
        } else {
            cells.back().push_back(static_cast<char>(c));
            checkLimits(cells);
        }
    }
}

}  // namespace velmora::cli
