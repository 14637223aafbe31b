// Which side of a boundary a point lies, exactly on the decimal values its coordinates are written with (the
// shortest text of each double: 0.808 is eight hundred and eight thousandths, not the binary value nearest it).
// The class columns of the values record and the diagrams' fields both decide through these, so that a point
// on a published boundary falls the same way in either.
#pragma once

#include <array>

namespace velmora {

// The sign of y - line(x) for the straight line through (ax, ay) and (bx, by), ax != bx.
int sideOfLine(double ax, double ay, double bx, double by, double x, double y);

// The sign of y - (c[0] + c[1] x + c[2] x^2 + c[3] x^3).
int sideOfPolynomial(const std::array<double, 4>& c, double x, double y);

}  // namespace velmora
