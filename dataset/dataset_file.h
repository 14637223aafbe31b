// A data set as spreadsheets write it, one record at a time: the header found where it is (below a title or
// a line of commas), a units row under it skipped, and rows without any analysis value (blank cells, notes
// under the table) counted and left out. What the reader chose is said once for the file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "csv_reader.h"
#include "dataset.h"

namespace velmora::dataset {

// The refusal of an input in which no line names an analysis column.
struct NoAnalysisColumns : CsvError {
    explicit NoAnalysisColumns(long line) : CsvError(noAnalysisColumnMessage(), line) {}
};

class DatasetFile {
public:
    DatasetFile(std::FILE* in, const DatasetOptions& options, CsvLimits limits = {});

    // Reads up to the header and the units row under it; false for an input without a record. Throws CsvError
    // for an input in which no line names an analysis column (noAnalysisColumnMessage), one that is not text,
    // and a header the column rules refuse.
    bool open();
    const DatasetHeader& header() const { return header_; }
    long headerLine() const { return headerLine_; }
    // The header's cells as the file writes them.
    const std::vector<std::string>& headerCells() const { return headerCells_; }

    // The next row with an analysis value, checked for its number of cells (CsvError); false at the end.
    bool next(CsvRecord& cells);
    long recordLine() const { return reader_.recordLine(); }
    std::uint64_t offset() const { return reader_.offset(); }
    // Analysis rows handed out so far.
    long rows() const { return rows_; }
    // The place under the header of the row last handed out, from 1, rows left out counted: the input's own row
    // number.
    long rowNumber() const { return records_; }

    // The file-level messages so far, in order: the header's line, the units row, the columns' choices, and
    // (once the end is reached) the rows left out.
    std::vector<std::string> notes() const;

private:
    std::vector<DatasetCell> cells_;
    DatasetOptions options_;
    CsvReader reader_;
    DatasetHeader header_;
    std::vector<std::string> headerCells_;
    long headerLine_ = 0;
    std::vector<std::string> before_;  // the header's line, the units row
    std::vector<std::pair<long, long>> leftOut_;  // runs of lines left out, no analysis row between
    long leftOutRows_ = 0;
    long rows_ = 0;
    long records_ = 0;
    bool runOpen_ = false;  // the last record was left out
    bool ended_ = false;
    CsvRecord pending_;  // the first row under the header, when it is no units row
    bool hasPending_ = false;
};

}  // namespace velmora::dataset
