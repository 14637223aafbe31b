// The diagrams for data sets as descriptions: the registry, each description against the published
// coordinates, the field of points exactly on and beside every boundary, fields that tile their extent, where
// hand-made rows are drawn, and the drawn field against the values record's class column on generated rows.
#include "diagram.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "batch.h"
#include "diagram_set.h"
#include "indices.h"
#include "shortest_text.h"

namespace velmora {
namespace {

std::string idAt(const Diagram& d, DiagramXY p) {
    const DiagramField* f = diagramFieldAt(d, p);
    return f ? f->id : "(none)";
}

TEST(Diagrams, RegistryInMenuOrder) {
    const char* names[] = {"afm", "k2o-sio2", "shand", "frost-fe", "frost-mali", "r1-r2", "jensen"};
    ASSERT_EQ(diagrams().size(), std::size(names));
    for (std::size_t i = 0; i < std::size(names); ++i) {
        EXPECT_STREQ(diagrams()[i]->name, names[i]);
        EXPECT_EQ(diagramNamed(names[i]), diagrams()[i]);
    }
    // The TAS figures are not descriptions; names are matched exactly.
    for (const char* other : {"le-bas", "cox", "AFM", "afm ", ""}) EXPECT_EQ(diagramNamed(other), nullptr) << other;
}

// What a painter relies on in every description with fields: closed regions with one curve per segment (or
// none), each field's name placed inside its own field and within the frame, axes and apices that read the
// record, ticks within the frame.
TEST(Diagrams, DescriptionsAreComplete) {
    for (const Diagram* d : diagrams()) {
        if (d->fields.empty()) continue;  // a description still being written
        SCOPED_TRACE(d->name);
        EXPECT_STRNE(d->title, "");
        EXPECT_STRNE(d->citation, "");
        if (d->frame == DiagramFrame::Cartesian) {
            for (const DiagramAxis* a : {&d->x, &d->y}) {
                EXPECT_STRNE(a->title, "");
                EXPECT_LT(a->min, a->max);
                EXPECT_NE(a->value, nullptr);
                ASSERT_FALSE(a->ticks.empty());
                for (double t : a->ticks) EXPECT_TRUE(t >= a->min - 1e-12 && t <= a->max + 1e-12) << t;
            }
        } else {
            for (const DiagramApex& a : d->apex) {
                EXPECT_STRNE(a.label, "");
                EXPECT_NE(a.value, nullptr);
            }
        }
        EXPECT_FALSE(d->lines.empty());
        for (const DiagramLine& l : d->lines) {
            EXPECT_GE(l.path.points.size(), 2u);
            EXPECT_TRUE(l.path.curves.empty() || l.path.curves.size() + 1 == l.path.points.size());
        }
        for (const DiagramField& f : d->fields) {
            SCOPED_TRACE(f.id);
            const auto& pts = f.region.points;
            ASSERT_GE(pts.size(), 4u);
            EXPECT_EQ(pts.front().x, pts.back().x);
            EXPECT_EQ(pts.front().y, pts.back().y);
            EXPECT_TRUE(f.region.curves.empty() || f.region.curves.size() + 1 == pts.size());
            EXPECT_STRNE(f.name, "");
            if (d->classColumn != V::Count) EXPECT_STRNE(f.classValue, "");
            EXPECT_EQ(diagramFieldAt(*d, f.label), &f) << f.label.x << " " << f.label.y;
            if (d->frame == DiagramFrame::Cartesian) {
                EXPECT_TRUE(f.label.x > d->x.min && f.label.x < d->x.max);
                EXPECT_TRUE(f.label.y > d->y.min && f.label.y < d->y.max);
            } else {
                EXPECT_TRUE(f.label.x > 0 && f.label.y > 0 && f.label.x + f.label.y < 100);
            }
        }
    }
}

// The published boundaries, as their sources give them, against the descriptions' lines.
TEST(Diagrams, VerticesAreThePublishedOnes) {
    for (const Diagram* d : {&afmDiagram(), &k2oSilicaDiagram(), &shandDiagram(), &frostFeDiagram(),
                             &frostMaliDiagram()}) {
        EXPECT_STRNE(d->boundaryRule, "") << d->name;
        for (const DiagramField& f : d->fields) EXPECT_STRNE(f.classValue, "") << d->name << " " << f.id;
    }

    // Irvine & Baragar (1971, Fig. 2A) as tabulated by Rickwood (1989): (M, A) in per cent of A + F + M.
    const double afm[][2] = {{5, 58.8},    {10, 47.6}, {16.8, 29.6}, {20, 25.4}, {24, 21.4},
                             {27.8, 19.4}, {30, 18.9}, {40, 16.6},   {50, 15}};
    const DiagramPath& afmLine = afmDiagram().lines.at(0).path;
    ASSERT_EQ(afmLine.points.size(), std::size(afm));
    for (std::size_t i = 0; i < std::size(afm); ++i) {
        EXPECT_EQ(afmLine.points[i].x, afm[i][0]);  // M, the right-hand apex
        EXPECT_NEAR(afmLine.points[i].y, 100 - afm[i][0] - afm[i][1], 1e-12);  // F, the top
    }
    EXPECT_STREQ(afmDiagram().apex[0].label, "F");
    EXPECT_STREQ(afmDiagram().apex[1].label, "A");
    EXPECT_STREQ(afmDiagram().apex[2].label, "M");

    // Peccerillo & Taylor (1976, Fig. 2) as tabulated by Rickwood (1989): (SiO2, K2O).
    const std::vector<std::vector<DiagramXY>> k2o = {
        {{48, 0.3}, {52, 0.5}, {56, 0.7}, {63, 1}, {70, 1.3}, {78, 1.6}},
        {{48, 1.2}, {52, 1.5}, {56, 1.8}, {63, 2.4}, {70, 3}},
        {{48, 1.6}, {52, 2.4}, {56, 3.2}, {63, 4}},
    };
    for (std::size_t l = 0; l < k2o.size(); ++l) {
        const DiagramPath& path = k2oSilicaDiagram().lines.at(l).path;
        ASSERT_EQ(path.points.size(), k2o[l].size()) << l;
        for (std::size_t i = 0; i < k2o[l].size(); ++i) {
            EXPECT_EQ(path.points[i].x, k2o[l][i].x);
            EXPECT_EQ(path.points[i].y, k2o[l][i].y);
        }
    }

    // Frost et al. (2001): the Fe-index line and the three MALI curves, y = c0 + c1 SiO2 + c2 SiO2^2.
    struct Curve {
        const Diagram* d;
        std::size_t line;
        std::array<double, 3> c;
    } curves[] = {
        {&frostFeDiagram(), 0, {0.486, 0.0046, 0}},
        {&frostMaliDiagram(), 0, {-41.86, 1.112, -0.00572}},
        {&frostMaliDiagram(), 1, {-44.72, 1.094, -0.00527}},
        {&frostMaliDiagram(), 2, {-45.36, 1.0043, -0.00427}},
    };
    for (const Curve& c : curves) {
        const DiagramPath& path = c.d->lines.at(c.line).path;
        ASSERT_EQ(path.curves.size(), 1u);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(path.curves[0].c[k], c.c[k]) << c.d->name << " " << c.line;
        EXPECT_EQ(path.curves[0].c[3], 0);
        for (const DiagramXY& p : path.points) EXPECT_NEAR(p.y, c.c[0] + c.c[1] * p.x + c.c[2] * p.x * p.x, 1e-12);
    }

    // Shand (1943) as Maniar & Piccoli (1989) plot it: A/NK 1 and A/CNK 1.
    const auto& shand = shandDiagram().lines;
    ASSERT_EQ(shand.size(), 2u);
    for (const DiagramXY& p : shand[0].path.points) EXPECT_EQ(p.y, 1);
    for (const DiagramXY& p : shand[1].path.points) EXPECT_EQ(p.x, 1);
}

// Points on a vertex, on a segment, on a curve and on a continued boundary, with their neighbours either side;
// beyond the figure where the sides are open, and beyond the K2O diagram's closed silica range.
TEST(Diagrams, PointsOnBoundariesBelongToOneFieldByTheRule) {
    struct Case {
        const Diagram* d;
        double x, y;
        const char* id;
    } cases[] = {
        // AFM (M, F): on the line calc-alkaline, the field below.
        {&afmDiagram(), 20, 54.6, "calc-alkaline"},
        {&afmDiagram(), 20, 54.61, "tholeiitic"},
        {&afmDiagram(), 25.9, 53.7, "calc-alkaline"},  // 54.6 - 1.9 x 1.8 / 3.8
        {&afmDiagram(), 25.9, 53.71, "tholeiitic"},
        {&afmDiagram(), 2, 32.48, "calc-alkaline"},  // 36.2 - 3 x 1.24, the first segment continued
        {&afmDiagram(), 2, 32.49, "tholeiitic"},
        {&afmDiagram(), 70, 18.2, "calc-alkaline"},  // 35 - 20 x 0.84, the last continued
        {&afmDiagram(), 70, 18.21, "tholeiitic"},
        {&afmDiagram(), 100, 0, "tholeiitic"},
        {&afmDiagram(), 0, 0, "calc-alkaline"},
        {&afmDiagram(), 0, 100, "tholeiitic"},
        // K2O-SiO2: on a line the series below; SiO2 48 and 78 included.
        {&k2oSilicaDiagram(), 48, 0.3, "low-k"},
        {&k2oSilicaDiagram(), 48, 0.30001, "calc-alkaline"},
        {&k2oSilicaDiagram(), 59.5, 0.85, "low-k"},  // 0.7 + 3.5 x 0.3 / 7
        {&k2oSilicaDiagram(), 78, 1.6, "low-k"},
        {&k2oSilicaDiagram(), 78, 1.60001, "calc-alkaline"},
        {&k2oSilicaDiagram(), 77, 3.6, "calc-alkaline"},  // the high-K line continued: 3 + 7 x 0.6 / 7
        {&k2oSilicaDiagram(), 77, 3.60001, "high-k"},
        {&k2oSilicaDiagram(), 77, 5.6, "high-k"},  // the shoshonite line continued: 4 + 14 x 0.8 / 7
        {&k2oSilicaDiagram(), 77, 5.60001, "shoshonite"},
        {&k2oSilicaDiagram(), 60, 0, "low-k"},
        {&k2oSilicaDiagram(), 60, 50, "shoshonite"},
        {&k2oSilicaDiagram(), 47.99, 1, "(none)"},
        {&k2oSilicaDiagram(), 78.01, 1, "(none)"},
        // Shand: at A/CNK 1 or A/NK 1 metaluminous.
        {&shandDiagram(), 1, 1, "metaluminous"},
        {&shandDiagram(), 1, 4, "metaluminous"},
        {&shandDiagram(), 1.0001, 1, "peraluminous"},
        {&shandDiagram(), 1, 0.9999, "peralkaline"},
        {&shandDiagram(), 0.5, 1, "metaluminous"},
        {&shandDiagram(), 0.2, 0.3, "peralkaline"},
        {&shandDiagram(), 3, 0.5, "peralkaline"},
        {&shandDiagram(), 5, 40, "peraluminous"},
        // Frost et al.'s Fe-index: on the line magnesian; the line runs on beyond SiO2 50-80.
        {&frostFeDiagram(), 70, 0.808, "magnesian"},
        {&frostFeDiagram(), 70, 0.8081, "ferroan"},
        {&frostFeDiagram(), 40, 0.67, "magnesian"},
        {&frostFeDiagram(), 40, 0.6701, "ferroan"},
        {&frostFeDiagram(), 90, 0.9, "magnesian"},
        {&frostFeDiagram(), 90, 1, "ferroan"},
        // MALI: on a curve the class below; beyond SiO2 96.3, where the lower two curves cross, the first.
        {&frostMaliDiagram(), 70, 7.952, "alkali-calcic"},
        {&frostMaliDiagram(), 70, 7.9521, "alkalic"},
        {&frostMaliDiagram(), 70, 6.037, "calc-alkalic"},
        {&frostMaliDiagram(), 70, 6.0371, "alkali-calcic"},
        {&frostMaliDiagram(), 70, 4.018, "calcic"},
        {&frostMaliDiagram(), 70, 4.0181, "calc-alkalic"},
        {&frostMaliDiagram(), 45, -3.403, "alkali-calcic"},  // -41.86 + 50.04 - 11.583
        {&frostMaliDiagram(), 45, -3.4029, "alkalic"},
        {&frostMaliDiagram(), 98, 12, "alkali-calcic"},  // above 11.87892, below 12.05232 and 12.18112
        {&frostMaliDiagram(), 98, 11.87892, "calcic"},
        {&frostMaliDiagram(), 98, 12.18113, "alkalic"},
    };
    for (const Case& c : cases) EXPECT_EQ(idAt(*c.d, {c.x, c.y}), c.id) << c.d->name << " " << c.x << " " << c.y;
    for (const Diagram* d : {&afmDiagram(), &k2oSilicaDiagram(), &shandDiagram()}) {
        EXPECT_EQ(diagramFieldAt(*d, {NAN, 1}), nullptr);
        EXPECT_EQ(diagramFieldAt(*d, {1, std::numeric_limits<double>::infinity()}), nullptr);
    }
}

long double decimal(double v) {
    char text[40];
    *writeShortest(text, v) = '\0';
    return std::strtold(text, nullptr);
}

// Across each drawn boundary, at its vertices and between them, in steps of one double: the field changes
// once, so the quick reading in doubles and the exact one in decimals never disagree on a side.
TEST(Diagrams, OneChangeAcrossEachBoundaryInTheSmallestSteps) {
    for (const Diagram* d : {&afmDiagram(), &k2oSilicaDiagram(), &shandDiagram(), &frostFeDiagram(),
                             &frostMaliDiagram()}) {
        for (const DiagramLine& line : d->lines) {
            const auto& pts = line.path.points;
            for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
                const DiagramXY a = pts[i], b = pts[i + 1];
                if (a.x == b.x) continue;  // the vertical boundary of Shand's diagram: across x, below
                for (double t : {0.0, 0.37, 0.5}) {
                    const double x = a.x + (b.x - a.x) * t;
                    // The boundary at the decimals of x and of the published numbers, in long double.
                    const long double X = decimal(x);
                    long double y;
                    if (!line.path.curves.empty() && !line.path.curves[i].straight()) {
                        const auto& c = line.path.curves[i].c;
                        y = decimal(c[0]) + X * (decimal(c[1]) + X * (decimal(c[2]) + X * decimal(c[3])));
                    } else {
                        y = decimal(a.y) + (decimal(b.y) - decimal(a.y)) * (X - decimal(a.x)) /
                                               (decimal(b.x) - decimal(a.x));
                    }
                    double step = static_cast<double>(y);
                    for (int k = 0; k < 20; ++k) step = std::nextafter(step, -1e300);
                    std::string last = idAt(*d, {x, step});
                    int changes = 0;
                    for (int k = 0; k < 40; ++k) {
                        step = std::nextafter(step, 1e300);
                        const std::string now = idAt(*d, {x, step});
                        changes += now != last;
                        last = now;
                    }
                    EXPECT_EQ(changes, 1) << d->name << " " << x << " " << y;
                }
            }
        }
    }
}

// Within its extent (the triangle, for AFM) every point is held by exactly one field, on a boundary too: random
// points, and points on every vertex's x at every vertex's y.
TEST(Diagrams, FieldsTileTheirExtent) {
    std::mt19937_64 rng(30);
    for (const Diagram* d : {&afmDiagram(), &k2oSilicaDiagram(), &shandDiagram(), &frostFeDiagram(),
                             &frostMaliDiagram()}) {
        SCOPED_TRACE(d->name);
        const bool ternary = d->frame == DiagramFrame::Ternary;
        const double x0 = ternary ? 0 : d->extent.min.x, x1 = ternary ? 100 : d->extent.max.x;
        const double y0 = ternary ? 0 : d->extent.min.y, y1 = ternary ? 100 : d->extent.max.y;
        std::vector<DiagramXY> points;
        std::uniform_real_distribution<double> ux(x0, x1), uy(y0, y1);
        for (int i = 0; i < 5000; ++i) points.push_back({ux(rng), uy(rng)});
        std::vector<double> xs = {x0, x1}, ys = {y0, y1};
        for (const DiagramLine& l : d->lines)
            for (const DiagramXY& p : l.path.points) {
                xs.push_back(p.x);
                ys.push_back(p.y);
            }
        for (double x : xs)
            for (double y : ys) points.push_back({x, y});
        int tested = 0;
        for (const DiagramXY& p : points) {
            if (p.x < x0 || p.x > x1 || p.y < y0 || p.y > y1) continue;
            if (ternary && p.x + p.y > 100) continue;
            int holding = 0;
            for (std::size_t f = 0; f < d->fields.size(); ++f) holding += diagramFieldHolds(*d, f, p);
            EXPECT_EQ(holding, 1) << p.x << " " << p.y;
            ++tested;
        }
        EXPECT_GT(tested, 1000);
    }
}

ValuesRecord handRecord(const std::array<double, kOxideCount>& wt, float silica, float alkali) {
    ValuesRecord r;
    r.number.fill(std::numeric_limits<double>::quiet_NaN());
    for (std::size_t i = 0; i < kOxideCount; ++i) r.number[i] = wt[i];
    r.number[static_cast<std::size_t>(V::TasSilica)] = silica;
    r.number[static_cast<std::size_t>(V::TasAlkali)] = alkali;
    return r;
}

// Rows made by hand: oxides that add up to 100 without volatiles, so the volatile-free factor is 1, then
// with 10 % water on either basis.
TEST(Diagrams, WhereHandMadeRowsAreDrawn) {
    //                                     SiO2 TiO2 Al2O3 Fe2O3 FeO MnO MgO CaO Na2O K2O P2O5 H2O CO2
    const std::array<double, kOxideCount> dry = {70, 0, 15, 1, 3, 0, 2, 3, 3, 3, 0, 0, 0};
    ValuesRecord r = handRecord(dry, 70, 6);
    r.number[static_cast<std::size_t>(V::FeIndex)] = 0.808;
    r.number[static_cast<std::size_t>(V::Mali)] = 7.952;
    r.number[static_cast<std::size_t>(V::ACNK)] = 1;
    r.number[static_cast<std::size_t>(V::ANK)] = 1.2;
    DiagramXY p;
    ASSERT_TRUE(diagramPoint(afmDiagram(), r, p));
    const double a = 6, f = 3 + 0.8998, m = 2;  // A = Na2O + K2O, F = FeO + 0.8998 Fe2O3, M = MgO
    EXPECT_DOUBLE_EQ(p.x, 100 * m / (a + f + m));
    EXPECT_DOUBLE_EQ(p.y, 100 * f / (a + f + m));
    EXPECT_EQ(idAt(afmDiagram(), p), "calc-alkaline");  // F 32.8 %, M 16.8 %: the line is at F 53.6
    struct Expect {
        const Diagram* d;
        double x, y;
        const char* id;
    } expect[] = {
        {&k2oSilicaDiagram(), 70, 3, "calc-alkaline"},  // on the high-K line's vertex
        {&frostFeDiagram(), 70, 0.808, "magnesian"},     // on the line
        {&frostMaliDiagram(), 70, 7.952, "alkali-calcic"},
        {&shandDiagram(), 1, 1.2, "metaluminous"},
    };
    for (const Expect& e : expect) {
        ASSERT_TRUE(diagramPoint(*e.d, r, p)) << e.d->name;
        EXPECT_EQ(p.x, e.x) << e.d->name;
        EXPECT_EQ(p.y, e.y) << e.d->name;
        EXPECT_EQ(idAt(*e.d, p), e.id) << e.d->name;
    }

    // With water, volatile-free: the point's SiO2 is 70 again and K2O is read on that basis.
    std::array<double, kOxideCount> wet = dry;
    wet[H2O] = 10;
    r = handRecord(wet, 70, 6);
    ASSERT_TRUE(diagramPoint(k2oSilicaDiagram(), r, p));
    EXPECT_EQ(p.x, 70);
    EXPECT_EQ(p.y, 3);
    // As analysed: the thirteen oxides to 100 %.
    r = handRecord(wet, static_cast<float>(70 * 100 / 110.0), static_cast<float>(6 * 100 / 110.0));
    ASSERT_TRUE(diagramPoint(k2oSilicaDiagram(), r, p));
    EXPECT_EQ(p.x, 63.636364);  // the 32-bit point's decimal
    EXPECT_DOUBLE_EQ(p.y, 3 * 100 / 110.0);

    // No point without the quantities: no TAS point, no iron, magnesia or alkalis.
    r = handRecord(dry, NAN, NAN);
    EXPECT_FALSE(diagramPoint(k2oSilicaDiagram(), r, p));
    EXPECT_FALSE(diagramPoint(frostFeDiagram(), r, p));
    r = handRecord({50, 0, 20, 0, 0, 0, 0, 30, 0, 0, 0, 0, 0}, 50, 0);
    EXPECT_FALSE(diagramPoint(afmDiagram(), r, p));
    EXPECT_FALSE(ternaryPoint(1, -1, 2, p));
    EXPECT_FALSE(ternaryPoint(NAN, 1, 1, p));
}

// A few thousand random analyses through the calculation, on either TAS basis: where the record has a class,
// the drawn point lies in the field of that class. Shand's diagram plots A/CNK where frost_asi_class reads
// Frost et al.'s ASI, the same where there is no P2O5.
TEST(Diagrams, DrawnFieldIsTheRowsClass) {
    struct Check {
        const Diagram* d;
        V column;
        int compared = 0;
    } checks[] = {
        {&afmDiagram(), V::AfmSeries},          {&k2oSilicaDiagram(), V::K2OSeries},
        {&frostFeDiagram(), V::FrostFeClass},   {&frostMaliDiagram(), V::FrostMaliClass},
        {&shandDiagram(), V::FrostAsiClass},
    };
    std::mt19937_64 rng(1976);
    //                                       SiO2 TiO2 Al2O3 Fe2O3 FeO MnO MgO CaO Na2O K2O P2O5 H2O CO2
    const double low[kOxideCount] = {38, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const double high[kOxideCount] = {80, 3, 24, 6, 14, 0.4, 22, 16, 9, 8, 1.2, 6, 1};
    for (TasBasis basis : {TasBasis::VolatileFree, TasBasis::AsAnalysed}) {
        RunOptions options;
        options.setting = Setting::Volcanic;
        options.texts = false;
        options.tasBasis = basis;
        RowCalculator calc(options);
        for (int n = 0; n < 2000; ++n) {
            std::array<std::string, kOxideCount> text;
            RowInput row;
            const bool phosphorusFree = n % 2 == 0;
            for (std::size_t i = 0; i < kOxideCount; ++i) {
                double v = std::uniform_real_distribution<double>(low[i], high[i])(rng);
                if ((i == P2O5 && phosphorusFree) || (i == CO2 && n % 5 != 0)) v = 0;
                char buf[32];
                std::snprintf(buf, sizeof buf, "%.*f", n % 3 == 0 ? 1 : 2, v);
                text[i] = buf;
                row.field[i] = text[i];
            }
            calc.run(row);
            if (calc.outcome() != Outcome::Ok) continue;
            ValuesRecord v;
            calc.values(v);
            for (Check& c : checks) {
                const std::string_view cls = v.textOf(c.column);
                if (cls.data() == nullptr || cls.empty()) continue;
                if (c.column == V::FrostAsiClass && v[V::P2O5] != 0) continue;
                DiagramXY p;
                ASSERT_TRUE(diagramPoint(*c.d, v, p)) << c.d->name << " row " << n;
                const char* at = diagramClassAt(*c.d, p);
                ASSERT_NE(at, nullptr) << c.d->name << " row " << n;
                EXPECT_EQ(cls, at) << c.d->name << " row " << n << ": " << p.x << " " << p.y;
                ++c.compared;
            }
        }
    }
    for (const Check& c : checks) EXPECT_GT(c.compared, 800) << c.d->name;
}

}  // namespace
}  // namespace velmora
