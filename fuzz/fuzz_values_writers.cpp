// The values writers of velmora-cli (values and values-jsonl) on any name, messages, texts and numbers: each
// record is strict UTF-8; the JSON line is one JSON object with every column, the CSV row as many RFC 4180
// fields as its header and one line; texts come back as written (bytes outside UTF-8 as Latin-1; in the CSV
// row, control characters but tab as their escapes) and numbers as the same value.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "output_checks.h"
#include "records.h"

namespace {

using namespace velmora;

void check(bool ok) {
    if (!ok) std::abort();
}

// A written number reads back to the value (of its own width); nothing, or null, for no value.
void checkNumber(const std::string& written, double v, ValueType type, bool json) {
    if (!std::isfinite(v)) return check(written == (json ? "null" : ""));
    if (type == ValueType::Flag) return check(written == (v != 0 ? "true" : "false"));
    check(!written.empty() && written.find_first_not_of("0123456789.-+e") == std::string::npos);
    const double back = std::strtod(written.c_str(), nullptr);
    if (type == ValueType::Double)
        check(back == v || (back == 0 && v == 0));
    else
        check(static_cast<float>(back) == static_cast<float>(v));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const long row = in.ConsumeIntegral<long>();
    const auto outcome = in.PickValueInArray({Outcome::Ok, Outcome::Stopped, Outcome::Error});
    const std::string name = in.ConsumeRandomLengthString(64);
    std::vector<std::string> messages(in.ConsumeIntegralInRange(0, 3));
    for (std::string& m : messages) m = in.ConsumeRandomLengthString(64);
    std::vector<std::string> texts;
    texts.reserve(kValueCount);
    ValuesRecord v;
    for (std::size_t i = 0; i < kValueCount; ++i) {
        if (kValueColumns[i].type == ValueType::Text) {
            v.number[i] = NAN;
            if (in.ConsumeBool())
                texts.push_back(in.ConsumeRandomLengthString(32));
            else
                texts.emplace_back();
            if (!texts.back().empty() || in.ConsumeBool()) v.text[i] = texts.back();
        } else if (kValueColumns[i].type == ValueType::Flag) {
            v.number[i] = in.PickValueInArray({0.0, 1.0, static_cast<double>(NAN)});
        } else {
            const auto bits = in.ConsumeIntegral<std::uint64_t>();
            v.number[i] = kValueColumns[i].type == ValueType::Double
                              ? std::bit_cast<double>(bits)
                              : std::bit_cast<float>(static_cast<std::uint32_t>(bits));
        }
    }

    std::string line;
    cli::appendValuesJsonRecord(line, row, name, outcome, messages, v);
    check(fuzz::strictUtf8(line) && line.back() == '\n' && line.find('\n') == line.size() - 1);
    const fuzz::JsonObject object(line);
    check(object.ok() && object.size() == 4 + kValueCount);
    check(object.get("row") == std::to_string(row) && object.get("name") == fuzz::expectedUtf8(name));
    for (std::size_t i = 0; i < kValueCount; ++i) {
        const auto cell = object.get(kValueColumns[i].name);
        check(cell.has_value());
        if (kValueColumns[i].type != ValueType::Text)
            checkNumber(*cell, v.number[i], kValueColumns[i].type, true);
        else if (v.text[i].data())
            check(*cell == fuzz::expectedUtf8(v.text[i]));
        else
            check(*cell == "null");
    }

    std::string csv;
    cli::appendValuesCsvHeader(csv);
    cli::appendValuesCsvRecord(csv, row, name, outcome, messages, v);
    check(fuzz::strictUtf8(csv));
    const auto records = fuzz::csvRecords(csv);
    check(records && records->size() == 2 && (*records)[0].size() == (*records)[1].size() &&
          (*records)[1].size() == 4 + kValueCount);
    const std::vector<std::string>& cells = (*records)[1];
    check(cells[0] == std::to_string(row) && cells[1] == fuzz::expectedCsvText(name));
    // One record a line: no control character but tab is written raw.
    for (char ch : csv.substr(0, csv.size() - 2))
        check(static_cast<unsigned char>(ch) >= 0x20 || ch == '\t' || ch == '\r' || ch == '\n');
    check(std::count(csv.begin(), csv.end(), '\n') == 2 && std::count(csv.begin(), csv.end(), '\r') == 2);
    for (std::size_t i = 0; i < kValueCount; ++i) {
        if (kValueColumns[i].type != ValueType::Text)
            checkNumber(cells[4 + i], v.number[i], kValueColumns[i].type, false);
        else
            check(cells[4 + i] == fuzz::expectedCsvText(v.text[i]));
    }
    return 0;
}
