// The CIPW norm: allotment branches, the silica deficit sequence, scaling, display thresholds and the alternate
// norm.
#include <gtest/gtest.h>

#include <cmath>

#include "calculator.h"
#include "examples.h"
#include "fake_interaction.h"

namespace velmora {
namespace {

using test::FakeInteraction;

// Oxide texts in OxideId order.
using Oxides = std::array<const char*, kOxideCount>;

double mineralSum(const CipwNorm& n) {
    return n.quartz + n.corundum + n.mullite + n.orthoclase + n.albite + n.anorthite + n.leucite + n.nepheline +
           n.diopside + n.hypersthene + n.acmite + n.wollastonite + n.hercynite + n.olivine + n.magnetite +
           n.ilmenite + n.hematite + n.apatite + n.calcite + n.sphene + n.rutile + n.perovskite + n.kaliophilite +
           n.calciumOrthosilicate + n.potassiumMetasilicate + n.sodiumMetasilicate;
}

// Runs the calculation up to the norm display for an analysis (normalised to 100 when needed).
struct NormRun {
    explicit NormRun(const Oxides& ox, bool alternate = false, bool feSeparation = false) : c(ui, alternate) {
        for (std::size_t i = 0; i < kOxideCount; ++i) c.model[oxideField(static_cast<OxideId>(i))] = ox[i];
        c.model.chkFeSep = feSeparation;
        EXPECT_TRUE(c.prepare());
        c.waterStep();
        c.molarStep();
        c.moleFractionSums();
        c.cipwNorm();
        c.displayNorm();
    }
    FakeInteraction ui;
    Calculator c;
    const CipwNorm& n() const { return c.state.norm; }
    const std::string& label(Ctl l) const { return c.model[l]; }
};

const Oxides kBasalt = {"50.06", "1.86", "15.99", "3.92", "7.46", "0", "6.96", "9.66", "2.97", "1.12", "0", "0", "0"};

TEST(CipwNorm, EveryExampleSumsTo100InBothNorms) {
    for (bool alternate : {false, true})
        for (const ExampleRock& rock : exampleRocks()) {
            SCOPED_TRACE(std::string(rock.name) + (alternate ? " alternate" : ""));
            Oxides ox;
            for (std::size_t i = 0; i < kOxideCount; ++i) ox[i] = rock.oxideText[i].data();
            NormRun run(ox, alternate);
            EXPECT_NEAR(mineralSum(run.n()), 100.0, 1e-4);
        }
}

TEST(CipwNorm, AluminaAndPotashBranches) {
    // Peraluminous: corundum, no diopside.
    NormRun pera({"74", "0.27", "16", "1.47", "1.16", "0", "0.41", "1.16", "3.62", "4.38", "0", "0", "0"});
    EXPECT_GT(pera.n().corundum, 0.5);
    EXPECT_EQ(pera.n().diopside, 0);
    // Potash beyond alumina: potassium metasilicate, no albite, anorthite or corundum.
    NormRun potassic({"60", "0", "5", "0", "5", "0", "5", "5", "5", "15", "0", "0", "0"});
    EXPECT_GT(potassic.n().potassiumMetasilicate, 0);
    EXPECT_EQ(potassic.n().albite, 0);
    EXPECT_EQ(potassic.n().anorthite, 0);
    EXPECT_EQ(potassic.n().corundum, 0);
    EXPECT_GT(potassic.n().sodiumMetasilicate, 0);  // no ferric iron for acmite: the soda is left as metasilicate
}

TEST(CipwNorm, LimeRichRockStandardAndAlternate) {
    const Oxides limeRich = {"55", "3", "10", "2", "0.5", "0", "3", "20", "3", "1", "0", "0", "0"};
    NormRun standard(limeRich);
    EXPECT_GT(standard.n().wollastonite, 0);
    EXPECT_EQ(standard.n().sphene, 0);
    EXPECT_EQ(standard.n().rutile, 0);
    EXPECT_EQ(standard.label(Ctl::Label48), "Wo");
    NormRun alternate(limeRich, true);
    EXPECT_EQ(alternate.n().wollastonite, 0);
    EXPECT_GT(alternate.n().sphene, 0);
    EXPECT_EQ(alternate.label(Ctl::Label48), "Hc");
    EXPECT_EQ(alternate.c.model.tooltip[idx(Ctl::Label48)], "Hercynite");
    EXPECT_EQ(alternate.label(Ctl::Label39), " ");
    EXPECT_EQ(alternate.label(Ctl::Label41), "Fe");
    EXPECT_EQ(alternate.n().magnetite, 0);
}

TEST(CipwNorm, SilicaDeficitSequence) {
    // The basalt's small deficit is met within hypersthene: olivine, less hypersthene, no nepheline.
    NormRun basalt(kBasalt);
    EXPECT_GT(basalt.n().olivine, 0);
    EXPECT_GT(basalt.n().hypersthene, 0);
    EXPECT_EQ(basalt.n().nepheline, 0);
    EXPECT_EQ(basalt.label(Ctl::labOl), "3.62");
    EXPECT_EQ(basalt.label(Ctl::labHy), "11.56");
    // Strongly undersaturated: through nepheline into leucite.
    NormRun leucitic({"38", "1", "15", "4", "6", "0", "8", "12", "5", "8", "0", "0", "0"});
    EXPECT_GT(leucitic.n().nepheline, 0);
    EXPECT_EQ(leucitic.n().albite, 0);
    EXPECT_GT(leucitic.n().leucite, 0);
    EXPECT_EQ(leucitic.n().hypersthene, 0);
    // Potash-free: the deficit passes on to wollastonite and diopside (calcium orthosilicate).
    NormRun potashFree({"30", "0", "5", "0", "5", "0", "15", "40", "5", "0", "0", "0", "0"});
    EXPECT_EQ(potashFree.n().orthoclase, 0);
    EXPECT_GT(potashFree.n().calciumOrthosilicate, 0);
    EXPECT_NEAR(mineralSum(potashFree.n()), 100, 1e-4);
}

TEST(CipwNorm, SilicaEqualToRequirementLeavesNoQuartzAndNoDeficit) {
    // An albite-only analysis: Na2O + Al2O3 + 6 SiO2 exactly (molar).
    FakeInteraction ui;
    Calculator c(ui);
    c.state.molar.molarProportion = {};
    c.state.molar.molarProportion[SiO2] = 6;
    c.state.molar.molarProportion[Al2O3] = 1;
    c.state.molar.molarProportion[Na2O] = 1;
    c.cipwNorm();
    EXPECT_EQ(c.state.norm.quartz, 0);
    EXPECT_EQ(c.state.norm.olivine, 0);
    EXPECT_EQ(c.state.norm.nepheline, 0);
    EXPECT_NEAR(c.state.norm.albite, 100, 1e-5);
}

TEST(CipwNorm, CarbonDioxideBeyondLimeBecomesCalciteInFull) {
    NormRun carbonated({"50", "1", "15", "3", "7", "0", "7", "2", "3", "1", "0", "0", "11"});
    // 11 % CO2 is 0.25 mol against 0.036 mol of lime: all the CO2 becomes calcite.
    EXPECT_NEAR(carbonated.n().calcite, 11 / 44.0098 * 100 * carbonated.n().normScale, 1e-3);
    EXPECT_EQ(carbonated.n().anorthite, 0);
    EXPECT_NEAR(mineralSum(carbonated.n()), 100, 1e-4);
}

TEST(CipwNorm, DisplayThreshold) {
    FakeInteraction ui;
    Calculator c(ui);
    c.state.norm.quartz = 0.005;
    c.state.norm.corundum = 0.0051;
    c.state.norm.orthoclase = 0.006;
    c.state.norm.albite = 12.345;
    c.displayNorm();
    EXPECT_EQ(c.model[Ctl::labQz], "");
    EXPECT_EQ(c.model[Ctl::labCo], "0.01");
    EXPECT_EQ(c.model[Ctl::labOr], "0.01");
    EXPECT_EQ(c.model[Ctl::labAb], "12.35");
    EXPECT_EQ(c.model[Ctl::labNe], "");
    EXPECT_EQ(c.model.tooltip[idx(Ctl::Label20)], "Quartz");
}

TEST(CipwNorm, FeSeparationShowsATenthOfTheIronOxides) {
    NormRun scaled(kBasalt, true, false);
    NormRun separated(kBasalt, true, true);
    const CipwNorm& s = separated.n();
    // The iron (shown as hematite after the display) is a tenth of its unscaled weight: 0.0392 Fe2O3 of 159.7 ...
    EXPECT_NEAR(s.hematite, 3.92 / 159.7 * 112 / 10, 0.01);
    EXPECT_NEAR(mineralSum(s) - s.hematite, 100 - s.hematite, 1e-3);
    EXPECT_NE(separated.label(Ctl::labHm), scaled.label(Ctl::labHm));
}

TEST(CipwNorm, MulliteFromQuartzAndCorundumInTheAlternateNorm) {
    // Quartz left and corundum at least 1.5 x quartz: all quartz goes to mullite, "Mu" replaces "Qz".
    FakeInteraction ui;
    Calculator c(ui, true);
    c.state.molar.molarProportion = {};
    c.state.molar.molarProportion[SiO2] = 1;
    c.state.molar.molarProportion[Al2O3] = 3;
    c.state.molar.molarProportion[Na2O] = 0.1;
    c.cipwNorm();
    c.displayNorm();
    EXPECT_EQ(c.state.norm.quartz, 0);
    EXPECT_GT(c.state.norm.mullite, 0);
    EXPECT_EQ(c.model[Ctl::Label20], "Mu");
    EXPECT_EQ(c.model.tooltip[idx(Ctl::Label20)], "Mullite");
    EXPECT_EQ(c.model[Ctl::Label21], "Co");
    EXPECT_EQ(c.model[Ctl::labQz], format(c.state.norm.mullite, Fmt::Fixed2));
    // Corundum short of 1.5 x quartz: mullite takes two thirds of the corundum and quartz remains under "Mu" on Co.
    Calculator q(ui, true);
    q.state.molar.molarProportion = {};
    q.state.molar.molarProportion[SiO2] = 10;
    q.state.molar.molarProportion[Al2O3] = 1.3;
    q.state.molar.molarProportion[Na2O] = 0.1;
    q.cipwNorm();
    q.displayNorm();
    EXPECT_GT(q.state.norm.quartz, 0);
    EXPECT_EQ(q.state.norm.corundum, 0);
    EXPECT_EQ(q.model[Ctl::Label21], "Mu");
    // The next calculation puts the captions back.
    q.VariableZero();
    EXPECT_EQ(q.model[Ctl::Label21], "Co");
}

TEST(CipwNorm, PotashOfTheAnalysisIsUnchanged) {
    NormRun run(kBasalt);
    EXPECT_EQ(run.c.state.oxides[K2O], 1.12f);
    EXPECT_FLOAT_EQ(run.n().maficNormSum,
                    static_cast<float>(run.n().olivine + run.n().diopside + run.n().hypersthene + run.n().acmite));
}

TEST(CipwNorm, KaliophiliteTakesNoMoreThanTheLeucite) {
    // 10 MgO and no lime: hypersthene 10, so 5 olivine settle the first half of the deficit; what is left
    // after orthoclase to leucite reaches the last step. Amounts in moles, compared through olivine (141 per
    // mole).
    struct Case {
        const char* what;
        double silica, potash;  // molar; the potash comes with as much alumina
        double leucite, kaliophilite;
    };
    const Case cases[] = {
        {"potash-free: no leucite to convert, the deficit stays open", 1, 0, 0, 0},
        {"a little potash: all the leucite becomes kaliophilite", 1, 0.5, 0, 0.5},
        {"enough leucite: half the remaining deficit becomes kaliophilite", 20, 5, 2.5, 2.5},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        FakeInteraction ui;
        Calculator c(ui);
        c.state.molar.molarProportion = {};
        c.state.molar.molarProportion[SiO2] = k.silica;
        c.state.molar.molarProportion[MgO] = 10;
        c.state.molar.molarProportion[K2O] = k.potash;
        c.state.molar.molarProportion[Al2O3] = k.potash;
        c.cipwNorm();
        const CipwNorm& n = c.state.norm;
        const double olivineMoles = n.olivine / 141;
        ASSERT_GT(olivineMoles, 0);
        EXPECT_NEAR(n.leucite / 436 / olivineMoles * 5, k.leucite, 1e-9);
        EXPECT_NEAR(n.kaliophilite / 316 / olivineMoles * 5, k.kaliophilite, 1e-9);
        EXPECT_EQ(n.orthoclase, 0);
    }
}

TEST(CipwNorm, KomatiiteWithoutPotashShowsNoLeucite) {
    // A published komatiite with 0.01 % K2O: its deficit runs past diopside, and the norm must not turn the
    // rest into leucite.
    FakeInteraction ui;
    Calculator c(ui);
    const Oxides komatiite = {"37.3778", "0.179",  "20.255", "0.6676", "2.2535", "0.0497", "22.1443",
                              "17.0333", "0.0199", "0.0099", "0.0099", "0",      "0"};
    for (std::size_t i = 0; i < kOxideCount; ++i) c.model[oxideField(static_cast<OxideId>(i))] = komatiite[i];
    c.model.optPlut = false;
    c.Calculate();
    EXPECT_EQ(c.outcome, Outcome::Ok);
    EXPECT_EQ(c.model[Ctl::labLc], "");
    EXPECT_LT(c.state.norm.kaliophilite, 0.1);
    EXPECT_EQ(c.model[Ctl::labIUGS].find("BASANITE"), std::string::npos) << c.model[Ctl::labIUGS];
}

}  // namespace
}  // namespace velmora
