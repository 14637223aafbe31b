// The IUGS volcanic names: each split of Le Maitre et al. (2002) and each high-Mg rock of Le Bas (2000) on
// worked cases either side of its threshold; real analyses of a published compilation named through the
// values record; and a record whose Middlemost iron and TAS field agree.
#include "iugs_name.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "batch.h"
#include "tas_fields.h"
#include "window_model.h"

namespace velmora {
namespace {

TEST(IugsName, SplitsEitherSideOfEachThreshold) {
    // A basalt-like analysis that is no high-Mg rock; each case changes what its threshold reads.
    IugsInput base;
    base.silica = 50;
    base.titania = 2;
    base.magnesia = 6;
    base.soda = 4;
    base.potash = 1.5;
    struct Case {
        const char* field;
        void (*change)(IugsInput&);
        const char* name;
    } cases[] = {
        // Na2O - 2.0 >= K2O: sodic
        {"S1", [](IugsInput& in) { in.soda = 4, in.potash = 2; }, "hawaiite"},
        {"S1", [](IugsInput& in) { in.soda = 4, in.potash = 2.01; }, "potassic trachybasalt"},
        {"S2", [](IugsInput& in) { in.soda = 5, in.potash = 3; }, "mugearite"},
        {"S2", [](IugsInput& in) { in.soda = 4.99, in.potash = 3; }, "shoshonite"},
        {"S3", [](IugsInput& in) { in.soda = 6.5, in.potash = 4.5; }, "benmoreite"},
        {"S3", [](IugsInput& in) { in.soda = 6.5, in.potash = 4.6; }, "latite"},
        // normative olivine > 10 %: basanite
        {"U1", [](IugsInput& in) { in.olivine = 10.01; }, "basanite"},
        {"U1", [](IugsInput& in) { in.olivine = 10; }, "tephrite"},
        // normative q >= 20 % of q + an + ab + or: trachydacite
        {"T", [](IugsInput& in) { in.quartz = 20, in.anorthite = 10, in.albite = 40, in.orthoclase = 30; },
         "trachydacite"},
        {"T",
         [](IugsInput& in) { in.quartz = 19.9, in.anorthite = 10, in.albite = 40, in.orthoclase = 30.1; },
         "trachyte"},
        {"T", [](IugsInput&) {}, "trachyte"},  // no felsic minerals at all
        // as they stand
        {"U2", [](IugsInput&) {}, "phonotephrite"},
        {"U3", [](IugsInput&) {}, "tephriphonolite"},
        {"Pc", [](IugsInput&) {}, "picrobasalt"},
        {"F", [](IugsInput&) {}, "foidite"},
        {"", [](IugsInput&) {}, ""},
        // picritic rocks: 30 <= SiO2 < 52, Na2O + K2O < 3, MgO > 12
        {"B", [](IugsInput& in) { in.magnesia = 12.01, in.soda = 1.5, in.potash = 1.49; }, "picrite"},
        {"B", [](IugsInput& in) { in.magnesia = 12, in.soda = 1.5, in.potash = 1.49; }, "basalt"},
        {"B", [](IugsInput& in) { in.magnesia = 15, in.soda = 1.5, in.potash = 1.5; }, "basalt"},
        {"B", [](IugsInput& in) { in.magnesia = 15, in.soda = 1, in.potash = 1, in.silica = 52; }, "basalt"},
        {"F", [](IugsInput& in) { in.magnesia = 15, in.soda = 1, in.potash = 1, in.silica = 29.99; },
         "foidite"},
        // komatiite and meimechite: MgO > 18, Na2O + K2O < 2, TiO2 below or from 1
        {"B", [](IugsInput& in) { in.magnesia = 18.01, in.soda = 1, in.potash = 0.99, in.titania = 0.99; },
         "komatiite"},
        {"B", [](IugsInput& in) { in.magnesia = 18.01, in.soda = 1, in.potash = 0.99, in.titania = 1; },
         "meimechite"},
        {"B", [](IugsInput& in) { in.magnesia = 18, in.soda = 1, in.potash = 0.99, in.titania = 0.5; },
         "picrite"},
        {"B", [](IugsInput& in) { in.magnesia = 25, in.soda = 1, in.potash = 1, in.titania = 0.5; },
         "picrite"},
        // boninite: SiO2 >= 52, MgO > 8, TiO2 < 0.5
        {"O1", [](IugsInput& in) { in.silica = 52, in.magnesia = 8.01, in.titania = 0.49; }, "boninite"},
        {"O1", [](IugsInput& in) { in.silica = 52, in.magnesia = 8, in.titania = 0.49; },
         "basaltic andesite"},
        {"O2", [](IugsInput& in) { in.silica = 58, in.magnesia = 9, in.titania = 0.5; }, "andesite"},
        {"B", [](IugsInput& in) { in.silica = 51.99, in.magnesia = 9, in.titania = 0.3; }, "basalt"},
    };
    for (const Case& c : cases) {
        IugsInput in = base;
        c.change(in);
        SCOPED_TRACE(std::string(c.field) + " -> " + c.name);
        EXPECT_EQ(iugsVolcanicName(c.field, in), c.name);
    }
}

// One CSV line of plain or double-quoted cells.
std::vector<std::string> cells(const std::string& line) {
    std::vector<std::string> out(1);
    bool quoted = false;
    for (char ch : line) {
        if (ch == '"')
            quoted = !quoted;
        else if (ch == ',' && !quoted)
            out.emplace_back();
        else if (ch != '\r')
            out.back() += ch;
    }
    return out;
}

std::string lower(std::string s) {
    for (char& ch : s)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    return s;
}

// Analyses of a published compilation (tests/data/README.md), with the iron recalculated as the compilation
// recalculated it (Le Maitre 1976, volcanic): the record's name is one the compilation gives the rock.
TEST(IugsName, RealAnalysesAgreeWithTheCompilation) {
    std::ifstream in(VELMORA_TEST_DATA "/compilation-rows.csv");
    ASSERT_TRUE(in);
    std::string line;
    std::getline(in, line);
    RunOptions options;
    options.setting = Setting::Volcanic;
    options.feScheme = *parseFeScheme("le-maitre-volcanic");
    options.texts = false;
    RowCalculator calc(options);
    ValuesRecord v;
    int rows = 0;
    while (std::getline(in, line)) {
        const std::vector<std::string> c = cells(line);
        ASSERT_EQ(c.size(), 15u) << line;
        RowInput row;
        for (std::size_t i = 0; i < kOxideCount; ++i) row.field[i] = c[1 + i];
        calc.run(row);
        calc.values(v);
        const std::string name(v.textOf(V::IugsName)), compiled = lower(c[14]);
        SCOPED_TRACE(c[0] + ": " + c[14] + " / " + name);
        ASSERT_FALSE(name.empty());
        // "Trachyandesite, latite", "Subalkali basalt": one of the compilation's names ends with ours.
        bool agrees = false;
        for (const std::string& part : cells(compiled)) {
            const std::string p = part.substr(part.find_first_not_of(' '));
            agrees |= p == name || (p.size() > name.size() && p.ends_with(" " + name));
        }
        EXPECT_TRUE(agrees);
        ++rows;
    }
    EXPECT_EQ(rows, 20);
}

// A rock with much water: Middlemost's ratio and the record's field are read from the same volatile-free
// point, so the record's iron is the iron of its own field (the window's point, water in, lies in another
// field).
TEST(IugsName, MiddlemostIronAndFieldAgree) {
    RunOptions options;
    options.setting = Setting::Volcanic;
    options.feScheme = *parseFeScheme("middlemost");
    options.texts = false;
    RowCalculator calc(options);
    RowInput row;
    const char* wt[kOxideCount] = {"38.9", "1.5", "14", "4",   "4",     "0.2", "3",
                                   "6",    "4.5", "2",  "0.5", "23.95", "0"};
    for (std::size_t i = 0; i < kOxideCount; ++i) row.field[i] = wt[i];
    calc.run(row);
    ASSERT_EQ(calc.outcome(), Outcome::Ok);
    ValuesRecord v;
    calc.values(v);
    EXPECT_EQ(v.textOf(V::TasFieldLeBas), "phonotephrite");
    const TasField* window = tasFieldAt(TasLayout::LeBas, static_cast<float>(v[V::WindowTasSilica]),
                                        static_cast<float>(v[V::WindowTasAlkali]));
    ASSERT_NE(window, nullptr);
    EXPECT_STREQ(window->name, "foidite");
    EXPECT_NEAR(v[V::Fe2O3] / v[V::FeO], 0.35, 1e-5);  // phonotephrite's ratio, not foidite's
}

// From the basalts to the dacites, in steps finer than the shift the re-split iron gives the point (about 0.1
// % SiO2 here): every record's Fe2O3 / FeO is the Middlemost ratio of the field the record names, except
// within the sliver along a boundary where no ratio can be: there the ratio of the record's field, applied,
// puts the point in the other field.
TEST(IugsName, MiddlemostNeverContradictsTheField) {
    RunOptions options;
    options.setting = Setting::Volcanic;
    options.feScheme = *parseFeScheme("middlemost");
    options.texts = false;
    RowCalculator calc(options);
    ValuesRecord v;
    int sliver = 0;
    for (int step = 0; step <= 4000; ++step) {
        const std::string silica = std::to_string(44 + step * 0.005);
        // All iron typed as FeO: the split adds the most weight, so the point moves the furthest.
        RowInput row;
        const std::string wt[kOxideCount] = {silica, "1",   "15",  "0",   "11", "0.2", "7",
                                             "9",    "2.5", "0.8", "0.3", "1",  "0"};
        for (std::size_t i = 0; i < kOxideCount; ++i) row.field[i] = wt[i];
        calc.run(row);
        ASSERT_EQ(calc.outcome(), Outcome::Ok) << silica;
        calc.values(v);
        const TasField* field = tasFieldAt(TasLayout::LeBas, static_cast<float>(v[V::TasSilica]),
                                           static_cast<float>(v[V::TasAlkali]));
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(v.textOf(V::TasFieldLeBas), field->name);
        std::array<double, kOxideCount> record{};
        for (std::size_t i = 0; i < kOxideCount; ++i) record[i] = v.number[i];
        const double r = schemeFerrousShare(options.feScheme, record, TasBasis::VolatileFree, &field);
        if (std::abs(v[V::Fe2O3] / v[V::FeO] - (1 - r) / r) < 2e-5) continue;
        // The record's own field's ratio, tried: the point leaves that field.
        ++sliver;
        RunOptions fixed = options;
        fixed.feScheme = FeScheme{FeScheme::Ratio, 1 - r};  // Fe2O3 / (Fe2O3 + FeO) by mass
        RowCalculator other(fixed);
        other.run(row);
        ValuesRecord w;
        other.values(w);
        EXPECT_NE(w.textOf(V::TasFieldLeBas), field->name) << silica;
    }
    EXPECT_LT(sliver, 40);  // a few hundredths of a per cent of SiO2 at each of the four boundaries
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

// Carbonatites by Woolley & Kempe (1989), either side of each threshold, and none for a silicate rock; and the
// values record of a carbonatite analysed with its CO2 in LOI: no TAS field, the carbonatite's name.
TEST(IugsName, CarbonatitesByWoolleyAndKempe) {
    struct Case {
        const char* label;
        std::array<double, kOxideCount> wt;  // SiO2 TiO2 Al2O3 Fe2O3 FeO MnO MgO CaO Na2O K2O P2O5 H2O CO2
        const char* name;
    };
    const Case cases[] = {
        {"calciocarbonatite", {{5, 0, 1, 2, 1, 0.5, 2, 50, 0.2, 0.1, 1, 0, 35}}, "calciocarbonatite"},
        {"CaO just 80 % of the carbonate oxides", {{5, 0, 1, 2, 1, 1, 6, 40, 0, 0, 0, 0, 35}}, "magnesiocarbonatite"},
        {"magnesiocarbonatite", {{3, 0, 1, 3, 3, 1, 15, 28, 0, 0, 0, 0, 40}}, "magnesiocarbonatite"},
        {"ferrocarbonatite", {{3, 0, 1, 10, 8, 2, 6, 25, 0, 0, 0, 0, 35}}, "ferrocarbonatite"},
        // Volatile-free SiO2: 19.8 of 100 is a carbonatite, 20 of 100 is not.
        {"SiO2 below 20 %", {{19.8, 0, 10.2, 0, 5, 0, 5, 60, 0, 0, 0, 0, 30}}, "calciocarbonatite"},
        {"SiO2 at 20 %", {{20, 0, 10, 0, 5, 0, 5, 60, 0, 0, 0, 0, 30}}, ""},
        {"carbonate oxides at half", {{10, 10, 30, 0, 10, 0, 10, 30, 0, 0, 0, 0, 20}}, ""},
        {"a basalt", {{49.5, 1.8, 14.2, 3, 8, 0.2, 7, 11, 3, 0.4, 0.2, 0.5, 0}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(std::string(carbonatiteName(c.wt)), c.name);
    }

    RunOptions options;
    options.texts = false;
    RowCalculator calc(options);
    RowInput row;
    const char* const sovite[kOxideCount] = {"3", "0.2", "1", "3", "2", "0.5", "2", "50", "0.2", "0.1", "2", "0", "0"};
    for (std::size_t i = 0; i < kOxideCount; ++i) row.field[i] = sovite[i];
    calc.run(row);
    ValuesRecord v;
    calc.values(v);
    EXPECT_EQ(v.textOf(V::IugsName), "calciocarbonatite");
    EXPECT_EQ(v.textOf(V::TasFieldLeBas), "");
    EXPECT_EQ(v.textOf(V::TasFieldCox), "");
}

}  // namespace
}  // namespace velmora
