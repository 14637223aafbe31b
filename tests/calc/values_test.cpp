// The values record: the same numbers whether or not the window's texts are written, numbers that agree with what
// the window shows, and nothing for the steps a calculation did not reach.
#include "values.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "batch.h"
#include "examples.h"
#include "shortest_text.h"

namespace velmora {
namespace {

struct Row {
    explicit Row(std::string l = {}) : label(std::move(l)) {}

    std::string label;
    std::array<std::string, kFieldCount> fields;
    std::array<bool, kFieldCount> given{};
    std::optional<Setting> setting;

    RowInput input() const {
        RowInput in;
        for (std::size_t i = 0; i < kFieldCount; ++i)
            if (given[i]) in.field[i] = fields[i];
        in.setting = setting;
        return in;
    }
    Row& set(Ctl c, std::string text) {
        fields[idx(c)] = std::move(text);
        given[idx(c)] = true;
        return *this;
    }
};

// The example rocks in both settings, under conditions that reach vesicles, crystals, the pressure search and
// the stops, and a few hostile rows.
std::vector<Row> rows() {
    std::vector<Row> out;
    const char* conditions[][4] = {
        {"", "", "", ""}, {"800", "50", "30", "2"}, {"1200", "3000", "0", "0.4"}, {"700", "1.0", "10", "0"}};
    for (const ExampleRock& rock : exampleRocks()) {
        for (Setting s : {Setting::Plutonic, Setting::Volcanic}) {
            for (const auto& cond : conditions) {
                Row r;
                r.label = std::string(rock.name) + (s == Setting::Plutonic ? " plutonic " : " volcanic ") + cond[0];
                for (std::size_t i = 0; i < kOxideCount; ++i) r.set(ctlAt(i), std::string(rock.oxideText[i]));
                if (*cond[0]) r.set(Ctl::txtTemp, cond[0]).set(Ctl::txtPres, cond[1]);
                if (*cond[0]) r.set(Ctl::txtPhi, cond[2]).set(Ctl::txtDm, cond[3]);
                r.setting = s;
                out.push_back(r);
            }
        }
    }
    // Water beyond saturation, faults and stops.
    out.push_back(Row("wet").set(Ctl::txtSi, "50").set(Ctl::txtAl, "15").set(Ctl::txtF2, "10").set(Ctl::txtNa, "3")
                      .set(Ctl::txtH, "6").set(Ctl::txtPres, "200"));
    out.push_back(Row("forsterite").set(Ctl::txtSi, "42.7").set(Ctl::txtMg, "57.3"));
    out.push_back(Row("negative").set(Ctl::txtSi, "-50").set(Ctl::txtAl, "15").set(Ctl::txtNa, "3"));
    out.push_back(Row("overflow").set(Ctl::txtSi, "3e38").set(Ctl::txtMg, "3e38"));
    // A huge oxide beside a huge pressure: normalised, then a fault, with crystals and size given.
    for (Setting s : {Setting::Plutonic, Setting::Volcanic}) {
        Row r("huge silica and pressure");
        r.set(Ctl::txtSi, "1e38").set(Ctl::txtAl, "15").set(Ctl::txtF2, "10").set(Ctl::txtNa, "3");
        r.set(Ctl::txtTemp, "800.25")
            .set(Ctl::txtPres, "1e30")
            .set(Ctl::txtPhi, "30.5")
            .set(Ctl::txtDm, "2.0625");
        r.setting = s;
        out.push_back(r);
    }
    out.push_back(Row("junk").set(Ctl::txtSi, "abc").set(Ctl::txtTemp, "").set(Ctl::txtPres, "x"));
    out.push_back(Row("empty"));
    // Conditions next to the rounding of their tidied texts and to the texture's thresholds.
    const char* edges[][4] = {{"1000.4", "0.05", "5", "0.6"},
                              {"-0", "-0", "-0", "-0"},
                              {"2500.5", "99999.95", "1.5", "1.0004"},
                              {"-300", "0.1", "100.5", "1000.5"},
                              {"0.4", "1e30", "0.5", "0.4996"},
                              {"999.5", "12345.67", "2.5", "1.5"},
                              {"20", "1", "1.4", "0.5004"}};
    for (const auto& e : edges)
        for (Setting s : {Setting::Plutonic, Setting::Volcanic}) {
            Row r(std::string("edges ") + e[0] + " " + e[3]);
            r.set(Ctl::txtSi, "50.0005")
                .set(Ctl::txtAl, "15")
                .set(Ctl::txtF2, "10")
                .set(Ctl::txtNa, "2.9995");
            r.set(Ctl::txtK, "1.0004").set(Ctl::txtH, "3").set(Ctl::txtTemp, e[0]).set(Ctl::txtPres, e[1]);
            r.set(Ctl::txtPhi, e[2]).set(Ctl::txtDm, e[3]);
            r.setting = s;
            out.push_back(r);
        }
    return out;
}

void expectSameValues(const ValuesRecord& a, const ValuesRecord& b) {
    for (std::size_t i = 0; i < kValueCount; ++i) {
        SCOPED_TRACE(std::string(kValueColumns[i].name));
        if (kValueColumns[i].type == ValueType::Text) {
            EXPECT_EQ(a.text[i].data() == nullptr, b.text[i].data() == nullptr);
            EXPECT_EQ(a.text[i], b.text[i]);
        } else if (std::isnan(a.number[i])) {
            EXPECT_TRUE(std::isnan(b.number[i])) << b.number[i];
        } else {
            EXPECT_EQ(a.number[i], b.number[i]);
        }
    }
}

TEST(Values, SameWithAndWithoutTheWindowsTexts) {
    std::vector<RunOptions> runs(7);
    runs[1].addWater = runs[1].autoPressure = true;
    runs[2].adjustFe = true;
    runs[2].feRatio = "0.3";
    runs[3].alternateNorm = runs[3].feSeparation = true;
    runs[4].feScheme = *parseFeScheme("middlemost");
    runs[4].adjustFe = true;
    // A decimal comma, with the rows typed with one.
    runs[5].locale = runs[6].locale = NumberLocale{',', '.'};
    runs[6].adjustFe = true;
    for (RunOptions& withTexts : runs) {
        RunOptions valuesOnly = withTexts;
        valuesOnly.texts = false;
        RowCalculator a(withTexts), b(valuesOnly);
        ValuesRecord va, vb;
        for (Row r : rows()) {
            SCOPED_TRACE(r.label);
            if (withTexts.locale.decimal == ',')
                for (std::string& f : r.fields) std::replace(f.begin(), f.end(), '.', ',');
            a.run(r.input());
            b.run(r.input());
            EXPECT_EQ(a.outcome(), b.outcome());
            EXPECT_EQ(a.messages(), b.messages());
            a.values(va);
            b.values(vb);
            expectSameValues(va, vb);
        }
    }
}

// Fields given as numbers, passed by value with their texts written only where a step reads them, calculate
// as the numbers' shortest texts do: the same outcome, messages and values, read-step faults included.
TEST(Values, FieldsByValueAsByTheirTexts) {
    std::vector<RunOptions> runs(5);
    runs[1].addWater = runs[1].autoPressure = true;
    runs[2].adjustFe = true;
    runs[2].feRatio = "0.3";
    runs[3].alternateNorm = runs[3].feSeparation = true;
    runs[4].feScheme = *parseFeScheme("middlemost");  // reads the texts itself
    for (RunOptions& o : runs) {
        o.texts = false;
        RowCalculator byText(o), byValue(o);
        ValuesRecord a, b;
        for (const Row& r : rows()) {
            SCOPED_TRACE(r.label);
            RowInput text = r.input(), value = r.input();
            std::array<std::string, kFieldCount> shortest;
            for (std::size_t k = 0; k < kFieldCount; ++k) {
                if (!r.given[k]) continue;
                const std::string& f = r.fields[k];
                double d = 0;
                const auto [end, ec] = std::from_chars(f.data(), f.data() + f.size(), d);
                if (ec != std::errc() || end != f.data() + f.size()) continue;
                const std::optional<float> known = floatOfShortestText(d);
                if (!known) continue;
                char buf[32];
                shortest[k].assign(buf, writeShortest(buf, d));
                text.field[k] = shortest[k];
                value.field[k] = kUntextedField;
                value.known |= 1u << k;
                value.value[k] = *known;
                value.untexted |= 1u << k;
                value.exact[k] = d;
            }
            byText.run(text);
            byValue.run(value);
            EXPECT_EQ(byText.outcome(), byValue.outcome());
            EXPECT_EQ(byText.messages(), byValue.messages());
            byText.values(a);
            byValue.values(b);
            expectSameValues(a, b);
        }
    }
}

// A caller that keeps some columns gets exactly the whole record's values in them: each column kept alone,
// the TAS names, and everything but the range check, over rows that stop, fault and reach every step.
TEST(Values, KeptColumnsAsInTheWholeRecord) {
    std::vector<ValueSelection> selections;
    for (std::size_t i = 0; i < kValueCount; ++i) selections.push_back(ValueSelection().set(i));
    selections.push_back(ValueSelection()
                             .set(static_cast<std::size_t>(V::IugsName))
                             .set(static_cast<std::size_t>(V::TasFieldLeBas)));
    ValueSelection noRanges = allValues();
    for (std::size_t i = static_cast<std::size_t>(V::LiquidusInRange);
         i <= static_cast<std::size_t>(V::RangeNotes); ++i)
        noRanges.reset(i);
    selections.push_back(noRanges);
    for (bool asAnalysed : {false, true}) {
        RunOptions whole;
        whole.texts = false;
        whole.autoPressure = true;
        if (asAnalysed) whole.tasBasis = TasBasis::AsAnalysed;
        RowCalculator all(whole);
        // The texts copied: a record's texts last until its calculator's next row.
        struct Want {
            ValuesRecord v;
            std::array<std::optional<std::string>, kValueCount> texts;
            Outcome outcome;
        };
        std::vector<Want> want;
        for (const Row& r : rows()) {
            all.run(r.input());
            Want& w = want.emplace_back();
            all.values(w.v);
            for (std::size_t i = 0; i < kValueCount; ++i)
                if (w.v.text[i].data()) w.texts[i] = std::string(w.v.text[i]);
            w.outcome = all.outcome();
        }
        for (const ValueSelection& keep : selections) {
            RunOptions o = whole;
            o.values = keep;
            RowCalculator some(o);
            ValuesRecord got;
            std::size_t k = 0;
            for (const Row& r : rows()) {
                SCOPED_TRACE(r.label + " keeping " + keep.to_string());
                some.run(r.input());
                EXPECT_EQ(some.outcome(), want[k].outcome);
                some.values(got);
                for (std::size_t i = 0; i < kValueCount; ++i) {
                    if (!keep.test(i)) continue;
                    SCOPED_TRACE(std::string(kValueColumns[i].name));
                    const std::optional<std::string> text =
                        got.text[i].data() ? std::optional<std::string>(got.text[i]) : std::nullopt;
                    EXPECT_EQ(text, want[k].texts[i]);
                    if (std::isnan(want[k].v.number[i]))
                        EXPECT_TRUE(std::isnan(got.number[i]));
                    else
                        EXPECT_EQ(got.number[i], want[k].v.number[i]);
                }
                ++k;
            }
        }
    }
}

// A data set's window writes the read step's oxide texts only once the analysis is calculated; the window at
// the end of every calculation (stops, faults and the Fe ratio question included) is the one a calculation
// that writes them at once leaves, and so are the messages.
TEST(Values, OxideTextsWrittenLaterLeaveTheSameWindow) {
    auto window = [](const RunOptions& o, const Row& r, bool later) {
        ScriptedInteraction ui(o.feRatio);
        Calculator c(ui, o.alternateNorm, o.locale);
        c.oxideTextsLater = later;
        c.ClearAll();
        c.model.chkAdd = o.addWater;
        c.model.chkSat = o.autoPressure;
        c.model.chkFE = o.adjustFe;
        c.model.chkFeSep = o.alternateNorm && o.feSeparation;
        for (std::size_t i = 0; i < kFieldCount; ++i)
            if (r.given[i]) c.model.text[i] = r.fields[i];
        c.model.optPlut = r.setting.value_or(o.setting) == Setting::Plutonic;
        c.Calculate();
        return std::make_pair(c.model.text, ui.shown);
    };
    std::vector<RunOptions> runs(4);
    runs[1].addWater = runs[1].autoPressure = true;
    runs[2].adjustFe = true;
    runs[3].adjustFe = true;
    runs[3].feRatio = "0.3";
    for (const RunOptions& o : runs)
        for (const Row& r : rows()) {
            SCOPED_TRACE(r.label);
            EXPECT_EQ(window(o, r, true), window(o, r, false));
        }
}

// A reused calculator gives what a fresh one gives, whatever came before.
TEST(Values, ReusedCalculatorStartsFresh) {
    const std::vector<Row> all = rows();
    RowCalculator reused(RunOptions{});
    for (std::size_t i = all.size(); i-- > 0;) {
        SCOPED_TRACE(all[i].label);
        reused.run(all[i].input());
        RowCalculator fresh(RunOptions{});
        fresh.run(all[i].input());
        EXPECT_EQ(reused.calculator().model.text, fresh.calculator().model.text);
        const TasPointList &a = reused.calculator().tas, &b = fresh.calculator().tas;
        EXPECT_EQ(a.count, b.count);
        EXPECT_EQ(a.silica, b.silica);
        EXPECT_EQ(a.totalAlkali, b.totalAlkali);
        EXPECT_EQ(a.pointColor, b.pointColor);
        EXPECT_EQ(reused.messages(), fresh.messages());
    }
}

std::string fmt(double v, Fmt f) { return format(v, f); }
std::string fmt(float v, Fmt f) { return format(v, f); }

// Every label with a number behind it is that number in the label's display format.
TEST(Values, AgreeWithTheWindow) {
    RowCalculator calc(RunOptions{});
    ValuesRecord v;
    int whole = 0;
    for (const Row& r : rows()) {
        calc.run(r.input());
        if (calc.outcome() != Outcome::Ok) continue;
        ++whole;
        SCOPED_TRACE(r.label);
        calc.values(v);
        const WindowModel& m = calc.calculator().model;
        const std::pair<Ctl, V> norm[] = {
            {Ctl::labOr, V::Orthoclase}, {Ctl::labAb, V::Albite},   {Ctl::labAn, V::Anorthite},
            {Ctl::labLc, V::Leucite},    {Ctl::labNe, V::Nepheline}, {Ctl::labDi, V::Diopside},
            {Ctl::labHy, V::Hypersthene}, {Ctl::labAc, V::Acmite},  {Ctl::labWo, V::Wollastonite},
            {Ctl::labOl, V::Olivine},    {Ctl::labMt, V::Magnetite}, {Ctl::labIl, V::Ilmenite},
            {Ctl::labHm, V::Hematite},   {Ctl::labTn, V::Sphene},   {Ctl::labRu, V::Rutile},
            {Ctl::labAp, V::Apatite},    {Ctl::labCc, V::Calcite},  {Ctl::labQz, V::Quartz},
            {Ctl::labCo, V::Corundum}};
        for (auto [label, value] : norm)
            EXPECT_EQ(m[label], v[value] > 0.005 ? fmt(v[value], Fmt::Fixed2) : "") << controlName(label);
        for (std::size_t i = 0; i < kOxideCount; ++i)
            EXPECT_EQ(m.text[i], fmt(static_cast<float>(v.number[i]), Fmt::Fixed3)) << kOxideFormula[i];
        EXPECT_EQ(m[Ctl::labTotal], fmt(static_cast<float>(v[V::Total]), Fmt::Fixed3));
        EXPECT_EQ(m[Ctl::txtPres], fmt(static_cast<float>(v[V::PressureBar]), Fmt::Fixed1));
        EXPECT_EQ(m[Ctl::labHxs], fmt(static_cast<float>(v[V::ExcessWater]), Fmt::Fixed3));
        EXPECT_EQ(m[Ctl::labLiquid], fmt(static_cast<float>(v[V::Liquidus]), Fmt::Whole));
        EXPECT_EQ(m[Ctl::labPden], fmt(v[V::ParticleDensity], Fmt::Grouped) + " kg/m^3");
        EXPECT_EQ(m[Ctl::labBden], fmt(v[V::BulkDensity], Fmt::Grouped) + " kg/m^3");
        EXPECT_EQ(m[Ctl::labCTE], "Glass: " + fmt(static_cast<float>(v[V::GlassExpansion]), Fmt::Exp3) +
                                      "     Mineral: " + fmt(static_cast<float>(v[V::MineralExpansion]), Fmt::Exp3));
        EXPECT_EQ(m[Ctl::labTex], v.textOf(V::Texture));
        std::string name(v.textOf(V::RockName));
        if (!v.textOf(V::RockSubname).empty()) name += "\r" + std::string(v.textOf(V::RockSubname));
        EXPECT_EQ(m[Ctl::labIUGS], name);
        if (!v.textOf(V::ShandClass).empty()) {
            EXPECT_EQ(m[Ctl::labShand],
                      std::string(v.textOf(V::ShandClass)) + "\r" + std::string(v.textOf(V::SilicaSaturation)));
        }
        if (std::isnan(v[V::OlivineOfMafics])) {
            EXPECT_EQ(m[Ctl::labXp], "Alkali Feld. = " + fmt(static_cast<float>(v[V::AlkaliFeldspar]), Fmt::Whole) +
                                         "    Plagioclase = " +
                                         fmt(static_cast<float>(v[V::Plagioclase]), Fmt::Whole));
        } else {
            EXPECT_EQ(m[Ctl::labXq], "Olivine = " + fmt(v[V::OlivineOfMafics], Fmt::Whole));
        }
        // Viscosities: the label's mantissa and exponent against the logarithm (Pa s).
        const std::pair<Ctl, V> viscosities[] = {{Ctl::labS, V::ShawGlass},
                                                 {Ctl::labSe, V::ShawEffective},
                                                 {Ctl::labBw, V::BottingaWeillGlass},
                                                 {Ctl::labBwe, V::BottingaWeillEffective}};
        for (auto [label, value] : viscosities) {
            const std::string& t = m[label];
            const double shown = std::stod(t.substr(t.find_first_of("0123456789")));
            const double log = std::min(v[value], 50 * 0.43429448190325182765 - 1);  // shown bounded at e^50 poise
            EXPECT_NEAR(std::log10(shown), log, 0.003) << controlName(label) << " " << t;
        }
        const TasPointList& tas = calc.calculator().tas;
        EXPECT_EQ(v[V::WindowTasSilica], tas.silica[tas.count]);
        EXPECT_EQ(v[V::WindowTasAlkali], tas.totalAlkali[tas.count]);
        // The record's point: the analysis as calculated, recalculated to 100 % without H2O and CO2.
        double anhydrous = 0;
        for (V ox : {V::SiO2, V::TiO2, V::Al2O3, V::Fe2O3, V::FeO, V::MnO, V::MgO, V::CaO, V::Na2O, V::K2O, V::P2O5})
            anhydrous += v[ox];
        EXPECT_NEAR(v[V::TasSilica], 100 * v[V::SiO2] / anhydrous, 1e-5 * v[V::TasSilica]);
        EXPECT_NEAR(v[V::TasAlkali], 100 * (v[V::Na2O] + v[V::K2O]) / anhydrous, 1e-5 * v[V::TasAlkali]);
    }
    EXPECT_GT(whole, 150);
}

TEST(Values, EmptyWhereTheCalculationStopped) {
    RowCalculator calc(RunOptions{});
    ValuesRecord v;
    // "Enter crystal size!": nothing calculated
    calc.run(Row().set(Ctl::txtSi, "50").set(Ctl::txtPhi, "20").set(Ctl::txtDm, "0").input());
    ASSERT_EQ(calc.outcome(), Outcome::Stopped);
    calc.values(v);
    for (std::size_t i = 0; i < kValueCount; ++i) {
        EXPECT_TRUE(std::isnan(v.number[i])) << kValueColumns[i].name;
        EXPECT_EQ(v.text[i].data(), nullptr) << kValueColumns[i].name;
    }
    // "Error" (no felsic mineral): the analysis, the norm and the densities, nothing from the ratios on
    calc.run(Row().set(Ctl::txtSi, "42.7").set(Ctl::txtMg, "57.3").input());
    ASSERT_EQ(calc.outcome(), Outcome::Stopped);
    calc.values(v);
    EXPECT_EQ(v[V::SiO2], static_cast<double>(42.7f));
    EXPECT_GT(v[V::Olivine], 99);
    EXPECT_FALSE(std::isnan(v[V::BulkDensity]));
    EXPECT_TRUE(std::isnan(v[V::NetQuartz]));
    EXPECT_EQ(v.textOf(V::RockName).data(), nullptr);
    EXPECT_TRUE(std::isnan(v[V::Liquidus]));
    EXPECT_EQ(v.textOf(V::TasFieldLeBas).data(), nullptr);
    // A whole calculation: every number but those of the other norm and of the ultramafic ratios.
    calc.run(Row().set(Ctl::txtSi, "49.2").set(Ctl::txtAl, "15.7").set(Ctl::txtF2, "11").set(Ctl::txtMg, "8")
                 .set(Ctl::txtCa, "11").set(Ctl::txtNa, "2.7").set(Ctl::txtK, "0.4").input());
    ASSERT_EQ(calc.outcome(), Outcome::Ok);
    calc.values(v);
    for (std::size_t i = 0; i < kValueCount; ++i) {
        const V col = static_cast<V>(i);
        // The raw total and LOI come from the data-set reader, not from the calculation.
        const bool absent = col == V::IronMetal || col == V::OlivineOfMafics || col == V::OrthopyroxeneOfMafics ||
                            col == V::ClinopyroxeneOfMafics || col == V::InputTotal || col == V::Loi;
        if (kValueColumns[i].type == ValueType::Text)
            EXPECT_NE(v.text[i].data(), nullptr) << kValueColumns[i].name;
        else
            EXPECT_EQ(std::isnan(v.number[i]), absent) << kValueColumns[i].name;
    }
    EXPECT_EQ(v.textOf(V::TasFieldLeBas), "basalt");
}

}  // namespace
}  // namespace velmora
