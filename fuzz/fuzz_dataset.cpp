// The whole data-set path on any file: a CSV through the data-set reader (header, columns, cells, codes,
// iron, LOI, water, delimiter and decimal comma), the calculation and both values writers, with the reading
// and calculation options drawn from the input's first three bytes. A file is either read, row after row, or
// refused with a message naming a line; every row read is calculated to a status, a row not calculated says
// why, no value is infinite, and each record is strict UTF-8: one JSON object with every column, one CSV line
// of as many RFC 4180 fields as the header.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "batch.h"
#include "csv_reader.h"
#include "dataset.h"
#include "output_checks.h"
#include "records.h"

namespace {

using namespace velmora;

void check(bool ok) {
    if (!ok) std::abort();
}

struct Run {
    RunOptions run;
    dataset::DatasetOptions dataset;
    FeScheme scheme;
};

Run optionsFrom(const std::uint8_t* o) {
    Run r;
    static const char delimiters[] = {0, ',', ';', '\t'};
    r.dataset.delimiter = delimiters[o[0] & 3];
    r.dataset.decimalComma = (o[0] & 4) != 0;
    r.dataset.loiAsWater = (o[0] & 8) != 0;
    r.dataset.halfBelowDetection = (o[0] & 16) != 0;
    r.dataset.feResplit = (o[0] & 32) != 0;
    r.run.setting = (o[0] & 64) != 0 ? Setting::Volcanic : Setting::Plutonic;
    r.run.tasBasis = (o[0] & 128) != 0 ? TasBasis::AsAnalysed : TasBasis::VolatileFree;
    static const FeScheme::Kind kinds[] = {FeScheme::None, FeScheme::LeMaitreVolcanic,
                                           FeScheme::LeMaitrePlutonic, FeScheme::Middlemost, FeScheme::Ratio};
    r.scheme.kind = kinds[(o[1] & 7) % 5];
    r.scheme.ratio = (o[1] >> 3) / 31.0;
    r.run.addWater = (o[2] & 1) != 0;
    r.run.autoPressure = (o[2] & 2) != 0;
    r.run.alternateNorm = (o[2] & 4) != 0;
    r.run.feSeparation = (o[2] & 8) != 0;
    r.run.adjustFe = (o[2] & 16) != 0;
    if ((o[2] & 32) != 0) r.run.feRatio = std::string((o[2] & 64) != 0 ? "0.3" : "");
    // As velmora-cli's values formats run it: the reader reads the cells and splits the iron itself.
    r.run.texts = false;
    r.run.locale = NumberLocale{};
    r.run.feScheme = FeScheme{};
    return r;
}

void readAndCalculate(std::FILE* in, const Run& r) {
    dataset::CsvReader reader(in, {}, r.dataset.delimiter);
    std::vector<std::string> cells;
    if (!reader.next(cells)) return;
    const dataset::DatasetHeader header = dataset::parseDatasetHeader(cells, reader.recordLine());
    std::vector<std::string> userNames;
    std::vector<std::string_view> names, jsonNames;
    std::vector<std::size_t> jsonUser;
    for (std::size_t i : header.user) userNames.push_back(header.columns[i].header);
    for (std::size_t k = 0; k < header.user.size(); ++k) {
        names.push_back(userNames[k]);
        bool repeated = false;
        for (std::string_view n : jsonNames) repeated |= n == userNames[k];
        if (!repeated) {
            jsonNames.push_back(userNames[k]);
            jsonUser.push_back(header.user[k]);
        }
    }
    std::string head;
    cli::appendValuesCsvHeader(head, names);
    check(fuzz::strictUtf8(head));
    const auto headRecords = fuzz::csvRecords(head);
    check(headRecords && headRecords->size() == 1 &&
          (*headRecords)[0].size() == 4 + names.size() + kValueCount);

    RowCalculator calc(r.run);
    std::vector<dataset::DatasetCell> datasetCells;
    dataset::DatasetRow row;
    std::vector<std::string> scratch;
    ValuesRecord values;
    std::vector<std::string_view> user;
    long rowNumber = 0;
    while (reader.next(cells)) {
        if (cells.size() != header.columns.size()) return;  // refused by the command with the line
        ++rowNumber;
        datasetCells.assign(cells.size(), {});
        for (std::size_t i = 0; i < cells.size(); ++i) datasetCells[i].text = cells[i];
        dataset::readDatasetRow(header, datasetCells, r.dataset, r.run.setting, r.scheme, row);
        Outcome outcome = Outcome::None;
        const std::vector<std::string>& messages =
            dataset::calculateDatasetRow(calc, row, outcome, scratch, values);
        check(outcome == Outcome::Ok || outcome == Outcome::Stopped || outcome == Outcome::Error);
        check(!row.refused || outcome == Outcome::Error);
        // A row that was not calculated says why.
        if (outcome != Outcome::Ok) check(!messages.empty());
        for (const std::string& m : messages) check(!m.empty());
        for (std::size_t i = 0; i < kValueCount; ++i)
            if (kValueColumns[i].type != ValueType::Text) check(!std::isinf(values.number[i]));

        user.clear();
        for (std::size_t i : jsonUser) user.push_back(cells[i]);
        std::string line;
        cli::appendValuesJsonRecord(line, rowNumber, row.name, outcome, messages, values, jsonNames, user);
        check(fuzz::strictUtf8(line) && line.back() == '\n' && line.find('\n') == line.size() - 1);
        const fuzz::JsonObject object(line);
        check(object.ok() && object.size() == 4 + jsonNames.size() + kValueCount);
        check(object.get("name") == fuzz::expectedUtf8(row.name));

        user.clear();
        for (std::size_t i : header.user) user.push_back(cells[i]);
        std::string csv;
        cli::appendValuesCsvRecord(csv, rowNumber, row.name, outcome, messages, values, user);
        check(fuzz::strictUtf8(csv) && csv.size() >= 2 && csv.compare(csv.size() - 2, 2, "\r\n") == 0 &&
              csv.find('\n') == csv.size() - 1 && csv.find('\r') == csv.size() - 2);
        const auto records = fuzz::csvRecords(csv);
        check(records && records->size() == 1 && (*records)[0].size() == 4 + user.size() + kValueCount);
        check((*records)[0][1] == fuzz::expectedCsvText(row.name));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const Run r = optionsFrom(data);
    data += 3;
    size -= 3;
    // fmemopen cannot open an empty buffer; an empty input is the end at once.
    static const char empty = 0;
    std::FILE* in =
        fmemopen(size ? const_cast<std::uint8_t*>(data) : (std::uint8_t*)&empty, size ? size : 1, "rb");
    if (!in) std::abort();
    if (size == 0) std::fgetc(in);
    try {
        readAndCalculate(in, r);
    } catch (const dataset::CsvError& e) {
        // A refusal names its line and says what is wrong.
        check(e.line >= 1 && std::strlen(e.what()) > 0 && fuzz::strictUtf8(e.what()));
    }
    std::fclose(in);
    return 0;
}
