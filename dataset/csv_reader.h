// A streaming reader of RFC 4180 CSV: comma (or another delimiter) separated, double-quoted fields ("" inside
// quotes is a quote, a quoted field may hold commas and line breaks), LF or CR LF line ends, a UTF-8
// byte-order mark at the start ignored. UTF-16 with its byte-order mark (little or big endian, as spreadsheets
// export "Unicode text") is read as the same text in UTF-8; any other input that is not text (NUL bytes, or
// many control bytes, in its first block) is refused. Reads one record at a time, so memory stays flat
// whatever the input's size.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::dataset {

class CsvError : public std::runtime_error {
public:
    CsvError(const std::string& what, long line) : std::runtime_error(what), line(line) {}
    long line;
};

// Bounds far above any real analysis (a row is a few hundred bytes), so that memory stays bounded whatever
// the input: a longer cell or line, or a row of more cells, is refused.
struct CsvLimits {
    std::size_t cellBytes = std::size_t{1} << 20;
    std::size_t lineBytes = std::size_t{4} << 20;  // a record, with the line breaks inside its quoted cells
    std::size_t cells = 1024;
};

// The field separator a header line uses: ';' or a tab where the line has more of it than of ',' (outside
// quotes), else ','.
char detectDelimiter(std::string_view headerLine);

// The refusal of an input that is not text, the same from every front end.
std::string notTextMessage();
struct NotTextError : CsvError {
    NotTextError() : CsvError(notTextMessage(), 1) {}
};

// One record's cells: their bytes in one text the record keeps from record to record, each cell a view into
// it, so that reading a record stores no string per cell.
class CsvRecord {
public:
    std::size_t size() const { return cells_.size(); }
    bool empty() const { return cells_.empty(); }
    std::string_view operator[](std::size_t i) const {
        return {text_.data() + cells_[i].begin, cells_[i].end - cells_[i].begin};
    }
    // The bytes the record holds (its cells and the delimiters between them).
    std::size_t bytes() const { return text_.size(); }
    // Storage beyond what ordinary records need, given back (after a very long record).
    void shrink(std::size_t keepBytes);

private:
    friend class CsvReader;
    struct Span {
        std::size_t begin, end;
    };
    std::string text_;
    std::vector<Span> cells_;
};

class CsvReader {
public:
    // `delimiter` 0: taken once from the first line (detectDelimiter).
    explicit CsvReader(std::FILE* in, CsvLimits limits = {}, char delimiter = ',');
    char delimiter() const { return delimiter_; }
    // With delimiter 0: the delimiter is taken from the first line, within the first block, that `test` takes
    // for the header (a title above a table may have no delimiter, or another), else from the first line.
    // Set before the first record is read.
    void setHeaderLineTest(std::function<bool(std::string_view line)> test) { headerTest_ = std::move(test); }
    // Whether the input was UTF-16 (read as UTF-8).
    bool utf16() const { return encoding_ != Encoding::Bytes; }

    // Reads the next record into `cells`; false at the end of the input. Blank lines are skipped. Throws
    // CsvError for an unterminated quote, text after a closing quote, a record beyond the limits, or an input
    // that cannot be read (with the system's reason).
    bool next(CsvRecord& cells);
    // The same, each cell as a string of its own.
    bool next(std::vector<std::string>& cells);
    // Line number (1-based) where the record last returned started.
    long recordLine() const { return recordLine_; }
    // Bytes of the input consumed so far.
    std::uint64_t offset() const { return consumed_ + pos_; }

private:
    enum class Encoding { Bytes, Utf16LE, Utf16BE };
    int get();
    int peek();
    // The input's next bytes as UTF-8 into dst (at most `room`, at least 4); 0 at the end.
    std::size_t readInput(char* dst, std::size_t room);
    // Once, before the first byte: the encoding from a byte-order mark, or the refusal of what is not text.
    void start();
    enum class PlainLine { Whole, Part, None };  // the record read, read in part, or nothing read
    PlainLine readPlainLine(CsvRecord& r);
    bool readRest(CsvRecord& r);
    // Called for every run of a cell's bytes, so the usual answer (within bounds) is inline.
    void checkLimits(const CsvRecord& r) const {
        if (r.text_.size() - r.cells_.back().begin > limits_.cellBytes ||
            offset() - recordStart_ > limits_.lineBytes || r.cells_.size() > limits_.cells) [[unlikely]]
            refuseLimits(r);
    }
    [[noreturn]] void refuseLimits(const CsvRecord& r) const;

    std::FILE* in_;
    CsvLimits limits_;
    std::uint64_t recordStart_ = 0;  // offset of the record being read
    std::vector<char> buf_;
    std::size_t pos_ = 0, len_ = 0;
    std::uint64_t consumed_ = 0;  // bytes before the buffer
    long line_ = 1;
    long recordLine_ = 0;
    bool atStart_ = true;
    char delimiter_;
    std::array<bool, 256> stop_;
    CsvRecord strings_;  // next(std::vector<std::string>&) reads through it
    std::function<bool(std::string_view)> headerTest_;
    bool started_ = false;
    Encoding encoding_ = Encoding::Bytes;
    std::vector<char> pending_;  // bytes read by start(), served first (raw UTF-16 when the input is)
    std::size_t pendingAt_ = 0;
    std::vector<char> raw_;        // UTF-16 bytes read and not yet decoded
    unsigned highSurrogate_ = 0;  // a high surrogate waiting for its low half
};

}  // namespace velmora::dataset
