// The shortest texts of the values formats are exactly std::to_chars's, fast path or not.
#include "shortest_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

namespace velmora {
namespace {

std::string ours(float f) {
    char buf[40];
    return std::string(buf, writeShortest(buf, f));
}

std::string standard(float f) {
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

TEST(ShortestText, DecimalDouble) {
    EXPECT_EQ(decimalDouble(50.06f), 50.06);
    EXPECT_EQ(decimalDouble(0.27f), 0.27);
    EXPECT_EQ(decimalDouble(1e-5f), 1e-5);
    EXPECT_EQ(decimalDouble(1e-4f), 1e-4);
}

}  // namespace
}  // namespace velmora
