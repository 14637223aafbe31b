// Lenient number reading and the display formats.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>

#include "display_format.h"
#include "fault.h"
#include "number_text.h"

namespace velmora {
namespace {

TEST(NumberFromText, ReadsTheLongestLeadingNumber) {
    struct Case {
        const char* text;
        float expected;
    } cases[] = {
        {"", 0},          {"False", 0},      {"True", 1},        {"true", 0},        {"FALSE", 0},
        {"abc", 0},       {"12.5abc", 12.5f}, {" 7 ", 7},          {"7 8", 7},         {"-5", -5},
        {"+5", 5},        {"1e5x", 100000},  {"1e5", 100000},     {"1e", 1},          {"1e+", 1},
        {"50.060", 50.06f}, {".54", 0.54f},   {"5.", 5},           {"-.5", -0.5f},     {".", 0},
        {"-", 0},         {"\t3\t", 3},      {"1.2.3", 1.2f},     {"1e39", 1000},     {"1e38", 1e38f},
        {"-1e39", -1000}, {"3.5e-2", 0.035f}, {"1e-50", 0},        {"inf", 0},         {"nan", 0},
        {"Infinity", 0},  {"0x10", 0},       {"1,000", 1},        {"$5", 0},          {"5-", 5},
        {"2E3", 2000},    {"0e99999", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(NumberFromText(c.text), c.expected);
    }
}

TEST(NumberFromText, UsesTheLocaleDecimalSeparator) {
    const NumberLocale comma{',', '.'};
    EXPECT_EQ(NumberFromText("1,5", comma), 1.5f);
    EXPECT_EQ(NumberFromText("1.5", comma), 1.0f);
    EXPECT_EQ(NumberFromText("1.000,5", comma), 1.0f);  // no grouping separators
}

TEST(NumberFromText, LongTextsReadLikeTheirFittingPrefix) {
    // 39 nines overflow a float, 38 fit: the longest prefix that fits wins.
    EXPECT_EQ(NumberFromText(std::string(50, '9')), static_cast<float>(9.99999999999999999999999999999999999999e37));
    // An exponent that grows past the float range falls back to the last exponent prefix that fits.
    EXPECT_EQ(NumberFromText("1e" + std::string(100000, '3')), 1e33f);
    // A million characters read in a single scan (no timing here; see bench/).
    const std::string million = "12.5" + std::string(1'000'000, '0') + "x";
    EXPECT_EQ(NumberFromText(million), 12.5f);
    EXPECT_EQ(NumberFromText(std::string(1'000'000, ' ') + "4"), 4.0f);
    EXPECT_EQ(NumberFromText("0." + std::string(1'000'000, '0') + "1"), 0.0f);
}

// Well-formed numbers of every length and scale read exactly as the C library reads them (double, then float).
TEST(NumberFromText, AgreesWithStrtodOnWellFormedNumbers) {
    std::mt19937_64 rng(3);
    for (int i = 0; i < 200000; ++i) {
        std::string text;
        if (rng() % 2) text += '-';
        const int intDigits = static_cast<int>(rng() % 25), fracDigits = static_cast<int>(rng() % 25);
        for (int k = 0; k < intDigits; ++k) text += static_cast<char>('0' + rng() % 10);
        text += '.';
        for (int k = 0; k < fracDigits; ++k) text += static_cast<char>('0' + rng() % 10);
        if (intDigits + fracDigits == 0) text += '5';
        if (rng() % 3 == 0) text += "e" + std::to_string(static_cast<int>(rng() % 90) - 45);
        const double d = std::strtod(text.c_str(), nullptr);
        const float expected = static_cast<float>(d);
        if (std::isinf(expected)) continue;
        ASSERT_EQ(NumberFromText(text), expected) << text;
    }
}

// Short plain decimals, as typed into an analysis (and read on a fast path): the nearest float.
TEST(NumberFromText, ReadsShortDecimalsAsStrtof) {
    std::mt19937_64 rng(5);
    for (int i = 0; i < 300000; ++i) {
        std::string text;
        if (rng() % 4 == 0) text += '-';
        const int intDigits = static_cast<int>(rng() % 6), fracDigits = static_cast<int>(rng() % 8);
        for (int k = 0; k < intDigits; ++k) text += static_cast<char>('0' + rng() % 10);
        if (rng() % 8) text += '.';
        for (int k = 0; k < fracDigits; ++k) text += static_cast<char>('0' + rng() % 10);
        if (text.empty() || text == "-" || text == "." || text == "-.") text += '7';
        ASSERT_EQ(NumberFromText(text), std::strtof(text.c_str(), nullptr)) << text;
    }
    EXPECT_TRUE(std::signbit(NumberFromText("-0.000")) == std::signbit(NumberFromText("-0.000e0")));
}

TEST(NumberFromText, NumberArgumentComesBackUnchanged) { EXPECT_EQ(NumberFromText(3.25f), 3.25f); }

TEST(LeadingNumber, ReadsDigitsWithAPointOnly) {
    EXPECT_EQ(LeadingNumber("25"), 25);
    EXPECT_EQ(LeadingNumber("  1.400"), 1.4);
    EXPECT_EQ(LeadingNumber("0.500"), 0.5);
    EXPECT_EQ(LeadingNumber("-3.5x"), -3.5);
    EXPECT_EQ(LeadingNumber("1e5"), 1);
    EXPECT_EQ(LeadingNumber("abc"), 0);
    EXPECT_EQ(LeadingNumber(""), 0);
}

TEST(DisplayFormat, RoundsHalfAwayFromZeroOnTheDecimalText) {
    struct Case {
        double value;
        bool single;  // formatted as a 32-bit float (7 significant digits)
        Fmt fmt;
        const char* expected;
    } cases[] = {
        {50.06, true, Fmt::Fixed3, "50.060"},
        {0.125, false, Fmt::Fixed2, "0.13"},       // a binary-exact half
        {2.675, false, Fmt::Fixed2, "2.68"},       // 2.67499999... in binary, but 2.675 in 15 digits
        {0.0049999, false, Fmt::Fixed2, "0.00"},   // just under a half
        {1.005, true, Fmt::Fixed2, "1.01"},        // 1.00499999 as a float, 1.005000 in 7 digits
        {-0.004, false, Fmt::Fixed2, "0.00"},      // a negative value that rounds to zero has no sign
        {-0.4, false, Fmt::Whole, "0"},
        {-0.5, false, Fmt::Whole, "-1"},
        {2.5, false, Fmt::Whole, "3"},
        {-273.15, true, Fmt::Whole, "-273"},
        {0.1, true, Fmt::Fixed1, "0.1"},
        {1000, true, Fmt::Fixed3, "1000.000"},
        {2925.4, false, Fmt::Grouped, "2,925"},
        {1234567.5, false, Fmt::Grouped, "1,234,568"},
        {999.5, false, Fmt::Grouped, "1,000"},
        {0, false, Fmt::Fixed4, "0.0000"},
        {0.03, false, Fmt::Fixed4, "0.0300"},
        {12300, false, Fmt::Scientific, "1.23E+04"},
        {0.000023449, false, Fmt::Exp3, "2.345E-05"},
        {9.9995e-5, false, Fmt::Exp3, "1.000E-04"},
        {0, false, Fmt::Exp3, "0.000E+00"},
        {-1.5e100, false, Fmt::Scientific, "-1.50E+100"},
        {0.49999998, true, Fmt::Whole, "1"},       // 100 x 0.005f: the 7-digit text is 0.5000000
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        const std::string got =
            c.single ? format(static_cast<float>(c.value), c.fmt) : format(c.value, c.fmt);
        EXPECT_EQ(got, c.expected);
    }
}

TEST(DisplayFormat, TakesTheLocaleSeparatorsAndRefusesNonFiniteValues) {
    const NumberLocale german{',', '.'};
    EXPECT_EQ(format(2925.4, Fmt::Grouped, german), "2.925");
    EXPECT_EQ(format(50.06f, Fmt::Fixed3, german), "50,060");
    EXPECT_EQ(format(12300.0, Fmt::Scientific, german), "1,23E+04");
    EXPECT_EQ(format(7, Fmt::General), "7");
    EXPECT_THROW(format(INFINITY, Fmt::Fixed2), CalcFault);
    EXPECT_THROW(format(std::nan(""), Fmt::Scientific), CalcFault);
}

}  // namespace
}  // namespace velmora
