// Classification diagrams for data sets as data: what each axis plots (a function of a row's values record),
// the published boundaries and fields as exact vertices, the names as published, and the citation. One painter
// draws every description (the window, velmora-plot and printing); a new diagram is a new description.
//
// Coordinates. A Cartesian diagram's points are in its axes' units (x across, y up). A ternary diagram's points
// are percentages of its apices: x is the share of the right-hand apex and y the share of the top apex, the
// left-hand apex's share being 100 - x - y. That pair is an affine image of the equilateral triangle, so
// straight boundaries, fields and "inside" are the same in either; only the painter shears it.
//
// Curved boundaries. A segment of a path may be a polynomial y = c0 + c1 x + c2 x^2 + c3 x^3 of the diagram's
// coordinates between its two ends (Frost et al.'s MALI curves), instead of the straight line between them.
#pragma once

#include <array>
#include <cstddef>
#include <limits>
#include <string_view>
#include <vector>

#include "values.h"

namespace velmora {

enum class DiagramFrame { Cartesian, Ternary };

struct DiagramXY {
    double x = 0;
    double y = 0;
};

// A quantity a diagram plots for one row; NaN where the row has none (a failed step, a zero denominator).
using DiagramQuantity = double (*)(const ValuesRecord&);

struct DiagramCurve {
    std::array<double, 4> c{};  // y = c[0] + c[1] x + c[2] x^2 + c[3] x^3
    bool straight() const { return c[1] == 0 && c[2] == 0 && c[3] == 0 && c[0] == 0; }
};

// An open polyline, closed when its last point repeats the first. `curves` is empty (all straight) or has one
// entry per segment (points.size() - 1), a straight() entry for a straight segment.
struct DiagramPath {
    std::vector<DiagramXY> points;
    std::vector<DiagramCurve> curves;
};

struct DiagramLine {
    DiagramPath path;
    bool dashed = false;
    const char* name = "";  // the boundary's own name where the figure writes one ("Irvine & Baragar (1971)")
};

struct DiagramField {
    const char* id = "";    // stable identifier, lower case ("tholeiitic", "low-k")
    const char* name = "";  // as published
    const char* classValue = "";  // the text of the diagram's class column for a point in this field
    DiagramPath region;     // closed; empty where the figure names the area without closing it
    DiagramXY label;        // centre of the name, in diagram coordinates
    double angle = 0;       // degrees, counter-clockwise as seen on the picture
    std::vector<const char*> wrap;  // the name's lines, where it is written on more than one
};

struct DiagramAxis {
    const char* title = "";  // as printed, with its unit: "SiO2 (wt%)"
    double min = 0;           // the drawing frame
    double max = 0;
    std::vector<double> ticks;  // values that carry numbers
    DiagramQuantity value = nullptr;
};

struct DiagramApex {
    const char* label = "";  // as printed at the corner: "A", "F", "M"; "Al", "Fe + Ti", "Mg"
    DiagramQuantity value = nullptr;  // the apex's quantity, before the three are brought to 100
};

// The box a diagram's field regions are drawn in. An open side is not an end of the fields: they run on beyond
// it without limit, each boundary that reaches it continued (straight, or along its polynomial), and an edge
// lying on it counts as infinitely far; so every point beyond the box still has its field, as the class
// columns give one. A closed side ends the fields, its own border included: regions reach past it (to a vertex
// where a continued boundary is exact in decimals), and a point beyond it has no field. The default box is
// unlimited (nothing lies on it): regions are then plain polygons. A painter clips regions to the extent and
// its frame.
struct DiagramExtent {
    DiagramXY min{-std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    DiagramXY max{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
    bool openX = true;  // the left and right sides
    bool openY = true;  // the bottom and top
};

struct Diagram {
    const char* name = "";      // the command's --diagram value ("afm", "k2o-sio2")
    const char* title = "";     // the figure's title
    const char* citation = "";  // as the caption writes it ("Irvine & Baragar (1971)")
    DiagramFrame frame = DiagramFrame::Cartesian;
    DiagramAxis x, y;                  // Cartesian
    std::array<DiagramApex, 3> apex{};  // ternary: top, left, right
    std::vector<DiagramLine> lines;
    std::vector<DiagramField> fields;
    // The values-record column whose class the fields stand for (V::Count: none); the field of a point is then
    // that column's text, and the fields' `classValue`s are its values.
    V classColumn = V::Count;
    DiagramExtent extent;
    // The boundary rule: a point on a boundary belongs to the field below it (tieBelow; else above), and on a
    // boundary of constant x to the field on its right, the higher x (tieRight; else left).
    bool tieBelow = true;
    bool tieRight = true;
    const char* boundaryRule = "";  // that rule in words, for the documentation and the figure's notes
};

// Every diagram for data sets, in menu order.
const std::vector<const Diagram*>& diagrams();
// The diagram of that --diagram name, or nullptr.
const Diagram* diagramNamed(std::string_view name);

// Where a row falls on the diagram, in its coordinates; false where a quantity has no finite value (or, for a
// ternary diagram, the three do not make a positive sum or one is negative).
bool diagramPoint(const Diagram& d, const ValuesRecord& row, DiagramXY& out);

// Where three apex quantities (top, left, right) fall on a ternary diagram; false where they do not make a
// positive finite sum or one is negative. diagramPoint places ternary rows through it.
bool ternaryPoint(double top, double left, double right, DiagramXY& out);

// The field holding the point, or nullptr (a coordinate that is not finite, or beyond a closed side). A point
// on a boundary belongs to one field only, by the diagram's rule: the region of each field is cast through
// from the point along y (upward with tieBelow, downward without) with half-open x intervals (closed on the
// left with tieRight), so straight and polynomial edges count alike. Within the extent the fields do not
// overlap; where boundaries continued beyond it cross, the field listed first holds the point. Comparisons are
// exact on the decimal value of each coordinate's shortest text (exact_side.h).
const DiagramField* diagramFieldAt(const Diagram& d, DiagramXY p);

// Whether the region of field `index` of the diagram holds the point, by the rule above (whatever the fields
// listed before it hold).
bool diagramFieldHolds(const Diagram& d, std::size_t index, DiagramXY p);

// The class text of the field holding the point (its classValue), or nullptr.
const char* diagramClassAt(const Diagram& d, DiagramXY p);

}  // namespace velmora
