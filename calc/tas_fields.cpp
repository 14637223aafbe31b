#include "tas_fields.h"

namespace velmora {

namespace {

// Crossing test with the ray towards higher silica. An edge counts when the point's alkali lies in its half-open
// span [low, high) and the point lies strictly to its low-silica side; taken together this is the test of the
// point moved by an infinitesimal step towards higher silica and then an even smaller one upwards, so a point
// on a shared edge or vertex lands in exactly one of the fields that meet there.
bool inside(const std::vector<TasXY>& polygon, double x, double y) {
    bool in = false;
    const std::size_t n = polygon.size();
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        TasXY a = polygon[j], b = polygon[i];
        if ((a.y <= y) == (b.y <= y)) continue;  // horizontal, or entirely above or below
        if (a.y > b.y) std::swap(a, b);          // upwards
        const double side = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
        if (side > 0) in = !in;  // the edge passes on the high-silica side of the point
    }
    return in;
}

}  // namespace

bool tasFieldContains(const TasField& field, double silica, double totalAlkali) {
    return !field.polygon.empty() && inside(field.polygon, silica, totalAlkali);
}

const TasField* tasFieldAt(TasLayout layout, double silica, double totalAlkali) {
    for (const TasField& f : tasLayoutData(layout).fields)
        if (tasFieldContains(f, silica, totalAlkali)) return &f;
    return nullptr;
}

}  // namespace velmora
