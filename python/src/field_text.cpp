#include "field_text.h"

#include <bit>
#include <cstring>

namespace velmora::python {

namespace {

constexpr double kExactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// x rounded to a whole number, halves to even, for 0 <= x < 2^52: the sum's rounding does it (no library
// call).
inline double wholeNearest(double x) {
    constexpr double k = 4503599627370496.0;  // 2^52
    return (x + k) - k;
}

// The double nearest the decimal text of a float as std::to_chars writes it.
double readBack(const char* buf, const char* end) {
    // A float's shortest text has at most 9 significant digits, so the digits fit a double exactly; with a
    // power of ten that is itself exact (up to 1e22), one multiplication or division rounds correctly
    // (Clinger 1990). Anything else takes the full conversion.
    const char* p = buf;
    const bool negative = *p == '-';
    if (negative) ++p;
    std::uint64_t digits = 0;
    int count = 0, scale = 0;
    bool point = false;
    for (; p < end; ++p) {
        if (*p == '.') {
            point = true;
        } else if (*p >= '0' && *p <= '9') {
            digits = digits * 10 + static_cast<std::uint64_t>(*p - '0');
            ++count;
            if (point) --scale;
        } else {
            break;
        }
    }
    if (p < end && *p == 'e') {
        int exponent = 0;
        const auto r = std::from_chars(p + 1 + (p[1] == '+'), end, exponent);
        if (r.ec != std::errc()) count = 100;
        scale += exponent;
    }
    if (count <= 15 && scale >= -22 && scale <= 22) {
        const double m = static_cast<double>(digits);
        const double x = scale >= 0 ? m * kExactPowers[scale] : m / kExactPowers[-scale];
        return negative ? -x : x;
    }
    double x = 0;
    std::from_chars(buf, end, x);
    return x;
}

}  // namespace

std::string_view fieldText(double v, char (&buf)[kNumberTextSize]) {
    if (std::isnan(v)) return std::string_view(buf, 0);
    // Typed values mostly have a few decimals: find the fewest, p, for which the whole number m = v 10^p
    // gives v back as m / 10^p. Below 10^15 such a decimal is the only one of its length that reads as v (15
    // digits always survive a double), so it is the shortest text; it is then written in whichever of the
    // fixed and the scientific notation is shorter (the fixed one on a tie), as to_chars does.
    const double a = std::fabs(v);
    if (a >= 1e-7 && a < 1e15) {
        for (int p = 0; p <= 8; ++p) {
            const double x = a * kExactPowers[p];
            if (x >= 1e15) break;
            const double m = wholeNearest(x);
            if (m / kExactPowers[p] != a) continue;
            const auto digits = static_cast<std::uint64_t>(m);
            char d[24];
            const int n = static_cast<int>(std::to_chars(d, d + sizeof d, digits).ptr - d);
            int significant = n;
            while (significant > 1 && d[significant - 1] == '0') --significant;
            const int exponent = n - 1 - p;
            const int fixedSize = p == 0 ? n : n > p ? n + 1 : 2 + p;
            const int absExponent = exponent < 0 ? -exponent : exponent;
            const int sciSize = significant + (significant > 1) + 2 + (absExponent >= 100 ? 3 : 2);
            char* o = buf;
            if (v < 0) *o++ = '-';
            if (fixedSize <= sciSize) {
                if (p == 0) {
                    std::memcpy(o, d, static_cast<std::size_t>(n));
                    o += n;
                } else if (n > p) {
                    std::memcpy(o, d, static_cast<std::size_t>(n - p));
                    o += n - p;
                    *o++ = '.';
                    std::memcpy(o, d + n - p, static_cast<std::size_t>(p));
                    o += p;
                } else {
                    *o++ = '0';
                    *o++ = '.';
                    for (int z = 0; z < p - n; ++z) *o++ = '0';
                    std::memcpy(o, d, static_cast<std::size_t>(n));
                    o += n;
                }
            } else {
                *o++ = d[0];
                if (significant > 1) {
                    *o++ = '.';
                    std::memcpy(o, d + 1, static_cast<std::size_t>(significant - 1));
                    o += significant - 1;
                }
                *o++ = 'e';
                *o++ = exponent < 0 ? '-' : '+';
                if (absExponent < 10) *o++ = '0';
                o = std::to_chars(o, buf + kNumberTextSize, absExponent).ptr;
            }
            return std::string_view(buf, static_cast<std::size_t>(o - buf));
        }
    }
    return std::string_view(buf,
                            static_cast<std::size_t>(std::to_chars(buf, buf + kNumberTextSize, v).ptr - buf));
}

double singleAsDecimal(double v) {
    if (!std::isfinite(v)) return v;
    // Whole numbers below 2^24 are their own shortest text: every whole number near them is a float too.
    const double a = std::fabs(v);
    if (a < 16777216.0 && a == std::trunc(a)) return v;
    // A float with few decimals: the fewest decimals p whose nearest decimal m / 10^p lies strictly inside
    // the float's rounding interval. f 10^p is exact in a double for p <= 8 (24 + 27 bits), and so are the
    // distance to m and the half step of the float times 10^p; the nearest decimal of the fewest digits is
    // the shortest text, and m / 10^p rounds once to the double nearest it.
    const auto bits = std::bit_cast<std::uint32_t>(static_cast<float>(a));
    const std::uint32_t biased = bits >> 23;  // a is positive
    if (a >= 1e-3 && a < 16777216.0 && (bits & 0x7fffffu) != 0) {
        // Half the float's step: 2^(exponent - 24), the exponent being biased - 127.
        const double halfStep = std::bit_cast<double>(static_cast<std::uint64_t>(biased - 151 + 1023) << 52);
        for (int p = 1; p <= 8; ++p) {
            const double x = a * kExactPowers[p];
            const double m = wholeNearest(x);
            const double off = std::fabs(x - m), bound = halfStep * kExactPowers[p];
            if (off == 0.5 || off == bound) break;  // a tie: the full conversion settles it
            if (off < bound) {
                const double d = m / kExactPowers[p];
                return v < 0 ? -d : d;
            }
        }
    }
    char buf[kNumberTextSize];
    const char* end = std::to_chars(buf, buf + kNumberTextSize, static_cast<float>(v)).ptr;
    return readBack(buf, end);
}

}  // namespace velmora::python
