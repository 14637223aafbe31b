// The point a data set places on the TAS diagrams. The IUGS rule (Le Bas et al. 1986; Le Maitre et al. 2002)
// places an analysis recalculated to 100 % free of volatiles, and the data-set paths follow it; the window
// plots its analyses as calculated, water and CO2 included, and a data set can ask for that point instead.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "oxides.h"

namespace velmora {

struct AnalysisState;

enum class TasBasis {
    VolatileFree,  // SiO2 and Na2O + K2O of the analysis without H2O and CO2, recalculated to 100 %
    AsAnalysed,    // the window's point: SiO2 and Na2O + K2O of the analysis as calculated
};

// "volatile-free" or "as-analysed".
std::optional<TasBasis> parseTasBasis(std::string_view text);
std::string_view tasBasisName(TasBasis basis);

struct TasPoint {
    float silica = 0;  // wt%
    float alkali = 0;  // Na2O + K2O wt%
};

// The factor that brings the eleven oxides other than H2O and CO2 to 100 % (0 when they add up to nothing).
double volatileFreeFactor(const std::array<double, kOxideCount>& wt);

// The point of a typed analysis (wt%, OxideId order) on the basis (AsAnalysed: brought to 100 % with its
// water and CO2, as the calculation normalises it); nullopt when the sum is not positive or a value is not
// finite.
std::optional<TasPoint> tasPointOf(const std::array<double, kOxideCount>& wt, TasBasis basis);

// The point of the calculated analysis on the basis (the window's own point for AsAnalysed); nullopt before
// the calculation placed one.
std::optional<TasPoint> tasPointOf(const AnalysisState& state, TasBasis basis);

}  // namespace velmora
