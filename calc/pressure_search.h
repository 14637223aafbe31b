// The automatic pressure search of the water step, without walking it step by step.
//
// The search raises a 32-bit float pressure in steps of 0.1 bar (P(k+1) = fl32(P(k) + 0.1)) and stops at the
// first step whose excess water fl32(H2O - saturation) is at most 0.001, or at the first step at or above
// 10000 bar. That is up to about 100 000 steps with one or two powers each. The same step is found here with a
// few dozen saturation evaluations:
//   - PressureSequence gives P(k) for any k directly: inside one binade of the float format the step is a
//     constant number of ulps, so the sequence is a handful of arithmetic runs;
//   - the saturation model is monotone in the pressure below 75 wt% SiO2 and rises then falls above, so an
//     upper bound of the saturation over a range of steps (with a margin far above the rounding of pow) tells
//     whether any step of the range can stop the search; ranges that cannot are skipped, the others halved,
//     and the last few steps of a range are evaluated exactly, in order.
// The stopping step is evaluated by the caller's own saturation function, so the result is bit for bit the one
// of the stepwise loop.
#pragma once

#include <array>
#include <cstdint>

namespace velmora {

inline constexpr float kPressureSearchLimit = 10000.0f;  // bar

// The pressures P(1), P(2), ... of the search from a start pressure, up to the first at or above the limit.
class PressureSequence {
public:
    explicit PressureSequence(float start);
    // Index of the first pressure at or above the limit (the search stops there at the latest); at least 1.
    std::int64_t last() const { return last_; }
    // P(k), 1 <= k <= last().
    float at(std::int64_t k) const;

private:
    struct Run {
        std::int64_t first;  // P(first + j) = base + j * step up to the next run
        double base;
        double step;
    };
    void add(std::int64_t first, double base, double step);

    std::array<Run, 192> runs_{};
    int count_ = 0;
    std::int64_t last_ = 0;
};

// Saturation by the rules of the calculation step (the same values the caller's function gives), for the
// bounds of the search.
class SaturationFunction {
public:
    virtual ~SaturationFunction() = default;
    virtual double operator()(float pressureBar) const = 0;
};

struct PressureSearchResult {
    float pressureBar;   // the pressure at which the search stops
    std::int64_t steps;  // the number of 0.1 bar steps taken
};

// The stop of the search from `startBar` for an analysis with `silica` and `water` wt%; `saturation` must be
// the water step's saturation of the calculation rules (it is evaluated only at a few dozen pressures).
PressureSearchResult SearchSaturationPressure(float silica, float water, float startBar,
                                              const SaturationFunction& saturation);

}  // namespace velmora
