// The display formats take their digits from std::to_chars; they must be exactly printf's "%.*e" digits.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "decimal_digits.h"

namespace {

std::string viaPrintf(double v, int places) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*e", places, v);
    return buf;
}

std::string viaToChars(double v, int places) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, places);
    return std::string(buf, r.ptr);
}

// Random bit patterns (every scale), floats widened to double (the 7-digit path), decimal-looking values and
// exact halfway cases such as 0.125 and 2.5, in turn; may be infinite or NaN.
double sample(std::mt19937_64& rng, int i) {
    std::uniform_real_distribution<double> unit(0, 1);
    switch (i % 4) {
        case 0: {
            const std::uint64_t b = rng();
            double v;
            std::memcpy(&v, &b, sizeof v);
            return v;
        }
        case 1: {
            const auto b = static_cast<std::uint32_t>(rng());
            float f;
            std::memcpy(&f, &b, sizeof f);
            return f;
        }
        case 2: return std::round(unit(rng) * 1e7) / 1000 * (unit(rng) < 0.5 ? -1 : 1);
        default: return std::ldexp(std::round(unit(rng) * 4096), -static_cast<int>(unit(rng) * 12));
    }
}

// decimalDigits' fast route against printf on the same kinds of values, at the display precisions.
std::string viaDecimalDigits(double v, int places) {
    char digits[17];
    const int e = velmora::decimalDigits(v, places + 1, digits);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s%c.%.*se%c%02d", std::signbit(v) ? "-" : "", digits[0], places, digits + 1,
                  e < 0 ? '-' : '+', e < 0 ? -e : e);
    return buf;
}

TEST(DecimalDigits, FastRouteEqualsPrintf) {
    std::mt19937_64 rng(2);
    for (int i = 0; i < 400000; ++i) {
        const double v = sample(rng, i);
        if (!std::isfinite(v)) continue;
        for (int places : {6, 14}) ASSERT_EQ(viaDecimalDigits(v, places), viaPrintf(v, places)) << std::hexfloat << v;
    }
    for (double v : {0.0, 0.5, 2.5, 0.125, 1e15 + 0.5, 9999999.5, 99999995.0, 0.99999995, 1e22, 1e-7, 5e-324,
                     1.7976931348623157e308, 16777215.0, 9.9999999999999995e14})
        for (int places : {6, 14}) EXPECT_EQ(viaDecimalDigits(v, places), viaPrintf(v, places)) << v;
}

TEST(DecimalDigits, ToCharsEqualsPrintf) {
    std::mt19937_64 rng(1);
    for (int i = 0; i < 300000; ++i) {
        const double v = sample(rng, i);
        if (!std::isfinite(v)) continue;
        for (int places : {6, 14}) ASSERT_EQ(viaToChars(v, places), viaPrintf(v, places)) << std::hexfloat << v;
    }
    for (double v : {0.0, -0.0, 0.5, 2.5, 0.125, 1e15 + 0.5, 5e-324, 1.7976931348623157e308})
        for (int places : {6, 14}) EXPECT_EQ(viaToChars(v, places), viaPrintf(v, places)) << v;
}

}  // namespace
