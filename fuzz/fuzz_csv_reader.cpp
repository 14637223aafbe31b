// The CSV reader of velmora-cli on any bytes, once with its own bounds and once with small ones (so that
// every limit is reached): it returns records or throws CsvError, nothing else, and a record keeps to the
// bounds.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "csv_reader.h"

namespace {

void readAll(const std::uint8_t* data, std::size_t size, const velmora::dataset::CsvLimits& limits) {
    // fmemopen cannot open an empty buffer; an empty input is the end at once.
    static const char empty = 0;
    std::FILE* in =
        fmemopen(size ? const_cast<std::uint8_t*>(data) : (std::uint8_t*)&empty, size ? size : 1, "rb");
    if (!in) std::abort();
    if (size == 0) std::fgetc(in);
    velmora::dataset::CsvReader reader(in, limits);
    std::vector<std::string> cells;
    try {
        long last = 0;
        while (reader.next(cells)) {
            if (cells.empty() || cells.size() > limits.cells) std::abort();
            for (const std::string& cell : cells)
                if (cell.size() > limits.cellBytes) std::abort();
            if (reader.recordLine() <= last) std::abort();  // lines only go forward
            last = reader.recordLine();
        }
    } catch (const velmora::dataset::CsvError& e) {
        if (e.line < 1) std::abort();
    }
    std::fclose(in);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    readAll(data, size, {});
    readAll(data, size, {64, 256, 8});
    return 0;
}
