#include "pressure_search.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace velmora {

namespace {

// One step of the search, exactly as the water step takes it: a double sum rounded to a 32-bit float.
float nextPressure(float p) { return static_cast<float>(static_cast<double>(p) + 0.1); }

// Far above the rounding error of pow and of the few products and sums of the saturation (a few 1e-16
// relative to the sum of the magnitudes of its terms), far below anything that matters for the pruning.
constexpr double kMargin = 1e-12;

}  // namespace

// Inside the binade [2^(e-1), 2^e) of the float format (ulp u), a pressure x (a multiple of u) steps to
// fl32(fl64(x + 0.1)). While x + 0.1 stays below the binade top, fl64 adds the same rounded 0.1 to every x
// (x is an even multiple of the double ulp there), and fl32 then rounds that constant to a multiple of u: the
// result is x plus a constant, except that a tie would be broken by the parity of x / u. Stepping from an
// even and an odd multiple of u and finding the same step rules the tie out; the run then holds up to a
// margin of three ulps below the top, and the few steps across the binade edge are taken one by one.
PressureSequence::PressureSequence(float start) {
    const double limit = kPressureSearchLimit;
    std::int64_t k = 0;
    float p = start;
    for (;;) {
        if (std::isnormal(p) && p > 0 && p < kPressureSearchLimit) {
            int e = 0;
            std::frexp(p, &e);  // p in [2^(e-1), 2^e)
            const double top = std::ldexp(1.0, e);
            const double u = std::ldexp(1.0, e - 24);
            const double bound = top - 3 * u - 0.1;  // a step from x stays inside the binade while x < bound
            const double x = p;
            if (x + u < bound) {
                const double step = static_cast<double>(nextPressure(p)) - x;
                const double stepOdd = static_cast<double>(nextPressure(static_cast<float>(x + u))) - (x + u);
                if (step == stepOdd && step > 0) {
                    // n = number of j >= 0 with x + j * step < bound (all these sums are exact)
                    auto n = static_cast<std::int64_t>(std::ceil((bound - x) / step));
                    while (n > 0 && x + static_cast<double>(n - 1) * step >= bound) --n;
                    while (x + static_cast<double>(n) * step < bound) ++n;
                    add(k + 1, x + step, step);
                    if (x + static_cast<double>(n) * step >= limit) {
                        auto m = static_cast<std::int64_t>(std::ceil((limit - x) / step));
                        while (m > 1 && x + static_cast<double>(m - 1) * step >= limit) --m;
                        while (x + static_cast<double>(m) * step < limit) ++m;
                        last_ = k + m;
                        return;
                    }
                    k += n;
                    p = static_cast<float>(x + static_cast<double>(n) * step);
                    continue;
                }
            }
        }
        const float q = nextPressure(p);
        add(k + 1, q, 0);
        ++k;
        p = q;
        if (!(p < kPressureSearchLimit)) {
            last_ = k;
            return;
        }
    }
}

void PressureSequence::add(std::int64_t first, double base, double step) {
    // About five runs per binade between 0.1 and 10000 bar; the capacity is never reached.
    if (count_ == static_cast<int>(runs_.size())) throw std::length_error("pressure sequence");
    runs_[static_cast<std::size_t>(count_++)] = {first, base, step};
}

float PressureSequence::at(std::int64_t k) const {
    const Run* end = runs_.data() + count_;
    const Run* r = std::upper_bound(runs_.data(), end, k, [](std::int64_t v, const Run& run) { return v < run.first; });
    --r;  // runs_[0].first == 1 <= k
    return static_cast<float>(r->base + static_cast<double>(k - r->first) * r->step);
}

namespace {

class Search {
public:
    Search(float silica, float water, const PressureSequence& seq, const SaturationFunction& saturation)
        : silica_(silica),
          water_(water),
          a_(static_cast<float>((static_cast<double>(silica) - 25) / 50)),
          b_(static_cast<float>((75 - static_cast<double>(silica)) / 50)),
          seq_(seq),
          saturation_(saturation) {}

    // First step in [lo, hi] at which the search stops on the excess water, or -1.
    std::int64_t firstStop(std::int64_t lo, std::int64_t hi) const {
        if (hi - lo < 8) {
            for (std::int64_t k = lo; k <= hi; ++k)
                if (stops(saturation_(seq_.at(k)))) return k;
            return -1;
        }
        if (!stops(upperBound(seq_.at(lo), seq_.at(hi)))) return -1;
        const std::int64_t mid = lo + (hi - lo) / 2;
        const std::int64_t k = firstStop(lo, mid);
        return k >= 0 ? k : firstStop(mid + 1, hi);
    }

private:
    // The stopping test on a saturation; the excess is monotone (non-increasing) in the saturation.
    bool stops(double saturation) const {
        if (saturation < 0) saturation = 0;
        return static_cast<float>(static_cast<double>(water_) - saturation) <= 0.001f;
    }

    double highSilicaTerm(double p) const { return 0.13 * std::pow(p, 0.5) * a_; }
    double lowSilicaTerm(double p) const { return 0.0215 * std::pow(p, 0.7) * b_; }

    // An upper bound of every computed saturation at the pressures in [pLow, pHigh].
    double upperBound(double pLow, double pHigh) const {
        if (!(silica_ > 25)) {
            const double v = 18.705 * std::pow(pHigh, 0.635);  // increasing in P
            return v + kMargin * v;
        }
        const double hiAtHigh = highSilicaTerm(pHigh), loAtHigh = lowSilicaTerm(pHigh);
        const double scale = std::abs(hiAtHigh) + std::abs(loAtHigh);  // both magnitudes grow with P
        double v;
        if (b_ >= 0) {
            v = hiAtHigh + loAtHigh;  // increasing in P
        } else {
            // Beyond 75 wt% SiO2 the low-silica term enters with a negative weight: the saturation rises to
            // its peak, where 0.065 a P^-0.5 = 0.01505 (-b) P^-0.3, and falls after it.
            const double peak = std::pow(0.065 * a_ / (0.01505 * -static_cast<double>(b_)), 5.0);
            if (peak <= pLow * (1 - 1e-9)) v = highSilicaTerm(pLow) + lowSilicaTerm(pLow);
            else if (peak >= pHigh * (1 + 1e-9)) v = hiAtHigh + loAtHigh;
            else v = std::min(hiAtHigh + lowSilicaTerm(pLow), highSilicaTerm(peak) + lowSilicaTerm(peak));
        }
        return v + kMargin * scale;
    }

    float silica_, water_, a_, b_;
    const PressureSequence& seq_;
    const SaturationFunction& saturation_;
};

}  // namespace

PressureSearchResult SearchSaturationPressure(float silica, float water, float startBar,
                                              const SaturationFunction& saturation) {
    const PressureSequence seq(startBar);
    std::int64_t k = -1;
    if (seq.last() > 1) k = Search(silica, water, seq, saturation).firstStop(1, seq.last() - 1);
    if (k < 0) k = seq.last();
    return {seq.at(k), k};
}

}  // namespace velmora
