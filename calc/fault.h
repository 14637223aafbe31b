// Run-time arithmetic faults of a calculation. Every division by zero, overflow (including a value too large
// for a 32-bit float) and invalid operation throws CalcFault; the Calculate frame catches it once and takes
// its error exit. Nothing outside calc ever sees the exception.
#pragma once

#include <cfloat>
#include <cmath>
#include <stdexcept>
#include <string>

namespace velmora {

class CalcFault : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr const char* kDivisionByZero = "Division by zero";
inline constexpr const char* kOverflow = "Overflow";
inline constexpr const char* kInvalidCall = "Invalid procedure call or argument";

[[noreturn]] inline void fault(const char* what) { throw CalcFault(what); }

// A finite double, or the overflow fault.
inline double finite(double x) {
    if (!std::isfinite(x)) fault(kOverflow);
    return x;
}

// Rounds to a 32-bit float; a value beyond the float range is an overflow.
inline float f32(double x) {
    if (std::isnan(x)) fault(kOverflow);
    const float f = static_cast<float>(x);
    if (std::isinf(f)) fault(kOverflow);
    return f;
}

// a / b; x / 0 is a division by zero, 0 / 0 an overflow (the classic BASIC descriptions).
inline double fdiv(double a, double b) {
    if (b == 0.0) fault(a == 0.0 ? kOverflow : kDivisionByZero);
    return finite(a / b);
}

inline double fpow(double base, double exponent) {
    if (base < 0.0 && exponent != std::floor(exponent)) fault(kInvalidCall);
    if (base == 0.0 && exponent < 0.0) fault(kDivisionByZero);
    return finite(std::pow(base, exponent));
}

inline double flog(double x) {
    if (!(x > 0.0)) fault(kInvalidCall);
    return std::log(x);
}

inline double fexp(double x) { return finite(std::exp(x)); }

}  // namespace velmora
