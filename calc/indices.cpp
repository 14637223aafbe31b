#include "indices.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <span>

#include "diagram_set.h"
#include "exact_side.h"
#include "iron_scheme.h"
#include "shortest_text.h"
#include "state.h"

namespace velmora {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

double ratio(double num, double den) {
    if (den == 0) return kNaN;
    const double r = num / den;
    return std::isfinite(r) ? r : kNaN;
}

// A value as the double nearest its shortest text: a float's 3.4 is the double 3.4, not 3.4000000953674316.
double nearDecimal(float v) {
    return decimalDouble(v);
}

// A published vertex; its decimal is the shortest text of the double the literal gives (39.2 is "39.2").
struct Vertex {
    double x, y;
};

// The sign of y - line(x) for a polyline whose x rises from vertex to vertex, its end segments continued
// straight; x and y as their decimals' nearest doubles.
int sideOfPolyline(std::span<const Vertex> line, double xd, double yd) {
    // The segment over x: ordering the nearest doubles of decimals of at most 17 digits orders the decimals.
    std::size_t i = 0;
    while (i + 2 < line.size() && xd > line[i + 1].x) ++i;
    return sideOfLine(line[i].x, line[i].y, line[i + 1].x, line[i + 1].y, xd, yd);
}

// Irvine & Baragar (1971, Fig. 3B), as tabulated by Rickwood (1989): SiO2 against Na2O + K2O.
constexpr Vertex kAlkalineLine[] = {{39.2, 0}, {40, 0.4}, {43.2, 2}, {45, 2.8}, {48, 4},   {50, 4.75},
                                    {53.7, 6}, {55, 6.4}, {60, 8},   {65, 8.8}, {77.4, 10}};

// The series and classes read at the TAS point's silica, given as its decimal's double (read once a row).
const char* alkalineSeriesAt(double silica, float totalAlkali) {
    if (!std::isfinite(silica) || !std::isfinite(totalAlkali)) return nullptr;
    return sideOfPolyline(kAlkalineLine, silica, nearDecimal(totalAlkali)) > 0 ? "alkaline" : "subalkaline";
}
const char* k2oSeriesAt(double silica, double potash) {
    return diagramClassAt(k2oSilicaDiagram(), {silica, potash});
}
const char* frostFeClassAt(double silica, double feIndex) {
    return diagramClassAt(frostFeDiagram(), {silica, feIndex});
}
const char* frostMaliClassAt(double silica, double mali) {
    return diagramClassAt(frostMaliDiagram(), {silica, mali});
}

}  // namespace

const char* alkalineSeries(float silica, float totalAlkali) {
    return alkalineSeriesAt(nearDecimal(silica), totalAlkali);
}

// The series and classes below are the fields of their diagrams (diagrams_series.cpp), where the published
// boundaries and the rule for points on them are kept once.

const char* afmSeries(double alkali, double ironAsFeO, double magnesia) {
    DiagramXY p;
    if (!ternaryPoint(ironAsFeO, alkali, magnesia, p)) return nullptr;
    return diagramClassAt(afmDiagram(), p);
}

const char* k2oSeries(float silica, double potash) {
    return k2oSeriesAt(nearDecimal(silica), potash);
}

const char* frostFeClass(float silica, double feIndex) {
    return frostFeClassAt(nearDecimal(silica), feIndex);
}

const char* frostMaliClass(float silica, double mali) {
    return frostMaliClassAt(nearDecimal(silica), mali);
}

const char* frostAsiClass(double asi, double aNk) {
    // Shand's fields, read at Frost et al.'s ASI in place of A/CNK.
    return diagramClassAt(shandDiagram(), {asi, aNk});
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
        const double silica = nearDecimal(point->silica);
        r.alkalineSeries = alkalineSeriesAt(silica, point->alkali);
        if (r.alkalineSeries && std::strcmp(r.alkalineSeries, "subalkaline") == 0)
            r.afmSeries = afmSeries(na + po, feot, mg);
        r.k2oSeries = k2oSeriesAt(silica, po);
        r.feClass = frostFeClassAt(silica, r.feIndex);
        r.maliClass = frostMaliClassAt(silica, r.mali);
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
