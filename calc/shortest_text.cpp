#include "shortest_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace velmora {

namespace {

// Most 32-bit values of an analysis are short decimals (50.06, 0.27, 1000). For 0.001 <= |f| < 10000, where the
// plain form is never longer than the exponent form, the fewest decimals k for which an integer n / 10^k lies in
// the interval of reals that round to f give the shortest text; of those n the nearest to f. The arithmetic is
// exact in doubles: f x 10^k and the interval's ends (2m +- 1) x 5^k x 2^j need at most 25 + 28 bits for k <= 12.
// Null outside that range, and for an exact power of two, whose interval is lopsided (the general conversion
// takes those).
char* shortDecimal(char* p, float f) {
    const float a = std::fabs(f);
    if (!(a >= 1e-3f && a < 1e4f)) return nullptr;
    std::uint32_t bits;
    std::memcpy(&bits, &a, sizeof bits);
    if ((bits & 0x7FFFFF) == 0) return nullptr;
    const bool inclusive = (bits & 1) == 0;  // a midpoint rounds to the even neighbour
    // Half the spacing of the floats around a (0.001 is far above the subnormals), built from its exponent.
    const std::uint64_t halfBits = static_cast<std::uint64_t>((bits >> 23) - 127 - 24 + 1023) << 52;
    double half;
    std::memcpy(&half, &halfBits, sizeof half);
    static constexpr double kPow10[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12};
    // Everything below is positive and under 2^63, so truncation to an integer is floor.
    for (int k = 0; k <= 12; ++k) {
        const double x = static_cast<double>(a) * kPow10[k];
        const double h = half * kPow10[k];
        const double lo = x - h, hi = x + h;
        auto nmin = static_cast<std::int64_t>(lo);
        if (static_cast<double>(nmin) < lo || (!inclusive && static_cast<double>(nmin) == lo)) ++nmin;
        auto nmax = static_cast<std::int64_t>(hi);
        if (!inclusive && static_cast<double>(nmax) == hi) --nmax;
        if (nmin > nmax) continue;
        auto n = static_cast<std::int64_t>(x);  // the nearest to x, ties to even
        const double rest = x - static_cast<double>(n);
        if (rest > 0.5 || (rest == 0.5 && (n & 1))) ++n;
        if (n < nmin) n = nmin;
        if (n > nmax) n = nmax;
        if (std::signbit(f)) *p++ = '-';
        char digits[24] = {};
        char* end = std::to_chars(digits, digits + sizeof digits, static_cast<std::uint64_t>(n)).ptr;
        const int count = static_cast<int>(end - digits);
        if (k == 0) {
            std::memcpy(p, digits, static_cast<std::size_t>(count));
            return p + count;
        }
        // the digits with the point k places from the right, and zeros in front where needed
        if (count <= k) {
            *p++ = '0';
            *p++ = '.';
            for (int z = count; z < k; ++z) *p++ = '0';
            std::memcpy(p, digits, static_cast<std::size_t>(count));
            return p + count;
        }
        std::memcpy(p, digits, static_cast<std::size_t>(count - k));
        p += count - k;
        *p++ = '.';
        std::memcpy(p, digits + count - k, static_cast<std::size_t>(k));
        return p + k;
    }
    return nullptr;
}

}  // namespace

char* writeShortest(char* p, float value) {
    if (value == 0) {
        if (std::signbit(value)) *p++ = '-';
        *p++ = '0';
        return p;
    }
    if (char* end = shortDecimal(p, value)) return end;
    return std::to_chars(p, p + 32, value).ptr;
}

char* writeShortest(char* p, double value) {
    if (value == 0) {
        if (std::signbit(value)) *p++ = '-';
        *p++ = '0';
        return p;
    }
    return std::to_chars(p, p + 32, value).ptr;
}

double decimalDouble(float value) {
    if (!std::isfinite(value)) return value;
    char buf[32];
    char* end = writeShortest(buf, value);
    double d = 0;
    std::from_chars(buf, end, d);
    return d;
}

}  // namespace velmora
