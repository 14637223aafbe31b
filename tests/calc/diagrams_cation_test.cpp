// The cation diagrams' descriptions: R1-R2 (De la Roche et al. 1980) and the Jensen (1976) cation plot. Their
// vertices against the published coordinates, their quantities on analyses worked by hand, fields that tile
// without overlap, each name inside its field, and every boundary drawn once.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <limits>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "batch.h"
#include "diagram_set.h"
#include "tas_point.h"

namespace velmora {
namespace {

// Every field whose region holds the point by the diagram's boundary rule (not only the first, as
// diagramFieldAt gives), to find overlaps.
std::vector<std::string> fieldsHolding(const Diagram& d, DiagramXY p) {
    std::vector<std::string> ids;
    for (std::size_t i = 0; i < d.fields.size(); ++i)
        if (diagramFieldHolds(d, i, p)) ids.push_back(d.fields[i].id);
    return ids;
}

const DiagramField* field(const Diagram& d, const std::string& id) {
    for (const DiagramField& f : d.fields)
        if (id == f.id) return &f;
    return nullptr;
}

std::string joined(const std::vector<std::string>& ids) {
    std::string s;
    for (const std::string& id : ids) s += (s.empty() ? "" : ", ") + id;
    return s.empty() ? "(none)" : s;
}

// A values record with every number missing but the eleven oxides given (wt%, SiO2 ... P2O5), H2O, and the
// TAS point the record places on the basis.
ValuesRecord analysis(std::initializer_list<double> oxides, double water,
                      TasBasis basis = TasBasis::VolatileFree) {
    ValuesRecord r;
    r.number.fill(std::numeric_limits<double>::quiet_NaN());
    std::array<double, kOxideCount> wt{};
    std::size_t i = 0;
    for (double v : oxides) wt[i++] = v;
    wt[H2O] = water;
    for (i = 0; i < kOxideCount; ++i) r.number[static_cast<std::size_t>(V::SiO2) + i] = wt[i];
    if (const std::optional<TasPoint> p = tasPointOf(wt, basis)) {
        r.number[static_cast<std::size_t>(V::TasSilica)] = p->silica;
        r.number[static_cast<std::size_t>(V::TasAlkali)] = p->alkali;
    }
    return r;
}

TEST(CationDiagrams, NamesFramesAndNoClassColumn) {
    EXPECT_STREQ(r1r2Diagram().name, "r1-r2");
    EXPECT_EQ(r1r2Diagram().frame, DiagramFrame::Cartesian);
    EXPECT_STREQ(jensenDiagram().name, "jensen");
    EXPECT_EQ(jensenDiagram().frame, DiagramFrame::Ternary);
    // Apices top, left, right: Fe + Ti over Al and Mg.
    EXPECT_STREQ(jensenDiagram().apex[0].label, "Fe + Ti");
    EXPECT_STREQ(jensenDiagram().apex[1].label, "Al");
    EXPECT_STREQ(jensenDiagram().apex[2].label, "Mg");
    for (const Diagram* d : {&r1r2Diagram(), &jensenDiagram()}) {
        EXPECT_EQ(d->classColumn, V::Count) << d->name;
        std::set<std::string> ids, names;
        for (const DiagramField& f : d->fields) {
            EXPECT_TRUE(ids.insert(f.id).second) << f.id;
            EXPECT_TRUE(names.insert(f.name).second) << f.name;
            EXPECT_STREQ(f.classValue, f.name);  // no class column: the field's name is a point's class
            ASSERT_GE(f.region.points.size(), 4u) << f.id;
            EXPECT_TRUE(f.region.points.front().x == f.region.points.back().x &&
                        f.region.points.front().y == f.region.points.back().y)
                << f.id << " is not closed";
            if (!f.wrap.empty()) {
                // The lines are the name, broken at a space or after a hyphen (kept, or a break's own).
                std::string kept, joined;
                for (const char* w : f.wrap) {
                    const bool glued = !kept.empty() && kept.back() == '-';
                    kept += (kept.empty() || glued ? "" : " ") + std::string(w);
                    if (glued) joined.pop_back();
                    joined += (joined.empty() || glued ? "" : " ") + std::string(w);
                }
                EXPECT_TRUE(kept == f.name || joined == f.name) << f.id << ": " << kept;
            }
        }
    }
    EXPECT_EQ(r1r2Diagram().fields.size(), 23u);
    EXPECT_EQ(jensenDiagram().fields.size(), 11u);
}

// The points of the digitised figure where three or more fields meet, and the boundaries' ends on the grid's
// outer edge, each with exactly the fields that have it as a vertex.
TEST(CationDiagrams, R1R2JunctionsAtThePublishedVertices) {
    struct Junction {
        double x, y;
        std::set<std::string> fields;
    } table[] = {
        {312.59, 1037.01, {"essexite", "nepheline-syenite", "syenodiorite"}},
        {611.34, 1940.93, {"essexite", "ijolite", "melteigite", "theralite"}},
        {654.22, 944.48, {"nepheline-syenite", "syenite", "syenodiorite"}},
        {708.85, 1389.32, {"essexite", "syenodiorite", "syenogabbro"}},
        {991.01, 1660.5, {"alkali-gabbro", "essexite", "syenogabbro", "theralite"}},
        {1138.31, 1243.42, {"monzogabbro", "monzonite", "syenodiorite", "syenogabbro"}},
        {1149.38, 859.07, {"monzonite", "quartz-monzonite", "quartz-syenite", "syenite", "syenodiorite"}},
        {1215.08, 2307.47, {"melteigite", "theralite", "ultramafic-rock"}},
        {1263.49, 1538.79, {"alkali-gabbro", "gabbro", "monzogabbro", "syenogabbro"}},
        {1396.96, 1210.68, {"gabbro-diorite", "monzodiorite", "monzogabbro", "monzonite"}},
        {1423.24, 2096.09, {"alkali-gabbro", "theralite", "ultramafic-rock"}},
        {1484.79, 1501.78, {"gabbro", "gabbro-diorite", "monzogabbro"}},
        {1531.81, 874.73, {"monzodiorite", "monzonite", "quartz-monzonite", "tonalite"}},
        {1595.44, 451.25, {"alkali-granite", "granite", "quartz-monzonite", "quartz-syenite"}},
        {1652.14, 2001.42, {"alkali-gabbro", "gabbro", "ultramafic-rock"}},
        {1710.24, 1238.43, {"diorite", "gabbro-diorite", "monzodiorite"}},
        {1834.72, 646.98, {"granite", "granodiorite", "quartz-monzonite", "tonalite"}},
        {1854.77, 944.48, {"diorite", "monzodiorite", "tonalite"}},
        {2094.74, 1637.72, {"gabbro", "gabbro-diorite", "gabbro-norite"}},
        {2102.35, 2022.06, {"gabbro", "gabbro-norite", "ultramafic-rock"}},
        // The lower edge.
        {-878.98, 227.05, {"nepheline-syenite"}},
        {112.03, 186.48, {"nepheline-syenite", "syenite"}},
        {903.87, 165.12, {"quartz-syenite", "syenite"}},
        {1432.92, 147.33, {"alkali-granite", "quartz-syenite"}},
        {2613.42, 97.51, {"alkali-granite"}},
        // The outer edge, clockwise from the lower right.
        {3051.87, 291.81, {"alkali-granite", "granite"}},
        {3062.93, 452.67, {"granite", "granodiorite"}},
        {2818.81, 930.96, {"granodiorite", "tonalite"}},
        {2577.46, 1229.89, {"diorite", "tonalite"}},
        {2484.09, 1526.69, {"diorite", "gabbro-diorite"}},
        {2443.98, 1779.36, {"gabbro-diorite", "gabbro-norite"}},
        {2347.86, 2113.88, {"gabbro-norite", "ultramafic-rock"}},
        {1090.59, 2628.47, {"ultramafic-rock"}},
        {22.13, 2646.98, {"ijolite"}},
        {-324.34, 1432.74, {"essexite", "ijolite"}},
        {-324.34, 1267.62, {"essexite", "nepheline-syenite"}},
    };
    const Diagram& d = r1r2Diagram();
    for (const Junction& j : table) {
        std::set<std::string> at;
        for (const DiagramField& f : d.fields)
            for (const DiagramXY& p : f.region.points)
                if (p.x == j.x && p.y == j.y) at.insert(f.id);
        EXPECT_EQ(at, j.fields) << j.x << ", " << j.y;
    }
}

// Jensen's fields against the figure as GCDkit draws it (Janousek et al. 2006, from Rickwood 1989 with
// Rollinson's 1993 corrections): x = Mg + (Fe + Ti) / 2, y = (Fe + Ti) sqrt(3) / 2 as fractions, the Al apex
// at the origin and Mg at (1, 0). Every digitised vertex of a field is a vertex of ours within the
// digitisation's rounding, but for the two mends the description states: the high-Mg / high-Fe line meets
// Al = Mg at the centre (0.5, 0.288675), not at (0.5005, 0.28839), and the high-Mg field reaches (0.4, 0).
TEST(CationDiagrams, JensenVerticesAgainstThePublishedFigure) {
    struct Published {
        const char* field;
        std::vector<DiagramXY> vertices;
    } table[] = {
        {"tholeiitic-rhyolite", {{0.05, 0.0866}, {0.19932, 0.17439}, {0.15, 0.25981}}},
        {"tholeiitic-dacite", {{0.19932, 0.17439}, {0.27397, 0.21829}, {0.2, 0.34641}, {0.15, 0.25981}}},
        {"tholeiitic-andesite",
         {{0.27397, 0.21829}, {0.3225, 0.24682}, {0.33, 0.25115}, {0.34, 0.25115}, {0.3325, 0.29012},
          {0.325, 0.30311}, {0.25, 0.43301}, {0.2, 0.34641}}},
        {"calc-alkalic-rhyolite", {{0.2, 0}, {0.12466, 0.1305}, {0.05, 0.0866}, {0, 0}}},
        {"calc-alkalic-dacite", {{0.3, 0}, {0.19932, 0.17439}, {0.12466, 0.1305}, {0.2, 0}}},
        {"calc-alkalic-andesite", {{0.3, 0}, {0.4, 0}, {0.27397, 0.21829}, {0.19932, 0.17439}}},
        {"calc-alkalic-basalt",
         {{0.4225, 0.10825}, {0.392, 0.17321}, {0.372, 0.21651}, {0.3575, 0.23816}, {0.34, 0.25115},
          {0.33, 0.25115}, {0.3225, 0.24682}, {0.27397, 0.21829}, {0.4, 0}}},
        {"high-mg-tholeiite-basalt",
         {{0.5, 0}, {0.5, 0.288675}, {0.375, 0.21651}, {0.37263, 0.21515}, {0.392, 0.17321}, {0.4225, 0.10825},
          {0.4, 0}}},
        {"basaltic-komatiite", {{0.6, 0}, {0.8, 0.34641}, {0.5, 0.47631}, {0.5, 0}, {0.5, 0.288675}}},
        {"peridotitic-komatiite", {{1, 0}, {0.8, 0.34641}, {0.6, 0}}},
        {"high-fe-tholeiite-basalt",
         {{0.37263, 0.21515}, {0.375, 0.21651}, {0.5, 0.288675}, {0.5, 0.47631}, {0.25, 0.43301},
          {0.325, 0.30311}, {0.3325, 0.29012}, {0.34, 0.25115}, {0.3575, 0.23816}, {0.372, 0.21651}}},
    };
    const Diagram& d = jensenDiagram();
    ASSERT_EQ(std::size(table), d.fields.size());
    for (const Published& pub : table) {
        const DiagramField* f = field(d, pub.field);
        ASSERT_NE(f, nullptr) << pub.field;
        std::vector<DiagramXY> ours;  // as the figure places them
        for (const DiagramXY& p : f->region.points)
            ours.push_back({(p.x + p.y / 2) / 100, p.y * std::sqrt(3.0) / 200});
        for (const DiagramXY& v : pub.vertices) {
            const bool found = std::any_of(ours.begin(), ours.end(), [&v](const DiagramXY& o) {
                return std::fabs(o.x - v.x) < 6e-5 && std::fabs(o.y - v.y) < 6e-5;
            });
            EXPECT_TRUE(found) << pub.field << ": " << v.x << ", " << v.y;
        }
        // Nothing beyond the published vertices but the points where boundaries cross the calc-alkalic line.
        EXPECT_LE(ours.size() - 1, pub.vertices.size() + 3) << pub.field;
    }
}

// R1 = 4Si - 11(Na + K) - 2(Fe + Ti), R2 = 6Ca + 2Mg + Al in millications per 100 g on the TAS point's basis,
// and the Jensen apices, worked by hand. The basalt: the eleven oxides sum to 99.0, so volatile-free each
// amount is scaled by 100/99 (as analysed, with its 1 % water, by 1); Si 50/60.05 = 0.832639, Ti 2/79.9 = 0.025031, Al 2 x 15/101.94 = 0.294291, Fe 8/71.84 + 2 x 3/159.7
// = 0.148929, Mg 7/40.32 = 0.173611, Ca 10/56.08 = 0.178317, Na 2 x 2.5/61.99 = 0.080658, K 2 x 1/94.19 =
// 0.021234 gram-atoms; R1 = 1000 (3.330557 - 1.120812 - 0.347920) x 100/99 = 1880.63, R2 = 1000 (1.069902 +
// 0.347222 + 0.294291) x 100/99 = 1728.70; Jensen: Fe + Ti 0.173960, Al 0.294291, Mg 0.173611 of 0.641862.
TEST(CationDiagrams, QuantitiesWorkedByHand) {
    struct Case {
        const char* rock;
        ValuesRecord row;
        double r1, r2;         // millications
        double feTi, al, mg;   // cation per cent of the three
        const char* r1r2Field;
        const char* jensenField;
    } cases[] = {
        {"basalt", analysis({50, 2, 15, 3, 8, 0.2, 7, 10, 2.5, 1, 0.3}, 1), 1880.63, 1728.70, 27.1024, 45.8495,
         27.0480, "gabbro", "high-fe-tholeiite-basalt"},
        {"basalt as analysed", analysis({50, 2, 15, 3, 8, 0.2, 7, 10, 2.5, 1, 0.3}, 1, TasBasis::AsAnalysed),
         1861.83, 1711.41, 27.1024, 45.8495, 27.0480, "gabbro", "high-fe-tholeiite-basalt"},
        // Sum 98.45; Si 1.198993, Na + K 0.208473, Fe + Ti 0.030198; Ca 0.026748, Mg 0.012401, Al 0.274671.
        {"granite", analysis({72, 0.3, 14, 1, 1, 0.05, 0.5, 1.5, 3.5, 4.5, 0.1}, 0.5), 2480.86, 467.20, 9.5181,
         86.5733, 3.9086, "granite", "calc-alkalic-rhyolite"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rock);
        const Diagram& r = r1r2Diagram();
        const double x = r.x.value(c.row), y = r.y.value(c.row);
        EXPECT_NEAR(x, c.r1, 0.01);
        EXPECT_NEAR(y, c.r2, 0.01);
        EXPECT_EQ(joined(fieldsHolding(r, {x, y})), c.r1r2Field);
        const Diagram& j = jensenDiagram();
        const double top = j.apex[0].value(c.row), left = j.apex[1].value(c.row), right = j.apex[2].value(c.row);
        const double sum = top + left + right;
        EXPECT_NEAR(100 * top / sum, c.feTi, 1e-3);
        EXPECT_NEAR(100 * left / sum, c.al, 1e-3);
        EXPECT_NEAR(100 * right / sum, c.mg, 1e-3);
        // Placed and looked up as the painter and the window place them.
        DiagramXY p;
        ASSERT_TRUE(diagramPoint(r, c.row, p));
        EXPECT_EQ(p.x, x);
        const DiagramField* f = diagramFieldAt(r, p);
        EXPECT_STREQ(f ? f->id : "(none)", c.r1r2Field);
        ASSERT_TRUE(diagramPoint(j, c.row, p));
        EXPECT_NEAR(p.x, c.mg, 1e-3);
        EXPECT_NEAR(p.y, c.feTi, 1e-3);
        f = diagramFieldAt(j, p);
        EXPECT_STREQ(f ? f->id : "(none)", c.jensenField);
    }
    // Volatile-free, water does not move the R1-R2 point; a missing oxide leaves no point.
    const std::initializer_list<double> basalt = {50, 2, 15, 3, 8, 0.2, 7, 10, 2.5, 1, 0.3};
    const ValuesRecord wet = analysis(basalt, 5), dry = analysis(basalt, 0);
    EXPECT_DOUBLE_EQ(r1r2Diagram().x.value(wet), r1r2Diagram().x.value(dry));
    EXPECT_DOUBLE_EQ(r1r2Diagram().y.value(wet), r1r2Diagram().y.value(dry));
    ValuesRecord missing = cases[0].row;
    missing.number[static_cast<std::size_t>(V::MgO)] = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(std::isnan(r1r2Diagram().x.value(missing)));  // no volatile-free basis either
    EXPECT_TRUE(std::isnan(r1r2Diagram().y.value(missing)));
    EXPECT_TRUE(std::isnan(jensenDiagram().apex[2].value(missing)));
    EXPECT_FALSE(std::isnan(jensenDiagram().apex[0].value(missing)));
}

// Calculated rows: R1 and R2 follow the record's TAS basis, as the other diagrams' wt% quantities do; Jensen's
// proportions do not depend on it.
TEST(CationDiagrams, CalculatedRowsOnEitherBasis) {
    const char* wt[kOxideCount] = {"56", "0.8", "17", "2.5", "4", "0.1", "3", "6", "3.2", "4.8", "0.5", "12", "0"};
    double r1[2] = {}, r2[2] = {};
    DiagramXY jensen[2];
    for (TasBasis basis : {TasBasis::VolatileFree, TasBasis::AsAnalysed}) {
        RunOptions options;
        options.setting = Setting::Volcanic;
        options.texts = false;
        options.tasBasis = basis;
        RowCalculator calc(options);
        RowInput row;
        for (std::size_t i = 0; i < kOxideCount; ++i) row.field[i] = wt[i];
        calc.run(row);
        ASSERT_EQ(calc.outcome(), Outcome::Ok);
        ValuesRecord v;
        calc.values(v);
        const bool as = basis == TasBasis::AsAnalysed;
        DiagramXY p;
        ASSERT_TRUE(diagramPoint(r1r2Diagram(), v, p));
        r1[as] = p.x;
        r2[as] = p.y;
        ASSERT_TRUE(diagramPoint(jensenDiagram(), v, jensen[as]));
    }
    // With 12 % water the two bases differ by the non-volatile share.
    EXPECT_NEAR(r1[1] / r1[0], 97.9 / 109.9, 1e-6);
    EXPECT_NEAR(r2[1] / r2[0], 97.9 / 109.9, 1e-6);
    EXPECT_NEAR(jensen[1].x, jensen[0].x, 1e-9);
    EXPECT_NEAR(jensen[1].y, jensen[0].y, 1e-9);
}

// Random points over each frame lie in at most one field; where the published fields cover the diagram (the
// middle of the R1-R2 grid, the Jensen triangle below Fe + Ti 40 %) in exactly one. Every vertex of every field
// (a point on boundaries) also lies in at most one.
TEST(CationDiagrams, FieldsTileWithoutOverlap) {
    std::mt19937 rng(20261218);
    struct Area {
        const Diagram* d;
        double x0, x1, y0, y1;      // where to draw points
        double cx0, cx1, cy0, cy1;  // where every point has a field
    } areas[] = {
        {&r1r2Diagram(), -1000, 3100, 0, 3000, 0, 2000, 300, 1900},
        {&jensenDiagram(), 0, 100, 0, 100, 0, 60, 0, 40},
    };
    for (const Area& a : areas) {
        SCOPED_TRACE(a.d->name);
        std::uniform_real_distribution<double> ux(a.x0, a.x1), uy(a.y0, a.y1);
        int covered = 0;
        for (int i = 0; i < 20000; ++i) {
            DiagramXY p{ux(rng), uy(rng)};
            if (a.d->frame == DiagramFrame::Ternary && p.x + p.y > 100) continue;
            const std::vector<std::string> in = fieldsHolding(*a.d, p);
            ASSERT_LE(in.size(), 1u) << p.x << ", " << p.y << ": " << joined(in);
            const bool mustHave = p.x >= a.cx0 && p.x <= a.cx1 && p.y >= a.cy0 && p.y <= a.cy1;
            if (mustHave) {
                EXPECT_EQ(in.size(), 1u) << p.x << ", " << p.y;
                ++covered;
            }
        }
        EXPECT_GT(covered, 1000);
        for (const DiagramField& f : a.d->fields)
            for (const DiagramXY& p : f.region.points)
                EXPECT_LE(fieldsHolding(*a.d, p).size(), 1u) << f.id << " vertex " << p.x << ", " << p.y;
    }
}

TEST(CationDiagrams, EachNameInsideItsField) {
    for (const Diagram* d : {&r1r2Diagram(), &jensenDiagram()})
        for (const DiagramField& f : d->fields) {
            EXPECT_EQ(joined(fieldsHolding(*d, f.label)), f.id) << d->name;
            EXPECT_EQ(diagramFieldAt(*d, f.label), &f) << d->name << " " << f.id;
        }
}

// The lookup every front end uses gives the one field holding a point, and a point on a boundary one of the
// fields that meet there.
TEST(CationDiagrams, LookupOnAndOffTheBoundaries) {
    std::mt19937 rng(1980);
    for (const Diagram* d : {&r1r2Diagram(), &jensenDiagram()}) {
        SCOPED_TRACE(d->name);
        const bool ternary = d->frame == DiagramFrame::Ternary;
        std::uniform_real_distribution<double> ux(ternary ? 0 : -1000, ternary ? 100 : 3100),
            uy(0, ternary ? 100 : 3000);
        for (int i = 0; i < 5000; ++i) {
            const DiagramXY p{ux(rng), uy(rng)};
            if (ternary && p.x + p.y > 100) continue;
            const DiagramField* f = diagramFieldAt(*d, p);
            EXPECT_EQ(f ? std::string(f->id) : "(none)", joined(fieldsHolding(*d, p))) << p.x << ", " << p.y;
        }
        for (const DiagramField& g : d->fields)
            for (const DiagramXY& v : g.region.points) {
                const DiagramField* f = diagramFieldAt(*d, v);
                if (!f) continue;  // on the outer edge, the field beyond it
                const bool meets = std::any_of(f->region.points.begin(), f->region.points.end(),
                                               [&v](const DiagramXY& q) { return q.x == v.x && q.y == v.y; });
                EXPECT_TRUE(meets) << v.x << ", " << v.y << " given to " << f->id;
            }
    }
    // Jensen's rule: the field of less Fe + Ti, on Mg 60 % the peridotitic komatiites; on the open Al-Mg side
    // the field above.
    struct Case {
        double mg, feTi;
        const char* field;
    } cases[] = {
        {25, 25, "high-mg-tholeiite-basalt"},       // on Mg = Fe + Ti
        {30, 10, "calc-alkalic-andesite"},          // on Mg + (Fe + Ti) = 40
        {10, 20, "calc-alkalic-dacite"},            // on Mg + (Fe + Ti) = 30, below the calc-alkalic line
        {0, 10, "calc-alkalic-rhyolite"},           // the calc-alkalic line's end on the Al side
        {18, 28.5, "calc-alkalic-basalt"},          // its vertex
        {60, 20, "peridotitic-komatiite"},          // on Mg 60 %
        {45, 0, "high-mg-tholeiite-basalt"},        // no Fe or Ti
        {0, 0, "calc-alkalic-rhyolite"},            // Al alone
        {10, 45, "high-fe-tholeiite-basalt"},       // on the tholeiitic andesite line, Fe + Ti 50 - Mg
        {10, 52.2222, "high-fe-tholeiite-basalt"},  // just under the fields' top
        {10, 52.2223, "(none)"},
    };
    for (const Case& c : cases) {
        const DiagramField* f = diagramFieldAt(jensenDiagram(), {c.mg, c.feTi});
        EXPECT_STREQ(f ? f->id : "(none)", c.field) << c.mg << ", " << c.feTi;
    }
}

// The R1-R2 lines draw every edge of every field exactly once, dashed where it is a chord of the grid's outer
// edge; Jensen's lines run along field edges only.
TEST(CationDiagrams, BoundariesDrawnOnce) {
    using Edge = std::pair<std::pair<double, double>, std::pair<double, double>>;
    auto edge = [](DiagramXY a, DiagramXY b) {
        std::pair<double, double> p{a.x, a.y}, q{b.x, b.y};
        return p < q ? Edge{p, q} : Edge{q, p};
    };
    const Diagram& r = r1r2Diagram();
    std::set<Edge> fieldEdges;
    for (const DiagramField& f : r.fields)
        for (std::size_t i = 0; i + 1 < f.region.points.size(); ++i)
            fieldEdges.insert(edge(f.region.points[i], f.region.points[i + 1]));
    std::multiset<Edge> drawn;
    int dashed = 0;
    for (const DiagramLine& l : r.lines) {
        EXPECT_TRUE(l.path.curves.empty());
        for (std::size_t i = 0; i + 1 < l.path.points.size(); ++i) {
            drawn.insert(edge(l.path.points[i], l.path.points[i + 1]));
            dashed += l.dashed;
        }
    }
    EXPECT_EQ(drawn.size(), fieldEdges.size());
    EXPECT_EQ(std::set<Edge>(drawn.begin(), drawn.end()), fieldEdges);
    // The outer edge: eight chords from the alkali granite round to the ultramafic rocks, three on the left
    // (ijolite, essexite, nepheline syenite).
    EXPECT_EQ(dashed, 11);

    const Diagram& j = jensenDiagram();
    std::set<Edge> jensenEdges;
    for (const DiagramField& f : j.fields)
        for (std::size_t i = 0; i + 1 < f.region.points.size(); ++i)
            jensenEdges.insert(edge(f.region.points[i], f.region.points[i + 1]));
    for (const DiagramLine& l : j.lines)
        for (std::size_t i = 0; i + 1 < l.path.points.size(); ++i)
            EXPECT_TRUE(jensenEdges.count(edge(l.path.points[i], l.path.points[i + 1])))
                << l.path.points[i].x << ", " << l.path.points[i].y;
}

}  // namespace
}  // namespace velmora
