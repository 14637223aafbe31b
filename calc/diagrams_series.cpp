// The magma-series and granitoid diagrams: AFM (Irvine & Baragar 1971), K2O against SiO2 (Peccerillo & Taylor
// 1976), A/NK against A/CNK (Shand 1943, as Maniar & Piccoli 1989 plot it) and Frost et al.'s (2001) Fe-index
// and MALI against SiO2.
//
// These descriptions are the one source of their boundaries: the class columns of the values record
// (indices.cpp: afmSeries, k2oSeries, frostFeClass, frostMaliClass, frostAsiClass) are the field a point falls
// in here, so a drawn point and its row's class never disagree, on a boundary either.
//
// The axes read the values record on the basis of its TAS point, as the class columns do: the oxides scaled by
// the factor that placed the point (volatile-free, or the thirteen oxides to 100 % for the analysis as
// calculated), the point's silica at the decimal it is written with.
#include <array>
#include <cmath>
#include <initializer_list>
#include <limits>

#include "diagram_set.h"
#include "iron_scheme.h"
#include "shortest_text.h"
#include "tas_point.h"

namespace velmora {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// ---- Quantities of a values record
// -------------------------------------------------------------------------

std::array<double, kOxideCount> oxidesOf(const ValuesRecord& r) {
    std::array<double, kOxideCount> wt{};
    for (std::size_t i = 0; i < kOxideCount; ++i) wt[i] = r.number[i];  // the record's first columns
    return wt;
}

// The factor that brought the analysis to its TAS point's basis, as oxideIndices took it: the volatile-free
// factor where that factor gives the record's point, else the thirteen oxides to 100 % (the analysis as
// calculated, water and CO2 included).
double basisFactor(const ValuesRecord& r) {
    const std::array<double, kOxideCount> wt = oxidesOf(r);
    const double k = volatileFreeFactor(wt);
    const double silica = r[V::TasSilica], alkali = r[V::TasAlkali];
    if (k > 0 && std::isfinite(silica) && std::isfinite(alkali) &&
        static_cast<float>(wt[SiO2] * k) == static_cast<float>(silica) &&
        static_cast<float>((wt[Na2O] + wt[K2O]) * k) == static_cast<float>(alkali))
        return k;
    double sum = 0;
    for (double v : wt) sum += v;
    return sum > 0 && std::isfinite(sum) ? 100 / sum : kNaN;
}

// The TAS point's SiO2 at the decimal the record writes it with (a 32-bit value).
double tasSilica(const ValuesRecord& r) {
    const double s = r[V::TasSilica];
    return std::isfinite(s) ? decimalDouble(static_cast<float>(s)) : kNaN;
}

double potash(const ValuesRecord& r) {
    return r[V::K2O] * basisFactor(r);
}

double afmAlkali(const ValuesRecord& r) {
    const double k = basisFactor(r);
    return r[V::Na2O] * k + r[V::K2O] * k;
}

double afmIron(const ValuesRecord& r) {
    const double k = basisFactor(r);
    return r[V::FeO] * k + kFe2O3AsFeO * (r[V::Fe2O3] * k);
}

double afmMagnesia(const ValuesRecord& r) {
    return r[V::MgO] * basisFactor(r);
}

double aCnk(const ValuesRecord& r) {
    return r[V::ACNK];
}
double aNk(const ValuesRecord& r) {
    return r[V::ANK];
}
double feIndex(const ValuesRecord& r) {
    return r[V::FeIndex];
}
double mali(const ValuesRecord& r) {
    return r[V::Mali];
}

// ---- Paths
// ---------------------------------------------------------------------------------------------------------

// A path of straight and polynomial segments, drawn from its first point.
class PathBuilder {
public:
    explicit PathBuilder(DiagramXY start) { p_.points.push_back(start); }
    PathBuilder& to(DiagramXY next) {
        p_.points.push_back(next);
        p_.curves.push_back({});
        return *this;
    }
    PathBuilder& to(std::initializer_list<DiagramXY> next) {
        for (DiagramXY q : next) to(q);
        return *this;
    }
    // Along y = c0 + c1 x + c2 x^2 + c3 x^3 to x.
    PathBuilder& along(const std::array<double, 4>& c, double x) {
        p_.points.push_back({x, c[0] + x * (c[1] + x * (c[2] + x * c[3]))});
        p_.curves.push_back({c});
        return *this;
    }
    DiagramPath close() {
        to(p_.points.front());
        return p_;
    }
    DiagramPath open() const { return p_; }

private:
    DiagramPath p_;
};

DiagramPath polyline(std::initializer_list<DiagramXY> pts) {
    DiagramPath p;
    p.points = pts;
    return p;
}

// The point at x on the straight line through a and b.
DiagramXY onLine(DiagramXY a, DiagramXY b, double x) {
    return {x, a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x)};
}

std::vector<double> ticks(double from, double to, double step) {
    std::vector<double> t;
    for (int i = 0; from + i * step <= to + step * 1e-9; ++i) t.push_back(from + i * step);
    return t;
}

DiagramField field(const char* id, const char* name, const char* classValue, DiagramPath region,
                   DiagramXY label, std::vector<const char*> wrap = {}) {
    DiagramField f;
    f.id = id;
    f.name = name;
    f.classValue = classValue;
    f.region = std::move(region);
    f.label = label;
    f.wrap = std::move(wrap);
    return f;
}

}  // namespace

// Irvine & Baragar (1971, Fig. 2A), the line as tabulated by Rickwood (1989) in per cent of A + F + M, here
// as (M, F): A = Na2O + K2O, F = FeO + 0.8998 Fe2O3, M = MgO by weight. The tholeiitic field is the iron-rich
// side, above the line; beyond the tabulated ends (M 5 and 50) the end segments continue straight, to F 30 on
// the A-F side and to F -7 at M 100 (the extent's lower corner).
const Diagram& afmDiagram() {
    static const Diagram d = [] {
        const std::vector<DiagramXY> line = {{5, 36.2},  {10, 42.4}, {16.8, 53.6}, {20, 54.6}, {24, 54.6},
                                             {27.8, 52.8}, {30, 51.1}, {40, 43.4},   {50, 35}};
        const DiagramXY left{0, 30}, right{100, -7};  // 36.2 - 5 x 6.2 / 5; 35 - 50 x 8.4 / 10
        Diagram g;
        g.name = "afm";
        g.title = "AFM";
        g.citation = "Irvine & Baragar (1971)";
        g.frame = DiagramFrame::Ternary;
        g.apex = {{{"F", afmIron}, {"A", afmAlkali}, {"M", afmMagnesia}}};
        g.classColumn = V::AfmSeries;
        g.extent = {{0, -7}, {100, 100}, true, true};
        g.boundaryRule = "A point on the line is calc-alkaline (the field below it, towards A and M).";

        DiagramLine published;
        published.path.points = line;
        published.name = "Irvine & Baragar (1971)";
        g.lines.push_back(published);
        // The continuations the classes read, within the triangle: to the A-F side and to the A-M side.
        DiagramLine toAF, toAM;
        toAF.path = polyline({left, line.front()});
        toAF.dashed = true;
        toAM.path = polyline({line.back(), onLine(line[7], line[8], 50 + 35 / 0.84)});
        toAM.dashed = true;
        g.lines.push_back(toAF);
        g.lines.push_back(toAM);

        PathBuilder tholeiitic(left);
        for (DiagramXY q : line) tholeiitic.to(q);
        tholeiitic.to({right, {100, 100}, {0, 100}});
        PathBuilder calcAlkaline({0, -7});
        calcAlkaline.to(right);
        for (auto q = line.rbegin(); q != line.rend(); ++q) calcAlkaline.to(*q);
        calcAlkaline.to(left);
        g.fields.push_back(field("tholeiitic", "Tholeiitic", "tholeiitic", tholeiitic.close(), {20, 66}));
        g.fields.push_back(field("calc-alkaline", "Calc-alkaline", "calc-alkaline", calcAlkaline.close(), {25, 18}));
        return g;
    }();
    return d;
}

// Peccerillo & Taylor (1976, Fig. 2), the lines as tabulated by Rickwood (1989) (the high-K line's second
// vertex, K2O 1.5 at SiO2 52, printed 1.3 in the original). The series are named for SiO2 48 to 78 wt%, both
// ends included; the high-K and shoshonite lines end at 70 and 63 wt% in the figure and continue straight to
// 78 for the classes (drawn dashed). The regions run on to SiO2 84, where each continued line is exact in
// decimals (K2O 1.825, 4.2, 6.4), so that a point up to 78 meets the very lines the figure prints.
const Diagram& k2oSilicaDiagram() {
    static const Diagram d = [] {
        std::vector<DiagramXY> lowK = {{48, 0.3}, {52, 0.5}, {56, 0.7}, {63, 1}, {70, 1.3}, {78, 1.6}};
        std::vector<DiagramXY> highK = {{48, 1.2}, {52, 1.5}, {56, 1.8}, {63, 2.4}, {70, 3}};
        std::vector<DiagramXY> shoshonite = {{48, 1.6}, {52, 2.4}, {56, 3.2}, {63, 4}};

        Diagram g;
        g.name = "k2o-sio2";
        g.title = "K2O-SiO2";
        g.citation = "Peccerillo & Taylor (1976)";
        g.x = {"SiO2 (wt%)", 45, 78, ticks(45, 75, 5), tasSilica};
        g.y = {"K2O (wt%)", 0, 7, ticks(0, 7, 1), potash};
        g.classColumn = V::K2OSeries;
        g.extent = {{48, 0}, {78, 7}, false, true};
        g.boundaryRule =
            "A point on a line belongs to the series below it; SiO2 from 48 to 78 wt%, both included.";

        for (const std::vector<DiagramXY>* l :
             std::initializer_list<const std::vector<DiagramXY>*>{&lowK, &highK, &shoshonite}) {
            DiagramLine line;
            line.path.points = *l;
            g.lines.push_back(line);
        }
        DiagramLine highKOn, shoshoniteOn;
        highKOn.path = polyline({highK.back(), onLine(highK[3], highK[4], 78)});
        highKOn.dashed = true;
        shoshoniteOn.path = polyline({shoshonite.back(), onLine(shoshonite[2], shoshonite[3], 78)});
        shoshoniteOn.dashed = true;
        g.lines.push_back(highKOn);
        g.lines.push_back(shoshoniteOn);

        // 1.6 + 6 x 0.3 / 8; 3 + 14 x 0.6 / 7; 4 + 21 x 0.8 / 7.
        lowK.push_back({84, 1.825});
        highK.push_back({84, 4.2});
        shoshonite.push_back({84, 6.4});
        auto between = [](const std::vector<DiagramXY>& below, const std::vector<DiagramXY>& above) {
            PathBuilder b(below.front());
            for (std::size_t i = 1; i < below.size(); ++i) b.to(below[i]);
            for (auto q = above.rbegin(); q != above.rend(); ++q) b.to(*q);
            return b.close();
        };
        const std::vector<DiagramXY> bottom = {{48, 0}, {84, 0}}, top = {{48, 7}, {84, 7}};
        g.fields.push_back(field("low-k", "Tholeiite Series", "low-K", between(bottom, lowK), {66, 0.45}));
        g.fields.push_back(
            field("calc-alkaline", "Calc-alkaline Series", "calc-alkaline", between(lowK, highK), {70, 2.1}));
        g.fields.push_back(field("high-k", "High-K calc-alkaline Series", "high-K calc-alkaline",
                                 between(highK, shoshonite), {70, 3.9}, {"High-K calc-alkaline", "Series"}));
        g.fields.push_back(
            field("shoshonite", "Shoshonite Series", "shoshonite", between(shoshonite, top), {55, 5.5}));
        return g;
    }();
    return d;
}

// Shand's (1943) alumina saturation as Maniar & Piccoli (1989, Fig. 2) plot it: molar A/NK against A/CNK,
// split at A/NK 1 (peralkaline below) and A/CNK 1 (peraluminous beyond). The frost_asi_class column reads
// these fields at Frost et al.'s ASI (A/CNK with apatite's lime taken out) instead of A/CNK.
const Diagram& shandDiagram() {
    static const Diagram d = [] {
        Diagram g;
        g.name = "shand";
        g.title = "A/NK-A/CNK";
        g.citation = "Shand (1943), as Maniar & Piccoli (1989) plot it";
        g.x = {"A/CNK (molar)", 0.5, 1.5, {0.5, 0.75, 1, 1.25, 1.5}, aCnk};
        g.y = {"A/NK (molar)", 0, 7, ticks(0, 7, 1), aNk};
        g.extent = {{0.5, 0}, {1.5, 7}, true, true};
        g.tieBelow = false;
        g.tieRight = false;
        g.boundaryRule = "At A/CNK 1 or A/NK 1 a point is metaluminous.";
        DiagramLine aNkOne, aCnkOne;
        aNkOne.path = polyline({{0.5, 1}, {1.5, 1}});
        aCnkOne.path = polyline({{1, 1}, {1, 7}});
        g.lines = {aNkOne, aCnkOne};
        g.fields.push_back(field("metaluminous", "Metaluminous", "metaluminous",
                                 PathBuilder({0.5, 1}).to({{1, 1}, {1, 7}, {0.5, 7}}).close(), {0.75, 5.5}));
        g.fields.push_back(field("peraluminous", "Peraluminous", "peraluminous",
                                 PathBuilder({1, 1}).to({{1.5, 1}, {1.5, 7}, {1, 7}}).close(), {1.25, 5.5}));
        g.fields.push_back(field("peralkaline", "Peralkaline", "peralkaline",
                                 PathBuilder({0.5, 0}).to({{1.5, 0}, {1.5, 1}, {0.5, 1}}).close(), {0.75, 0.5}));
        return g;
    }();
    return d;
}

// Frost et al. (2001, Fig. 1): FeOtot / (FeOtot + MgO) = 0.486 + 0.0046 SiO2 divides ferroan from magnesian
// rocks (iron as FeOtot = FeO + 0.8998 Fe2O3).
const Diagram& frostFeDiagram() {
    static const Diagram d = [] {
        constexpr std::array<double, 4> line = {0.486, 0.0046, 0, 0};
        Diagram g;
        g.name = "frost-fe";
        g.title = "Fe-index";
        g.citation = "Frost et al. (2001)";
        g.x = {"SiO2 (wt%)", 50, 80, ticks(50, 80, 5), tasSilica};
        g.y = {"FeOtot/(FeOtot + MgO)", 0.4, 1, {0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1}, feIndex};
        g.classColumn = V::FrostFeClass;
        g.extent = {{50, 0.4}, {80, 1}, true, true};
        g.boundaryRule = "A point on the line is magnesian (the field below it).";
        DiagramLine l;
        l.path = PathBuilder({50, 0.716}).along(line, 80).open();
        l.name = "Frost et al. (2001)";
        g.lines.push_back(l);
        g.fields.push_back(field("ferroan", "ferroan", "ferroan",
                                 PathBuilder({50, 0.716}).along(line, 80).to({{80, 1}, {50, 1}}).close(),
                                 {58, 0.9}));
        g.fields.push_back(field("magnesian", "magnesian", "magnesian",
                                 PathBuilder({50, 0.4}).to({80, 0.4}).to({80, 0.854}).along(line, 50).close(),
                                 {72, 0.6}));
        return g;
    }();
    return d;
}

// Frost et al. (2001, Fig. 2): the modified alkali-lime index Na2O + K2O - CaO (wt%) against SiO2, with their
// three curves: alkalic / alkali-calcic -41.86 + 1.112 SiO2 - 0.00572 SiO2^2, alkali-calcic / calc-alkalic
// -44.72 + 1.094 SiO2 - 0.00527 SiO2^2, calc-alkalic / calcic -45.36 + 1.0043 SiO2 - 0.00427 SiO2^2. Past
// SiO2 96.3 the last two cross; the field listed first (the more alkalic) then holds the point, as the curves
// are read in turn from the most alkalic.
const Diagram& frostMaliDiagram() {
    static const Diagram d = [] {
        constexpr std::array<double, 4> alkalic = {-41.86, 1.112, -0.00572, 0};
        constexpr std::array<double, 4> alkaliCalcic = {-44.72, 1.094, -0.00527, 0};
        constexpr std::array<double, 4> calcAlkalic = {-45.36, 1.0043, -0.00427, 0};
        constexpr double from = 50, to = 80, bottom = -8, top = 12;
        auto at = [](const std::array<double, 4>& c, double x) { return DiagramXY{x, c[0] + x * (c[1] + x * c[2])}; };

        Diagram g;
        g.name = "frost-mali";
        g.title = "MALI";
        g.citation = "Frost et al. (2001)";
        g.x = {"SiO2 (wt%)", from, to, ticks(from, to, 5), tasSilica};
        g.y = {"Na2O + K2O - CaO (wt%)", bottom, top, ticks(bottom, top, 4), mali};
        g.classColumn = V::FrostMaliClass;
        g.extent = {{from, bottom}, {to, top}, true, true};
        g.boundaryRule = "A point on a curve belongs to the class below it (the more calcic).";
        for (const auto* c : {&alkalic, &alkaliCalcic, &calcAlkalic}) {
            DiagramLine l;
            l.path = PathBuilder(at(*c, from)).along(*c, to).open();
            g.lines.push_back(l);
        }
        auto between = [&](const std::array<double, 4>& below, const std::array<double, 4>& above) {
            return PathBuilder(at(below, from)).along(below, to).to(at(above, to)).along(above, from).close();
        };
        g.fields.push_back(field("alkalic", "alkalic", "alkalic",
                                 PathBuilder(at(alkalic, from)).along(alkalic, to).to({{to, top}, {from, top}}).close(),
                                 {58, 8}));
        g.fields.push_back(
            field("alkali-calcic", "alkali-calcic", "alkali-calcic", between(alkaliCalcic, alkalic), {70, 7}));
        g.fields.push_back(
            field("calc-alkalic", "calc-alkalic", "calc-alkalic", between(calcAlkalic, alkaliCalcic), {70, 5}));
        g.fields.push_back(field("calcic", "calcic", "calcic",
                                 PathBuilder({from, bottom})
                                     .to({to, bottom})
                                     .to(at(calcAlkalic, to))
                                     .along(calcAlkalic, from)
                                     .close(),
                                 {70, 0}));
        return g;
    }();
    return d;
}

}  // namespace velmora
