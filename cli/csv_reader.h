// A streaming reader of RFC 4180 CSV: comma separated, double-quoted fields ("" inside quotes is a quote, a
// quoted field may hold commas and line breaks), LF or CR LF line ends, a UTF-8 byte-order mark at the start
// ignored. Reads one record at a time, so memory stays flat whatever the input's size.
#pragma once

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace velmora::cli {

class CsvError : public std::runtime_error {
public:
    CsvError(const std::string& what, long line) : std::runtime_error(what), line(line) {}
    long line;
};

class CsvReader {
public:
    explicit CsvReader(std::FILE* in);

    // Reads the next record into `cells`; false at the end of the input. Blank lines are skipped. Throws
    // CsvError for an unterminated quote or text after a closing quote.
    bool next(std::vector<std::string>& cells);
    // Line number (1-based) where the record last returned started.
    long recordLine() const { return recordLine_; }
    // Bytes of the input consumed so far.
    std::uint64_t offset() const { return consumed_ + pos_; }

private:
    int get();
    int peek();
    bool readRest(std::vector<std::string>& cells);

    std::FILE* in_;
    std::vector<char> buf_;
    std::size_t pos_ = 0, len_ = 0;
    std::uint64_t consumed_ = 0;  // bytes before the buffer
    long line_ = 1;
    long recordLine_ = 0;
    bool atStart_ = true;
};

}  // namespace velmora::cli
