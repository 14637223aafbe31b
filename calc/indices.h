// The field's indices and magma series of an analysis, for the values record: Mg#, the differentiation,
// solidification and crystallisation indices, the alkalinity ratio, the normative salic and femic sums, A/CNK
// and A/NK, the Fe-index, MALI and ASI of Frost et al. (2001), and the series and classes read from them.
//
// Every wt% quantity is taken on one basis, the one the record's TAS point is placed on (volatile-free by
// default), so a class agrees with the point's place on its diagram; ratios do not depend on it. Iron is the
// calculation's own FeO and Fe2O3 (after a data set's iron scheme); total iron as FeO is FeO + 0.8998 Fe2O3.
//
// A point on a boundary belongs to the field below it: on the lines that rise with silica (Irvine & Baragar's
// alkaline line, Peccerillo & Taylor's lines, Frost et al.'s Fe-index and MALI curves) that is the field on
// the higher-silica side, as on the TAS diagrams. On the AFM line a point is calc-alkaline, at ASI 1 or A/NK
// 1 metaluminous. The comparisons are exact on the decimal value each quantity is written with (its shortest
// text), as the TAS fields are found. Every class but the alkaline series is the field its diagram for data
// sets (diagram_set.h) draws the point in: the boundaries and that rule are kept there, once.
#pragma once

#include <array>
#include <optional>

#include "oxides.h"
#include "tas_point.h"

namespace velmora {

struct CipwNorm;

// Indices from the oxides; NaN where a ratio has no value (a zero denominator, or the alkalinity ratio's
// denominator not positive). Classes are null where none applies.
struct OxideIndices {
    double mgNumber;             // 100 Mg / (Mg + Fe2+), molar
    double mgNumberTotalFe;      // 100 Mg / (Mg + Fe), all iron as Fe2+, molar
    double feOtMgO;              // (FeO + 0.8998 Fe2O3) / MgO, wt (Miyashiro 1974)
    double solidification;       // Kuno (1959)
    double alkalinityRatio;      // Wright (1969)
    double aCnk, aNk;            // molar Al2O3 / (CaO + Na2O + K2O), Al2O3 / (Na2O + K2O)
    double feIndex;              // FeOt / (FeOt + MgO), wt (Frost et al. 2001)
    double mali;                 // Na2O + K2O - CaO, wt% on the basis
    double asi;                  // molar Al2O3 / (CaO - 3.34 P2O5 + Na2O + K2O)
    const char* alkalineSeries;  // "alkaline", "subalkaline"
    const char* afmSeries;       // "tholeiitic", "calc-alkaline" (subalkaline rows only)
    const char* k2oSeries;       // "low-K", "calc-alkaline", "high-K calc-alkaline", "shoshonite"
    const char* feClass;         // "ferroan", "magnesian"
    const char* maliClass;       // "alkalic", "alkali-calcic", "calc-alkalic", "calcic"
    const char* asiClass;        // "peraluminous", "metaluminous", "peralkaline"
};

// The indices of an analysis as calculated (wt%, OxideId order), on the basis. The diagrams' silica and the
// TAS point are `point` where given (the record's own point: the window's, as it shows it, for AsAnalysed),
// else the analysis' point on the basis.
OxideIndices oxideIndices(const std::array<double, kOxideCount>& wt, TasBasis basis,
                          std::optional<TasPoint> point = std::nullopt);

struct NormIndices {
    double differentiation;  // Thornton & Tuttle (1960): q + or + ab + ne + lc + kp
    double crystallisation;  // Poldervaart & Parker (1964): an + Mg-di + fo + 0.7007616 en
    double salic, femic;     // the CIPW groups
};

// The indices of the calculated norm (weight percent, after scaling). With the alternate norm the ferric iron
// is counted once, as iron metal.
NormIndices normIndices(const CipwNorm& norm, bool alternateNorm);

// The classes on their own, for a point given as the record gives it.
const char* alkalineSeries(float silica, float totalAlkali);
const char* afmSeries(double alkali, double ironAsFeO, double magnesia);  // wt, any common scale
const char* k2oSeries(float silica, double potash);                       // null outside SiO2 48-78
const char* frostFeClass(float silica, double feIndex);
const char* frostMaliClass(float silica, double mali);
const char* frostAsiClass(double asi, double aNk);

}  // namespace velmora
