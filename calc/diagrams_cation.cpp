// The cation diagrams: R1-R2 (De la Roche, Leterrier, Grandclaude & Marchal 1980, Chem. Geol. 29, 183-210)
// and the Jensen (1976, Ontario Division of Mines Misc. Paper 66) cation plot.
//
// Cations are counted with the program's molecular weights (oxides.h), as the indices count them. Iron is all
// iron as cations, Fe2+ and Fe3+ alike (FeO / 71.84 + 2 Fe2O3 / 159.7): both diagrams take total iron as Fe,
// so the iron scheme that split it does not move a point.
//
// Boundaries. Adjacent fields are built from the same vertices, so they share every edge exactly and the
// fields tile their part of the diagram without overlap or gap; a point on a shared edge belongs to one of the
// two by diagramFieldAt's rule. Points beyond the published fields (outside the R1-R2 envelope, Fe + Ti above
// the Jensen fields' tops) have no field.
#include <array>
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <limits>
#include <utility>
#include <vector>

#include "diagram_set.h"
#include "oxides.h"
#include "tas_point.h"

namespace velmora {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

static_assert(static_cast<std::size_t>(V::CO2) - static_cast<std::size_t>(V::SiO2) == CO2,
              "the record's oxides in OxideId order");

double oxide(const ValuesRecord& r, OxideId id) {
    return r.number[static_cast<std::size_t>(V::SiO2) + id];
}

// Gram-atoms of the oxide's cation in 100 g of the analysis as the record has it.
double cations(const ValuesRecord& r, OxideId id, int perFormula) {
    return perFormula * oxide(r, id) / kMolecularWeight[id];
}

double ironCations(const ValuesRecord& r) {
    return cations(r, FeO, 1) + cations(r, Fe2O3, 2);
}

// The factor that brought the analysis to its TAS point's basis, which the indices and the other diagrams'
// wt% quantities are read on (the same rule as the series diagrams'): the eleven oxides without H2O and CO2 to
// 100 % where that factor gives the record's point (the default), else the thirteen oxides to 100 %
// (--tas-basis as-analysed). R1 and R2 are amounts per 100 g, so the basis scales them. NaN where an oxide is
// missing.
double basisFactor(const ValuesRecord& r) {
    std::array<double, kOxideCount> wt{};
    for (std::size_t i = 0; i < kOxideCount; ++i) wt[i] = oxide(r, static_cast<OxideId>(i));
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

double finiteOrNaN(double v) {
    return std::isfinite(v) ? v : kNaN;
}

// Millications (gram-atoms x 1000 per 100 g) as De la Roche et al. define them.
double r1(const ValuesRecord& r) {
    const double si = cations(r, SiO2, 1), na = cations(r, Na2O, 2), k = cations(r, K2O, 2),
                 ti = cations(r, TiO2, 1);
    return finiteOrNaN(1000 * basisFactor(r) * (4 * si - 11 * (na + k) - 2 * (ironCations(r) + ti)));
}

double r2(const ValuesRecord& r) {
    const double ca = cations(r, CaO, 1), mg = cations(r, MgO, 1), al = cations(r, Al2O3, 2);
    return finiteOrNaN(1000 * basisFactor(r) * (6 * ca + 2 * mg + al));
}

// Jensen's apices, cation proportions before the three are brought to 100 (the basis cancels).
double jensenFeTi(const ValuesRecord& r) {
    return finiteOrNaN(ironCations(r) + cations(r, TiO2, 1));
}
double jensenAl(const ValuesRecord& r) {
    return finiteOrNaN(cations(r, Al2O3, 2));
}
double jensenMg(const ValuesRecord& r) {
    return finiteOrNaN(cations(r, MgO, 1));
}

DiagramPath closed(std::vector<DiagramXY> points) {
    DiagramPath p;
    p.points = std::move(points);
    p.points.push_back(p.points.front());
    return p;
}

DiagramPath polyline(std::vector<DiagramXY> points) {
    DiagramPath p;
    p.points = std::move(points);
    return p;
}

bool same(DiagramXY a, DiagramXY b) {
    return a.x == b.x && a.y == b.y;
}

// ---- R1-R2
// ---------------------------------------------------------------------------------------------------
//
// The classification grid of De la Roche et al. (1980) with its plutonic names, as digitised from the
// published figure by Janousek, Farrow & Erban (2006, GCDkit, J. Petrol. 47, 1255-1259). The volcanic names
// of the same grid split two of its fields (nepheline syenite into trachyphonolite and phonolite, essexite
// into phono-tephrite and tephrite) and are not drawn. Each field is its outline as the digitisation gives it. Where the figure leaves a field open at the grid's outer edge
// (`envelope`), the field is closed by the straight chord between its boundaries' digitised ends, which lie on
// that edge: the chords are drawn dashed.
struct R1R2Outline {
    const char* id;
    const char* name;
    std::vector<DiagramXY> boundary;  // the closing edge from the last point to the first is implied
    bool envelope;                    // that closing edge is a chord of the grid's outer edge
    DiagramXY label;
    double angle;
    std::vector<const char*> wrap;
};

std::vector<R1R2Outline> r1r2Outlines() {
    // clang-format off
    return {
        {"alkali-granite", "alkali granite",
         {{2613.42, 97.51}, {1432.92, 147.33}, {1446.06, 209.96}, {1480.64, 299.64}, {1542.88, 385.77},
          {1595.44, 451.25}, {1714.38, 419.22}, {1854.77, 392.17}, {2165.28, 369.4}, {2583.68, 331.67},
          {3051.87, 291.81}},
         true, {2100, 250}, -5, {}},
        {"quartz-syenite", "quartz syenite",
         {{1432.92, 147.33}, {1446.06, 209.96}, {1480.64, 299.64}, {1542.88, 385.77}, {1595.44, 451.25},
          {1504.84, 488.26}, {1407.33, 543.06}, {1309.82, 619.93}, {1246.89, 676.87}, {1192.25, 759.43},
          {1149.38, 859.07}, {1062.24, 632.74}, {954.36, 325.27}, {903.87, 165.12}},
         false, {1250, 330}, 0, {"quartz", "syenite"}},
        {"syenite", "syenite",
         {{112.03, 186.48}, {229.6, 385.77}, {359.61, 577.94}, {501.38, 757.3}, {654.22, 944.48},
          {786.31, 910.32}, {921.85, 883.27}, {1056.02, 866.9}, {1149.38, 859.07}, {1062.24, 632.74},
          {954.36, 325.27}, {903.87, 165.12}},
         false, {650, 450}, 0, {}},
        {"nepheline-syenite", "nepheline syenite",
         {{-878.98, 227.05}, {-790.46, 223.49}, {112.03, 186.48}, {229.6, 385.77}, {359.61, 577.94},
          {501.38, 757.3}, {654.22, 944.48}, {483.4, 982.92}, {312.59, 1037.01}, {229.6, 1060.5},
          {69.85, 1116.73}, {-141.77, 1194.31}, {-324.34, 1267.62}},
         true, {-250, 650}, 0, {"nepheline", "syenite"}},
        {"granite", "granite",
         {{3062.93, 452.67}, {2465.42, 525.98}, {2139, 567.26}, {2031.12, 586.48}, {1951.59, 611.39},
          {1834.72, 646.98}, {1769.02, 603.56}, {1700.55, 548.75}, {1639, 494.66}, {1595.44, 451.25},
          {1714.38, 419.22}, {1854.77, 392.17}, {2165.28, 369.4}, {2583.68, 331.67}, {3051.87, 291.81}},
         true, {2150, 470}, -5, {}},
        {"quartz-monzonite", "quartz monzonite",
         {{1149.38, 859.07}, {1263.49, 854.09}, {1378.28, 858.36}, {1531.81, 874.73}, {1562.24, 829.18},
          {1611.34, 778.65}, {1673.58, 733.1}, {1755.19, 682.56}, {1834.72, 646.98}, {1769.02, 603.56},
          {1700.55, 548.75}, {1639, 494.66}, {1595.44, 451.25}, {1504.84, 488.26}, {1407.33, 543.06},
          {1309.82, 619.93}, {1246.89, 676.87}, {1192.25, 759.43}},
         false, {1480, 680}, 0, {"quartz", "monzonite"}},
        {"granodiorite", "granodiorite",
         {{3062.93, 452.67}, {2465.42, 525.98}, {2139, 567.26}, {2031.12, 586.48}, {1951.59, 611.39},
          {1834.72, 646.98}, {1964.73, 713.88}, {2085.75, 766.55}, {2232.37, 816.37}, {2426.69, 869.04},
          {2611.34, 900.36}, {2818.81, 930.96}},
         true, {2550, 700}, 0, {}},
        {"tonalite", "tonalite",
         {{2577.46, 1229.89}, {2360.3, 1130.25}, {2161.13, 1048.4}, {1970.26, 982.92}, {1854.77, 944.48},
          {1739.28, 916.73}, {1643.15, 898.22}, {1531.81, 874.73}, {1562.24, 829.18}, {1611.34, 778.65},
          {1673.58, 733.1}, {1755.19, 682.56}, {1834.72, 646.98}, {1964.73, 713.88}, {2085.75, 766.55},
          {2232.37, 816.37}, {2426.69, 869.04}, {2611.34, 900.36}, {2818.81, 930.96}},
         true, {2150, 930}, 12, {}},
        {"diorite", "diorite",
         {{2577.46, 1229.89}, {2360.3, 1130.25}, {2161.13, 1048.4}, {1970.26, 982.92}, {1854.77, 944.48},
          {1824.34, 972.95}, {1785.62, 1020.64}, {1755.19, 1066.9}, {1728.22, 1114.59}, {1716.46, 1177.94},
          {1710.24, 1238.43}, {1842.32, 1266.19}, {2017.29, 1322.42}, {2254.5, 1416.37}, {2484.09, 1526.69}},
         true, {2150, 1200}, 12, {}},
        {"monzodiorite", "monzo-diorite",
         {{1854.77, 944.48}, {1739.28, 916.73}, {1643.15, 898.22}, {1531.81, 874.73}, {1441.91, 1020.64},
          {1411.48, 1100.36}, {1396.96, 1160.85}, {1396.96, 1210.68}, {1506.22, 1212.81}, {1710.24, 1238.43},
          {1716.46, 1177.94}, {1728.22, 1114.59}, {1755.19, 1066.9}, {1785.62, 1020.64}, {1824.34, 972.95}},
         false, {1600, 1050}, 0, {"monzo-", "diorite"}},
        {"monzonite", "monzonite",
         {{1138.31, 1243.42}, {1127.25, 1175.8}, {1123.1, 1100.36}, {1120.33, 1012.81}, {1133.47, 941.64},
          {1149.38, 859.07}, {1263.49, 854.09}, {1378.28, 858.36}, {1531.81, 874.73}, {1441.91, 1020.64},
          {1411.48, 1100.36}, {1396.96, 1160.85}, {1396.96, 1210.68}, {1312.59, 1215.66}, {1228.22, 1228.47}},
         false, {1270, 1030}, 0, {"monzo-", "nite"}},
        {"syenodiorite", "syeno-diorite",
         {{708.85, 1389.32}, {848.55, 1334.52}, {978.56, 1282.56}, {1071.92, 1254.8}, {1138.31, 1243.42},
          {1127.25, 1175.8}, {1123.1, 1100.36}, {1120.33, 1012.81}, {1133.47, 941.64}, {1149.38, 859.07},
          {1056.02, 866.9}, {921.85, 883.27}, {786.31, 910.32}, {654.22, 944.48}, {483.4, 982.92},
          {312.59, 1037.01}, {515.91, 1212.81}},
         false, {780, 1130}, 0, {"syeno-", "diorite"}},
        {"essexite", "essexite",
         {{-324.34, 1267.62}, {-141.77, 1194.31}, {69.85, 1116.73}, {229.6, 1060.5}, {312.59, 1037.01},
          {515.91, 1212.81}, {708.85, 1389.32}, {991.01, 1660.5}, {869.29, 1735.94}, {739.28, 1829.89},
          {611.34, 1940.93}, {143.85, 1682.56}, {-50.48, 1577.22}, {-324.34, 1432.74}},
         true, {350, 1450}, 0, {}},
        {"ijolite", "ijolite",
         {{-324.34, 1432.74}, {-50.48, 1577.22}, {143.85, 1682.56}, {611.34, 1940.93}, {465.42, 2067.62},
          {325.03, 2210.68}, {254.5, 2288.26}, {174.97, 2392.17}, {69.85, 2550.89}, {22.13, 2646.98}},
         true, {0, 1950}, 0, {}},
        {"gabbro-diorite", "gabbro-diorite",
         {{2443.98, 1779.36}, {2094.74, 1637.72}, {1951.59, 1591.46}, {1799.45, 1545.91}, {1634.85, 1513.88},
          {1535.27, 1501.78}, {1484.79, 1501.78}, {1451.59, 1438.43}, {1435.68, 1392.88}, {1419.09, 1340.93},
          {1403.18, 1269.75}, {1396.96, 1210.68}, {1506.22, 1212.81}, {1710.24, 1238.43}, {1842.32, 1266.19},
          {2017.29, 1322.42}, {2254.5, 1416.37}, {2484.09, 1526.69}},
         true, {1900, 1420}, 10, {}},
        {"monzogabbro", "monzo-gabbro",
         {{1396.96, 1210.68}, {1312.59, 1215.66}, {1228.22, 1228.47}, {1138.31, 1243.42}, {1170.12, 1342.35},
          {1199.86, 1422.06}, {1263.49, 1538.79}, {1360.3, 1513.88}, {1484.79, 1501.78}, {1451.59, 1438.43},
          {1435.68, 1392.88}, {1419.09, 1340.93}, {1403.18, 1269.75}},
         false, {1310, 1370}, 0, {"monzo-", "gabbro"}},
        {"syenogabbro", "syeno-gabbro",
         {{1138.31, 1243.42}, {1170.12, 1342.35}, {1199.86, 1422.06}, {1263.49, 1538.79}, {1172.2, 1568.68},
          {1080.91, 1609.96}, {991.01, 1660.5}, {708.85, 1389.32}, {848.55, 1334.52}, {978.56, 1282.56},
          {1071.92, 1254.8}},
         false, {1000, 1440}, 0, {"syeno-", "gabbro"}},
        {"gabbro-norite", "gabbro-norite",
         {{2347.86, 2113.88}, {2252.42, 2067.62}, {2161.13, 2037.01}, {2102.35, 2022.06}, {2045.64, 1961.57},
          {2006.92, 1911.03}, {1982.71, 1854.8}, {1976.49, 1807.12}, {1986.17, 1740.21}, {2002.77, 1700.36},
          {2037.34, 1671.17}, {2094.74, 1637.72}, {2443.98, 1779.36}},
         true, {2250, 1880}, 10, {"gabbro-", "norite"}},
        {"gabbro", "gabbro",
         {{1652.14, 2001.42}, {1728.22, 1987.19}, {1793.91, 1977.94}, {1883.82, 1980.07}, {2015.21, 2003.56},
          {2102.35, 2022.06}, {2045.64, 1961.57}, {2006.92, 1911.03}, {1982.71, 1854.8}, {1976.49, 1807.12},
          {1986.17, 1740.21}, {2002.77, 1700.36}, {2037.34, 1671.17}, {2094.74, 1637.72}, {1951.59, 1591.46},
          {1799.45, 1545.91}, {1634.85, 1513.88}, {1535.27, 1501.78}, {1484.79, 1501.78}, {1360.3, 1513.88},
          {1263.49, 1538.79}, {1338.17, 1651.96}, {1407.33, 1745.91}, {1474.41, 1817.08}, {1598.2, 1947.33}},
         false, {1720, 1750}, 0, {}},
        {"alkali-gabbro", "alkali gabbro",
         {{1652.14, 2001.42}, {1598.2, 1947.33}, {1474.41, 1817.08}, {1407.33, 1745.91}, {1338.17, 1651.96},
          {1263.49, 1538.79}, {1172.2, 1568.68}, {1080.91, 1609.96}, {991.01, 1660.5}, {1423.24, 2096.09},
          {1476.49, 2065.48}, {1529.05, 2039.15}, {1586.45, 2017.79}},
         false, {1300, 1780}, 45, {"alkali", "gabbro"}},
        {"theralite", "theralite",
         {{991.01, 1660.5}, {1423.24, 2096.09}, {1376.9, 2130.96}, {1316.04, 2185.05}, {1261.41, 2243.42},
          {1215.08, 2307.47}, {771.78, 2037.01}, {611.34, 1940.93}, {739.28, 1829.89}, {869.29, 1735.94}},
         false, {1000, 1960}, 30, {}},
        {"melteigite", "melteigite",
         {{1100.97, 2562.99}, {1123.1, 2490.39}, {1161.13, 2400.71}, {1215.08, 2307.47}, {771.78, 2037.01},
          {611.34, 1940.93}, {465.42, 2067.62}, {325.03, 2210.68}, {254.5, 2288.26}},
         false, {780, 2240}, 30, {}},
        {"ultramafic-rock", "ultramafic rock",
         {{1090.59, 2628.47}, {1100.97, 2562.99}, {1123.1, 2490.39}, {1161.13, 2400.71}, {1215.08, 2307.47},
          {1261.41, 2243.42}, {1316.04, 2185.05}, {1376.9, 2130.96}, {1423.24, 2096.09}, {1476.49, 2065.48},
          {1529.05, 2039.15}, {1586.45, 2017.79}, {1652.14, 2001.42}, {1728.22, 1987.19}, {1793.91, 1977.94},
          {1883.82, 1980.07}, {2015.21, 2003.56}, {2102.35, 2022.06}, {2161.13, 2037.01}, {2252.42, 2067.62},
          {2347.86, 2113.88}},
         true, {1750, 2150}, 0, {"ultramafic", "rock"}},
    };
    // clang-format on
}

// The fields' edges, each drawn once: the shared boundaries as solid polylines, the envelope chords dashed.
std::vector<DiagramLine> edgesOnce(const std::vector<R1R2Outline>& outlines) {
    struct Edge {
        DiagramXY a, b;
        bool dashed;
        bool used = false;
    };
    std::vector<Edge> edges;
    auto add = [&edges](DiagramXY a, DiagramXY b, bool dashed) {
        for (const Edge& e : edges)
            if ((same(e.a, a) && same(e.b, b)) || (same(e.a, b) && same(e.b, a))) return;
        edges.push_back({a, b, dashed});
    };
    for (const R1R2Outline& o : outlines) {
        for (std::size_t i = 0; i + 1 < o.boundary.size(); ++i) add(o.boundary[i], o.boundary[i + 1], false);
        add(o.boundary.back(), o.boundary.front(), o.envelope);
    }
    auto degree = [&edges](DiagramXY v, bool dashed) {
        int n = 0;
        for (const Edge& e : edges)
            if (e.dashed == dashed && (same(e.a, v) || same(e.b, v))) ++n;
        return n;
    };
    // Chains from each end or branch point, then whatever closed loops remain.
    std::vector<DiagramLine> lines;
    auto chainFrom = [&](std::size_t first, DiagramXY start) {
        DiagramLine line;
        line.dashed = edges[first].dashed;
        line.path.points.push_back(start);
        std::size_t i = first;
        DiagramXY at = start;
        while (true) {
            Edge& e = edges[i];
            e.used = true;
            at = same(e.a, at) ? e.b : e.a;
            line.path.points.push_back(at);
            if (degree(at, line.dashed) != 2) break;
            std::size_t next = edges.size();
            for (std::size_t j = 0; j < edges.size(); ++j)
                if (!edges[j].used && edges[j].dashed == line.dashed && (same(edges[j].a, at) || same(edges[j].b, at)))
                    next = j;
            if (next == edges.size()) break;
            i = next;
        }
        lines.push_back(std::move(line));
    };
    for (int pass = 0; pass < 2; ++pass)
        for (std::size_t i = 0; i < edges.size(); ++i) {
            if (edges[i].used) continue;
            if (pass == 0) {
                if (degree(edges[i].a, edges[i].dashed) != 2) chainFrom(i, edges[i].a);
                else if (degree(edges[i].b, edges[i].dashed) != 2) chainFrom(i, edges[i].b);
            } else {
                chainFrom(i, edges[i].a);
            }
        }
    return lines;
}

Diagram makeR1R2() {
    Diagram d;
    d.name = "r1-r2";
    d.title = "R1-R2 (plutonic rocks)";
    d.citation = "De la Roche et al. (1980)";
    d.frame = DiagramFrame::Cartesian;
    // The frame holds the whole grid but for the two tips of the granite field beyond R1 3000.
    d.x = {"R1 = 4Si - 11(Na + K) - 2(Fe + Ti) (millications)", -1000, 3000,
           {-1000, -500, 0, 500, 1000, 1500, 2000, 2500, 3000}, r1};
    d.y = {"R2 = 6Ca + 2Mg + Al (millications)", 0, 3000, {0, 500, 1000, 1500, 2000, 2500, 3000}, r2};
    d.boundaryRule =
        "A point on a boundary belongs to the field below it (lower R2), on a boundary of constant R1 to the field "
        "on its right (higher R1).";
    const std::vector<R1R2Outline> outlines = r1r2Outlines();
    d.lines = edgesOnce(outlines);
    for (const R1R2Outline& o : outlines) {
        DiagramField f;
        f.id = o.id;
        f.name = o.name;
        f.classValue = o.name;  // no class column: a point's class is its field's name
        f.region = closed(o.boundary);
        f.label = o.label;
        f.angle = o.angle;
        f.wrap = o.wrap;
        d.fields.push_back(std::move(f));
    }
    return d;
}

// ---- Jensen cation plot
// ------------------------------------------------------------------------------------------
//
// Jensen (1976), in cation per cent: Fe2+ + Fe3+ + Ti at the top, Al at the left, Mg at the right; here x is Mg
// and y is Fe + Ti. The boundaries as Rickwood (1989) tabulated them with Rollinson's (1993) corrections, in
// the form GCDkit (Janousek et al. 2006) gives them, their fields and names from Jensen (1976): the
// calc-alkalic / tholeiitic line, the lines of constant Mg + (Fe + Ti) (20, 30 and 40 %) that divide the
// calc-alkalic rocks (30 and 40 % the tholeiitic ones), the tholeiitic andesite / high-Fe basalt line, the
// line of equal Mg and Fe + Ti between the high-Mg and high-Fe tholeiites, the line of equal Al and Mg
// before the komatiites and Mg 60 % between basaltic and peridotitic komatiite. The vertices where two
// boundaries meet are their exact intersections. Two mends of the digitisation: the high-Mg / high-Fe line
// meets the Al = Mg line at the triangle's centre (digitised 0.1 % off it, which made the fields overlap),
// and the high-Mg tholeiites reach down to Mg 40 % where the calc-alkaline line ends on the Al-Mg side
// (the digitisation left a triangle between them in no field).
Diagram makeJensen() {
    // The calc-alkalic / tholeiitic line, Mg against Fe + Ti.
    constexpr DiagramXY t0{0, 10}, t1{18, 28.5}, t2{18.5, 29}, t3{19.5, 29}, t4{22, 27.5}, t5{24.7, 25},
        t6{29.2, 20}, t7{36, 12.5}, t8{40, 0};
    // Where the lines Mg + (Fe + Ti) = 20, 30, 40 cross its first segment, Fe + Ti = 10 + (18.5 / 18) Mg.
    constexpr DiagramXY p20{10 * 18 / 36.5, 20 - 10 * 18 / 36.5}, p30{20 * 18 / 36.5, 30 - 20 * 18 / 36.5},
        p40{30 * 18 / 36.5, 40 - 30 * 18 / 36.5};
    // Where the line Mg = Fe + Ti crosses the segment t5-t6: 24.7 + 4.5 s = 25 - 5 s.
    constexpr DiagramXY pEq{472.0 / 19, 472.0 / 19};
    constexpr DiagramXY centre{100.0 / 3, 100.0 / 3};
    constexpr DiagramXY mgFe25{25, 25}, thA{15, 35}, thB{16.5, 33.5}, left50{0, 50}, left40{0, 40},
        left30{0, 30}, base20{20, 0}, base30{30, 0}, base50{50, 0}, base60{60, 0}, top60{60, 40},
        top225{22.5, 55}, alApex{0, 0}, mgApex{100, 0};

    Diagram d;
    d.name = "jensen";
    d.title = "Jensen cation plot";
    d.citation = "Jensen (1976)";
    d.frame = DiagramFrame::Ternary;
    d.apex = {DiagramApex{"Fe + Ti", jensenFeTi}, DiagramApex{"Al", jensenAl}, DiagramApex{"Mg", jensenMg}};
    // The triangle's Al-Mg side is open, so that a rock without iron or titanium (on it) has the field above.
    d.extent = {{0, 0}, {100, 100}, false, true};
    d.boundaryRule =
        "A point on a boundary belongs to the field below it (less Fe + Ti), on the line of Mg 60 % to the "
        "peridotitic komatiites.";

    auto line = [&d](std::vector<DiagramXY> points, bool dashed, const char* name = "") {
        DiagramLine l;
        l.path = polyline(std::move(points));
        l.dashed = dashed;
        l.name = name;
        d.lines.push_back(std::move(l));
    };
    line({t0, p20, p30, p40, t1, t2, t3, t4, t5, pEq, t6, t7, t8}, false);  // calc-alkalic / tholeiitic
    line({base50, centre, top225}, false);                                // Al = Mg
    line({base60, top60}, true);                                          // Mg 60 %
    line({centre, mgFe25, pEq}, true);                                    // Mg = Fe + Ti
    line({left50, thA, thB, t3}, true);
    line({left40, p40, t8}, true);  // Mg + (Fe + Ti) = 40 %
    line({left30, p30, base30}, true);
    line({p20, base20}, true);

    auto field = [&d](const char* id, const char* name, std::vector<DiagramXY> region, DiagramXY label,
                      double angle, std::vector<const char*> wrap) {
        DiagramField f;
        f.id = id;
        f.name = name;
        f.classValue = name;
        f.region = closed(std::move(region));
        f.label = label;
        f.angle = angle;
        f.wrap = std::move(wrap);
        d.fields.push_back(std::move(f));
    };
    field("calc-alkalic-rhyolite", "calc-alkalic rhyolite", {alApex, base20, p20, t0}, {8, 4}, 0,
          {"calc-alkalic", "rhyolite"});
    field("calc-alkalic-dacite", "calc-alkalic dacite", {base20, base30, p30, p20}, {16, 8}, -60,
          {"calc-alkalic", "dacite"});
    field("calc-alkalic-andesite", "calc-alkalic andesite", {base30, t8, p40, p30}, {22, 12}, -60,
          {"calc-alkalic", "andesite"});
    field("calc-alkalic-basalt", "calc-alkalic basalt", {t8, t7, t6, pEq, t5, t4, t3, t2, t1, p40}, {24.5, 19},
          -60, {"calc-alkalic", "basalt"});
    field("tholeiitic-rhyolite", "tholeiitic rhyolite", {t0, p20, p30, left30}, {3.5, 19}, 0,
          {"tholeiitic", "rhyolite"});
    field("tholeiitic-dacite", "tholeiitic dacite", {p30, p40, left40, left30}, {3, 32}, -60,
          {"tholeiitic", "dacite"});
    field("tholeiitic-andesite", "tholeiitic andesite", {p40, t1, t2, t3, thB, thA, left50, left40}, {6, 38}, -60,
          {"tholeiitic", "andesite"});
    field("high-fe-tholeiite-basalt", "high-Fe tholeiite basalt",
          {pEq, mgFe25, centre, top225, left50, thA, thB, t3, t4, t5}, {12, 45}, 0,
          {"high-Fe", "tholeiite", "basalt"});
    field("high-mg-tholeiite-basalt", "high-Mg tholeiite basalt", {t8, base50, centre, mgFe25, pEq, t6, t7},
          {37.5, 16}, 0, {"high-Mg", "tholeiite", "basalt"});
    field("basaltic-komatiite", "basaltic komatiite", {base50, base60, top60, top225, centre}, {54, 22}, -60,
          {"basaltic", "komatiite"});
    field("peridotitic-komatiite", "peridotitic komatiite", {base60, mgApex, top60}, {72, 12}, -60,
          {"peridotitic", "komatiite"});
    return d;
}

}  // namespace

const Diagram& r1r2Diagram() {
    static const Diagram d = makeR1R2();
    return d;
}

const Diagram& jensenDiagram() {
    static const Diagram d = makeJensen();
    return d;
}

}  // namespace velmora
