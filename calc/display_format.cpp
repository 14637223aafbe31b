#include "display_format.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "decimal_digits.h"
#include "fault.h"

namespace velmora {

namespace {

// A value as decimal digits d0 d1 ... with d0 weighing 10^exp10.
struct DecimalText {
    bool negative = false;
    int count = 0;
    char digits[17];
    int exp10 = 0;
};

constexpr double kPow10[13] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12};
constexpr std::uint64_t kPow10Int[13] = {1,           10,           100,          1000,      10000,
                                         100000,      1000000,      10000000,     100000000, 1000000000,
                                         10000000000, 100000000000, 1000000000000};
constexpr float kPow10f[5] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f};
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The seven significant digits of a float's exact value a (1e-6 <= a < 1e7), rounded to nearest with ties to
// even, as the integer 10^6 <= n < 10^7 with the decimal exponent of its first digit: what decimalDigits
// gives, by one multiplication. a x 10^k is exact in a double for k <= 12 (a 24-bit mantissa times 5^12 <
// 2^28 fits 53 bits), so the digits and the dropped fraction are read off the product exactly. False outside
// that range (and for NaN).
bool sevenDigits(double a, std::uint64_t& n, int& exp10) {
    if (!(a >= 1e-6 && a < 1e7)) return false;
    // floor(log10(2) x the binary exponent): the decimal exponent or one below it.
    const int binary = static_cast<int>(std::bit_cast<std::uint64_t>(a) >> 52) - 1023;
    const int estimate = (binary * 78913) >> 18;
    exp10 = estimate + 1 > 6 ? 6 : estimate + 1;
    int k = 6 - exp10;
    double p = a * kPow10[k];
    if (p < 1e6 && k < 12) {
        ++k;
        --exp10;
        p = a * kPow10[k];
    }
    if (!(p >= 1e6 && p < 1e7)) return false;
    n = static_cast<std::uint64_t>(p);
    const double dropped = p - static_cast<double>(n);
    if (dropped > 0.5 || (dropped == 0.5 && (n & 1) != 0)) ++n;
    if (n == 10000000) {
        n = 1000000;
        ++exp10;
    }
    return true;
}

// format(value, a fixed format of `places` decimals) as one integer: the text is [-]q / 10^places, with the
// sign where q is not 0. The same rounding as fixed() below: the seven-digit text rounded half away from
// zero. False where sevenDigits does not cover the value (q < 10^12 otherwise).
bool fixedInteger(float value, int places, std::uint64_t& q) {
    const double a = std::fabs(static_cast<double>(value));
    if (a == 0) {
        q = 0;
        return true;
    }
    std::uint64_t n;
    int exp10;
    if (!sevenDigits(a, n, exp10)) return false;
    const int kept = exp10 + places + 1;  // digits of the text, at most 12
    if (kept >= 7) {
        q = n * kPow10Int[kept - 7];
    } else if (kept <= 0) {
        q = kept == 0 && n >= 5000000 ? 1 : 0;
    } else {
        const std::uint64_t d = kPow10Int[7 - kept];
        q = (n + d / 2) / d;
    }
    return true;
}

// format(value, a fixed format) of a double below 10^6 as one integer, as fixedInteger for a float. The text
// rounds the value's 15-digit text half away from zero at `places` decimals, and that text is within
// 0.5 x 10^(5-14) of the value: q is the rounding of the value itself wherever value x 10^places is not
// within 5e-6 (that difference times 10^4) plus its own rounding error (below 2^-53 x 10^10 < 2e-6) of a
// half. Within 1e-4 of a half the general route decides. False there and beyond 10^6.
bool fixedIntegerOfDouble(double value, int places, std::uint64_t& q) {
    const double a = std::fabs(value);
    if (!(a < 1e6)) return false;
    const double t = a * kPow10[places];
    const double whole = std::floor(t);
    const double fraction = t - whole;  // exact
    if (std::fabs(fraction - 0.5) < 1e-4) return false;
    q = static_cast<std::uint64_t>(whole) + (fraction > 0.5 ? 1 : 0);
    return true;
}

// The mantissa digits of format(value, a scientific format of `places` decimals) of a double from 1 to 10^22
// as one integer 10^places <= m < 10^(places+1), with the exponent. The decimal exponent is found by
// comparison with exact powers of ten; value / 10^(exponent - places) is then within 2^-53 x 10^5 of the
// exact quotient, and the 15-digit text the general route rounds is within 0.5 x 10^(places-14) of it: unless
// the quotient lies within 1e-9 of a half, or the value within 1e-13 of the next power of ten (where its
// 15-digit text may reach that power), the rounding of the value itself is that of the text. False there and
// outside the range.
bool scientificOfDouble(double value, int places, std::uint64_t& m, int& exp10) {
    static constexpr double kPowers[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                           1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                           1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const double a = std::fabs(value);
    if (!(a >= 1 && a < 1e22)) return false;
    int e = 0;
    while (a >= kPowers[e + 1]) ++e;
    if (a > kPowers[e + 1] * (1 - 1e-13)) return false;
    const int shift = e - places;
    const double t = shift >= 0 ? a / kPowers[shift] : a * kPowers[-shift];
    const double whole = std::floor(t);
    const double fraction = t - whole;
    if (std::fabs(fraction - 0.5) < 1e-9) return false;
    m = static_cast<std::uint64_t>(whole) + (fraction > 0.5 ? 1 : 0);
    exp10 = e;
    if (m == kPow10Int[places + 1]) {
        m = kPow10Int[places];
        ++exp10;
    }
    return true;
}

// The text of m x 10^(exp10 - places) as scientific() writes it.
std::string scientificText(bool negative, std::uint64_t m, int exp10, int places,
                           const NumberLocale& locale) {
    char text[32];
    char* const end = text + sizeof text;
    char* p = end;
    const int e = exp10 < 0 ? -exp10 : exp10;
    p -= 2;
    std::memcpy(p, kDigitPairs + 2 * (e % 100), 2);
    if (e >= 100) *--p = static_cast<char>('0' + e / 100);
    *--p = exp10 < 0 ? '-' : '+';
    *--p = 'E';
    for (int i = 0; i < places; ++i, m /= 10) *--p = static_cast<char>('0' + m % 10);
    if (places > 0) *--p = locale.decimal;
    *--p = static_cast<char>('0' + m);
    if (negative) *--p = '-';
    return std::string(p, end);
}

// Places of a fixed format, -1 for the others; `grouped` for "#,##0".
int placesOf(Fmt fmt, bool& grouped) {
    grouped = false;
    switch (fmt) {
        case Fmt::Fixed3:
            return 3;
        case Fmt::Fixed2:
            return 2;
        case Fmt::Fixed1:
            return 1;
        case Fmt::Fixed4:
            return 4;
        case Fmt::Whole:
            return 0;
        case Fmt::Grouped:
            grouped = true;
            return 0;
        default:
            return -1;
    }
}

int placesOf(Fmt fmt) {
    bool grouped;
    const int places = placesOf(fmt, grouped);
    return grouped ? -1 : places;
}

// The text of q / 10^places with its sign, as fixed() writes it.
std::string fixedText(bool negative, std::uint64_t q, int places, bool grouped, const NumberLocale& locale) {
    char text[40];
    char* const end = text + sizeof text;
    char* p = end;
    if (places > 0) {
        auto decimals = static_cast<std::uint32_t>(q % kPow10Int[places]);
        q /= kPow10Int[places];
        for (int i = 0; i < places; ++i, decimals /= 10) *--p = static_cast<char>('0' + decimals % 10);
        *--p = locale.decimal;
    }
    if (grouped) {
        int digits = 0;
        do {
            if (digits > 0 && digits % 3 == 0) *--p = locale.group;
            *--p = static_cast<char>('0' + q % 10);
            q /= 10;
            ++digits;
        } while (q != 0);
    } else {
        for (; q >= 100; q /= 100) std::memcpy(p -= 2, kDigitPairs + 2 * (q % 100), 2);
        if (q >= 10)
            std::memcpy(p -= 2, kDigitPairs + 2 * q, 2);
        else
            *--p = static_cast<char>('0' + q);
    }
    if (negative) *--p = '-';
    return std::string(p, end);
}

DecimalText decimalText(double value, int significant) {
    if (!std::isfinite(value)) fault(kOverflow);
    DecimalText t;
    t.negative = std::signbit(value);
    t.count = significant;
    t.exp10 = decimalDigits(value, significant, t.digits);
    return t;
}

// Adds one to a run of decimal digits; returns true when it carried out of the first ("999" -> "000").
bool increment(char* digits, int n) {
    for (int i = n; i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return false;
        }
        digits[i] = '0';
    }
    return true;
}

bool allZero(const char* digits, int n) {
    for (int i = 0; i < n; ++i)
        if (digits[i] != '0') return false;
    return true;
}

// Rounds the text to `places` decimals, half away from zero.
std::string fixed(const DecimalText& t, int places, bool grouped, const NumberLocale& locale) {
    // Digits of |value| x 10^places that weigh at least 1, with room in front for a carry and for the zeros
    // up to the first integer digit. Doubles reach 10^308, so the integer part can be long.
    char buf[420];
    char* scaled = buf + 20;
    const int kept = t.exp10 + places + 1;
    int n;
    char firstDropped = '0';
    if (kept >= t.count) {
        std::memcpy(scaled, t.digits, static_cast<std::size_t>(t.count));
        std::memset(scaled + t.count, '0', static_cast<std::size_t>(kept - t.count));
        n = kept;
    } else if (kept <= 0) {
        scaled[0] = '0';
        n = 1;
        firstDropped = kept == 0 ? t.digits[0] : '0';
    } else {
        std::memcpy(scaled, t.digits, static_cast<std::size_t>(kept));
        n = kept;
        firstDropped = t.digits[kept];
    }
    if (firstDropped >= '5' && increment(scaled, n)) {
        --scaled;
        scaled[0] = '1';
        ++n;
    }
    // At least one integer digit.
    while (n < places + 1) {
        --scaled;
        scaled[0] = '0';
        ++n;
    }
    const int intCount = n - places;
    int first = 0;
    while (first < intCount - 1 && scaled[first] == '0') ++first;

    // Composed in place, so the text costs one string (and no allocation when it is short).
    char text[600];
    char* p = text;
    if (t.negative && !allZero(scaled, n)) *p++ = '-';
    if (grouped) {
        for (int i = first; i < intCount; ++i) {
            if (i > first && (intCount - i) % 3 == 0) *p++ = locale.group;
            *p++ = scaled[i];
        }
    } else {
        std::memcpy(p, scaled + first, static_cast<std::size_t>(intCount - first));
        p += intCount - first;
    }
    if (places > 0) {
        *p++ = locale.decimal;
        std::memcpy(p, scaled + intCount, static_cast<std::size_t>(places));
        p += places;
    }
    return std::string(text, p);
}

// Mantissa with `places` decimals and a signed exponent of at least two digits, half away from zero.
std::string scientific(const DecimalText& t, int places, const NumberLocale& locale) {
    const int keep = places + 1;
    char mant[17];
    int exp10 = t.exp10;
    if (allZero(t.digits, t.count)) {
        std::memset(mant, '0', static_cast<std::size_t>(keep));
        exp10 = 0;
    } else {
        std::memcpy(mant, t.digits, static_cast<std::size_t>(keep));
        if (t.count > keep && t.digits[keep] >= '5' && increment(mant, keep)) {
            mant[0] = '1';
            ++exp10;
        }
    }
    char text[32];
    char* p = text;
    if (t.negative && !allZero(mant, keep)) *p++ = '-';
    *p++ = mant[0];
    if (places > 0) {
        *p++ = locale.decimal;
        std::memcpy(p, mant + 1, static_cast<std::size_t>(places));
        p += places;
    }
    *p++ = 'E';
    *p++ = exp10 < 0 ? '-' : '+';
    const int e = std::abs(exp10);
    if (e >= 100) *p++ = static_cast<char>('0' + e / 100);
    *p++ = static_cast<char>('0' + e / 10 % 10);
    *p++ = static_cast<char>('0' + e % 10);
    return std::string(text, p);
}

std::string render(const DecimalText& t, Fmt fmt, const NumberLocale& locale) {
    switch (fmt) {
        case Fmt::Fixed3: return fixed(t, 3, false, locale);
        case Fmt::Fixed2: return fixed(t, 2, false, locale);
        case Fmt::Fixed1: return fixed(t, 1, false, locale);
        case Fmt::Fixed4: return fixed(t, 4, false, locale);
        case Fmt::Whole: return fixed(t, 0, false, locale);
        case Fmt::Grouped: return fixed(t, 0, true, locale);
        case Fmt::Exp3: return scientific(t, 3, locale);
        case Fmt::Scientific: return scientific(t, 2, locale);
        case Fmt::General: break;
    }
    // General format of a value that is not a whole count: the significant digits without trailing zeros.
    std::string out = fixed(t, 15, false, locale);
    if (out.find(locale.decimal) != std::string::npos) {
        while (!out.empty() && out.back() == '0') out.pop_back();
        if (!out.empty() && out.back() == locale.decimal) out.pop_back();
    }
    return out;
}

}  // namespace

std::string formatByDigits(double value, int significant, Fmt fmt, const NumberLocale& locale) {
    return render(decimalText(value, significant), fmt, locale);
}

std::string format(float value, Fmt fmt, const NumberLocale& locale) {
    // The fixed formats of the common values straight from the digits as an integer.
    bool grouped;
    if (const int places = placesOf(fmt, grouped); places >= 0) {
        if (std::uint64_t q; fixedInteger(value, places, q))
            return fixedText(std::signbit(value) && q != 0, q, places, grouped, locale);
    }
    return render(decimalText(static_cast<double>(value), 7), fmt, locale);
}

std::string format(double value, Fmt fmt, const NumberLocale& locale) {
    bool grouped;
    if (const int places = placesOf(fmt, grouped); places >= 0) {
        if (std::uint64_t q; fixedIntegerOfDouble(value, places, q))
            return fixedText(std::signbit(value) && q != 0, q, places, grouped, locale);
    }
    if (fmt == Fmt::Scientific || fmt == Fmt::Exp3) {
        const int places = fmt == Fmt::Scientific ? 2 : 3;
        std::uint64_t m;
        int exp10;
        if (scientificOfDouble(value, places, m, exp10))
            return scientificText(std::signbit(value), m, exp10, places, locale);
    }
    return render(decimalText(value, 15), fmt, locale);
}

std::string format(int value, Fmt fmt, const NumberLocale& locale) {
    if (fmt == Fmt::General) return std::to_string(value);
    return render(decimalText(static_cast<double>(value), 15), fmt, locale);
}

namespace {
bool shownDecimalMark(const NumberLocale& locale) {
    return locale.decimal == '.' || locale.decimal == ',';
}
}  // namespace

float shownNumber(float value, Fmt fmt, const NumberLocale& locale) {
    const int places = placesOf(fmt);
    std::uint64_t q;
    if (places < 0 || !shownDecimalMark(locale) || !fixedInteger(value, places, q))
        return NumberFromText(format(value, fmt, locale), locale);
    // As NumberFromText reads the text: a plain decimal of at most 2^24 as its digits is one float division;
    // any other (here at most 12 digits) the double nearest the decimal, then the float nearest that.
    const bool negative = std::signbit(value) && q != 0;
    if (q <= (std::uint64_t{1} << 24)) {
        const float v = static_cast<float>(q) / kPow10f[places];
        return negative ? -v : v;
    }
    const double d = static_cast<double>(q) / kPow10[places];
    return static_cast<float>(negative ? -d : d);
}

double shownLeadingNumber(float value, Fmt fmt, const NumberLocale& locale) {
    const int places = placesOf(fmt);
    std::uint64_t q;
    if (places < 0 || !shownDecimalMark(locale) || !fixedInteger(value, places, q))
        return LeadingNumber(format(value, fmt, locale));
    const bool negative = std::signbit(value) && q != 0;
    // LeadingNumber reads a decimal point only: with a decimal comma it stops at the whole part ("-0" is -0).
    const double d = locale.decimal == '.' ? static_cast<double>(q) / kPow10[places]
                                           : static_cast<double>(q / kPow10Int[places]);
    return negative ? -d : d;
}

}  // namespace velmora
