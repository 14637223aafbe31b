#include "decimal_digits.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace velmora {

namespace {

// Powers of ten that an 80-bit long double holds exactly (5^27 < 2^64).
constexpr int kExactPowers = 28;
constexpr long double kPow10[kExactPowers] = {
    1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,  1e8L,  1e9L,  1e10L, 1e11L, 1e12L, 1e13L,
    1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L, 1e20L, 1e21L, 1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L};

long double pow10l(int k) { return k < kExactPowers ? kPow10[k] : std::pow(10.0L, static_cast<long double>(k)); }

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

}  // namespace

// Fast route: scale |value| by a power of ten into [10^(s-1), 10^s) in 80-bit arithmetic and round. The scaled
// value is within a few units in the last place (2^-63 relative) of the exact one, so its rounding is the
// exact rounding unless the fraction lies within that error of one half; those rare cases take the exact route.
int decimalDigits(double value, int significant, char* digits) {
    const double a = std::fabs(value);
    if (a == 0) {
        for (int i = 0; i < significant; ++i) digits[i] = '0';
        return 0;
    }
    if (!(a > 1e-280 && a < 1e280) || significant > 17) return exactDigits(value, significant, digits);
    // log10(2) x the binary exponent: the decimal exponent or one below it; the range check corrects it.
    int exp2 = 0;
    std::frexp(a, &exp2);
    int exp10 = static_cast<int>(std::floor((exp2 - 1) * 0.30102999566398120));
    auto scaledAt = [&](int e) {
        const int k = significant - 1 - e;
        return k >= 0 ? static_cast<long double>(a) * pow10l(k) : static_cast<long double>(a) / pow10l(-k);
    };
    const long double low = kPow10[significant - 1], high = kPow10[significant];
    long double scaled = scaledAt(exp10);
    if (scaled < low) scaled = scaledAt(--exp10);
    else if (scaled >= high) scaled = scaledAt(++exp10);
    if (scaled < low || scaled >= high) return exactDigits(value, significant, digits);
    const long double whole = std::floor(scaled);
    const long double fraction = scaled - whole;
    if (std::fabs(fraction - 0.5L) <= scaled * 1e-17L) return exactDigits(value, significant, digits);
    auto n = static_cast<std::uint64_t>(whole) + (fraction > 0.5L ? 1 : 0);
    if (static_cast<long double>(n) >= high) {
        n /= 10;
        ++exp10;
    }
    for (int i = significant; i-- > 0; n /= 10) digits[i] = static_cast<char>('0' + n % 10);
    return exp10;
}

}  // namespace velmora
