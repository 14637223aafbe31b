#include "tas_point.h"

#include <cmath>
#include <limits>

#include "state.h"

namespace velmora {

std::optional<TasBasis> parseTasBasis(std::string_view text) {
    if (text == "volatile-free") return TasBasis::VolatileFree;
    if (text == "as-analysed") return TasBasis::AsAnalysed;
    return std::nullopt;
}

std::string_view tasBasisName(TasBasis basis) {
    return basis == TasBasis::AsAnalysed ? "as-analysed" : "volatile-free";
}

double volatileFreeFactor(const std::array<double, kOxideCount>& wt) {
    double sum = 0;
    for (OxideId id : {SiO2, TiO2, Al2O3, Fe2O3, FeO, MnO, MgO, CaO, Na2O, K2O, P2O5}) sum += wt[id];
    return sum > 0 && std::isfinite(sum) ? 100 / sum : 0;
}

std::optional<TasPoint> tasPointOf(const std::array<double, kOxideCount>& wt, TasBasis basis) {
    double k = volatileFreeFactor(wt);
    if (basis == TasBasis::AsAnalysed) {
        // As the calculation takes it: the thirteen oxides brought to 100 %, water and CO2 included.
        double sum = 0;
        for (double v : wt) sum += v;
        k = sum > 0 && std::isfinite(sum) ? 100 / sum : 0;
    }
    if (k <= 0) return std::nullopt;
    const double silica = wt[SiO2] * k, alkali = (wt[Na2O] + wt[K2O]) * k;
    constexpr double kMax = std::numeric_limits<float>::max();
    if (!std::isfinite(silica) || !std::isfinite(alkali) || std::fabs(silica) > kMax ||
        std::fabs(alkali) > kMax)
        return std::nullopt;
    return TasPoint{static_cast<float>(silica), static_cast<float>(alkali)};
}

std::optional<TasPoint> tasPointOf(const AnalysisState& state, TasBasis basis) {
    if (!state.classes.tasPoint) return std::nullopt;
    if (basis == TasBasis::AsAnalysed) return TasPoint{state.classes.tasSilica, state.classes.tasTotalAlkali};
    std::array<double, kOxideCount> wt{};
    for (std::size_t i = 0; i < kOxideCount; ++i) wt[i] = state.oxides.wt[i];
    return tasPointOf(wt, basis);
}

}  // namespace velmora
