#include "indices.h"

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <optional>
#include <span>

#include "shortest_text.h"
#include "state.h"

namespace velmora {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Total iron as FeO: 2 FeO / Fe2O3 = 2 x 71.844 / 159.69.
constexpr double kFe2O3AsFeO = 0.8998;

double ratio(double num, double den) {
    if (den == 0) return kNaN;
    const double r = num / den;
    return std::isfinite(r) ? r : kNaN;
}

// ---- Exact signs on decimal values
// ---------------------------------------------------------------------------
//
// A quantity is compared with a boundary on the decimal value of its shortest text (a float's 69.2 is
// sixty-nine point two), in integers: each term is m x 10^e with m of at most 36 digits. Where a term would
// not fit (values far outside any rock's range) the comparison falls back to long double.

__extension__ typedef __int128 Int;

Int absInt(Int v) {
    return v < 0 ? -v : v;
}

const Int kLimit = static_cast<Int>(1000000000000000000LL) * 1000000000000000000LL;  // 10^36

struct Dec {
    Int m = 0;
    int e = 0;
    bool ok = false;
};

template <typename T>
Dec decOf(T value) {
    const ShortestDecimal d = shortestDecimal(value);
    return {d.m, d.e, d.ok};
}

Dec neg(Dec a) {
    a.m = -a.m;
    return a;
}

Dec mul(Dec a, Dec b) {
    if (!a.ok || !b.ok) return {};
    if (a.m != 0 && absInt(b.m) >= kLimit / absInt(a.m)) return {};
    return {a.m * b.m, a.e + b.e, true};
}

// The sign of a sum of terms, exactly; nullopt where a term does not fit once brought to the common exponent.
std::optional<int> signOfSum(std::initializer_list<Dec> terms) {
    int low = std::numeric_limits<int>::max();
    for (const Dec& t : terms) {
        if (!t.ok) return std::nullopt;
        if (t.m != 0 && t.e < low) low = t.e;
    }
    Int sum = 0;
    for (const Dec& t : terms) {
        if (t.m == 0) continue;
        Int m = t.m;
        for (int i = t.e; i > low; --i) {
            if (absInt(m) >= kLimit / 10) return std::nullopt;
            m *= 10;
        }
        sum += m;
        if (absInt(sum) >= kLimit * 10) return std::nullopt;
    }
    return sum > 0 ? 1 : sum < 0 ? -1 : 0;
}

int signOf(long double v) {
    return v > 0 ? 1 : v < 0 ? -1 : 0;
}

// A value as the double nearest its shortest text: a float's 3.4 is the double 3.4, not 3.4000000953674316.
double nearDecimal(float v) {
    return decimalDouble(v);
}
double nearDecimal(double v) {
    return v;
}

// Whether a difference computed in doubles from values within an ulp of their decimals decides the sign:
// anything beyond a relative 1e-9 of the magnitudes at hand does (the rounding is some 1e-15); closer to the
// boundary the decimals decide, exactly.
bool decides(double difference, double scale) {
    return std::isfinite(difference) && std::fabs(difference) > 1e-9 * (1 + scale);
}

// A published vertex; its decimal is the shortest text of the double the literal gives (39.2 is "39.2").
struct Vertex {
    double x, y;
};

// The sign of y - line(x) for a polyline whose x rises from vertex to vertex, its end segments continued
// straight.
template <typename X, typename Y>
int sideOfPolyline(std::span<const Vertex> line, X x, Y y) {
    // The segment over x: ordering the nearest doubles of decimals of at most 17 digits orders the decimals.
    const double xd = nearDecimal(x), yd = nearDecimal(y);
    std::size_t i = 0;
    while (i + 2 < line.size() && xd > line[i + 1].x) ++i;
    const Vertex& a = line[i];
    const Vertex& b = line[i + 1];
    const double at = a.y + (b.y - a.y) * (xd - a.x) / (b.x - a.x);
    if (decides(yd - at, std::fabs(yd) + std::fabs(at) + std::fabs(xd))) return yd > at ? 1 : -1;
    // (y - y0)(x1 - x0) - (y1 - y0)(x - x0), expanded into products of two decimals.
    const Dec px = decOf(x), py = decOf(y), x0 = decOf(a.x), y0 = decOf(a.y), x1 = decOf(b.x),
              y1 = decOf(b.y);
    const std::optional<int> s = signOfSum({mul(py, x1), neg(mul(py, x0)), neg(mul(y0, x1)), mul(y0, x0),
                                            neg(mul(y1, px)), mul(y1, x0), mul(y0, px), neg(mul(y0, x0))});
    if (s) return *s;
    return signOf((static_cast<long double>(yd) - a.y) * (static_cast<long double>(b.x) - a.x) -
                  (static_cast<long double>(b.y) - a.y) * (static_cast<long double>(xd) - a.x));
}

// The sign of y - (a + b x + c x^2).
int sideOfQuadratic(double a, double b, double c, float x, double y) {
    const double xd = nearDecimal(x);
    const double at = a + b * xd + c * xd * xd;
    if (decides(y - at, std::fabs(y) + std::fabs(a) + std::fabs(b * xd) + std::fabs(c * xd * xd)))
        return y > at ? 1 : -1;
    const Dec dx = decOf(x);
    const std::optional<int> s =
        signOfSum({decOf(y), neg(decOf(a)), neg(mul(decOf(b), dx)), neg(mul(mul(decOf(c), dx), dx))});
    if (s) return *s;
    const long double X = xd;
    return signOf(static_cast<long double>(y) - (a + b * X + c * X * X));
}

// Irvine & Baragar (1971, Fig. 3B), as tabulated by Rickwood (1989): SiO2 against Na2O + K2O.
constexpr Vertex kAlkalineLine[] = {{39.2, 0}, {40, 0.4}, {43.2, 2}, {45, 2.8}, {48, 4},   {50, 4.75},
                                    {53.7, 6}, {55, 6.4}, {60, 8},   {65, 8.8}, {77.4, 10}};

// Irvine & Baragar (1971, Fig. 2A), as tabulated by Rickwood (1989): the AFM line, here as A against M (per
// cent of A + F + M); F is what remains.
constexpr Vertex kAfmLine[] = {{5, 58.8},    {10, 47.6}, {16.8, 29.6}, {20, 25.4}, {24, 21.4},
                               {27.8, 19.4}, {30, 18.9}, {40, 16.6},   {50, 15}};

// Peccerillo & Taylor (1976, Fig. 2), as tabulated by Rickwood (1989): SiO2 against K2O.
constexpr Vertex kLowKLine[] = {{48, 0.3}, {52, 0.5}, {56, 0.7}, {63, 1}, {70, 1.3}, {78, 1.6}};
constexpr Vertex kHighKLine[] = {{48, 1.2}, {52, 1.5}, {56, 1.8}, {63, 2.4}, {70, 3}};
constexpr Vertex kShoshoniteLine[] = {{48, 1.6}, {52, 2.4}, {56, 3.2}, {63, 4}};

}  // namespace

const char* alkalineSeries(float silica, float totalAlkali) {
    if (!std::isfinite(silica) || !std::isfinite(totalAlkali)) return nullptr;
    return sideOfPolyline(kAlkalineLine, silica, totalAlkali) > 0 ? "alkaline" : "subalkaline";
}

const char* afmSeries(double alkali, double ironAsFeO, double magnesia) {
    const double sum = alkali + ironAsFeO + magnesia;
    if (!(sum > 0) || !std::isfinite(sum) || alkali < 0 || ironAsFeO < 0 || magnesia < 0) return nullptr;
    const double a = 100 * alkali / sum, m = 100 * magnesia / sum;
    // The tholeiitic field is the iron-rich side, below the line in A against M.
    return sideOfPolyline(kAfmLine, m, a) < 0 ? "tholeiitic" : "calc-alkaline";
}

const char* k2oSeries(float silica, double potash) {
    if (!std::isfinite(potash) || !(silica >= 48 && silica <= 78)) return nullptr;
    if (sideOfPolyline(kLowKLine, silica, potash) <= 0) return "low-K";
    if (sideOfPolyline(kHighKLine, silica, potash) <= 0) return "calc-alkaline";
    if (sideOfPolyline(kShoshoniteLine, silica, potash) <= 0) return "high-K calc-alkaline";
    return "shoshonite";
}

const char* frostFeClass(float silica, double feIndex) {
    if (!std::isfinite(silica) || !std::isfinite(feIndex)) return nullptr;
    // FeOtot / (FeOtot + MgO) = 0.486 + 0.0046 SiO2.
    return sideOfQuadratic(0.486, 0.0046, 0, silica, feIndex) > 0 ? "ferroan" : "magnesian";
}

const char* frostMaliClass(float silica, double mali) {
    if (!std::isfinite(silica) || !std::isfinite(mali)) return nullptr;
    if (sideOfQuadratic(-41.86, 1.112, -0.00572, silica, mali) > 0) return "alkalic";
    if (sideOfQuadratic(-44.72, 1.094, -0.00527, silica, mali) > 0) return "alkali-calcic";
    if (sideOfQuadratic(-45.36, 1.0043, -0.00427, silica, mali) > 0) return "calc-alkalic";
    return "calcic";
}

const char* frostAsiClass(double asi, double aNk) {
    if (!std::isfinite(asi) || !std::isfinite(aNk)) return nullptr;
    // Shand's peralkaline rocks (more Na + K than Al) first, whatever their ASI.
    if (aNk < 1) return "peralkaline";
    return asi > 1 ? "peraluminous" : "metaluminous";
}

OxideIndices oxideIndices(const std::array<double, kOxideCount>& wt, TasBasis basis,
                          std::optional<TasPoint> point) {
    OxideIndices r{kNaN, kNaN, kNaN,    kNaN,    kNaN,    kNaN,    kNaN,    kNaN,
                   kNaN, kNaN, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    double k = volatileFreeFactor(wt);
    if (basis == TasBasis::AsAnalysed) {
        double sum = 0;
        for (double v : wt) sum += v;
        k = sum > 0 && std::isfinite(sum) ? 100 / sum : 0;
    }
    if (!(k > 0)) return r;
    const double al = wt[Al2O3] * k, fe3 = wt[Fe2O3] * k, fe2 = wt[FeO] * k, mg = wt[MgO] * k,
                 ca = wt[CaO] * k, na = wt[Na2O] * k, po = wt[K2O] * k;
    const double feot = fe2 + kFe2O3AsFeO * fe3;

    // Molar proportions with the program's molecular weights.
    const auto& mw = kMolecularWeight;
    const double nMg = mg / mw[MgO], nFe2 = fe2 / mw[FeO], nFe = nFe2 + 2 * fe3 / mw[Fe2O3],
                 nAl = al / mw[Al2O3], nCa = ca / mw[CaO], nNa = na / mw[Na2O], nK = po / mw[K2O],
                 nP = wt[P2O5] * k / mw[P2O5];

    r.mgNumber = ratio(100 * nMg, nMg + nFe2);
    r.mgNumberTotalFe = ratio(100 * nMg, nMg + nFe);
    r.feOtMgO = ratio(feot, mg);
    r.solidification = ratio(100 * mg, mg + fe2 + fe3 + na + po);
    r.aCnk = ratio(nAl, nCa + nNa + nK);
    r.aNk = ratio(nAl, nNa + nK);
    r.feIndex = ratio(feot, feot + mg);
    r.mali = na + po - ca;
    // Apatite's lime taken out: 10/3 CaO per P2O5, Frost et al.'s 1.67 Ca per P.
    const double asiDen = nCa - 3.34 * nP + nNa + nK;
    r.asi = asiDen > 0 ? ratio(nAl, asiDen) : kNaN;

    if (!point) point = tasPointOf(wt, basis);
    // Wright (1969): where SiO2 > 50 and 1 < K2O/Na2O < 2.5 the alkalis are taken as 2 Na2O.
    double alkali = na + po;
    if (point && point->silica > 50 && po > na && po < 2.5 * na) alkali = 2 * na;
    const double arDen = al + ca - alkali;
    r.alkalinityRatio = arDen > 0 ? ratio(al + ca + alkali, arDen) : kNaN;

    r.asiClass = frostAsiClass(r.asi, r.aNk);
    if (point) {
        r.alkalineSeries = alkalineSeries(point->silica, point->alkali);
        if (r.alkalineSeries && std::strcmp(r.alkalineSeries, "subalkaline") == 0)
            r.afmSeries = afmSeries(na + po, feot, mg);
        r.k2oSeries = k2oSeries(point->silica, po);
        r.feClass = frostFeClass(point->silica, r.feIndex);
        r.maliClass = frostMaliClass(point->silica, r.mali);
    }
    return r;
}

NormIndices normIndices(const CipwNorm& n, bool alternateNorm) {
    // The norm weighs its ferromagnesian minerals with one Mg/(Mg + Fe) ratio; the weight of a magnesian end
    // member is its share of the mineral's formula weight.
    const double mg = n.mgNumber;
    auto magnesian = [mg](double mgWeight, double feWeight) {
        const double w = mgWeight * mg + feWeight * (1 - mg);
        return w > 0 ? mgWeight * mg / w : 0.0;
    };
    NormIndices r{};
    r.differentiation = n.quartz + n.orthoclase + n.albite + n.nepheline + n.leucite + n.kaliophilite;
    // Poldervaart & Parker (1964): anorthite, magnesian diopside (CaMgSi2O6, 2.1570577 times its MgSiO3),
    // forsterite and enstatite recast as forsterite (Mg2SiO4 / 2 MgSiO3 = 0.7007616).
    r.crystallisation = n.anorthite + n.diopside * magnesian(217, 248) + n.olivine * magnesian(141, 204) +
                        0.7007616 * n.hypersthene * magnesian(100, 132);
    r.salic = n.quartz + n.corundum + n.orthoclase + n.albite + n.anorthite + n.leucite + n.nepheline +
              n.kaliophilite + n.mullite;
    r.femic = n.diopside + n.hypersthene + n.olivine + n.acmite + n.wollastonite + n.ilmenite + n.sphene +
              n.rutile + n.apatite + n.calcite + n.perovskite + n.calciumOrthosilicate +
              n.potassiumMetasilicate + n.sodiumMetasilicate + n.hercynite +
              (alternateNorm ? n.hematite : n.magnetite + n.hematite);
    return r;
}

}  // namespace velmora
