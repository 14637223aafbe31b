// The rows of a published compilation (tests/data/realdata) through the data-set reader and the calculation,
// as velmora-cli --format values --setting volcanic reads them: which leave a model's calibration range, and
// why, as the golden file beside the rows says (the Python tests hold the module and the command to the same
// file).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "batch.h"
#include "calibration.h"
#include "csv_reader.h"
#include "dataset.h"
#include "values.h"

namespace velmora::dataset {
namespace {

const std::string kRealData = std::string(VELMORA_TEST_DATA) + "/realdata/";

// One line a row: row, sample, status, a letter a model (T within, F outside, - not reached), the notes.
std::vector<std::string> rangeLines() {
    std::FILE* in = std::fopen((kRealData + "compilation-rows.csv").c_str(), "rb");
    EXPECT_NE(in, nullptr);
    if (!in) return {};
    CsvReader reader(in, {}, 0);
    std::vector<std::string> cells;
    reader.next(cells);
    const DatasetHeader header = parseDatasetHeader(cells, reader.recordLine());
    const long sample = header.find("SAMPLE NAME");
    RunOptions run;
    run.setting = Setting::Volcanic;
    run.texts = false;
    RowCalculator calc(run);
    DatasetOptions options;
    std::vector<DatasetCell> datasetCells;
    DatasetRow row;
    std::vector<std::string> scratch;
    ValuesRecord values;
    std::vector<std::string> lines;
    while (reader.next(cells)) {
        datasetCells.resize(cells.size());
        for (std::size_t i = 0; i < cells.size(); ++i) datasetCells[i] = {cells[i]};
        readDatasetRow(header, datasetCells, options, run.setting, FeScheme{}, row);
        Outcome outcome = Outcome::None;
        calculateDatasetRow(calc, row, outcome, scratch, values);
        std::string line = std::to_string(lines.size() + 1) + '\t' + cells[static_cast<std::size_t>(sample)] + '\t' +
                           (outcome == Outcome::Ok ? "ok" : outcome == Outcome::Stopped ? "stopped" : "error") + '\t';
        for (std::size_t m = 0; m < kRangeModelCount; ++m) {
            const double f = values.number[static_cast<std::size_t>(V::LiquidusInRange) + m];
            line += std::isnan(f) ? '-' : f != 0 ? 'T' : 'F';
        }
        line += '\t';
        line += values.textOf(V::RangeNotes);
        lines.push_back(line);
    }
    std::fclose(in);
    return lines;
}

TEST(RealDataRanges, RowsOutsideTheirModelsRangesAsTheGoldenFileSays) {
    std::ifstream golden(kRealData + "compilation-rows.ranges.txt");
    ASSERT_TRUE(golden);
    std::vector<std::string> want;
    for (std::string line; std::getline(golden, line);)
        if (!line.starts_with('#')) want.push_back(line);
    const std::vector<std::string> got = rangeLines();
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], want[i]) << "row " << i + 1;
    // The sample has rows outside a model's range and rows inside every one.
    std::size_t outside = 0;
    for (const std::string& line : got) {
        const std::size_t flags = line.find('\t', line.find('\t', line.find('\t') + 1) + 1) + 1;
        outside += line.substr(flags, kRangeModelCount).find('F') != std::string::npos ? 1 : 0;
    }
    EXPECT_GT(outside, 0u);
    EXPECT_LT(outside, got.size());
}

}  // namespace
}  // namespace velmora::dataset
