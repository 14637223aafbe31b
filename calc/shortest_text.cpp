#include "shortest_text.h"

// The shortest digits come from the Dragonbox algorithm (Jeon 2020) as {fmt} carries it, compiled in from its
// headers so that the core still links nothing but the standard library. The layout around the digits is
// std::to_chars's: the plain form or the exponent form, whichever is shorter, the plain one on a tie.
#define FMT_HEADER_ONLY
#include <fmt/format.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace velmora {

namespace {

constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

[[gnu::always_inline]] inline void writePair(char* p, std::uint32_t v) {  // v < 100
    std::memcpy(p, kPairs + 2 * v, 2);
}

// The eight digits of v < 10^8 at p, leading zeros included: four independent pairs.
[[gnu::always_inline]] inline void writeEight(char* p, std::uint32_t v) {
    const std::uint32_t high = v / 10000, low = v % 10000;
    writePair(p, high / 100);
    writePair(p + 2, high % 100);
    writePair(p + 4, low / 100);
    writePair(p + 6, low % 100);
}

constexpr std::uint64_t kPow10u[] = {1ull,
                                     10ull,
                                     100ull,
                                     1000ull,
                                     10000ull,
                                     100000ull,
                                     1000000ull,
                                     10000000ull,
                                     100000000ull,
                                     1000000000ull,
                                     10000000000ull,
                                     100000000000ull,
                                     1000000000000ull,
                                     10000000000000ull,
                                     100000000000000ull,
                                     1000000000000000ull,
                                     10000000000000000ull,
                                     100000000000000000ull,
                                     1000000000000000000ull,
                                     10000000000000000000ull};

// The decimal digits of s (0 < s < 10^17, as Dragonbox gives them) right-aligned in a 24-character block;
// returns their count.
int digitsOf(std::uint64_t s, char (&block)[24]) {
    // digits = floor(log10 s) + 1, from the bit width (1233 / 4096 ~ log10 2), corrected by one comparison
    const int bits = 64 - __builtin_clzll(s);
    int n = (bits * 1233) >> 12;
    n += s >= kPow10u[n];
    const auto low = static_cast<std::uint32_t>(s % 100000000);
    const std::uint64_t rest = s / 100000000;
    writeEight(block + 16, low);
    if (rest) {
        writeEight(block + 8, static_cast<std::uint32_t>(rest % 100000000));
        block[7] = static_cast<char>('0' + rest / 100000000);
    }
    return n;
}

// n <= 24 bytes in a few word moves: a library call costs more than the copy at these sizes.
[[gnu::always_inline]] inline void copyShort(char* to, const char* from, int n) {
    const auto size = static_cast<std::size_t>(n);
    if (n >= 8) {
        std::uint64_t first, last;
        std::memcpy(&first, from, 8);
        std::memcpy(&last, from + size - 8, 8);
        if (n > 16) {
            std::uint64_t middle;
            std::memcpy(&middle, from + 8, 8);
            std::memcpy(to + 8, &middle, 8);
        }
        std::memcpy(to, &first, 8);
        std::memcpy(to + size - 8, &last, 8);
    } else if (n >= 4) {
        std::uint32_t first, last;
        std::memcpy(&first, from, 4);
        std::memcpy(&last, from + size - 4, 4);
        std::memcpy(to, &first, 4);
        std::memcpy(to + size - 4, &last, 4);
    } else {
        for (int i = 0; i < n; ++i) to[i] = from[i];
    }
}

// value = s x 10^e (value > 0, s without trailing zeros) at p. Whole numbers at or above `exactBelow` in the
// plain form are the exact value's digits, not the shortest digits padded with zeros (std::to_chars picks the
// representation nearest the value among those of the same length).
template <class T>
char* layout(char* p, T value, std::uint64_t s, int e, double exactBelow) {
    char block[24];
    const int n = digitsOf(s, block);
    const char* d = block + 24 - n;
    const int sciExponent = e + n - 1;
    const int absSci = sciExponent < 0 ? -sciExponent : sciExponent;
    const int sciLength = n + (n > 1) + 2 + (absSci >= 100 ? 3 : 2);
    const int plainLength = e >= 0 ? n + e : (n + e > 0 ? n + 1 : 2 - e);
    if (plainLength <= sciLength) {
        if (e >= 0) {
            if (static_cast<double>(value) >= exactBelow)
                return std::to_chars(p, p + 32, value, std::chars_format::fixed).ptr;
            copyShort(p, d, n);
            for (int i = 0; i < e; ++i) p[n + i] = '0';  // a few: more and the exponent form is shorter
            return p + n + e;
        }
        const int whole = n + e;  // digits before the point
        if (whole > 0) {
            copyShort(p, d, whole);
            p[whole] = '.';
            copyShort(p + whole + 1, d + whole, -e);
            return p + n + 1;
        }
        *p++ = '0';
        *p++ = '.';
        for (int i = 0; i < -whole; ++i) *p++ = '0';
        copyShort(p, d, n);
        return p + n;
    }
    // d.ddde+XX
    *p++ = d[0];
    if (n > 1) {
        *p++ = '.';
        copyShort(p, d + 1, n - 1);
        p += n - 1;
    }
    *p++ = 'e';
    *p++ = sciExponent < 0 ? '-' : '+';
    if (absSci >= 100) *p++ = static_cast<char>('0' + absSci / 100);
    writePair(p, static_cast<std::uint32_t>(absSci % 100));
    return p + 2;
}

template <class T>
char* shortest(char* p, T value, double exactBelow) {
    if (!std::isfinite(value)) return std::to_chars(p, p + 32, value).ptr;  // "inf", "-nan"
    if (std::signbit(value)) *p++ = '-';
    if (value == 0) {
        *p++ = '0';
        return p;
    }
    const T magnitude = std::fabs(value);
    const auto dec = fmt::detail::dragonbox::to_decimal(magnitude);
    return layout(p, magnitude, static_cast<std::uint64_t>(dec.significand), dec.exponent, exactBelow);
}

}  // namespace

// Above 2^24 (2^53 for a double) neighbouring values are more than 1 apart, so the shortest digits padded with
// zeros may not be the value itself.
char* writeShortest(char* p, float value) { return shortest(p, value, 16777216.0); }

char* writeShortest(char* p, double value) { return shortest(p, value, 9007199254740992.0); }

double decimalDouble(float value) {
    if (!std::isfinite(value) || value == 0) return value;
    const float magnitude = std::fabs(value);
    const auto dec = fmt::detail::dragonbox::to_decimal(magnitude);
    // At most 9 digits times or over an exact power of ten: one correctly rounded operation (Clinger 1990).
    // Whole numbers from 2^24 on are written with their exact digits, and tiny values have exponents beyond
    // the table: those read their text back.
    static constexpr double kPow10[] = {1,    1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    double d;
    if (magnitude < 16777216.0f && dec.exponent >= 0) {
        d = static_cast<double>(dec.significand) * kPow10[dec.exponent];
    } else if (dec.exponent < 0 && dec.exponent >= -22) {
        d = static_cast<double>(dec.significand) / kPow10[-dec.exponent];
    } else {
        char buf[40];
        std::from_chars(buf, writeShortest(buf, magnitude), d);
    }
    return std::signbit(value) ? -d : d;
}

// The reading gives the float nearest the text's decimal D, or the float of the double nearest D, which is the value
// itself (the shortest text reads back to it). D lies within half a double's spacing of the value, while a float's
// rounding boundary other than the value itself is a double at least that spacing away (half of it below a power of
// two, where D lies within a quarter): no boundary separates D from the value, and both round to the same float.
std::optional<float> floatOfShortestText(double value) {
    if (value == 0) return static_cast<float>(value);  // "0" and "-0" read as 0 and -0
    if (!(std::fabs(value) >= static_cast<double>(std::numeric_limits<float>::min()))) return std::nullopt;
    const float f = static_cast<float>(value);
    if (std::isinf(f)) return std::nullopt;
    // A double keeps 29 bits below a float's last: exactly halfway between two floats they read 1 then 28 zeros.
    constexpr std::uint64_t kBelowFloat = (std::uint64_t{1} << 29) - 1, kHalfway = std::uint64_t{1} << 28;
    if ((std::bit_cast<std::uint64_t>(value) & kBelowFloat) == kHalfway) return std::nullopt;
    return f;
}

namespace {

// A shortest text has at most 17 digits and an exponent of three: m fits 64 bits.
ShortestDecimal parseShortest(const char* p, const char* end) {
    ShortestDecimal d;
    bool negative = false;
    if (p != end && *p == '-') {
        negative = true;
        ++p;
    }
    int digits = 0;
    bool point = false;
    for (; p != end && ((*p >= '0' && *p <= '9') || *p == '.'); ++p) {
        if (*p == '.') {
            point = true;
            continue;
        }
        if (d.m == 0 && *p == '0') {  // leading zeros carry no digit
            if (point) --d.e;
            continue;
        }
        if (++digits > 18) return d;
        d.m = d.m * 10 + (*p - '0');
        if (point) --d.e;
    }
    if (p != end && (*p == 'e' || *p == 'E')) {
        ++p;
        const int sign = (p != end && *p == '-') ? -1 : 1;
        if (p != end && (*p == '-' || *p == '+')) ++p;
        int x = 0;
        for (; p != end && *p >= '0' && *p <= '9'; ++p) x = x * 10 + (*p - '0');
        d.e += sign * x;
    }
    if (p != end) return d;
    if (negative) d.m = -d.m;
    d.ok = true;
    return d;
}

}  // namespace

ShortestDecimal shortestDecimal(float value) {
    if (!std::isfinite(value)) return {};
    char buf[40];
    return parseShortest(buf, writeShortest(buf, value));
}

ShortestDecimal shortestDecimal(double value) {
    if (!std::isfinite(value)) return {};
    char buf[40];
    return parseShortest(buf, writeShortest(buf, value));
}

char* writeFixed(char* p, double value, int decimals) {
    static constexpr std::uint64_t kScale[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
    const double magnitude = std::fabs(value);
    if (decimals < 0 || decimals > 6 || !(magnitude < 1e12))
        return std::to_chars(p, p + 350, value, std::chars_format::fixed, decimals).ptr;
    // magnitude = mantissa x 2^-shift exactly; scaled by 10^decimals it is rounded once, in integers.
    int exponent = 0;
    const double fraction = std::frexp(magnitude, &exponent);
    const auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
    const int shift = 53 - exponent;  // >= 14, as magnitude < 2^40
    const std::uint64_t scale = kScale[decimals];
    const unsigned __int128 x = static_cast<unsigned __int128>(mantissa) * scale;
    std::uint64_t q = 0;
    if (shift < 120) {
        const auto whole = static_cast<std::uint64_t>(x >> shift);
        const unsigned __int128 rest = x - (static_cast<unsigned __int128>(whole) << shift);
        const unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
        q = whole + ((rest > half || (rest == half && (whole & 1) != 0)) ? 1 : 0);
    }  // else below a millionth of the last place's half: 0
    if (std::signbit(value)) *p++ = '-';
    p = std::to_chars(p, p + 24, q / scale).ptr;
    if (decimals > 0) {
        *p++ = '.';
        std::uint64_t frac = q % scale;
        for (int i = decimals - 1; i >= 0; --i) {
            p[i] = static_cast<char>('0' + frac % 10);
            frac /= 10;
        }
        p += decimals;
    }
    return p;
}

}  // namespace velmora
