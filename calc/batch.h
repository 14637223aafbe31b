// Analyses one after another as the headless front ends run them: every row on a window as it stands right after
// start-up, the run's options on its check boxes, the dialogs answered from a script. One RowCalculator is reused
// for every row of a worker, so that a data set costs no more than its calculations.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calculator.h"
#include "iron_scheme.h"
#include "scripted_interaction.h"
#include "values.h"

namespace velmora {

struct RunOptions {
    Setting setting = Setting::Plutonic;  // for rows that name none
    bool addWater = false;                // chkAdd
    bool autoPressure = false;            // chkSat
    bool adjustFe = false;                // chkFE
    bool alternateNorm = false;           // the program started with "/t"
    bool feSeparation = false;            // chkFeSep; only with the alternate norm
    // The answer to the Fe2O3/(Fe2O3+FeO) input box: nullopt answers the box's own proposal, "" cancels.
    std::optional<std::string> feRatio;
    FeScheme feScheme;                           // applied to the typed analysis before the calculation
    TasBasis tasBasis = TasBasis::VolatileFree;  // the values record's TAS point (and Middlemost's field)
    NumberLocale locale;
    bool texts = true;  // false: only values (no result labels, no tidied oxide fields)
    // The values record's columns the caller keeps; work that only the others need is not done.
    ValueSelection values = allValues();
};

// One analysis as typed: the raw text of each of the 17 input fields (txtSi .. txtDm, in Ctl order). A field
// without a value keeps its start-up text (oxides empty, "1000", "1.0", "0", "1.0").
struct RowInput {
    std::array<std::optional<std::string_view>, kFieldCount> field;
    std::optional<Setting> setting;  // nullopt: the run's setting
    // Fields whose value a reader already has (bit k for field k), as value[k]: exactly the float
    // NumberFromText gives for the field's text with '.' as the decimal mark, so that it is not read again.
    std::uint32_t known = 0;
    std::array<float, kFieldCount> value{};
    // Known fields given by a number only (bit k for field k): field[k] holds a stand-in, not the number's
    // text, which is the shortest text of exact[k] and is written only where a step reads it.
    std::uint32_t untexted = 0;
    std::array<double, kFieldCount> exact{};
    // A reader that split the row's total iron by Middlemost (1989) itself: the analysis it split (wt%,
    // OxideId order; Fe2O3 0, FeO the total as FeO) and the Le Bas field whose ratio it used.
    struct MiddlemostSplit {
        std::array<double, kOxideCount> wt{};
        const TasField* field = nullptr;
    };
    std::optional<MiddlemostSplit> middlemost;

    void clear() {
        field.fill(std::nullopt);
        setting.reset();
        known = 0;
        untexted = 0;
        middlemost.reset();
    }
};

// The iron a row was calculated with when the reader's Middlemost split was redone by the ratio of the
// record's own field.
struct FieldResplit {
    IronSplit iron;
    const TasField* field = nullptr;  // nullptr: outside every field
};

class RowCalculator {
public:
    explicit RowCalculator(RunOptions options);
    RowCalculator(const RowCalculator&) = delete;
    RowCalculator& operator=(const RowCalculator&) = delete;

    // Calculates one row; the results stay readable until the next call.
    void run(const RowInput& row);

    const Calculator& calculator() const { return calc_; }
    Outcome outcome() const { return calc_.outcome; }
    // Every message box text and input-box prompt of the row, in order.
    const std::vector<std::string>& messages() const { return ui_.shown; }
    void values(ValuesRecord& out) const { fillValues(calc_, out, options_.tasBasis, options_.values); }
    // Set when the last row's reader split was redone by the ratio of the record's field.
    const std::optional<FieldResplit>& fieldResplit() const { return resplit_; }
    const RunOptions& options() const { return options_; }

private:
    void calculate(const RowInput& row, const TasField* const* field);
    std::optional<const TasField*> placedField() const;
    void recheckReaderSplit(const RowInput& row);

    RunOptions options_;
    ScriptedInteraction ui_;
    Calculator calc_;
    WindowModel startUp_;                  // the window right after start-up, with the options' check boxes
    const TasField* usedField_ = nullptr;  // the Le Bas field Middlemost's ratio was taken from
    std::optional<FieldResplit> resplit_;
    RowInput again_;                   // the row with the re-split iron
    std::string fe2o3Text_, feoText_;  // the re-split iron's texts, which again_ points to
};

// "plutonic" or "volcanic", in any case.
std::optional<Setting> parseSetting(std::string_view text);
std::string_view settingName(Setting s);  // "plutonic" / "volcanic"
// "ok", "stopped" (also before any calculation), "error".
std::string_view statusText(Outcome o);

}  // namespace velmora
