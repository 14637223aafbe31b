// A running sum advanced n times by the same one or two addends, bit for bit as the loop
//     repeat n times: x = x + a          or          repeat n times: x = (x + b) + c
// with every sum rounded to double, but in time that grows with the number of binades crossed rather than
// with n.
//
// Inside one binade of the double format (ulp u), with x a multiple of u and every sum of a step inside the
// same binade, x + b rounds to x plus a multiple of u that depends only on b and, in a tie, on the parity of
// x / u; the same holds for the second sum. So when the step from x and the step from x + u agree, the loop is
// an arithmetic sequence x, x + d, x + 2d, ... for as long as every sum of a step stays inside the binade
// (with a margin of a few ulps). Such runs are taken in one multiplication; everything else (zero, values
// crossing a binade edge, ties) is stepped one by one, exactly as the loop does.
#pragma once

#include <cstdint>

namespace velmora {

// x after n steps of x = x + a.
double RepeatedSum(double x, double a, std::int64_t n);
// x after n steps of x = (x + b) + c.
double RepeatedSum(double x, double b, double c, std::int64_t n);

}  // namespace velmora
