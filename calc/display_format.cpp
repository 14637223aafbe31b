#include "display_format.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

#include "fault.h"

namespace velmora {

namespace {

// A value as decimal digits d0 d1 ... with d0 weighing 10^exp10.
struct DecimalText {
    bool negative = false;
    std::string digits;
    int exp10 = 0;
};

DecimalText decimalText(double value, int significant) {
    if (!std::isfinite(value)) fault(kOverflow);
    // The digits of printf's "%.*e" (the exactly rounded decimal expansion), at a fraction of its cost.
    char buf[64];
    *std::to_chars(buf, buf + sizeof buf - 1, value, std::chars_format::scientific, significant - 1).ptr = '\0';
    DecimalText t;
    const char* p = buf;
    if (*p == '-') {
        t.negative = true;
        ++p;
    }
    for (; *p && *p != 'e'; ++p)
        if (*p != '.') t.digits.push_back(*p);
    if (*p == 'e') t.exp10 = std::atoi(p + 1);
    return t;
}

// Adds one to a string of decimal digits; returns true when it grew a digit ("999" -> "1000").
bool increment(std::string& digits) {
    for (std::size_t i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return false;
        }
        digits[i] = '0';
    }
    digits.insert(digits.begin(), '1');
    return true;
}

bool allZero(const std::string& digits) { return digits.find_first_not_of('0') == std::string::npos; }

std::string group(const std::string& intDigits, char separator) {
    std::string out;
    const std::size_t n = intDigits.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) out.push_back(separator);
        out.push_back(intDigits[i]);
    }
    return out;
}

// Rounds the text to `places` decimals, half away from zero.
std::string fixed(const DecimalText& t, int places, bool grouped, const NumberLocale& locale) {
    // Digits of |value| x 10^places that weigh at least 1.
    const int kept = t.exp10 + places + 1;
    std::string scaled;
    char firstDropped = '0';
    if (kept >= static_cast<int>(t.digits.size())) {
        scaled = t.digits + std::string(static_cast<std::size_t>(kept) - t.digits.size(), '0');
    } else if (kept <= 0) {
        scaled = "0";
        firstDropped = kept == 0 ? t.digits[0] : '0';
    } else {
        scaled = t.digits.substr(0, static_cast<std::size_t>(kept));
        firstDropped = t.digits[static_cast<std::size_t>(kept)];
    }
    if (firstDropped >= '5') increment(scaled);
    if (scaled.size() < static_cast<std::size_t>(places) + 1)
        scaled.insert(0, static_cast<std::size_t>(places) + 1 - scaled.size(), '0');
    std::string intPart = scaled.substr(0, scaled.size() - static_cast<std::size_t>(places));
    const std::size_t nz = intPart.find_first_not_of('0');
    intPart = nz == std::string::npos ? "0" : intPart.substr(nz);
    std::string out = (t.negative && !allZero(scaled)) ? "-" : "";
    out += grouped ? group(intPart, locale.group) : intPart;
    if (places > 0) {
        out.push_back(locale.decimal);
        out += scaled.substr(scaled.size() - static_cast<std::size_t>(places));
    }
    return out;
}

// Mantissa with `places` decimals and a signed exponent of at least two digits, half away from zero.
std::string scientific(const DecimalText& t, int places, const NumberLocale& locale) {
    std::string mant;
    int exp10 = t.exp10;
    if (allZero(t.digits)) {
        mant = std::string(static_cast<std::size_t>(places) + 1, '0');
        exp10 = 0;
    } else {
        const std::size_t keep = static_cast<std::size_t>(places) + 1;
        mant = t.digits.substr(0, keep);
        if (mant.size() < keep) mant.append(keep - mant.size(), '0');
        if (t.digits.size() > keep && t.digits[keep] >= '5' && increment(mant)) {
            mant.pop_back();
            ++exp10;
        }
    }
    std::string out = (t.negative && !allZero(mant)) ? "-" : "";
    out.push_back(mant[0]);
    if (places > 0) {
        out.push_back(locale.decimal);
        out += mant.substr(1);
    }
    out.push_back('E');
    out.push_back(exp10 < 0 ? '-' : '+');
    const std::string e = std::to_string(std::abs(exp10));
    if (e.size() < 2) out.push_back('0');
    out += e;
    return out;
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
