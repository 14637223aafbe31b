// The field's iron schemes against values worked by hand from Le Maitre (1976) and Middlemost (1989), the
// iron-conserving split, and the scheme applied to the typed analysis.
#include "iron_scheme.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "window_model.h"

namespace velmora {
namespace {

using Analysis = std::array<double, kOxideCount>;

// SiO2, Na2O, K2O, Fe2O3, FeO and (to show it is left out of Middlemost's recalculation) H2O.
Analysis analysis(double si, double na, double k, double fe3, double fe2, double h2o = 0, double rest = 0) {
    Analysis a{};
    a[SiO2] = si;
    a[Na2O] = na;
    a[K2O] = k;
    a[Fe2O3] = fe3;
    a[FeO] = fe2;
    a[H2O] = h2o;
    a[Al2O3] = rest;
    return a;
}

TEST(IronScheme, FerrousShareByScheme) {
    struct Case {
        const char* scheme;
        Analysis a;
        double share;  // FeO / (FeO + Fe2O3)
    } cases[] = {
        // 0.93 - 0.0042 x 50 - 0.022 x (3 + 1) = 0.93 - 0.21 - 0.088
        {"le-maitre-volcanic", analysis(50, 3, 1, 2, 8), 0.632},
        // 0.88 - 0.0016 x 50 - 0.027 x 4 = 0.88 - 0.08 - 0.108
        {"le-maitre-plutonic", analysis(50, 3, 1, 2, 8), 0.692},
        // 0.93 - 0.42 - 0.66 < 0: taken as 0
        {"le-maitre-volcanic", analysis(100, 20, 10, 2, 8), 0},
        // basalt (49 / 98 x 100 = 50, 2.94 / 98 x 100 = 3): Fe2O3/FeO 0.20, r = 1 / 1.2
        {"middlemost", analysis(49, 2.94, 0, 2, 8, 5, 36.06), 1 / 1.2},
        // rhyolite: 0.50
        {"middlemost", analysis(74, 4, 4.5, 1, 1, 0, 16.5), 1 / 1.5},
        // tephrite / basanite with S = 7 > 6: 0.30
        {"middlemost", analysis(44, 5, 2, 4, 8, 0, 37), 1 / 1.3},
        // tephrite / basanite with S = 5.5: 0.20
        {"middlemost", analysis(44, 4, 1.5, 4, 8, 0, 38.5), 1 / 1.2},
        // foidite, S = 8: 0.30; S = 2: 0.10; S = 12 (phonolite-free corner at SiO2 38): 0.40
        {"middlemost", analysis(40, 6, 2, 4, 8, 0, 40), 1 / 1.3},
        {"middlemost", analysis(38, 1, 1, 4, 8, 0, 48), 1 / 1.1},
        {"middlemost", analysis(38, 8, 4, 4, 8, 0, 38), 1 / 1.4},
        // picrobasalt: 0.15
        {"middlemost", analysis(43, 1, 0.5, 4, 8, 0, 43.5), 1 / 1.15},
        // a fixed Fe2O3 / (Fe2O3 + FeO) of 0.3
        {"ratio=0.3", analysis(50, 3, 1, 2, 8), 0.7},
        {"ratio=1", analysis(50, 3, 1, 2, 8), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scheme);
        const auto scheme = parseFeScheme(c.scheme);
        ASSERT_TRUE(scheme);
        EXPECT_NEAR(schemeFerrousShare(*scheme, c.a), c.share, 1e-12);
    }
}

TEST(IronScheme, SplitConservesIron) {
    // FeOT = 8 + 0.8998 x 2 = 9.7996; r = 0.632: FeO = 9.7996 x 0.632 / (0.632 + 0.8998 x 0.368)
    // = 6.193347 / 0.963126 = 6.430461, Fe2O3 = 6.430461 x 0.368 / 0.632 = 3.744319
    IronSplit s = splitIron(2, 8, 0.632);
    EXPECT_NEAR(s.feo, 6.430461463832785, 1e-12);
    EXPECT_NEAR(s.fe2o3, 3.7443193333709863, 1e-12);
    // r = 0: all iron as Fe2O3 = 9.7996 / 0.8998
    s = splitIron(2, 8, 0);
    EXPECT_EQ(s.feo, 0);
    EXPECT_NEAR(s.fe2o3, 9.7996 / 0.8998, 1e-12);
    // r = 1: all iron as FeO
    s = splitIron(2, 8, 1);
    EXPECT_NEAR(s.feo, 9.7996, 1e-12);
    EXPECT_EQ(s.fe2o3, 0);
    for (double r : {0.0, 0.1, 0.37, 0.5, 0.8333, 0.99, 1.0}) {
        for (auto [fe3, fe2] : {std::pair{0.0, 10.0}, {10.0, 0.0}, {3.5, 7.25}, {0.01, 0.0}}) {
            s = splitIron(fe3, fe2, r);
            EXPECT_NEAR(s.feo + kFe2O3AsFeO * s.fe2o3, fe2 + kFe2O3AsFeO * fe3, 1e-12) << r;
            if (s.feo + s.fe2o3 > 0) {
                EXPECT_NEAR(s.feo / (s.feo + s.fe2o3), r, 1e-12) << r;
            }
        }
    }
}

TEST(IronScheme, Parsing) {
    for (const char* bad : {"", "lemaitre", "ratio=", "ratio=1.5", "ratio=-0.1", "ratio=0.3x", "ratio=nan",
                            "Middlemost"})
        EXPECT_FALSE(parseFeScheme(bad)) << bad;
    EXPECT_EQ(parseFeScheme("none")->kind, FeScheme::None);
    EXPECT_EQ(parseFeScheme("ratio=0.25")->ratio, 0.25);
}

TEST(IronScheme, AppliedToTheTypedAnalysis) {
    WindowModel m;
    m[Ctl::txtSi] = "50";
    m[Ctl::txtNa] = "3";
    m[Ctl::txtK] = "1";
    m[Ctl::txtF3] = "2";
    m[Ctl::txtF2] = "8";
    applyFeScheme(*parseFeScheme("le-maitre-volcanic"), m, {});
    EXPECT_EQ(m[Ctl::txtF3], "3.7443193333709863");
    EXPECT_EQ(m[Ctl::txtF2], "6.430461463832785");

    // The locale's decimal separator, so that the window's reading takes the text back.
    m[Ctl::txtF3] = "2";
    m[Ctl::txtF2] = "8";
    applyFeScheme(*parseFeScheme("ratio=0.5"), m, NumberLocale{',', '.'});
    EXPECT_NEAR(NumberFromText(m[Ctl::txtF2], NumberLocale{',', '.'}) +
                    kFe2O3AsFeO * NumberFromText(m[Ctl::txtF3], NumberLocale{',', '.'}),
                9.7996, 1e-5);
    EXPECT_NE(m[Ctl::txtF3].find(','), std::string::npos);

    // Nothing to split, or no scheme: the fields stay as typed.
    WindowModel none;
    none[Ctl::txtSi] = "50";
    applyFeScheme(*parseFeScheme("middlemost"), none, {});
    EXPECT_EQ(none[Ctl::txtF3], "");
    EXPECT_EQ(none[Ctl::txtF2], "");
    m[Ctl::txtF3] = "2";
    applyFeScheme(FeScheme{}, m, {});
    EXPECT_EQ(m[Ctl::txtF3], "2");
}

}  // namespace
}  // namespace velmora
