#include "display_format.h"

#include <cmath>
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

std::string format(float value, Fmt fmt, const NumberLocale& locale) {
    return render(decimalText(static_cast<double>(value), 7), fmt, locale);
}

std::string format(double value, Fmt fmt, const NumberLocale& locale) {
    return render(decimalText(value, 15), fmt, locale);
}

std::string format(int value, Fmt fmt, const NumberLocale& locale) {
    if (fmt == Fmt::General) return std::to_string(value);
    return render(decimalText(static_cast<double>(value), 15), fmt, locale);
}

}  // namespace velmora
