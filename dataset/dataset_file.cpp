#include "dataset_file.h"

#include <algorithm>
#include <string_view>

namespace velmora::dataset {

namespace {

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// A raw line of the first block taken for the header: split on its own delimiter (quotes only stripped: the
// guess needs no more), a cell naming an analysis column.
bool looksLikeHeader(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const char delimiter = detectDelimiter(line);
    for (std::size_t at = 0; at <= line.size();) {
        std::size_t end = line.find(delimiter, at);
        if (end == std::string_view::npos) end = line.size();
        std::string_view cell = trimmed(line.substr(at, end - at));
        if (cell.size() >= 2 && cell.front() == '"' && cell.back() == '"') cell = cell.substr(1, cell.size() - 2);
        if (namesAnalysisColumn(cell)) return true;
        at = end + 1;
    }
    return false;
}

// A unit as a units row under the header writes it.
bool unitWord(std::string_view cell) {
    std::string s;
    for (const char c : trimmed(cell)) s.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    if (s.size() >= 2 && ((s.front() == '(' && s.back() == ')') || (s.front() == '[' && s.back() == ']')))
        s = s.substr(1, s.size() - 2);
    static constexpr std::string_view kUnits[] = {
        "wt%",  "wt.%", "wt %",  "wt. %", "%",    "wt",    "wt.",   "pct",  "wt_pct", "wt pct", "ppm",
        "ppb",  "\xc2\xb5g/g", "\xce\xbcg/g", "ug/g", "mg/kg", "ng/g", "\xc2\xb0" "c", "c", "k", "bar",
        "kbar", "mpa",  "gpa",   "mm",    "vol%", "vol.%", "mol%", "%m/m", "m/m%"};
    return std::find(std::begin(kUnits), std::end(kUnits), s) != std::end(kUnits);
}

std::string plural(long n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

DatasetFile::DatasetFile(std::FILE* in, const DatasetOptions& options, CsvLimits limits)
    : options_(options), reader_(in, limits, options.delimiter) {
    if (options.delimiter == 0) reader_.setHeaderLineTest(looksLikeHeader);
}

bool DatasetFile::open() {
    CsvRecord record;
    long first = 0, skipped = 0;
    std::vector<std::string> firstCells;
    for (;;) {
        if (!reader_.next(record)) {
            if (first == 0) return false;  // an empty input
            // A first line with a name one edit from an oxide's was meant for the header: that refusal says
            // more.
            parseDatasetHeader(firstCells, first, nullptr, options_);
            throw NoAnalysisColumns(first);
        }
        if (first == 0) {
            first = reader_.recordLine();
            for (std::size_t i = 0; i < record.size(); ++i) firstCells.emplace_back(record[i]);
        }
        bool header = false;
        for (std::size_t i = 0; i < record.size() && !header; ++i) header = namesAnalysisColumn(record[i]);
        if (header) break;
        ++skipped;
    }
    headerLine_ = reader_.recordLine();
    headerCells_.resize(record.size());
    for (std::size_t i = 0; i < record.size(); ++i) headerCells_[i].assign(record[i]);
    header_ = parseDatasetHeader(headerCells_, headerLine_, nullptr, options_);
    if (skipped > 0)
        before_.push_back("line " + std::to_string(headerLine_) + " taken as the header: " +
                          (skipped == 1 ? std::string("the line above it names")
                                        : "the " + std::to_string(skipped) + " lines above it name") +
                          " no analysis column");

    // A units row right under the header: units, no value.
    if (reader_.next(pending_)) {
        cells_.resize(pending_.size());
        for (std::size_t i = 0; i < pending_.size(); ++i) cells_[i] = DatasetCell{pending_[i]};
        bool units = false, other = false;
        std::string said;
        for (std::size_t i = 0; i < pending_.size(); ++i) {
            const std::string_view c = trimmed(pending_[i]);
            if (c.empty()) continue;
            if (unitWord(c)) {
                if (!units || said.find(std::string(c)) == std::string::npos)
                    (said += said.empty() ? "" : ", ") += std::string(c);
                units = true;
            } else if (i < header_.columns.size() && header_.columns[i].role != ColumnRole::User) {
                other = true;
            }
        }
        if (units && !other && !hasAnalysisValue(header_, cells_, options_)) {
            before_.push_back("line " + std::to_string(reader_.recordLine()) + " read as units (" + said +
                              ") and skipped");
        } else {
            hasPending_ = true;
        }
    }
    return true;
}

bool DatasetFile::next(CsvRecord& cells) {
    for (;;) {
        if (hasPending_) {
            std::swap(cells, pending_);
            hasPending_ = false;
        } else if (!reader_.next(cells)) {
            ended_ = true;
            return false;
        }
        ++records_;
        cells_.resize(cells.size());
        for (std::size_t i = 0; i < cells.size(); ++i) cells_[i] = DatasetCell{cells[i]};
        const long line = reader_.recordLine();
        if (!hasAnalysisValue(header_, cells_, options_)) {
            // Blank cells, a line of commas, a note under the table: no analysis to calculate.
            if (runOpen_)
                leftOut_.back().second = line;
            else
                leftOut_.emplace_back(line, line);
            runOpen_ = true;
            ++leftOutRows_;
            continue;
        }
        runOpen_ = false;
        if (cells.size() != header_.columns.size())
            throw CsvError("row has " + std::to_string(cells.size()) + " cells, the header has " +
                               std::to_string(header_.columns.size()),
                           line);
        ++rows_;
        return true;
    }
}

std::vector<std::string> DatasetFile::notes() const {
    std::vector<std::string> out = before_;
    out.insert(out.end(), header_.notes.begin(), header_.notes.end());
    if (ended_ && leftOutRows_ > 0) {
        std::string lines;
        long lineCount = 0;
        constexpr std::size_t kRuns = 6;
        for (std::size_t r = 0; r < leftOut_.size() && r < kRuns; ++r) {
            const auto [a, b] = leftOut_[r];
            lineCount += a == b ? 1 : 2;
            (lines += lines.empty() ? "" : ", ") += a == b ? std::to_string(a) : std::to_string(a) + "-" + std::to_string(b);
        }
        if (leftOut_.size() > kRuns) lines += ", ...";
        out.push_back(plural(leftOutRows_, "row", "rows") + " with no analysis (" +
                      (lineCount == 1 ? "line " : "lines ") + lines + ") left out");
    }
    return out;
}

}  // namespace velmora::dataset
