// Repeated additions taken run by run against the literal loop, bit for bit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

#include "repeated_sum.h"

namespace velmora {
namespace {

double loopOne(double x, double a, std::int64_t n) {
    for (std::int64_t i = 0; i < n; ++i) x = x + a;
    return x;
}

double loopTwo(double x, double b, double c, std::int64_t n) {
    for (std::int64_t i = 0; i < n; ++i) x = (x + b) + c;
    return x;
}

std::uint64_t bits(double v) {
    std::uint64_t u;
    std::memcpy(&u, &v, sizeof u);
    return u;
}

void expectSame(double got, double want) {
    if (std::isnan(want)) EXPECT_TRUE(std::isnan(got)) << got;
    else EXPECT_EQ(bits(got), bits(want)) << std::hexfloat << got << " vs " << want;
}

// Random starts, addends and counts of every sign and scale, and the shapes of the plagioclase passes of the
// residual-melt viscosity: x = (x + 0.6 m) - y, x = (x + 0.2 m) + y, x = x + y, x = x + 0.2 m / (1 + Kp).
TEST(RepeatedSum, EqualsTheLoop) {
    std::mt19937_64 rng(42);
    std::uniform_real_distribution<double> unit(0, 1);
    auto logUniform = [&](double lo, double hi) { return std::exp(std::log(lo) + (std::log(hi) - std::log(lo)) * unit(rng)); };
    for (int i = 0; i < 1500; ++i) {
        const double m = logUniform(1e-6, 1e-2);
        const double kp = logUniform(1e-3, 1e3);
        const double y = 0.2 * m * kp / (1 + kp);
        double x0 = 0;
        switch (i % 5) {
            case 0: x0 = 0; break;
            case 1: x0 = logUniform(1e-8, 1e3); break;
            case 2: x0 = -logUniform(1e-8, 1e3); break;
            case 3: x0 = m * unit(rng); break;
            case 4: x0 = logUniform(1e-300, 1e300) * (unit(rng) < 0.5 ? -1 : 1); break;
        }
        const auto n = static_cast<std::int64_t>(i % 7 == 0 ? 100000 : unit(rng) * 100000);
        SCOPED_TRACE(testing::Message() << std::hexfloat << "x0 " << x0 << " m " << m << " y " << y << " n " << n);
        expectSame(RepeatedSum(x0, 0.6 * m, -y, n), loopTwo(x0, 0.6 * m, -y, n));
        expectSame(RepeatedSum(x0, 0.2 * m, y, n), loopTwo(x0, 0.2 * m, y, n));
        expectSame(RepeatedSum(x0, y, n), loopOne(x0, y, n));
        expectSame(RepeatedSum(x0, 0.2 * m / (1 + kp), n), loopOne(x0, 0.2 * m / (1 + kp), n));
        // decreasing sums, and a second addend larger than the first
        const double b = (unit(rng) - 0.5) * logUniform(1e-6, 10), c = (unit(rng) - 0.5) * logUniform(1e-6, 10);
        expectSame(RepeatedSum(x0, b, c, n), loopTwo(x0, b, c, n));
        expectSame(RepeatedSum(x0, b, n), loopOne(x0, b, n));
    }
}

// Addends with few significant bits, where a sum falls exactly halfway between two doubles and the rounding
// to even alternates with the parity of x; zero, infinite and NaN values; a count of zero.
TEST(RepeatedSum, TiesAndSpecialValues) {
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double x, b, c;
        std::int64_t n;
    } cases[] = {
        {0, 0.75, 0, 100000},
        {0, 3 * 0x1p-10, -0x1p-12, 100000},
        {1.0, 0x1p-53, 0, 1000},              // exactly half an ulp of 1: ties to even, x stays
        {1.0, 0x1.8p-52, 0, 1000},            // 1.5 ulp: rounds up to 2 ulp on even x, alternates
        {0x1p52, 0.5, 0.5, 1000},             // half-integers at 2^52: every sum a tie
        {0x1p52 + 1, 0.5, -0.25, 1000},
        {1e16, 1, 1, 100000},
        {0, 0, 0, 100000},
        {-0.0, 0, 0, 5},
        {-0.0, -0.0, -0.0, 5},
        {0x1p-1074, 0x1p-1074, 0, 100000},    // subnormal sums are exact
        {inf, 1, 1, 100000},
        {inf, -inf, 0, 3},
        {nan, 1, 1, 100000},
        {1, nan, 1, 100000},
        {1, 1, 1, 0},
        {1e308, 1e307, 1e307, 100},           // to infinity
        {-1e-3, 1e-5, 0, 100000},             // crosses zero upwards
        {5e-4, -1e-8, 0, 100000},             // down through many binades
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << std::hexfloat << k.x << " " << k.b << " " << k.c << " " << k.n);
        expectSame(RepeatedSum(k.x, k.b, k.c, k.n), loopTwo(k.x, k.b, k.c, k.n));
        expectSame(RepeatedSum(k.x, k.b, k.n), loopOne(k.x, k.b, k.n));
    }
}

}  // namespace
}  // namespace velmora
