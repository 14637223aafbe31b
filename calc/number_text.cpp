#include "number_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace velmora {

namespace {

bool isBlank(char ch) { return ch == ' ' || ch == '\t'; }
bool isDigit(char ch) { return ch >= '0' && ch <= '9'; }

// The parts of the longest leading text that has the shape of a number:
// blanks, sign, digits, separator, digits, exponent letter, sign, digits, blanks.
struct NumberShape {
    bool negative = false;
    std::string_view intDigits;
    std::string_view fracDigits;
    std::string_view expDigits;  // empty when no exponent digit follows the letter
    bool expNegative = false;
};

NumberShape scanShape(std::string_view s, char decimal) {
    NumberShape shape;
    std::size_t i = 0;
    while (i < s.size() && isBlank(s[i])) ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) shape.negative = s[i++] == '-';
    std::size_t start = i;
    while (i < s.size() && isDigit(s[i])) ++i;
    shape.intDigits = s.substr(start, i - start);
    if (i < s.size() && s[i] == decimal) {
        start = ++i;
        while (i < s.size() && isDigit(s[i])) ++i;
        shape.fracDigits = s.substr(start, i - start);
    }
    if (shape.intDigits.empty() && shape.fracDigits.empty()) return shape;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t j = i + 1;
        bool expNegative = false;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) expNegative = s[j++] == '-';
        start = j;
        while (j < s.size() && isDigit(s[j])) ++j;
        if (j > start) {
            shape.expDigits = s.substr(start, j - start);
            shape.expNegative = expNegative;
        }
    }
    // Trailing blanks and anything after them never change the value of the longest reading prefix.
    return shape;
}

// Mantissa digits of a prefix: the first `count` of int digits followed by fraction digits.
class Mantissa {
public:
    Mantissa(std::string_view intDigits, std::string_view fracDigits) : int_(intDigits), frac_(fracDigits) {
        firstNonzero_ = npos;
        for (std::size_t k = 0; k < size(); ++k)
            if (at(k) != '0') {
                firstNonzero_ = k;
                break;
            }
        // The first nonzero digit beyond the kept significant digits marks an inexact (sticky) tail.
        stickyFrom_ = npos;
        if (firstNonzero_ != npos)
            for (std::size_t k = firstNonzero_ + kKept; k < size(); ++k)
                if (at(k) != '0') {
                    stickyFrom_ = k;
                    break;
                }
    }

    std::size_t size() const { return int_.size() + frac_.size(); }
    char at(std::size_t k) const { return k < int_.size() ? int_[k] : frac_[k - int_.size()]; }

    // Value of the first `count` digits times 10^exp10, rounded to double then to float. Returns false when the
    // float overflows.
    bool value(std::size_t count, long exp10, bool negative, float& out) const {
        if (firstNonzero_ == npos || firstNonzero_ >= count) {
            out = negative ? -0.0f : 0.0f;
            return true;
        }
        const long intCount = static_cast<long>(std::min(count, int_.size()));
        // Fast route (Clinger 1990): up to 15 significant digits form an integer that a double holds exactly,
        // and one multiplication or division by an exact power of ten up to 10^22 rounds correctly.
        if (count - firstNonzero_ <= 15) {
            const long k = intCount - static_cast<long>(count) + exp10;
            if (k >= -22 && k <= 22) {
                std::uint64_t digits = 0;
                for (std::size_t i = firstNonzero_; i < count; ++i) digits = digits * 10 + static_cast<unsigned>(at(i) - '0');
                static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                    1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                    1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
                const double d = static_cast<double>(digits);
                const double v = k >= 0 ? d * kPow10[k] : d / kPow10[-k];
                const float f = static_cast<float>(negative ? -v : v);
                if (std::isinf(f)) return false;
                out = f;
                return true;
            }
        }
        // Decimal exponent of the leading significant digit.
        const long lead = intCount - 1 - static_cast<long>(firstNonzero_) + exp10;
        if (lead > 40) return false;
        if (lead < -400) {
            out = negative ? -0.0f : 0.0f;
            return true;
        }
        std::string text;
        text.reserve(kKept + 16);
        const std::size_t end = std::min(count, firstNonzero_ + kKept);
        text.push_back(at(firstNonzero_));
        text.push_back('.');
        for (std::size_t k = firstNonzero_ + 1; k < end; ++k) text.push_back(at(k));
        if (stickyFrom_ != npos && stickyFrom_ < count) text.push_back('1');
        text.push_back('e');
        text += std::to_string(lead);
        double d = 0;
        std::from_chars(text.data(), text.data() + text.size(), d);
        const float f = static_cast<float>(negative ? -d : d);
        if (std::isinf(f)) return false;
        out = f;
        return true;
    }

private:
    // Enough significant digits to round any decimal correctly to double, with a sticky digit for the rest.
    static constexpr std::size_t kKept = 800;
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);
    std::string_view int_, frac_;
    std::size_t firstNonzero_, stickyFrom_;
};

long exponentOfPrefix(std::string_view digits, std::size_t count, bool negative) {
    long e = 0;
    for (std::size_t k = 0; k < count; ++k) {
        e = e * 10 + (digits[k] - '0');
        if (e > 1'000'000'000L) {
            e = 1'000'000'000L;
            break;
        }
    }
    return negative ? -e : e;
}

}  // namespace

// Every prefix of the text that reads as a number is one of: the first j mantissa digits (j = 1..J), or the
// whole mantissa with the first k exponent digits (k = 1..K); trailing blanks and a lone separator after a
// digit repeat the value before them. Along each of these two runs the magnitude is monotone, so the longest
// prefix whose value fits a float is found by a binary search on each run instead of converting every prefix.
namespace {

// The common case, a plain decimal such as "50.06" or "-0.270" with at most 2^24 as its digits: the float nearest
// n / 10^k is one correctly rounded float division of two exact floats. False for anything else.
bool plainDecimal(std::string_view text, char decimal, float& out) {
    static constexpr float kPow10f[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
    const char* p = text.data();
    const char* const end = p + text.size();
    const bool negative = p != end && *p == '-';
    if (negative) ++p;
    // Whole digits, then after one decimal mark the decimals: a loop each, so that a digit costs a compare
    // and a multiply-add.
    std::uint64_t n = 0;
    const char* const first = p;
    while (p != end && static_cast<unsigned char>(*p - '0') < 10)
        n = n * 10 + static_cast<unsigned char>(*p++ - '0');
    const std::ptrdiff_t whole = p - first;
    std::ptrdiff_t decimals = -1;
    if (p != end && *p == decimal) {
        const char* const mark = ++p;
        while (p != end && static_cast<unsigned char>(*p - '0') < 10)
            n = n * 10 + static_cast<unsigned char>(*p++ - '0');
        decimals = p - mark;
    }
    const std::ptrdiff_t digits = whole + (decimals < 0 ? 0 : decimals);
    // Over 12 digits (n may have wrapped) the careful path reads the text.
    if (p != end || digits == 0 || digits > 12 || n > (std::uint64_t{1} << 24) || decimals > 10 ||
        (negative && n == 0))
        return false;
    const float v = static_cast<float>(n) / kPow10f[decimals < 0 ? 0 : decimals];
    out = negative ? -v : v;
    return true;
}

}  // namespace

float NumberFromText(std::string_view text, const NumberLocale& locale) {
    if (float v; plainDecimal(text, locale.decimal, v)) return v;
    if (text.empty() || text == "False") return 0.0f;
    if (text == "True") return 1.0f;
    const NumberShape shape = scanShape(text, locale.decimal);
    const Mantissa mantissa(shape.intDigits, shape.fracDigits);
    const std::size_t digits = mantissa.size();
    if (digits == 0) return 0.0f;
    float out = 0.0f;

    if (!shape.expDigits.empty()) {
        const std::size_t k = shape.expDigits.size();
        auto fitsWith = [&](std::size_t n, float& v) {
            return mantissa.value(digits, exponentOfPrefix(shape.expDigits, n, shape.expNegative), shape.negative,
                                  v);
        };
        if (fitsWith(k, out)) return out;
        if (!shape.expNegative) {
            // Shorter positive exponents give smaller values: the fitting ones form a prefix of 1..k.
            std::size_t lo = 0, hi = k;  // fits(lo) known true (lo = 0 means "no exponent digit yet")
            while (hi - lo > 1) {
                const std::size_t mid = lo + (hi - lo) / 2;
                float v;
                if (fitsWith(mid, v)) lo = mid;
                else hi = mid;
            }
            if (lo > 0 && fitsWith(lo, out)) return out;
        }
    }
    if (mantissa.value(digits, 0, shape.negative, out)) return out;
    std::size_t lo = 0, hi = digits;
    while (hi - lo > 1) {
        const std::size_t mid = lo + (hi - lo) / 2;
        float v;
        if (mantissa.value(mid, 0, shape.negative, v)) lo = mid;
        else hi = mid;
    }
    if (lo > 0 && mantissa.value(lo, 0, shape.negative, out)) return out;
    return 0.0f;
}

double LeadingNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    const std::size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < text.size() && isDigit(text[i])) ++i, ++digits;
    if (i < text.size() && text[i] == '.')
        for (++i; i < text.size() && isDigit(text[i]); ++i) ++digits;
    if (digits == 0) return 0;
    std::string number(text.substr(start, i - start));
    if (number[0] == '+') number.erase(0, 1);
    if (number.back() == '.') number.pop_back();
    double value = 0;
    const auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    return ec == std::errc() ? value : 0.0;
}

}  // namespace velmora
