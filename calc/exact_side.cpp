#include "exact_side.h"

#include <cmath>
#include <initializer_list>
#include <limits>
#include <optional>
#include <utility>

#include "shortest_text.h"

namespace velmora {

namespace {

// A quantity is compared with a boundary on the decimal value of its shortest text, in integers: each term is
// m x 10^e with m of at most 36 digits. Where a term would not fit (values far outside any rock's range) the
// comparison falls back to long double.

__extension__ typedef __int128 Int;

Int absInt(Int v) {
    return v < 0 ? -v : v;
}

const Int kLimit = static_cast<Int>(1000000000000000000LL) * 1000000000000000000LL;  // 10^36

struct Dec {
    Int m = 0;
    int e = 0;
    bool ok = false;
};

Dec decOf(double value) {
    const ShortestDecimal d = shortestDecimal(value);
    return {d.m, d.e, d.ok};
}

Dec neg(Dec a) {
    a.m = -a.m;
    return a;
}

Dec mul(Dec a, Dec b) {
    if (!a.ok || !b.ok) return {};
    if (a.m != 0 && absInt(b.m) >= kLimit / absInt(a.m)) return {};
    return {a.m * b.m, a.e + b.e, true};
}

// The sign of a sum of terms, exactly; nullopt where a term does not fit once brought to the common exponent.
std::optional<int> signOfSum(std::initializer_list<Dec> terms) {
    int low = std::numeric_limits<int>::max();
    for (const Dec& t : terms) {
        if (!t.ok) return std::nullopt;
        if (t.m != 0 && t.e < low) low = t.e;
    }
    Int sum = 0;
    for (const Dec& t : terms) {
        if (t.m == 0) continue;
        Int m = t.m;
        for (int i = t.e; i > low; --i) {
            if (absInt(m) >= kLimit / 10) return std::nullopt;
            m *= 10;
        }
        sum += m;
        if (absInt(sum) >= kLimit * 10) return std::nullopt;
    }
    return sum > 0 ? 1 : sum < 0 ? -1 : 0;
}

int signOf(long double v) {
    return v > 0 ? 1 : v < 0 ? -1 : 0;
}

// Whether a difference computed in doubles from values within an ulp of their decimals decides the sign:
// anything beyond a relative 1e-9 of the magnitudes at hand does (the rounding is some 1e-15); closer to the
// boundary the decimals decide, exactly.
bool decides(double difference, double scale) {
    return std::isfinite(difference) && std::fabs(difference) > 1e-9 * (1 + scale);
}

}  // namespace

int sideOfLine(double ax, double ay, double bx, double by, double x, double y) {
    if (bx < ax) {
        std::swap(ax, bx);
        std::swap(ay, by);
    }
    const double at = ay + (by - ay) * (x - ax) / (bx - ax);
    if (decides(y - at, std::fabs(y) + std::fabs(at) + std::fabs(x))) return y > at ? 1 : -1;
    // (y - y0)(x1 - x0) - (y1 - y0)(x - x0), expanded into products of two decimals.
    const Dec px = decOf(x), py = decOf(y), x0 = decOf(ax), y0 = decOf(ay), x1 = decOf(bx), y1 = decOf(by);
    const std::optional<int> s = signOfSum({mul(py, x1), neg(mul(py, x0)), neg(mul(y0, x1)), mul(y0, x0),
                                            neg(mul(y1, px)), mul(y1, x0), mul(y0, px), neg(mul(y0, x0))});
    if (s) return *s;
    return signOf((static_cast<long double>(y) - ay) * (static_cast<long double>(bx) - ax) -
                  (static_cast<long double>(by) - ay) * (static_cast<long double>(x) - ax));
}

int sideOfPolynomial(const std::array<double, 4>& c, double x, double y) {
    const double at = c[0] + x * (c[1] + x * (c[2] + x * c[3]));
    const double scale = std::fabs(y) + std::fabs(c[0]) + std::fabs(c[1] * x) + std::fabs(c[2] * x * x) +
                         std::fabs(c[3] * x * x * x);
    if (decides(y - at, scale)) return y > at ? 1 : -1;
    const Dec dx = decOf(x);
    const std::optional<int> s =
        signOfSum({decOf(y), neg(decOf(c[0])), neg(mul(decOf(c[1]), dx)), neg(mul(mul(decOf(c[2]), dx), dx)),
                   neg(mul(mul(mul(decOf(c[3]), dx), dx), dx))});
    if (s) return *s;
    const long double X = x;
    return signOf(static_cast<long double>(y) - (c[0] + X * (c[1] + X * (c[2] + X * c[3]))));
}

}  // namespace velmora
