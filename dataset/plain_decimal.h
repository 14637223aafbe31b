// A plain decimal cell ("12.345": digits with at most one '.' between them, nothing else) read in one pass, for
// the readers that hand the calculation a value it would otherwise read again from the text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace velmora::cli {

struct PlainDecimal {
    bool ok = false;      // the text is a plain decimal of at most 15 digits
    double value = 0;     // its correctly rounded value
    bool single = false;  // `value32` is the float the calculation's own reading (NumberFromText) gives it
    float value32 = 0;
};

inline PlainDecimal readPlainDecimal(std::string_view t) {
    static constexpr double kPow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    std::uint64_t m = 0;
    std::size_t i = 0, point = t.size();
    for (; i < t.size(); ++i) {
        const unsigned digit = static_cast<unsigned char>(t[i]) - unsigned{'0'};
        if (digit < 10) m = m * 10 + digit;
        else if (t[i] == '.' && point == t.size()) point = i;
        else break;
    }
    const std::size_t whole = point, fraction = point < t.size() ? t.size() - point - 1 : 0;
    if (whole == 0 || i != t.size() || static_cast<unsigned char>(t.back()) - unsigned{'0'} >= 10 ||
        whole + fraction > 15)
        return {};
    // Up to 15 digits are exact in a double, and so is a power of ten up to 1e22, so their quotient is the
    // correctly rounded value (Clinger 1990). The calculation reads up to 12 digits worth at most 2^24 as one
    // float division of two exact floats: the same division here gives the same float.
    static constexpr float kPow10f[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
    // m < 10^15 converts from a signed integer, in one instruction.
    const auto n = static_cast<std::int64_t>(m);
    const bool single = whole + fraction <= 12 && n <= (std::int64_t{1} << 24) && fraction <= 10;
    return {true, static_cast<double>(n) / kPow10[fraction], single,
            single ? static_cast<float>(static_cast<std::int32_t>(n)) / kPow10f[fraction] : 0.0f};
}

}  // namespace velmora::cli
