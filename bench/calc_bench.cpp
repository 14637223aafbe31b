// One whole calculation (Calculate on a fresh window, as velmora-cli runs each row), for every example rock and
// for the worst cases of the two long loops: the automatic pressure search (up to about 100 000 steps of
// 0.1 bar) and the plagioclase passes of the residual-melt viscosity (up to about 100 000). The literal
// stepwise loops are measured too, for comparison.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "batch.h"
#include "calculator.h"
#include "display_format.h"
#include "examples.h"
#include "pressure_search.h"
#include "repeated_sum.h"

namespace velmora {
namespace {

class SilentInteraction : public Interaction {
public:
    MsgResult message(const std::string&, MsgIcon, MsgButtons, const std::string&) override { return MsgResult::Ok; }
    std::string inputBox(const std::string&, const std::string&, const std::string& proposal) override {
        return proposal;
    }
};

struct Analysis {
    std::vector<std::pair<Ctl, std::string>> fields;
    bool plutonic = true;
    bool autoPressure = false;
};

Outcome calculateOnce(const Analysis& a) {
    SilentInteraction ui;
    Calculator c(ui);
    c.ClearAll();
    c.model.chkSat = a.autoPressure;
    c.model.optPlut = a.plutonic;
    for (const auto& [ctl, text] : a.fields) c.model[ctl] = text;
    c.Calculate();
    return c.outcome;
}

void runCalculation(benchmark::State& state, const Analysis& a) {
    if (calculateOnce(a) != Outcome::Ok) state.SkipWithError("the calculation did not run to its end");
    for (auto _ : state) benchmark::DoNotOptimize(calculateOnce(a));
}

Analysis example(const ExampleRock& rock) {
    Analysis a;
    for (std::size_t i = 0; i < kOxideCount; ++i) a.fields.emplace_back(oxideField(static_cast<OxideId>(i)), rock.oxideText[i]);
    a.plutonic = rock.setting.value_or(Setting::Plutonic) == Setting::Plutonic;
    return a;
}

// Plagioclase of An50: the norm is almost all plagioclase (about 99.8 wt%, some 99 800 passes).
Analysis plagioclaseRock(const char* water, const char* temperature, const char* pressure) {
    return {{{Ctl::txtSi, "55.95"}, {Ctl::txtAl, "28.05"}, {Ctl::txtCa, "10.05"}, {Ctl::txtNa, "5.95"},
             {Ctl::txtH, water}, {Ctl::txtTemp, temperature}, {Ctl::txtPres, pressure}, {Ctl::txtPhi, "10"}},
            true, true};
}

void registerCalculations() {
    for (const ExampleRock& rock : exampleRocks()) {
        const Analysis a = example(rock);
        benchmark::RegisterBenchmark(("Calculate/example/" + std::string(rock.name)).c_str(),
                                     [a](benchmark::State& s) { runCalculation(s, a); });
    }
    // The longest pressure search: 30 % water is not dissolved even at 10 kbar; from 0.1 bar the stepwise
    // search takes about 100 000 steps.
    const Analysis wetBasalt{{{Ctl::txtSi, "50.06"}, {Ctl::txtAl, "15.99"}, {Ctl::txtCa, "9.66"}, {Ctl::txtNa, "2.97"},
                              {Ctl::txtMg, "6.96"}, {Ctl::txtF2, "7.46"}, {Ctl::txtH, "30"}, {Ctl::txtPres, "0.1"}},
                             true, true};
    benchmark::RegisterBenchmark("Calculate/worst/pressure_search_to_10kbar",
                                 [wetBasalt](benchmark::State& s) { runCalculation(s, wetBasalt); });
    // Dissolved in the last few steps below 10 kbar.
    const Analysis lateBasalt{{{Ctl::txtSi, "50.06"}, {Ctl::txtAl, "15.99"}, {Ctl::txtCa, "9.66"}, {Ctl::txtNa, "2.97"},
                               {Ctl::txtMg, "6.96"}, {Ctl::txtF2, "7.46"}, {Ctl::txtH, "16.3"}, {Ctl::txtPres, "0.1"}},
                              true, true};
    benchmark::RegisterBenchmark("Calculate/worst/pressure_search_late_stop",
                                 [lateBasalt](benchmark::State& s) { runCalculation(s, lateBasalt); });
    const Analysis plag = plagioclaseRock("0", "800", "1");
    benchmark::RegisterBenchmark("Calculate/worst/plagioclase_passes",
                                 [plag](benchmark::State& s) { runCalculation(s, plag); });
    // Both at once: a wet plagioclase melt far below its liquidus, pressure searched from 0.1 bar.
    const Analysis both = plagioclaseRock("12", "500", "0.1");
    benchmark::RegisterBenchmark("Calculate/worst/both_loops",
                                 [both](benchmark::State& s) { runCalculation(s, both); });
}

// The search alone, where it does the most work: silica far above 75 wt% puts the peak of the saturation
// inside the pressure range, and water just above the peak is never dissolved.
void BM_PressureSearch_NearMissPeak(benchmark::State& state) {
    const float silica = 400;
    struct Sat : SaturationFunction {
        float s;
        double operator()(float p) const override {
            const float a = static_cast<float>((static_cast<double>(s) - 25) / 50);
            const float b = static_cast<float>((75 - static_cast<double>(s)) / 50);
            const double v = 0.13 * std::pow(static_cast<double>(p), 0.5) * a + 0.0215 * std::pow(static_cast<double>(p), 0.7) * b;
            return v < 0 ? 0 : v;
        }
    } sat;
    sat.s = silica;
    const PressureSequence seq(0.1f);
    double peak = 0;
    for (std::int64_t k = 1; k <= seq.last(); ++k) peak = std::max(peak, sat(seq.at(k)));
    const float water = std::nextafter(static_cast<float>(peak + 0.001), 1e30f);
    for (auto _ : state) benchmark::DoNotOptimize(SearchSaturationPressure(silica, water, 0.1f, sat));
}
BENCHMARK(BM_PressureSearch_NearMissPeak);

// The literal stepwise search from 0.1 bar to 10 kbar, for comparison.
void BM_PressureSearch_StepwiseLoop(benchmark::State& state) {
    for (auto _ : state) {
        float p = 0.1f, excess;
        const float water = 30, silica = 50;
        do {
            p = static_cast<float>(static_cast<double>(p) + 0.1);
            const float a = static_cast<float>((static_cast<double>(silica) - 25) / 50);
            const float b = static_cast<float>((75 - static_cast<double>(silica)) / 50);
            const double sat = 0.13 * std::pow(static_cast<double>(p), 0.5) * a + 0.0215 * std::pow(static_cast<double>(p), 0.7) * b;
            excess = static_cast<float>(water - sat);
        } while (!(excess <= 0.001f || p >= 10000));
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(BM_PressureSearch_StepwiseLoop)->Unit(benchmark::kMicrosecond);

// The four running sums of 100 000 plagioclase passes: run by run, and as the literal loop.
void BM_PlagioclasePasses_Runs(benchmark::State& state) {
    const double m = 3.1e-4, y = 4.2e-5, na = 2.3e-5;
    for (auto _ : state) {
        double si = 0.37, al = 0, ca = 0.011, nar = 0;
        si = RepeatedSum(si, 0.6 * m, -y, 100000);
        al = RepeatedSum(al, 0.2 * m, y, 100000);
        ca = RepeatedSum(ca, y, 100000);
        nar = RepeatedSum(nar, na, 100000);
        benchmark::DoNotOptimize(si + al + ca + nar);
    }
}
BENCHMARK(BM_PlagioclasePasses_Runs);

void BM_PlagioclasePasses_StepwiseLoop(benchmark::State& state) {
    const double m = 3.1e-4, y = 4.2e-5, na = 2.3e-5;
    for (auto _ : state) {
        double si = 0.37, al = 0, ca = 0.011, nar = 0;
        for (int i = 0; i < 100000; ++i) {
            si = (si + 0.6 * m) - y;
            al = (al + 0.2 * m) + y;
            ca = ca + y;
            nar = nar + na;
        }
        benchmark::DoNotOptimize(si + al + ca + nar);
    }
}
BENCHMARK(BM_PlagioclasePasses_StepwiseLoop)->Unit(benchmark::kMicrosecond);

// A data-set row on a reused calculator, over the example rocks in turn: with the window's texts (the jsonl, csv
// and results formats) and without them, values only (the values formats).
void runRows(benchmark::State& state, bool texts) {
    RunOptions options;
    options.texts = texts;
    RowCalculator calc(options);
    std::vector<RowInput> rows;
    for (const ExampleRock& rock : exampleRocks()) {
        RowInput in;
        for (std::size_t i = 0; i < kOxideCount; ++i) in.field[i] = rock.oxideText[i];
        in.setting = rock.setting;
        rows.push_back(in);
    }
    ValuesRecord values;
    std::size_t i = 0;
    for (auto _ : state) {
        calc.run(rows[i]);
        if (!texts) calc.values(values);
        benchmark::DoNotOptimize(values);
        i = (i + 1) % rows.size();
    }
    state.SetItemsProcessed(state.iterations());
}
void BM_Row_WithTexts(benchmark::State& state) { runRows(state, true); }
void BM_Row_ValuesOnly(benchmark::State& state) { runRows(state, false); }
BENCHMARK(BM_Row_WithTexts);
BENCHMARK(BM_Row_ValuesOnly);

// The display formats the window's texts are made of, and the read step's value read back from the tidied text
// it would show, against the text's round trip it stands for. Values as the calculation gives them.
std::vector<float> oxideValues() {
    std::vector<float> v;
    for (int i = 1; i <= 4096; ++i) v.push_back(static_cast<float>(i * 0.0173 * 100 / 98.7));
    return v;
}

void BM_Format_Fixed3_Float(benchmark::State& state) {
    const std::vector<float> v = oxideValues();
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(format(v[i++ & 4095], Fmt::Fixed3));
}
BENCHMARK(BM_Format_Fixed3_Float);

void BM_Format_Fixed2_Double(benchmark::State& state) {
    const std::vector<float> v = oxideValues();
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(format(v[i++ & 4095] / 3.0, Fmt::Fixed2));
}
BENCHMARK(BM_Format_Fixed2_Double);

void BM_TidiedValue_TextRoundTrip(benchmark::State& state) {
    const std::vector<float> v = oxideValues();
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(NumberFromText(format(v[i++ & 4095], Fmt::Fixed3)));
}
BENCHMARK(BM_TidiedValue_TextRoundTrip);

void BM_TidiedValue_ShownNumber(benchmark::State& state) {
    const std::vector<float> v = oxideValues();
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(shownNumber(v[i++ & 4095], Fmt::Fixed3));
}
BENCHMARK(BM_TidiedValue_ShownNumber);

const bool registered = (registerCalculations(), true);

}  // namespace
}  // namespace velmora
