#include "diagram.h"

#include <algorithm>
#include <cmath>

#include "diagram_set.h"
#include "exact_side.h"

namespace velmora {

const std::vector<const Diagram*>& diagrams() {
    static const std::vector<const Diagram*> all = {&afmDiagram(),      &k2oSilicaDiagram(), &shandDiagram(),
                                                    &frostFeDiagram(),  &frostMaliDiagram(), &r1r2Diagram(),
                                                    &jensenDiagram()};
    return all;
}

const Diagram* diagramNamed(std::string_view name) {
    for (const Diagram* d : diagrams())
        if (name == d->name) return d;
    return nullptr;
}

bool ternaryPoint(double top, double left, double right, DiagramXY& out) {
    // Summed left, top, right: the order the class columns sum A + F + M in, so that both land on one point.
    const double sum = left + top + right;
    if (!(sum > 0) || !std::isfinite(sum) || top < 0 || left < 0 || right < 0) return false;
    out = {100 * right / sum, 100 * top / sum};
    return std::isfinite(out.x) && std::isfinite(out.y);
}

bool diagramPoint(const Diagram& d, const ValuesRecord& row, DiagramXY& out) {
    if (d.frame == DiagramFrame::Ternary) {
        for (const DiagramApex& a : d.apex)
            if (!a.value) return false;
        return ternaryPoint(d.apex[0].value(row), d.apex[1].value(row), d.apex[2].value(row), out);
    }
    if (!d.x.value || !d.y.value) return false;
    out = {d.x.value(row), d.y.value(row)};
    return std::isfinite(out.x) && std::isfinite(out.y);
}

namespace {

// Whether the region's edge from a to b counts for the cast from p: p's x within the edge's x interval, and
// the edge on the cast's side of p (above or through it, casting upward; below or through it, downward).
bool edgeCounts(const Diagram& d, DiagramXY a, DiagramXY b, const DiagramCurve* curve, DiagramXY p) {
    if (a.x == b.x) return false;  // constant x: the half-open intervals of its neighbours decide
    const DiagramExtent& e = d.extent;
    const double lo = std::min(a.x, b.x), hi = std::max(a.x, b.x);
    // The interval half-open (closed on the tie side); an end on an open side runs on without limit.
    const bool loOpen = e.openX && lo == e.min.x, hiOpen = e.openX && hi == e.max.x;
    if (!loOpen && (d.tieRight ? p.x < lo : p.x <= lo)) return false;
    if (!hiOpen && (d.tieRight ? p.x >= hi : p.x > hi)) return false;

    // Where the edge is at p's x: +1 above p, 0 through it, -1 below.
    int edge;
    if (a.y == b.y && e.openY && a.y == e.max.y)
        edge = 1;
    else if (a.y == b.y && e.openY && a.y == e.min.y)
        edge = -1;
    else if (curve && !curve->straight())
        edge = -sideOfPolynomial(curve->c, p.x, p.y);
    else
        edge = -sideOfLine(a.x, a.y, b.x, b.y, p.x, p.y);
    return d.tieBelow ? edge >= 0 : edge <= 0;
}

bool regionHolds(const Diagram& d, const DiagramPath& region, DiagramXY p) {
    const auto& pts = region.points;
    if (pts.size() < 4) return false;
    const bool curved = region.curves.size() + 1 == pts.size();
    bool inside = false;
    for (std::size_t i = 0; i + 1 < pts.size(); ++i)
        if (edgeCounts(d, pts[i], pts[i + 1], curved ? &region.curves[i] : nullptr, p)) inside = !inside;
    return inside;
}

}  // namespace

bool diagramFieldHolds(const Diagram& d, std::size_t index, DiagramXY p) {
    if (index >= d.fields.size() || !std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    const DiagramExtent& e = d.extent;
    if (!e.openX && (p.x < e.min.x || p.x > e.max.x)) return false;
    if (!e.openY && (p.y < e.min.y || p.y > e.max.y)) return false;
    return regionHolds(d, d.fields[index].region, p);
}

const DiagramField* diagramFieldAt(const Diagram& d, DiagramXY p) {
    for (std::size_t i = 0; i < d.fields.size(); ++i)
        if (diagramFieldHolds(d, i, p)) return &d.fields[i];
    return nullptr;
}

const char* diagramClassAt(const Diagram& d, DiagramXY p) {
    const DiagramField* f = diagramFieldAt(d, p);
    return f ? f->classValue : nullptr;
}

}  // namespace velmora
