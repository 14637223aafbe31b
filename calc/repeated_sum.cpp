#include "repeated_sum.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace velmora {

namespace {

// 2^(e-1) for a normal x with |x| in [2^(e-1), 2^e): x with its sign and mantissa bits cleared.
double binadeBottom(double x) {
    std::uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    b &= 0x7FF0000000000000ull;
    double v;
    std::memcpy(&v, &b, sizeof v);
    return v;
}

// One step of the loop (strict IEEE double arithmetic: SSE2, no contraction into fused multiply-adds).
template <bool Two>
double step(double x, double b, double c) {
    if constexpr (Two) return (x + b) + c;
    else return x + b;
}

// The values of a step from x that must stay in x's binade for the step to be a constant multiple of the ulp.
template <bool Two>
bool inside(double x, double b, double c, double lo, double hi) {
    const double first = x + b;  // only compared against a margin of several ulps: its rounding does not matter
    if (!(first >= lo && first <= hi)) return false;
    if constexpr (Two) {
        const double second = (x + b) + c;
        if (!(second >= lo && second <= hi)) return false;
    }
    return true;
}

template <bool Two>
double repeat(double x, double b, double c, std::int64_t n) {
    while (n > 0) {
        if (!std::isnormal(x) || !std::isfinite(b) || !std::isfinite(c)) {
            // zero, subnormal, infinite or NaN: one step; a value that a step leaves as it is (bit for bit)
            // stays so, and a NaN stays a NaN
            const double next = step<Two>(x, b, c);
            if (std::isnan(next) || (next == x && std::signbit(next) == std::signbit(x))) return next;
            x = next;
            --n;
            continue;
        }
        // |x| in [2^(e-1), 2^e), its ulp u = 2^(e-53), all read from the bits of x
        const double bottom = binadeBottom(x);
        const double u = bottom * 0x1p-52;
        const double margin = 4 * u;
        // the binade of x, narrowed by the margin, as a signed interval
        const double mag0 = bottom + margin, mag1 = 2 * bottom - margin;
        const double lo = x > 0 ? mag0 : -mag1, hi = x > 0 ? mag1 : -mag0;
        const double xOther = x + u;  // the other parity, exact
        if (!(xOther >= lo && xOther <= hi) || !inside<Two>(x, b, c, lo, hi) || !inside<Two>(xOther, b, c, lo, hi)) {
            x = step<Two>(x, b, c);
            --n;
            continue;
        }
        const double d = step<Two>(x, b, c) - x;  // exact: both in the binade
        bool sameFirst = true;
        if constexpr (Two) sameFirst = (x + b) - x == (xOther + b) - xOther;
        if (!sameFirst || step<Two>(xOther, b, c) - xOther != d) {
            x = step<Two>(x, b, c);  // a tie broken by parity: step by step
            --n;
            continue;
        }
        if (d == 0) return x;  // the addends are lost in x's rounding: x stays
        // Steps from x + j d, j = 0 .. k - 1, all stay inside while x + j d does (every sum of a step moves
        // monotonically with x). Count them from the ends of the interval of allowed x, then check exactly.
        // The allowed x: x itself in [lo, hi] and each sum of the step in [lo, hi].
        double xLo = lo, xHi = hi;
        const double firstOffset = (x + b) - x;
        xLo = std::max(xLo, lo - firstOffset);
        xHi = std::min(xHi, hi - firstOffset);
        if constexpr (Two) {
            xLo = std::max(xLo, lo - d);
            xHi = std::min(xHi, hi - d);
        }
        const double room = d > 0 ? xHi - x : x - xLo;  // >= 0: x is allowed
        auto k = static_cast<std::int64_t>(std::min(static_cast<double>(n), std::floor(room / std::abs(d)) + 1));
        auto allowed = [&](std::int64_t j) {
            const double xj = x + static_cast<double>(j) * d;  // exact: a multiple of u inside the binade
            return xj >= xLo && xj <= xHi;
        };
        while (k > 1 && !allowed(k - 1)) --k;
        while (k < n && allowed(k)) ++k;
        if (k < 1) k = 1;  // x itself was checked above
        x = x + static_cast<double>(k) * d;
        n -= k;
        // The run stopped next to the edge of what its binade allows: the next step is taken as it is.
        if (n > 0) {
            x = step<Two>(x, b, c);
            --n;
        }
    }
    return x;
}

}  // namespace

double RepeatedSum(double x, double a, std::int64_t n) { return repeat<false>(x, a, 0.0, n); }

double RepeatedSum(double x, double b, double c, std::int64_t n) { return repeat<true>(x, b, c, n); }

}  // namespace velmora
