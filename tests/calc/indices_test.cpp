// The field's indices and series: each class either side of and on its published boundary; the indices of
// four analyses worked by hand from the papers' formulas; the norm indices of two hand-made norms; and the
// values record carrying them for a calculated row on either TAS basis.
#include "indices.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <string>

#include "batch.h"
#include "shortest_text.h"
#include "state.h"

namespace velmora {
namespace {

std::string text(const char* s) {
    return s ? s : "(none)";
}

// Points on a vertex, on a line between vertices, just either side, and beyond the published ends (the end
// segments continued). A point on a line belongs to the field below it.
TEST(Indices, AlkalineSeriesOnIrvineAndBaragarsLine) {
    struct Case {
        float silica, alkali;
        const char* series;
    } cases[] = {
        {50, 4.75f, "subalkaline"},    {50, 4.76f, "alkaline"},     // vertex (50, 4.75)
        {46.5f, 3.4f, "subalkaline"},  {46.5f, 3.41f, "alkaline"},  // between (45, 2.8) and (48, 4)
        {46.5f, 3.39f, "subalkaline"}, {39.2f, 0, "subalkaline"},   // the line's foot
        {38, 0, "alkaline"},                                        // first segment continued below zero
        {80, 10.25f, "subalkaline"},   {80, 10.26f, "alkaline"},    // 10 + 2.6 x 1.2 / 12.4 = 10.2516
        {70, 9.2838f, "subalkaline"},  {70, 9.2839f, "alkaline"},   // 8.8 + 5 x 1.2 / 12.4 = 9.283871
    };
    for (const Case& c : cases)
        EXPECT_EQ(text(alkalineSeries(c.silica, c.alkali)), c.series) << c.silica << " " << c.alkali;
    EXPECT_EQ(alkalineSeries(NAN, 3), nullptr);
}

TEST(Indices, AfmSeriesOnIrvineAndBaragarsLine) {
    // (A, F, M) in per cent; the line's vertex (25.4, 54.6, 20), the middle of (24, 21.4)-(27.8, 19.4) in M
    // and A, and the first segment continued to the A-F side.
    struct Case {
        double a, f, m;
        const char* series;
    } cases[] = {
        {25.4, 54.6, 20, "calc-alkaline"},
        {25.3, 54.7, 20, "tholeiitic"},
        {25.5, 54.5, 20, "calc-alkaline"},
        {20.4, 53.7, 25.9, "calc-alkaline"},
        {20.3, 53.8, 25.9, "tholeiitic"},
        {65.52, 32.48, 2, "calc-alkaline"},
        {65.5, 32.5, 2, "tholeiitic"},  // 58.8 + 3 x 11.2 / 5 = 65.52
        {10, 80, 10, "tholeiitic"},
        {40, 20, 40, "calc-alkaline"},
        // Any common scale: the same rocks as weight percents that do not add up to 100.
        {2.54, 5.46, 2, "calc-alkaline"},
        {2.53, 5.47, 2, "tholeiitic"},
    };
    for (const Case& c : cases) EXPECT_EQ(text(afmSeries(c.a, c.f, c.m)), c.series) << c.a << " " << c.m;
    EXPECT_EQ(afmSeries(0, 0, 0), nullptr);
}

TEST(Indices, K2OSeriesOnPeccerilloAndTaylorsLines) {
    struct Case {
        float silica;
        double potash;
        const char* series;
    } cases[] = {
        {48, 0.3, "low-K"},
        {48, 0.31, "calc-alkaline"},  // vertex
        {59.5f, 0.85, "low-K"},
        {59.5f, 0.86, "calc-alkaline"},  // 0.7 + 3.5 x 0.3 / 7
        {63, 2.4, "calc-alkaline"},
        {63, 2.41, "high-K calc-alkaline"},
        {63, 4, "high-K calc-alkaline"},
        {63, 4.01, "shoshonite"},
        {78, 1.6, "low-K"},
        {78, 1.61, "calc-alkaline"},
        {75, 3.42, "calc-alkaline"},
        {75, 3.43, "high-K calc-alkaline"},  // 3 + 5 x 0.6 / 7 = 3.4286
        {70, 4.8, "high-K calc-alkaline"},
        {70, 4.81, "shoshonite"},  // 4 + 7 x 0.8 / 7
        {47.99f, 1, "(none)"},
        {78.01f, 1, "(none)"},  // beyond the diagram's silica
    };
    for (const Case& c : cases)
        EXPECT_EQ(text(k2oSeries(c.silica, c.potash)), c.series) << c.silica << " " << c.potash;
}

TEST(Indices, FrostClassesOnTheirBoundaries) {
    // SiO2 70: Fe-index line 0.486 + 0.0046 x 70 = 0.808; MALI curves 7.952, 6.037, 4.018 (each exact in
    // decimals, where the binary values would land a hair off).
    EXPECT_EQ(text(frostFeClass(70, 0.808)), "magnesian");
    EXPECT_EQ(text(frostFeClass(70, 0.8081)), "ferroan");
    EXPECT_EQ(text(frostFeClass(70, 0.8079)), "magnesian");
    struct Case {
        float silica;
        double mali;
        const char* cls;
    } cases[] = {
        {70, 7.9521, "alkalic"},      {70, 7.952, "alkali-calcic"}, {70, 6.0371, "alkali-calcic"},
        {70, 6.037, "calc-alkalic"},  {70, 4.0181, "calc-alkalic"}, {70, 4.018, "calcic"},
        {50, -0.56, "alkali-calcic"}, {50, -0.5599, "alkalic"},  // -41.86 + 55.6 - 14.3
        {60, -10, "calcic"},          {60, 12, "alkalic"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text(frostMaliClass(c.silica, c.mali)), c.cls) << c.silica << " " << c.mali;
    struct Asi {
        double asi, aNk;
        const char* cls;
    } asi[] = {
        {1, 1.2, "metaluminous"},    {1.0001, 1.2, "peraluminous"}, {0.9, 1, "metaluminous"},
        {0.9, 0.999, "peralkaline"}, {1.1, 0.99, "peralkaline"},
    };
    for (const Asi& c : asi) EXPECT_EQ(text(frostAsiClass(c.asi, c.aNk)), c.cls) << c.asi << " " << c.aNk;
}

// Across a boundary in steps of one float (or one double), the class changes once: the quick reading in
// doubles and the exact one in decimals never disagree on which side a point lies.
TEST(Indices, OneChangeAcrossEachBoundaryInTheSmallestSteps) {
    for (float silica : {39.2f, 41.37f, 46.5f, 50.f, 51.3f, 58.77f, 63.f, 70.05f, 77.4f, 79.9f}) {
        // Irvine & Baragar's line, in floats of Na2O + K2O; the boundary at the decimal the float is written
        // with, in long double (far finer than the steps).
        char buf[40];
        *writeShortest(buf, silica) = '\0';
        const long double x = std::strtold(buf, nullptr);
        const long double line = x < 40      ? 0.5L * (x - 39.2L)
                                 : x < 43.2L ? 0.4L + 0.5L * (x - 40)
                                 : x < 45    ? 2 + 0.8L / 1.8L * (x - 43.2L)
                                 : x < 48    ? 2.8L + 0.4L * (x - 45)
                                 : x < 50    ? 4 + 0.375L * (x - 48)
                                 : x < 53.7L ? 4.75L + 1.25L / 3.7L * (x - 50)
                                 : x < 55    ? 6 + 0.4L / 1.3L * (x - 53.7L)
                                 : x < 60    ? 6.4L + 0.32L * (x - 55)
                                 : x < 65    ? 8 + 0.16L * (x - 60)
                                             : 8.8L + 1.2L / 12.4L * (x - 65);
        float y = std::nextafter(static_cast<float>(line), -1.f);
        for (int i = 0; i < 20; ++i) y = std::nextafter(y, -1.f);
        int changes = 0;
        std::string last = text(alkalineSeries(silica, y));
        EXPECT_EQ(last, "subalkaline") << silica;
        for (int i = 0; i < 40; ++i) {
            y = std::nextafter(y, 100.f);
            const std::string now = text(alkalineSeries(silica, y));
            changes += now != last;
            last = now;
        }
        EXPECT_EQ(changes, 1) << silica;
        EXPECT_EQ(last, "alkaline") << silica;

        // Frost et al.'s alkalic / alkali-calcic curve, in doubles of MALI.
        const double curve = static_cast<double>(-41.86L + 1.112L * x - 0.00572L * x * x);
        double m = curve;
        for (int i = 0; i < 20; ++i) m = std::nextafter(m, -1e9);
        changes = 0;
        last = text(frostMaliClass(silica, m));
        EXPECT_EQ(last, "alkali-calcic") << silica;
        for (int i = 0; i < 40; ++i) {
            m = std::nextafter(m, 1e9);
            const std::string now = text(frostMaliClass(silica, m));
            changes += now != last;
            last = now;
        }
        EXPECT_EQ(changes, 1) << silica;
        EXPECT_EQ(last, "alkalic") << silica;
    }
}

// Values far outside any rock's range do not fit the exact comparison's integers; they are still classed, on
// the side they clearly lie.
TEST(Indices, ExtremeValuesAreStillClassed) {
    EXPECT_STREQ(alkalineSeries(1e-30f, 1e30f), "alkaline");
    EXPECT_STREQ(alkalineSeries(1e30f, 1e-30f), "subalkaline");
    EXPECT_STREQ(k2oSeries(50, 1e300), "shoshonite");
    EXPECT_STREQ(k2oSeries(50, 1e-300), "low-K");
    EXPECT_STREQ(frostMaliClass(70, 1e300), "alkalic");
    EXPECT_STREQ(frostMaliClass(1e-30f, -1e300), "calcic");
    EXPECT_STREQ(frostFeClass(1e30f, 0.9), "magnesian");
    EXPECT_STREQ(afmSeries(1e-300, 1, 1e-300), "tholeiitic");
    EXPECT_STREQ(afmSeries(1e300, 1, 1e-300), "calc-alkaline");
}

// Four analyses (wt%, with water, so the volatile-free basis differs from the analysis), each index worked by
// hand from the papers' formulas with the program's molecular weights: Mg# molar; Kuno's SI, Wright's AR
// (the K2O/Na2O rule applies to the shoshonite and the granite, SiO2 > 50 and 1 < K2O/Na2O < 2.5), Frost's
// Fe-index and MALI by weight on the volatile-free analysis; A/CNK, A/NK and ASI molar.
TEST(Indices, FourAnalysesWorkedByHand) {
    struct Case {
        const char* rock;
        std::array<double, kOxideCount> wt;
        std::array<double, 10> want;  // Mg#, Mg# total Fe, FeOt/MgO, SI, AR, A/CNK, A/NK, Fe-index, MALI, ASI
        const char *alkaline, *afm, *k2o, *fe, *mali, *asi;
    } cases[] = {
        {"basalt",
         {50.0, 2.0, 14.0, 3.0, 9.0, 0.2, 6.0, 10.0, 3.0, 1.5, 0.3, 1.0, 0.0},
         {54.29262394, 47.74764313, 1.9499, 26.66666667, 1.461538462, 0.5660133137, 2.135188842, 0.6610054578,
          -5.555555556, 0.5829720185},
         "subalkaline",
         "calc-alkaline",
         "high-K calc-alkaline",
         "magnesian",
         "calcic",
         "metaluminous"},
        {"shoshonite",
         {56.0, 0.8, 17.0, 2.5, 4.0, 0.1, 3.0, 6.0, 3.2, 4.8, 0.5, 2.0, 0.1},
         {57.19745223, 46.10167465, 2.083166667, 17.14285714, 1.771084337, 0.7957394594, 1.625671924,
          0.6756581437, 2.042900919, 0.8430629865},
         "alkaline",
         "(none)",
         "shoshonite",
         "magnesian",
         "alkali-calcic",
         "metaluminous"},
        {"granite",
         {73.0, 0.2, 14.0, 0.5, 1.2, 0.05, 0.4, 1.0, 3.3, 5.0, 0.15, 0.5, 0.0},
         {37.26141079, 30.16659396, 4.12475, 3.846153846, 2.571428571, 1.106205458, 1.291737364, 0.8048685302,
          7.388663968, 1.138571104},
         "subalkaline",
         "calc-alkaline",
         "high-K calc-alkaline",
         "magnesian",
         "alkali-calcic",
         "peraluminous"},
        {"comendite",
         {75.0, 0.2, 10.0, 2.5, 1.5, 0.1, 0.05, 0.3, 5.5, 4.5, 0.02, 0.3, 0.0},
         {5.606193033, 2.32100657, 74.99, 0.3558718861, 67.66666667, 0.6915574969, 0.7186600158, 0.9868403737,
          9.732115983, 0.693859229},
         "alkaline",
         "(none)",
         "high-K calc-alkaline",
         "ferroan",
         "alkalic",
         "peralkaline"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rock);
        const OxideIndices x = oxideIndices(c.wt, TasBasis::VolatileFree);
        const double got[] = {x.mgNumber,
                              x.mgNumberTotalFe,
                              x.feOtMgO,
                              x.solidification,
                              x.alkalinityRatio,
                              x.aCnk,
                              x.aNk,
                              x.feIndex,
                              x.mali,
                              x.asi};
        for (std::size_t i = 0; i < 10; ++i) EXPECT_NEAR(got[i], c.want[i], 1e-8 * std::fabs(c.want[i])) << i;
        EXPECT_EQ(text(x.alkalineSeries), c.alkaline);
        EXPECT_EQ(text(x.afmSeries), c.afm);
        EXPECT_EQ(text(x.k2oSeries), c.k2o);
        EXPECT_EQ(text(x.feClass), c.fe);
        EXPECT_EQ(text(x.maliClass), c.mali);
        EXPECT_EQ(text(x.asiClass), c.asi);
    }
}

TEST(Indices, RatiosWithoutADenominatorHaveNoValue) {
    // No MgO and no iron; alkalis beyond Al2O3 + CaO (Wright's ratio has no meaning there).
    const std::array<double, kOxideCount> wt = {70, 0, 2, 0, 0, 0, 0, 1, 8, 4, 0, 0, 0};
    const OxideIndices x = oxideIndices(wt, TasBasis::VolatileFree);
    EXPECT_TRUE(std::isnan(x.mgNumber));
    EXPECT_TRUE(std::isnan(x.feOtMgO));
    EXPECT_TRUE(std::isnan(x.feIndex));
    EXPECT_TRUE(std::isnan(x.alkalinityRatio));
    EXPECT_EQ(x.solidification, 0);
    EXPECT_EQ(x.feClass, nullptr);
    EXPECT_STREQ(x.asiClass, "peralkaline");
}

TEST(Indices, NormIndicesOfHandMadeNorms) {
    CipwNorm quartzNormative;
    quartzNormative.quartz = 10, quartzNormative.corundum = 1, quartzNormative.orthoclase = 20;
    quartzNormative.albite = 30, quartzNormative.anorthite = 15, quartzNormative.diopside = 8;
    quartzNormative.hypersthene = 6, quartzNormative.magnetite = 4, quartzNormative.ilmenite = 3;
    quartzNormative.apatite = 2, quartzNormative.hematite = 1, quartzNormative.mgNumber = 0.6;
    NormIndices r = normIndices(quartzNormative, false);
    EXPECT_DOUBLE_EQ(r.differentiation, 60);
    // an + 8 x 217 mg / (217 mg + 248 (1 - mg)) + 0.7007616 x 6 x 100 mg / (100 mg + 132 (1 - mg))
    EXPECT_NEAR(r.crystallisation, 21.777013732, 1e-8);
    EXPECT_DOUBLE_EQ(r.salic, 76);
    EXPECT_DOUBLE_EQ(r.femic, 24);
    // The alternate norm reports magnetite and hematite together as iron metal (in hematite): counted once.
    quartzNormative.hematite = 5;
    EXPECT_DOUBLE_EQ(normIndices(quartzNormative, true).femic, 24);

    CipwNorm foidNormative;
    foidNormative.orthoclase = 10, foidNormative.albite = 8, foidNormative.anorthite = 9;
    foidNormative.leucite = 5, foidNormative.nepheline = 7, foidNormative.kaliophilite = 2;
    foidNormative.diopside = 5, foidNormative.olivine = 12, foidNormative.magnetite = 3;
    foidNormative.ilmenite = 2, foidNormative.apatite = 1, foidNormative.calcite = 1,
    foidNormative.mgNumber = 0.8;
    r = normIndices(foidNormative, false);
    EXPECT_DOUBLE_EQ(r.differentiation,
                     32);  // kaliophilite (kalsilite) counts, as Thornton & Tuttle count it
    EXPECT_NEAR(r.crystallisation, 21.7013888889, 1e-9);
    EXPECT_DOUBLE_EQ(r.salic, 41);
    EXPECT_DOUBLE_EQ(r.femic, 24);
}

// A calculated row: the record's columns are the module's values, on the record's own TAS basis; the norm's
// groups add up to the norm.
TEST(Indices, ValuesRecordCarriesThemOnTheRecordsBasis) {
    const char* wt[kOxideCount] = {"56", "0.8", "17",  "2.5", "4",  "0.1", "3",
                                   "6",  "3.2", "4.8", "0.5", "12", "0"};
    double mali[2] = {};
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
        std::array<double, kOxideCount> oxides{};
        for (std::size_t i = 0; i < kOxideCount; ++i) oxides[i] = v.number[i];
        const TasPoint point{static_cast<float>(v[V::TasSilica]), static_cast<float>(v[V::TasAlkali])};
        const OxideIndices x = oxideIndices(oxides, basis, point);
        EXPECT_EQ(v[V::MgNumber], x.mgNumber);
        EXPECT_EQ(v[V::Mali], x.mali);
        EXPECT_EQ(v[V::AlkalinityRatio], x.alkalinityRatio);
        // The classes read the record's own point (with AsAnalysed the window's, as it shows it).
        EXPECT_EQ(v.textOf(V::AlkalineSeries), text(alkalineSeries(point.silica, point.alkali)));
        EXPECT_EQ(v.textOf(V::FrostMaliClass), text(frostMaliClass(point.silica, v[V::Mali])));
        EXPECT_EQ(v.textOf(V::K2OSeries), text(x.k2oSeries));
        EXPECT_EQ(v.textOf(V::FrostAsiClass), "metaluminous");
        EXPECT_NEAR(v[V::NormSalic] + v[V::NormFemic], 100, 1e-4);
        EXPECT_GT(v[V::DifferentiationIndex], 0);
        EXPECT_GT(v[V::CrystallisationIndex], 0);
        mali[basis == TasBasis::AsAnalysed] = v[V::Mali];
    }
    // With 12 % water the two bases differ: the wt% index follows the point.
    EXPECT_NEAR(mali[1] / mali[0], 97.9 / 109.9, 1e-6);  // the non-volatile share
}

}  // namespace
}  // namespace velmora
