#include "batch.h"

#include <cstdint>
#include <utility>

namespace velmora {

RowCalculator::RowCalculator(RunOptions options)
    : options_(std::move(options)), ui_(options_.feRatio), calc_(ui_, options_.alternateNorm, options_.locale) {
    calc_.texts = options_.texts;
    calc_.ClearAll();
    calc_.model.chkAdd = options_.addWater;
    calc_.model.chkSat = options_.autoPressure;
    calc_.model.chkFE = options_.adjustFe;
    calc_.model.chkFeSep = options_.alternateNorm && options_.feSeparation;
    startUp_ = calc_.model;
}

void RowCalculator::run(const RowInput& row) {
    ui_.shown.clear();
    // Back to the start-up window; assignment reuses each text's storage.
    // Without texts only the input fields are read.
    if (options_.texts) calc_.model = startUp_;
    calc_.tas = TasPointList{};
    std::uint32_t given = 0;
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        if (row.field[i]) {
            calc_.model.text[i].assign(row.field[i]->data(), row.field[i]->size());
            given |= 1u << i;
        } else if (!options_.texts) {
            calc_.model.text[i] = startUp_.text[i];
        }
    }
    calc_.model.optPlut = row.setting.value_or(options_.setting) == Setting::Plutonic;
    applyFeScheme(options_.feScheme, calc_.model, options_.locale);
    // A known value stands for its text only while the text is as given and read with a decimal point.
    if (row.known && options_.feScheme.kind == FeScheme::None && options_.locale.decimal == '.') {
        calc_.knownFields = row.known & given;
        calc_.fieldValue = row.value;
    }
    calc_.Calculate();
    calc_.knownFields = 0;
}

std::optional<Setting> parseSetting(std::string_view text) {
    auto is = [&](std::string_view word) {
        if (text.size() != word.size()) return false;
        for (std::size_t i = 0; i < word.size(); ++i) {
            char ch = text[i];
            if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
            if (ch != word[i]) return false;
        }
        return true;
    };
    if (is("plutonic")) return Setting::Plutonic;
    if (is("volcanic")) return Setting::Volcanic;
    return std::nullopt;
}

std::string_view settingName(Setting s) { return s == Setting::Plutonic ? "plutonic" : "volcanic"; }

std::string_view statusText(Outcome o) {
    switch (o) {
        case Outcome::Ok: return "ok";
        case Outcome::Stopped: return "stopped";
        case Outcome::Error: return "error";
        case Outcome::None: break;
    }
    return "stopped";
}

}  // namespace velmora
