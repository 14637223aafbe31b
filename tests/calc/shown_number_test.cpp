// The fixed formats of a float take a quicker route than the general one, and the read step's tidied fields
// are read back from their values rather than their texts (shownNumber, shownLeadingNumber): all three give
// exactly what the text route gives. The sample here keeps the cases that differ in kind; EveryFloat
// (disabled: some twenty minutes of one core) checks every float the quick routes take, with
//   calc_tests --gtest_also_run_disabled_tests --gtest_filter='ShownNumber.DISABLED_EveryFloat'
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "display_format.h"
#include "fault.h"
#include "number_text.h"

namespace velmora {
namespace {

constexpr Fmt kFixed[] = {Fmt::Whole, Fmt::Grouped, Fmt::Fixed1, Fmt::Fixed2, Fmt::Fixed3, Fmt::Fixed4};
// The formats the read step tidies its fields with.
constexpr Fmt kTidied[] = {Fmt::Whole, Fmt::Fixed1, Fmt::Fixed3};
const NumberLocale kPoint{}, kComma{',', '.'};

// The first difference for one value, or "" when every route agrees.
std::string check(float v) {
    for (Fmt f : kFixed)
        if (format(v, f) != formatByDigits(v, 7, f)) return "format " + format(v, f);
    for (Fmt f : kTidied) {
        for (const NumberLocale& loc : {kPoint, kComma}) {
            const std::string text = format(v, f, loc);
            if (std::bit_cast<std::uint32_t>(shownNumber(v, f, loc)) !=
                std::bit_cast<std::uint32_t>(NumberFromText(text, loc)))
                return "number of " + text;
            if (f != Fmt::Fixed1 && std::bit_cast<std::uint64_t>(shownLeadingNumber(v, f, loc)) !=
                                        std::bit_cast<std::uint64_t>(LeadingNumber(text)))
                return "leading number of " + text;
        }
    }
    return {};
}

TEST(ShownNumber, AsTheTextReads) {
    // Zeros, the ends of the quick range, halves; 1.005f is 1.00499999 in binary but 1.005000 in seven
    // digits, and the seven digits of 0.12349999f round up to a half that rounds up again; 16777.216 has 2^24
    // as the digits of its text, 16777.217 one past it.
    std::vector<float> values = {0.0f,           -0.0f,      1e-6f,     9.99999e-7f, 1e7f,        9999999.0f,
                                 16777216.0f,    3.4e38f,    -3.4e38f,  1e-30f,      0.0005f,     0.0004999f,
                                 0.00049999997f, 0.05f,      0.5f,      1.5f,        2.5f,        -0.5f,
                                 -1.5f,          -0.0004f,   -0.04f,    1.005f,      0.12349999f, 0.125f,
                                 2.675f,         1000.0f,    -273.15f,  2500.0f,     0.1f,        0.001f,
                                 1000.0005f,     0.5005f,    1.0005f,   16777.216f,  16777.217f,  99999.99f,
                                 999999.94f,     9999999.5f, 123456.7f, 8388608.5f,  0.99999994f, 9.9999995f};
    values.insert(values.end(),
                  {std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::min()});
    // every value of three decimals a condition takes, and the binary neighbours of each
    for (int i = -300000; i <= 2600000; i += 7) {
        const float f = static_cast<float>(i / 1000.0);
        values.insert(values.end(), {f, std::nextafter(f, -1e9f), std::nextafter(f, 1e9f)});
    }
    // 100 x a fraction, as the crystals field shows it
    for (int i = 0; i <= 100000; ++i)
        values.push_back(static_cast<float>(100.0 * static_cast<float>(i / 100000.0)));
    std::mt19937 rng(22);
    for (int i = 0; i < 300000; ++i) {
        const float f = std::bit_cast<float>(static_cast<std::uint32_t>(rng()));
        if (std::isfinite(f)) values.push_back(f);
    }
    for (float v : values) ASSERT_EQ(check(v), "") << v;
}

// The fixed formats of a double below 10^6 and the scientific ones from 1 to 10^22 round the value itself
// wherever it is not next to a half or a power of ten (see fixedIntegerOfDouble, scientificOfDouble): doubles
// at random, next to the halves of every format and the powers of ten, and as the calculation makes them.
TEST(ShownNumber, DoublesAsTheGeneralRoute) {
    constexpr Fmt kDoubleFixed[] = {Fmt::Whole,  Fmt::Grouped, Fmt::Fixed1,     Fmt::Fixed2,
                                    Fmt::Fixed3, Fmt::Fixed4,  Fmt::Scientific, Fmt::Exp3};
    std::vector<double> values = {0.0,          -0.0,
                                  0.005,        0.0049999999999999,
                                  2.675,        1.005,
                                  0.125,        -0.5,
                                  999999.5,     999999.49999999988,
                                  1e6,          -1e6,
                                  123456.78915, 1e-300,
                                  5e-324,       1e300,
                                  2500.5};
    std::mt19937_64 rng(22);
    for (int i = 0; i < 100000; ++i) {
        const double d = std::bit_cast<double>(rng());
        if (std::isfinite(d)) values.push_back(d);
        // a random value below 10^6 and the neighbours of the halves of each number of places
        const double r =
            static_cast<double>(rng() >> 11) * 0x1p-53 * std::pow(10.0, static_cast<int>(rng() % 12) - 6);
        values.push_back(r);
        const int places = static_cast<int>(rng() % 5);
        const double half = (static_cast<double>(rng() % 100000000) + 0.5) / std::pow(10.0, places);
        for (double h = std::nextafter(half, 0.0), k = 0; k < 3; ++k, h = std::nextafter(h, 1e9))
            values.push_back(h);
    }
    // the scientific formats: next to every power of ten up to 10^22 and to the halves of three and four
    // digits
    for (int e = 0; e <= 22; ++e) {
        const double p = std::pow(10.0, e);
        for (double c : {p, 9.995 * p, 9.9995 * p, 1.005 * p, 1.0005 * p, 2.675 * p})
            for (double h = std::nextafter(c, 0.0), k = 0; k < 5; ++k, h = std::nextafter(h, 1e300))
                values.push_back(h);
        for (int i = 0; i < 500; ++i) {
            const double half = (static_cast<double>(rng() % 9000 + 1000) + 0.5) * p / 1000;
            values.insert(values.end(), {half, std::nextafter(half, 0.0), std::nextafter(half, 1e300)});
        }
    }
    for (int i = 0; i < 100000; ++i) {
        const double share = i / 100000.0;
        for (double d : {share, 100 * share, 2300 + i * 0.0071, 1000 * (2.6 + i * 1e-6), -100 * share})
            values.push_back(d);
    }
    for (double v : values)
        for (Fmt f : kDoubleFixed)
            for (const NumberLocale& loc : {kPoint, kComma})
                ASSERT_EQ(format(v, f, loc), formatByDigits(v, 15, f, loc)) << v;
}

TEST(ShownNumber, NotFormattableAsTheTextRoute) {
    EXPECT_THROW(shownNumber(INFINITY, Fmt::Whole), CalcFault);
    EXPECT_THROW(shownLeadingNumber(NAN, Fmt::Fixed3), CalcFault);
}

TEST(ShownNumber, DISABLED_EveryFloat) {
    // Beyond [1e-6, 1e7) and 0 every route is the text route itself.
    for (std::uint64_t bits = 0; bits <= 0xFFFFFFFFu; ++bits) {
        const float v = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
        const float a = std::fabs(v);
        if (!(a == 0 || (a >= 1e-6f && a <= 1e7f))) continue;
        ASSERT_EQ(check(v), "") << bits;
    }
}

}  // namespace
}  // namespace velmora
