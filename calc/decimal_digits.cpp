#include "decimal_digits.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace velmora {

namespace {

// The exact route: std::to_chars rounds the exact binary value like printf.
int exactDigits(double value, int significant, char* digits) {
    char buf[64];
    const auto end = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific,
                                   significant - 1).ptr;
    const char* p = buf;
    int n = 0;
    for (; p < end && *p != 'e'; ++p)
        if (*p != '.') digits[n++] = *p;
    int exp10 = 0;
    if (p < end) std::from_chars(p[1] == '+' ? p + 2 : p + 1, end, exp10);
    return exp10;
}

// 5^k for k <= 27 (5^27 < 2^63).
constexpr std::uint64_t kPow5[28] = {
    1ull, 5ull, 25ull, 125ull, 625ull, 3125ull, 15625ull, 78125ull, 390625ull, 1953125ull, 9765625ull,
    48828125ull, 244140625ull, 1220703125ull, 6103515625ull, 30517578125ull, 152587890625ull, 762939453125ull,
    3814697265625ull, 19073486328125ull, 95367431640625ull, 476837158203125ull, 2384185791015625ull,
    11920928955078125ull, 59604644775390625ull, 298023223876953125ull, 1490116119384765625ull,
    7450580596923828125ull};
constexpr std::uint64_t kPow10Int[19] = {1ull, 10ull, 100ull, 1000ull, 10000ull, 100000ull, 1000000ull,
                                         10000000ull, 100000000ull, 1000000000ull, 10000000000ull,
                                         100000000000ull, 1000000000000ull, 10000000000000ull,
                                         100000000000000ull, 1000000000000000ull, 10000000000000000ull,
                                         100000000000000000ull, 1000000000000000000ull};

using u128 = unsigned __int128;

constexpr int kPowerOffset = 30;
constexpr double kPow10Double[2 * kPowerOffset + 1] = {
    1e-30, 1e-29, 1e-28, 1e-27, 1e-26, 1e-25, 1e-24, 1e-23, 1e-22, 1e-21, 1e-20, 1e-19, 1e-18, 1e-17, 1e-16, 1e-15,
    1e-14, 1e-13, 1e-12, 1e-11, 1e-10, 1e-9,  1e-8,  1e-7,  1e-6,  1e-5,  1e-4,  1e-3,  1e-2,  1e-1,  1e0,   1e1,
    1e2,   1e3,   1e4,   1e5,   1e6,   1e7,   1e8,   1e9,   1e10,  1e11,  1e12,  1e13,  1e14,  1e15,  1e16,  1e17,
    1e18,  1e19,  1e20,  1e21,  1e22,  1e23,  1e24,  1e25,  1e26,  1e27,  1e28,  1e29,  1e30};

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// |value| = m x 2^e scaled by 10^k in integers: the whole part of the exact product, and whether the dropped
// fraction is above, at or below one half (+1, 0, -1; -2 when nothing was dropped). False when a factor or a
// shift does not fit 128 bits.
bool scaledExact(std::uint64_t m, int e, int k, std::uint64_t& whole, int& half) {
    if (k > 27 || k < -27) return false;
    u128 num, den = 1;
    if (k >= 0) {
        num = static_cast<u128>(m) * kPow5[k];  // < 2^116
        e += k;
    } else {
        den = kPow5[-k];
        e += k;  // 10^-j = 5^-j x 2^-j
        num = m;
    }
    // value x 10^k = num x 2^e / den
    if (e >= 0) {
        if (e > 60 || (num >> (127 - e)) != 0) return false;
        num <<= e;
    } else if (den != 1) {
        if (-e > 60 || (den >> (127 + e)) != 0) return false;
        den <<= -e;
    } else {
        // a power-of-two denominator: shift instead of dividing
        const int sh = -e;
        if (sh >= 127) return false;
        const u128 q = num >> sh;
        const u128 rest = num - (q << sh), halfway = static_cast<u128>(1) << (sh - 1);
        if (q >> 64) return false;
        whole = static_cast<std::uint64_t>(q);
        half = rest == 0 ? -2 : rest > halfway ? 1 : rest == halfway ? 0 : -1;
        return true;
    }
    const u128 q = num / den;
    if (q >> 64) return false;
    const u128 rest2 = 2 * (num - q * den);
    whole = static_cast<std::uint64_t>(q);
    half = rest2 == 0 ? -2 : rest2 > den ? 1 : rest2 == den ? 0 : -1;
    return true;
}

// The exact route in integers: the double's 53-bit mantissa times a power of five (or divided by one), shifted by
// the power of two, in 128 bits; rounding to nearest with ties to even from the exact remainder. False outside
// the exponents it covers.
bool integerDigits(double a, int significant, char* digits, int& exp10) {
    std::uint64_t bits;
    std::memcpy(&bits, &a, sizeof bits);
    const int biased = static_cast<int>(bits >> 52);
    if (biased == 0 || biased == 0x7FF) return false;
    const std::uint64_t m = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
    const int e = biased - 1075;  // a = m x 2^e
    // floor(log10(2) x the binary exponent): the decimal exponent or one below it (78913 / 2^18 = log10(2) to
    // within 2^-20, exact for exponents of a double; the shift of a negative product floors).
    exp10 = ((biased - 1023) * 78913) >> 18;
    // One comparison with the next power of ten nearly always settles it; the range check below catches the
    // rest (powers of ten below 1 are not exact doubles).
    if (exp10 >= -kPowerOffset && exp10 + 1 <= kPowerOffset && a >= kPow10Double[exp10 + 1 + kPowerOffset]) ++exp10;
    const std::uint64_t low = kPow10Int[significant - 1], high = kPow10Int[significant];
    std::uint64_t whole;
    int half;
    if (!scaledExact(m, e, significant - 1 - exp10, whole, half)) return false;
    if (whole < low) {
        --exp10;
        if (!scaledExact(m, e, significant - 1 - exp10, whole, half)) return false;
    } else if (whole >= high) {
        ++exp10;
        if (!scaledExact(m, e, significant - 1 - exp10, whole, half)) return false;
    }
    if (whole < low || whole >= high) return false;
    std::uint64_t n = whole + ((half > 0 || (half == 0 && (whole & 1))) ? 1 : 0);
    if (n >= high) {
        n /= 10;
        ++exp10;
    }
    int i = significant;
    for (; i >= 2; i -= 2, n /= 100) std::memcpy(digits + i - 2, kDigitPairs + 2 * (n % 100), 2);
    if (i == 1) digits[0] = static_cast<char>('0' + n);
    return true;
}

}  // namespace

int decimalDigits(double value, int significant, char* digits) {
    const double a = std::fabs(value);
    if (a == 0) {
        for (int i = 0; i < significant; ++i) digits[i] = '0';
        return 0;
    }
    int exp10 = 0;
    if (significant >= 1 && significant <= 17 && integerDigits(a, significant, digits, exp10)) return exp10;
    return exactDigits(value, significant, digits);
}

}  // namespace velmora
