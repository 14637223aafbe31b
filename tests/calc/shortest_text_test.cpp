// The shortest texts of the values formats are exactly std::to_chars's. (Checked once over every float and 50
// million doubles; these samples keep the cases that differ in kind.)
#include "shortest_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "number_text.h"

namespace velmora {
namespace {

template <class Real>
std::string ours(Real f) {
    char buf[40];
    return std::string(buf, writeShortest(buf, f));
}

template <class Real>
std::string standard(Real f) {
    char buf[40];
    return std::string(buf, std::to_chars(buf, buf + sizeof buf, f).ptr);
}

TEST(ShortestText, FloatsAsToChars) {
    // typed analyses: every 3-decimal value up to 100 and its neighbours
    for (int i = -2000; i <= 100000; ++i) {
        const float f = static_cast<float>(i / 1000.0);
        for (float g : {f, std::nextafter(f, 0.0f), std::nextafter(f, 1e9f)}) ASSERT_EQ(ours(g), standard(g)) << g;
    }
    // every binade the fast path covers, and beyond it, at random bit patterns
    std::mt19937 rng(7);
    for (int i = 0; i < 2000000; ++i) {
        const std::uint32_t bits = rng();
        float f;
        std::memcpy(&f, &bits, sizeof f);
        if (!std::isfinite(f)) continue;
        ASSERT_EQ(ours(f), standard(f)) << bits;
    }
    // values computed the way the program computes them: 100 x a share, a normalised oxide
    for (int i = 1; i < 200000; ++i) {
        const float share = static_cast<float>(i / 200000.0);
        const float percent = static_cast<float>(100.0 * share);
        const float oxide = static_cast<float>(i * 0.00731 * 100 / 98.7);
        ASSERT_EQ(ours(percent), standard(percent)) << percent;
        ASSERT_EQ(ours(oxide), standard(oxide)) << oxide;
    }
    for (float f : {0.0f, -0.0f, 1e-3f, 9999.999f, 10000.0f, 1e-45f, 3.4028235e38f, 100000.0f, 0.1f, 1e-5f})
        EXPECT_EQ(ours(f), standard(f)) << f;
}

TEST(ShortestText, DoublesAsToChars) {
    std::mt19937_64 rng(11);
    for (int i = 0; i < 2000000; ++i) {
        const std::uint64_t bits = rng();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        if (!std::isfinite(d)) continue;
        ASSERT_EQ(ours(d), standard(d)) << bits;
    }
    // results as the calculation gives them: ratios of typed values, logarithms, densities
    for (int i = 1; i < 200000; ++i) {
        const double share = i / 200000.0, density = 2300 + i * 0.0071;
        for (double d : {share, 100 * share, density, std::log10(density), -density, density * 1e6})
            ASSERT_EQ(ours(d), standard(d)) << d;
    }
    // Whole numbers beyond 2^53 are written with their exact digits where the plain form is chosen.
    for (double d : {0.0, -0.0, 1000.0, 1e22, 1e23, 9007199254740992.0, 9007199254740993.0 * 4,
                     1.4114675813518457e+21, 123456789012345680000.0, 5e-324, 2.2250738585072014e-308,
                     1.7976931348623157e308, 0.1, 1e-5, 1e-4, 123456.0, 1e15, 1e16, 1e17,
                     std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()})
        EXPECT_EQ(ours(d), standard(d)) << d;
    for (float f : {16777216.0f, 16777218.0f, -33554448.0f, 1e10f, 3e38f, std::numeric_limits<float>::infinity()})
        EXPECT_EQ(ours(f), standard(f)) << f;
}

// Fixed places as std::to_chars writes them: ties of the binary value (to even), values a unit short of the
// next place, zeros of both signs, the tiniest and the largest of the fast range and beyond it.
TEST(ShortestText, FixedAsToChars) {
    std::vector<double> values = {0.0,
                                  -0.0,
                                  0.125,
                                  0.375,
                                  2.5,
                                  3.5,
                                  -0.125,
                                  0.0625,
                                  1e-320,
                                  4.9e-324,
                                  0.5,
                                  1.5,
                                  999.9995,
                                  0.995,
                                  1e12,
                                  -1e12,
                                  999999999999.5,
                                  1e300,
                                  0.000049999999999999996,
                                  12.3456789,
                                  std::nextafter(0.125, 1.0),
                                  std::nextafter(0.125, 0.0),
                                  1234.5};
    std::mt19937_64 rng(7);
    for (int i = 0; i < 20000; ++i) {
        const int exponent = static_cast<int>(rng() % 60) - 30;
        values.push_back(std::ldexp(static_cast<double>(rng() >> 11), exponent - 53) * (rng() % 2 ? 1 : -1));
        // Halves of the places: exact ties where the binary value has them.
        values.push_back(static_cast<double>(rng() % 2000000) / 16.0);
    }
    for (double v : values)
        for (int decimals = 0; decimals <= 6; ++decimals) {
            char want[400], got[400];
            const char* wantEnd =
                std::to_chars(want, want + sizeof want, v, std::chars_format::fixed, decimals).ptr;
            const char* gotEnd = writeFixed(got, v, decimals);
            ASSERT_EQ(std::string(static_cast<const char*>(got), gotEnd),
                      std::string(static_cast<const char*>(want), wantEnd))
                << v << " to " << decimals << " places";
        }
}

TEST(ShortestText, DecimalDouble) {
    EXPECT_EQ(decimalDouble(50.06f), 50.06);
    EXPECT_EQ(decimalDouble(0.27f), 0.27);
    EXPECT_EQ(decimalDouble(1e-5f), 1e-5);
    EXPECT_EQ(decimalDouble(1e-4f), 1e-4);
    EXPECT_EQ(decimalDouble(-1000.0f), -1000.0);
    // whole floats from 2^24 on read back as themselves, tiny ones through their text
    EXPECT_EQ(decimalDouble(-33554448.0f), -33554448.0);
    EXPECT_EQ(decimalDouble(1e-30f), 1e-30);
    EXPECT_EQ(decimalDouble(1e-45f), 1e-45);
    for (int i = 1; i < 100000; ++i) {
        const float f = static_cast<float>(i * 0.00731);
        char buf[40];
        double back = 0;
        std::from_chars(buf, std::to_chars(buf, buf + sizeof buf, f).ptr, back);
        ASSERT_EQ(decimalDouble(f), back) << f;
    }
    // Where the scaled-interval path meets the digits' path and where a float's interval is lopsided (a power of
    // two): the floats either side of every binade's edge, of both signs.
    for (int e = -14; e <= 26; ++e) {
        float f = std::nextafter(std::nextafter(std::ldexp(1.0f, e), 0.0f), 0.0f);
        for (int n = 0; n < 5; ++n, f = std::nextafter(f, 1e30f))
            for (float v : {f, -f}) {
                char buf[40];
                double back = 0;
                std::from_chars(buf, std::to_chars(buf, buf + sizeof buf, v).ptr, back);
                ASSERT_EQ(decimalDouble(v), back) << v;
            }
    }
}

// The values writer gives every whole number below 1e5 its ".0" without looking at the text: each is written
// as digits alone (five digits at most against an exponent form's five characters, a tie going to the plain
// form), in either width.
TEST(ShortestText, WholeNumbersBelow1e5AreDigitsAlone) {
    const auto plain = [](const char* p, const char* end) {
        return std::none_of(p, end, [](char c) { return c == '.' || c == 'e'; });
    };
    for (int i = -99999; i <= 99999; ++i) {
        char buf[40];
        ASSERT_TRUE(plain(buf, writeShortest(buf, static_cast<double>(i)))) << i;
        ASSERT_TRUE(plain(buf, writeShortest(buf, static_cast<float>(i)))) << i;
    }
    char buf[40];
    EXPECT_EQ(std::string(buf, writeShortest(buf, 100000.0)), "1e+05");  // where the bound stops
}

// A number cell of a data frame reaches the calculation as the float its shortest text reads to, without the
// text: the same bits wherever the shortcut is taken, and the shortcut taken for the cells data sets hold.
TEST(ShortestText, FloatOfShortestTextIsWhatTheTextReads) {
    long taken = 0, checked = 0;
    const auto check = [&](double x) {
        ++checked;
        const std::optional<float> direct = floatOfShortestText(x);
        if (!direct) return;
        ++taken;
        char buf[40];
        const float read = NumberFromText(std::string_view(buf, writeShortest(buf, x)));
        ASSERT_EQ(std::bit_cast<std::uint32_t>(*direct), std::bit_cast<std::uint32_t>(read)) << x;
    };
    // cells as written: up to six decimals
    for (int places = 0; places <= 6; ++places)
        for (int i = -20000; i <= 200000; i += 7) check(i / std::pow(10.0, places));
    EXPECT_EQ(taken, checked) << "every plain cell takes the shortcut";
    std::mt19937_64 rng(22);
    for (int i = 0; i < 1'000'000; ++i) {
        // any double within and around the floats' range
        const double x = std::ldexp(std::uniform_real_distribution<double>(-1, 1)(rng),
                                    std::uniform_int_distribution<int>(-130, 130)(rng));
        check(x);
        // a float, the midpoints on either side and their neighbours
        const float f = static_cast<float>(x);
        if (!std::isfinite(f) || std::fabs(f) < std::numeric_limits<float>::min()) continue;
        const double mid = (static_cast<double>(f) + std::nextafter(f, 2 * f)) / 2;
        for (const double m : {static_cast<double>(f), mid, std::nextafter(mid, 0.0), std::nextafter(mid, 2 * mid)})
            check(m);
    }
    for (const double x : {0.0, -0.0, 1.0, 0.5, 1.0 - 0x1p-54, double(std::numeric_limits<float>::max()),
                           double(std::numeric_limits<float>::min()), 0x1p-127, 1e300, -1e-300})
        check(x);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(*floatOfShortestText(-0.0)), std::bit_cast<std::uint32_t>(-0.0f));
    EXPECT_FALSE(floatOfShortestText(0x1p-127));  // below the normal floats
    EXPECT_FALSE(floatOfShortestText(1e300));     // beyond the largest
}

}  // namespace
}  // namespace velmora
