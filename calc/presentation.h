// The window's result texts, written from the calculated values: every result label's caption and display format
// lives here. The calculation calls each piece as soon as its values exist, so that a calculation that stops or
// faults part-way leaves the labels of the steps it did not reach as they were; data-set runs that want only the
// values skip them all (Calculator::texts).
#pragma once

#include <array>
#include <string>

#include "calibration.h"
#include "window_model.h"

namespace velmora {

class Calculator;

void showExcessWater(Calculator& c);    // labHxs
void showNorm(Calculator& c);           // the nineteen norm labels and the captions the norm renames
void showExpansion(Calculator& c);      // labCTE
void showFelsicRatios(Calculator& c);   // Label36, labXq, labXp
void showShand(Calculator& c);          // labShand
void showRockName(Calculator& c);       // labIUGS; for an ultramafic rock also Label36, labXq, labXp
void showDensities(Calculator& c);      // labPden, labBden
void showTexture(Calculator& c);        // labTex, labVes
void showLiquidus(Calculator& c);       // labLiquid
void showBottingaWeill(Calculator& c);  // labBw, labBwe
void showShaw(Calculator& c);           // labS, labSe
void showAnalysesCount(Calculator& c);  // labRes

// The marks of results outside their model's range: a sign after each label that shows such a value, whose
// tooltip says what is outside. An effective viscosity is its melt viscosity corrected, so it is marked for
// either model. The labels' own texts stay as they are.
inline constexpr std::array<Ctl, 8> kRangeMarkLabels = {Ctl::labHxs, Ctl::labPden, Ctl::labLiquid, Ctl::labS,
                                                        Ctl::labSe,  Ctl::labBw,   Ctl::labBwe,    Ctl::labCTE};
std::string rangeMarkTip(const RangeCheck& r, Ctl label);  // empty where nothing is outside
inline constexpr const char* kRangeMarkSign = "\u2020";          // a dagger, as for a table's footnote

}  // namespace velmora
