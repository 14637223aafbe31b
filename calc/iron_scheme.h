// The iron oxidation schemes of the field, for data sets whose analyses give iron in one form or in a ratio of
// their own: each re-splits the analysis's total iron between Fe2O3 and FeO and conserves it (as FeO,
// FeOT = FeO + 0.8998 x Fe2O3, 0.8998 = 2 x 71.844 / 159.688).
//
// - Le Maitre (1976), Contrib. Mineral. Petrol. 56: 181-189: FeO / (FeO + Fe2O3) by mass from SiO2 and Na2O + K2O,
//   volcanic 0.93 - 0.0042 SiO2 - 0.022 (Na2O + K2O), plutonic 0.88 - 0.0016 SiO2 - 0.027 (Na2O + K2O), at least 0.
// - Middlemost (1989), Chem. Geol. 77: 19-26: Fe2O3 / FeO by the Le Bas et al. (1986) TAS field of the analysis
//   recalculated to 100 % free of volatiles: the point and field the values record places (on its TAS
//   basis), so that the record's field and its iron agree (RowCalculator recalculates a row whose re-split
//   iron moved its point into another field).
// - A fixed Fe2O3 / (Fe2O3 + FeO) by mass.
//
// Unlike the window's "Adjust Fe Ratio" step, which splits the sum of the two oxide weights, these conserve iron.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "number_text.h"
#include "oxides.h"
#include "tas_layout_data.h"
#include "tas_point.h"

namespace velmora {

struct WindowModel;

struct FeScheme {
    enum Kind { None, LeMaitreVolcanic, LeMaitrePlutonic, Middlemost, Ratio } kind = None;
    double ratio = 0;  // Ratio: Fe2O3 / (Fe2O3 + FeO) by mass, 0 to 1
};

// "le-maitre-volcanic", "le-maitre-plutonic", "middlemost", "ratio=R" (0 <= R <= 1), or "none".
std::optional<FeScheme> parseFeScheme(std::string_view text);

struct IronSplit {
    double fe2o3 = 0;  // wt%
    double feo = 0;    // wt%
};

inline constexpr double kFe2O3AsFeO = 0.8998;

// FeO / (FeO + Fe2O3) by mass that the scheme gives for the analysis (wt%, OxideId order). Middlemost reads
// the Le Bas field of the analysis's point on `basis`, or `*field` when given (nullptr: outside every field).
double schemeFerrousShare(const FeScheme& scheme, const std::array<double, kOxideCount>& wt,
                          TasBasis basis = TasBasis::VolatileFree, const TasField* const* field = nullptr);
// The Le Bas field Middlemost's ratio is read from, for the analysis's point on the basis.
const TasField* middlemostField(const std::array<double, kOxideCount>& wt, TasBasis basis);

// The analysis's total iron split by the mass share r = FeO / (FeO + Fe2O3):
// FeO = FeOT r / (r + 0.8998 (1 - r)), Fe2O3 = FeO (1 - r) / r (r = 0: all iron as Fe2O3 = FeOT / 0.8998).
IronSplit splitIron(double fe2o3, double feo, double ferrousShare);

// Re-splits the iron of the analysis typed in the window's oxide fields (read as the window reads them) and
// writes the two iron fields back in full. Does nothing without a scheme, or without iron. `basis` and
// `field` as for schemeFerrousShare.
void applyFeScheme(const FeScheme& scheme, WindowModel& model, const NumberLocale& locale,
                   TasBasis basis = TasBasis::VolatileFree, const TasField* const* field = nullptr);

}  // namespace velmora
