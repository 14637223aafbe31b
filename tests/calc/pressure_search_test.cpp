// The automatic pressure search against the literal stepwise loop: 0.1 bar float steps, one saturation per
// step, stop at the first excess of at most 0.001 or at 10000 bar.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "calculator.h"
#include "fake_interaction.h"
#include "pressure_search.h"

namespace velmora {
namespace {

float literalStep(float p) { return static_cast<float>(static_cast<double>(p) + 0.1); }

// Saturation of the calculation step, written out once more here as the reference.
double literalSaturation(float silica, float p) {
    double sat;
    if (silica > 25) {
        const float a = static_cast<float>((static_cast<double>(silica) - 25) / 50);
        const float b = static_cast<float>((75 - static_cast<double>(silica)) / 50);
        sat = 0.13 * std::pow(static_cast<double>(p), 0.5) * a + 0.0215 * std::pow(static_cast<double>(p), 0.7) * b;
    } else {
        sat = 18.705 * std::pow(static_cast<double>(p), 0.635);
    }
    return sat < 0 ? 0.0 : sat;
}

float literalExcess(float silica, float water, float p) {
    return static_cast<float>(static_cast<double>(water) - literalSaturation(silica, p));
}

PressureSearchResult literalSearch(float silica, float water, float start) {
    float p = start;
    std::int64_t steps = 0;
    float excess;
    do {
        p = literalStep(p);
        ++steps;
        excess = literalExcess(silica, water, p);
    } while (!(excess <= 0.001f || p >= 10000));
    return {p, steps};
}

struct LiteralSaturation : SaturationFunction {
    explicit LiteralSaturation(float s) : silica(s) {}
    double operator()(float p) const override {
        ++calls;
        return literalSaturation(silica, p);
    }
    float silica;
    mutable int calls = 0;
};

std::vector<float> specialStarts() {
    std::vector<float> starts = {0.1f, 0.15f, 0.2f, 0.5f, 1.0f, 2.0f, 7.3f, 100.0f, 1000.0f, 2047.95f, 4095.97f,
                                 8191.9f, 8191.99f, 8192.0f, 9999.8f, 9999.9f, 9999.95f, 9999.99f, 10000.0f,
                                 10000.05f, 123456.0f, 1e30f, FLT_MAX, FLT_MIN, 1e-30f};
    // the float values just below and at every binade edge between 0.1 and 10000
    for (int e = -3; e <= 14; ++e) {
        const float edge = std::ldexp(1.0f, e);
        for (float p : {edge, std::nextafter(edge, 0.0f), edge - 0.1f, edge - 0.05f, edge + 0.05f})
            if (p >= 0.1f) starts.push_back(p);
    }
    return starts;
}

// Every pressure of the sequence, for special and random starts.
TEST(PressureSequence, EqualsTheStepwiseFloatSequence) {
    std::vector<float> starts = specialStarts();
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> logP(std::log(0.1), std::log(10000.0));
    for (int i = 0; i < 300; ++i) starts.push_back(static_cast<float>(std::exp(logP(rng))));
    for (float start : starts) {
        SCOPED_TRACE(testing::Message() << "start " << std::hexfloat << start);
        const PressureSequence seq(start);
        float p = start;
        std::int64_t k = 0;
        do {
            p = literalStep(p);
            ++k;
            ASSERT_EQ(seq.at(k), p) << "step " << k;
        } while (p < 10000);
        EXPECT_EQ(seq.last(), k);
    }
}

// Random analyses over the whole range of silica and starting pressures; half of the cases put the water
// exactly at (and one or two float steps around) the stopping threshold of a random step, where a wrong
// rounding or a skipped step would show.
TEST(PressureSearch, EqualsTheStepwiseLoop) {
    struct Band {
        float lo, hi;
    } silicaBands[] = {{-40, 25}, {25, 25}, {25, 75}, {75, 75}, {75, 100}, {100, 400}, {400, 5000}};
    std::mt19937 rng(20241215);
    std::uniform_real_distribution<double> unit(0, 1);
    std::uniform_real_distribution<double> logP(std::log(0.1), std::log(10000.0));
    int cases = 0, boundary = 0;
    int maxCalls = 0;
    for (const Band& band : silicaBands) {
        for (int i = 0; i < 180; ++i) {
            const float silica = static_cast<float>(band.lo + (band.hi - band.lo) * unit(rng));
            const float start = i % 10 == 0 ? 0.1f : static_cast<float>(std::exp(logP(rng)));
            float water;
            if (i % 2 == 0) {
                water = static_cast<float>(40 * unit(rng) * unit(rng));
            } else {
                // the water that just stops the search at a random step of the sequence
                const PressureSequence seq(start);
                auto k = 1 + static_cast<std::int64_t>(unit(rng) * static_cast<double>(seq.last()));
                if (i % 4 == 1) {
                    // the ends of the ranges that a halving of the steps meets are where a loose bound would
                    // lose the stop
                    std::int64_t lo = 1, hi = seq.last() - 1;
                    for (int depth = static_cast<int>(unit(rng) * 18); depth > 0 && hi - lo > 1; --depth) {
                        const std::int64_t mid = lo + (hi - lo) / 2;
                        (unit(rng) < 0.5 ? hi : lo) = unit(rng) < 0.5 ? mid : mid + 1;
                    }
                    k = unit(rng) < 0.5 ? lo : hi;
                }
                const float p = seq.at(std::clamp<std::int64_t>(k, 1, seq.last()));
                water = static_cast<float>(literalSaturation(silica, p) + 0.001);
                for (int nudge = (i / 2) % 5 - 2; nudge != 0; nudge += nudge > 0 ? -1 : 1)
                    water = std::nextafter(water, nudge > 0 ? FLT_MAX : 0.0f);
                ++boundary;
            }
            SCOPED_TRACE(testing::Message() << std::hexfloat << "silica " << silica << " water " << water
                                            << " start " << start);
            const LiteralSaturation sat(silica);
            const PressureSearchResult got = SearchSaturationPressure(silica, water, start, sat);
            const PressureSearchResult want = literalSearch(silica, water, start);
            ASSERT_EQ(got.pressureBar, want.pressureBar);
            ASSERT_EQ(got.steps, want.steps);
            maxCalls = std::max(maxCalls, sat.calls);
            ++cases;
        }
    }
    EXPECT_EQ(cases, 7 * 180);
    EXPECT_GT(boundary, 0);
    // a few dozen evaluations, not one per step
    EXPECT_LT(maxCalls, 400);
}

// Far above 75 wt% SiO2 the saturation rises to a peak inside the pressure range and falls after it: water
// just at, above and below the peak (never dissolved, dissolved only near the peak), and starts past the peak.
TEST(PressureSearch, SaturationPeakInsideTheRange) {
    for (float silica : {200.0f, 400.0f, 1000.0f, 1e6f}) {
        const float a = static_cast<float>((static_cast<double>(silica) - 25) / 50);
        const float b = static_cast<float>((75 - static_cast<double>(silica)) / 50);
        const double peak = std::pow(0.065 * a / (0.01505 * -static_cast<double>(b)), 5.0);
        ASSERT_LT(peak, 10000);
        const PressureSequence seq(0.1f);
        float peakWater = 0;
        for (std::int64_t k = 1; k <= seq.last(); ++k)
            peakWater = std::max(peakWater, static_cast<float>(literalSaturation(silica, seq.at(k)) + 0.001));
        for (float start : {0.1f, static_cast<float>(peak) * 0.5f, static_cast<float>(peak) + 5, 9000.0f}) {
            float water = std::nextafter(std::nextafter(peakWater, 0.0f), 0.0f);
            for (int i = 0; i < 5; ++i, water = std::nextafter(water, FLT_MAX)) {
                SCOPED_TRACE(testing::Message() << std::hexfloat << "silica " << silica << " water " << water
                                                << " start " << start);
                const LiteralSaturation sat(silica);
                const PressureSearchResult got = SearchSaturationPressure(silica, water, start, sat);
                const PressureSearchResult want = literalSearch(silica, water, start);
                EXPECT_EQ(got.pressureBar, want.pressureBar);
                EXPECT_EQ(got.steps, want.steps);
            }
        }
    }
}

// Through the water step of the calculation: the pressure, the excess and their displays.
TEST(PressureSearch, WaterStepTakesTheStoppingStep) {
    struct Case {
        float silica, water, start;
    } cases[] = {
        {50, 6, 1}, {74, 5.5f, 100}, {20, 30, 0.1f}, {25, 60, 3}, {80, 9, 1}, {70, 40, 1}, {60, 30, 9999.9f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.silica << " " << k.water << " " << k.start);
        ASSERT_GT(literalExcess(k.silica, k.water, k.start), 0);  // the search starts
        test::FakeInteraction ui;
        Calculator c(ui);
        c.model.chkSat = true;
        c.state.oxides[SiO2] = k.silica;
        c.state.oxides[H2O] = k.water;
        c.state.cond.pressureBar = k.start;
        c.waterStep();
        const PressureSearchResult want = literalSearch(k.silica, k.water, k.start);
        EXPECT_EQ(c.state.cond.pressureBar, want.pressureBar);
        const float excess = literalExcess(k.silica, k.water, want.pressureBar);
        EXPECT_EQ(c.state.water.excessWater, std::max(excess, 0.0f));
        EXPECT_EQ(c.state.water.saturationWater, literalSaturation(k.silica, want.pressureBar));
        EXPECT_EQ(c.model[Ctl::txtPres], format(want.pressureBar, Fmt::Fixed1));
        EXPECT_EQ(c.model[Ctl::labHxs], format(std::max(excess, 0.0f), Fmt::Fixed3));
    }
}

}  // namespace
}  // namespace velmora
