// The physical-property labels of whole calculations on the example rocks at five sets of conditions,
// against independently computed expectations (tests/data/examples.csv and examples.jsonl).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "calculator.h"

using namespace velmora;

namespace {

// Message boxes are answered with OK, so normalisation notices do not stop a run. An input box
// marks the test as failed, because its answer would alter the analysis and the comparison would
// mean nothing.
class AnswerOk : public Interaction {
public:
    MsgResult message(const std::string&, MsgIcon, MsgButtons, const std::string&) override {
        return MsgResult::Ok;
    }
    std::string inputBox(const std::string& prompt, const std::string&, const std::string&) override {
        ADD_FAILURE() << "unexpected input box: " << prompt;
        return {};
    }
};

// A file that cannot be opened gives an empty list, which the size check at the start of the test
// turns into a failure.
std::vector<std::string> lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.push_back(line);
    return out;
}

// Cells are split at each comma with no support for quotes, so a value in the data must not
// contain a comma.
std::vector<std::string> cells(const std::string& line) {
    std::vector<std::string> out;
    std::stringstream ss(line);
    for (std::string cell; std::getline(ss, cell, ',');) out.push_back(cell);
    // getline yields no cell after a final comma: "a,b," would give two cells. This adds the empty
    // third one and keeps the column count right.
    if (!line.empty() && line.back() == ',') out.emplace_back();
    return out;
}

// The string value of "key" inside the "labels" object of one JSON line (the file's escapes: \" \\ \r \n).
std::string label(const std::string& json, const std::string& key) {
    // The search for the key starts at the labels object, so an equal key earlier in the line is
    // not taken. The match needs exactly one space after the colon.
    const std::size_t labels = json.find("\"labels\"");
    std::size_t i = json.find("\"" + key + "\": \"", labels);
    if (labels == std::string::npos || i == std::string::npos) return "<missing>";
    std::string out;
    // The 5 covers the characters around the key: its two quotes, the colon, the space and the
    // opening quote of the value.
    for (i += key.size() + 5; i < json.size() && json[i] != '"'; ++i) {
        if (json[i] != '\\') {
            out.push_back(json[i]);
            continue;
        }
        const char e = json[++i];
        out.push_back(e == 'r' ? '\r' : e == 'n' ? '\n' : e);
    }
    return out;
}

TEST(PropertiesGolden, ExampleRocksAtFiveConditions) {
    const std::string dir = VELMORA_TEST_DATA;
    const auto csv = lines(dir + "/examples.csv");
    const auto expected = lines(dir + "/examples.jsonl");
    ASSERT_GT(csv.size(), 1u);
    // The CSV has a header and the JSON lines do not, so CSV row 1 belongs to expected entry 0.
    ASSERT_EQ(csv.size() - 1, expected.size());

    // The order must follow CSV columns 1 to 17; txtTemp at index 13, for example, reads cell 14.
    const Ctl fields[] = {Ctl::txtSi,  Ctl::txtTi,   Ctl::txtAl,   Ctl::txtF3,  Ctl::txtF2, Ctl::txtMn,
                          Ctl::txtMg,  Ctl::txtCa,   Ctl::txtNa,   Ctl::txtK,   Ctl::txtPh, Ctl::txtH,
                          Ctl::txtCo2, Ctl::txtTemp, Ctl::txtPres, Ctl::txtPhi, Ctl::txtDm};
    const Ctl checked[] = {Ctl::labBden, Ctl::labPden, Ctl::labTex, Ctl::labVes, Ctl::labLiquid, Ctl::labS,
                           Ctl::labSe,   Ctl::labBw,   Ctl::labBwe, Ctl::labCTE, Ctl::labRes};
    for (std::size_t row = 1; row < csv.size(); ++row) {
        const auto cell = cells(csv[row]);
        ASSERT_EQ(cell.size(), 19u) << csv[row];
        SCOPED_TRACE(testing::Message()
                     << "row " << row << " " << cell[0] << " " << cell[18] << " T=" << cell[14]);
        AnswerOk ui;
        Calculator calc{ui};
        for (std::size_t i = 0; i < 17; ++i) calc.model[fields[i]] = cell[i + 1];
        // Any setting other than the exact word "volcanic" counts as plutonic.
        calc.model.optPlut = cell[18] != "volcanic";
        calc.Calculate();
        ASSERT_EQ(calc.outcome, Outcome::Ok);
        for (Ctl l : checked)
            EXPECT_EQ(calc.model[l], label(expected[row - 1], std::string(controlName(l)))) << controlName(l);
    }
}

}  // namespace
