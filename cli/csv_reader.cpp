#include "csv_reader.h"

namespace velmora::cli {

CsvReader::CsvReader(std::FILE* in) : in_(in), buf_(1 << 16) {}

int CsvReader::peek() {
    if (pos_ == len_) {
        consumed_ += len_;
        len_ = std::fread(buf_.data(), 1, buf_.size(), in_);
        pos_ = 0;
        if (len_ == 0) return EOF;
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

bool CsvReader::readRest(std::vector<std::string>& cells) {
    recordLine_ = line_;
    bool quoted = false;       // inside a quoted field
    bool afterQuote = false;   // a quoted field just closed
    long quoteLine = line_;
    for (;;) {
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
        }
    }
}

}  // namespace velmora::cli
