#include "csv_reader.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

namespace velmora::cli {

namespace {

// The bytes that end a run of plain text outside quotes.
constexpr std::array<bool, 256> kUnquotedStop = [] {
    std::array<bool, 256> stop{};
    stop[','] = stop['\n'] = stop['\r'] = stop['"'] = true;
    return stop;
}();

}  // namespace

CsvReader::CsvReader(std::FILE* in, CsvLimits limits) : in_(in), limits_(limits), buf_(1 << 16) {}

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

void CsvReader::checkLimits(const std::vector<std::string>& cells) const {
    if (cells.back().size() > limits_.cellBytes)
        throw CsvError("cell longer than " + std::to_string(limits_.cellBytes) + " bytes", recordLine_);
    if (offset() - recordStart_ > limits_.lineBytes)
        throw CsvError("line longer than " + std::to_string(limits_.lineBytes) + " bytes", recordLine_);
    if (cells.size() > limits_.cells)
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
                                    [](char ch) { return kUnquotedStop[static_cast<unsigned char>(ch)]; });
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
        if (c == ',') {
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
