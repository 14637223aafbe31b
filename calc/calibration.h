// The calibration range of every model the calculation applies, as its source states it, and the check of one
// calculated analysis against those ranges and against what a melt can physically be. The numbers of the
// calculation are never changed here: a result outside its range is said to be so, beside it.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "state.h"

namespace velmora {

enum class RangeModel : std::size_t {
    Liquidus,
    Shaw,            // Shaw (1972) melt viscosity, with its residual-melt form below the liquidus
    ShawEffective,   // the crystal and bubble size correction added to the Shaw logarithm
    BottingaWeill,   // Bottinga & Weill (1972) melt viscosity
    EinsteinRoscoe,  // the Einstein-Roscoe factor of the Bottinga & Weill effective viscosity
    WaterSolubility,
    Density,    // partial molar volumes: melt and particle density
    Expansion,  // the oxides' and minerals' expansion terms
    Count
};
inline constexpr std::size_t kRangeModelCount = static_cast<std::size_t>(RangeModel::Count);

// Where no source is named, or a source states no range, `range` says "no range stated in the source" and no
// bound of composition, temperature, pressure, water or crystal content is checked: none is invented.
struct ModelRange {
    std::string_view key;      // column `<key>_in_range`; the name velmora-plot --range takes
    std::string_view name;     // the model as the notes name it
    std::string_view source;   // the publication, or what the program uses where none is named
    std::string_view range;    // the range as the source states it
    std::string_view cited;    // page or table of the statement; empty where there is none
    std::string_view checked;  // what each row is checked for
};
extern const std::array<ModelRange, kRangeModelCount> kModelRanges;

inline constexpr std::string_view kNoRangeStated = "no range stated in the source";

// Physical bounds of a melt, whatever the model: above 1e12 Pa s a melt no longer flows as one (the glass
// transition), and a silicate melt's density lies within 2000-4000 kg/m3.
inline constexpr double kGlassTransitionLog10PaS = 12;
inline constexpr double kMinMeltDensity = 2000, kMaxMeltDensity = 4000;  // kg/m3

// Shaw (1972, abstract, p. 870) compared the method with measured viscosities "from the order of one poise"
// upwards: one poise is 0.1 Pa s.
inline constexpr double kShawLeastLog10PaS = -1;

enum class InRange : signed char { NotComputed = -1, No = 0, Yes = 1 };

struct RangeCheck {
    std::array<InRange, kRangeModelCount> in{};
    // What is outside, per model, and all of them in model order; each part "<model>: <what> <value> <bound>",
    // joined with "; ".
    std::array<std::string, kRangeModelCount> notes;
    std::string allNotes;
    bool computed = false;  // any model was reached

    InRange operator[](RangeModel m) const { return in[static_cast<std::size_t>(m)]; }
    const std::string& notesOf(RangeModel m) const { return notes[static_cast<std::size_t>(m)]; }
};

// Checks the models the calculation reached (state.reached); the others are NotComputed.
void checkRanges(const AnalysisState& s, RangeCheck& out);

const ModelRange* findModelRange(std::string_view key);

// The check of the last calculation that ended on this thread (null before any): for a caller that meets a
// data set's rows only as they come out of a reader that calculates them, such as velmora-plot's figure,
// drawn point by point. Valid until the next calculation on this thread, while its calculator lives.
const RangeCheck* lastRangeCheck();
void setLastRangeCheck(const RangeCheck* check);

}  // namespace velmora
