#include "tas_fields.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numeric>
#include <stdexcept>

#include "shortest_text.h"

namespace velmora {

namespace {

__extension__ typedef __int128 Int;

Int absInt(Int v) {
    return v < 0 ? -v : v;
}

Int gcdInt(Int a, Int b) {
    a = absInt(a);
    b = absInt(b);
    while (b != 0) {
        const Int t = a % b;
        a = b;
        b = t;
    }
    return a;
}

Int pow10(int n) {
    Int p = 1;
    while (n-- > 0) p *= 10;
    return p;
}

using Decimal = ShortestDecimal;

struct Term {
    Int m;
    int e;  // the term is m x 10^e
};

// The sign of a sum of terms m x 10^e, exactly. Terms are added from the largest exponent down; as soon as
// what is added so far outweighs everything still to come it decides the sign, so no product grows past the
// terms' own size (well inside 128 bits for the diagrams' coefficients and a point of 17 significant digits).
int signOfSum(std::array<Term, 3> t, int n) {
    std::sort(t.begin(), t.begin() + n, [](const Term& a, const Term& b) { return a.e > b.e; });
    Int acc = 0;
    int scale = 0;
    for (int i = 0; i < n; ++i) {
        if (acc == 0) {
            acc = t[i].m;
            scale = t[i].e;
            continue;
        }
        Int rest = 0;
        for (int j = i; j < n; ++j) rest += absInt(t[j].m);
        const int gap = scale - t[i].e;
        if (gap >= 38 || absInt(acc) > rest / pow10(gap)) return acc > 0 ? 1 : -1;
        acc = acc * pow10(gap) + t[i].m;
        scale = t[i].e;
    }
    return acc > 0 ? 1 : acc < 0 ? -1 : 0;
}

// A vertex in homogeneous coordinates: (x, y) = (X / W, Y / W), W > 0, in lowest terms.
struct Vertex {
    Int x, y, w;
};

Vertex reduce(Int x, Int y, Int w) {
    if (w < 0) {
        x = -x;
        y = -y;
        w = -w;
    }
    const Int g = gcdInt(gcdInt(x, y), w);
    if (g > 1) {
        x /= g;
        y /= g;
        w /= g;
    }
    return {x, y, w};
}

// A vertex given in thousandths, as the published coordinates are (48.065, 9.375).
Vertex published(double x, double y) {
    return reduce(static_cast<Int>(std::llround(x * 1000)), static_cast<Int>(std::llround(y * 1000)), 1000);
}

// The line through two vertices, l0 x + l1 y + l2 = 0, positive on the left of the direction a -> b.
struct Line {
    Int l0, l1, l2;
};

Line through(const Vertex& a, const Vertex& b) {
    Int l0 = a.y * b.w - a.w * b.y, l1 = a.w * b.x - a.x * b.w, l2 = a.x * b.y - a.y * b.x;
    const Int g = gcdInt(gcdInt(l0, l1), l2);
    if (g > 1) {
        l0 /= g;
        l1 /= g;
        l2 /= g;
    }
    return {l0, l1, l2};
}

Vertex meet(const Line& p, const Line& q) {
    return reduce(p.l1 * q.l2 - p.l2 * q.l1, p.l2 * q.l0 - p.l0 * q.l2, p.l0 * q.l1 - p.l1 * q.l0);
}

// The sign of (point's y) - (vertex's y).
int compareY(const Decimal& y, const Vertex& v) {
    return signOfSum({Term{v.w * y.m, y.e}, Term{-v.y, 0}, Term{0, 0}}, 2);
}

struct Edge {
    Vertex low, high;  // upwards
    Line line;         // positive on the left of low -> high
    // The same in doubles, for the test that decides all but the points next to the edge.
    double lowY = 0, highY = 0, l0 = 0, l1 = 0, l2 = 0;
};

// A point as a double, how far that double may lie from the decimal value it is reported with, and that
// decimal, read only when the double cannot decide.
class Point {
public:
    template <typename T>
    Point(T x, T y) : x_(x), y_(y) {
        // The shortest text of a float (double) reads back to it: the two differ by at most half its last
        // place.
        constexpr double rel = sizeof(T) == sizeof(float) ? 0x1p-23 : 0x1p-52;
        constexpr double tiny = sizeof(T) == sizeof(float) ? 1e-44 : 1e-320;
        ex_ = std::fabs(x_) * rel + tiny;
        ey_ = std::fabs(y_) * rel + tiny;
        finite_ = std::isfinite(x) && std::isfinite(y);
        if constexpr (sizeof(T) == sizeof(float)) {
            read_ = [](double v) { return shortestDecimal(static_cast<float>(v)); };
        } else {
            read_ = [](double v) { return shortestDecimal(v); };
        }
    }
    bool finite() const { return finite_; }
    double x() const { return x_; }
    double y() const { return y_; }
    double ex() const { return ex_; }
    double ey() const { return ey_; }
    const Decimal& dx() {
        if (!readX_) dx_ = read_(x_), readX_ = true;
        return dx_;
    }
    const Decimal& dy() {
        if (!readY_) dy_ = read_(y_), readY_ = true;
        return dy_;
    }

private:
    double x_, y_, ex_ = 0, ey_ = 0;
    bool finite_ = false, readX_ = false, readY_ = false;
    Decimal dx_, dy_;
    Decimal (*read_)(double) = nullptr;
};

// The sign of (point's y) - (vertex's y), decided in doubles where the margin allows.
int compareY(Point& p, double vy, const Vertex& v) {
    const double d = p.y() - vy, bound = 2 * (p.ey() + 1e-15 * std::fabs(vy));
    if (d > bound) return 1;
    if (d < -bound) return -1;
    return compareY(p.dy(), v);
}

int sideOf(Point& p, const Edge& e) {
    const double a = e.l0 * p.x(), b = e.l1 * p.y();
    const double s = a + b + e.l2;
    const double bound = 2 * (std::fabs(e.l0) * p.ex() + std::fabs(e.l1) * p.ey() +
                              1e-14 * (std::fabs(a) + std::fabs(b) + std::fabs(e.l2)));
    if (s > bound) return 1;
    if (s < -bound) return -1;
    const Decimal &x = p.dx(), &y = p.dy();
    return signOfSum({Term{e.line.l0 * x.m, x.e}, Term{e.line.l1 * y.m, y.e}, Term{e.line.l2, 0}}, 3);
}

struct Region {
    std::vector<Edge> edges;
    // The polygon's bounds, in doubles: a point clearly beyond them is outside without a look at the edges.
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    bool empty() const { return edges.empty(); }
};

Region regionOf(const std::vector<Vertex>& polygon) {
    Region r;
    const std::size_t n = polygon.size();
    r.minX = r.minY = 1e300;
    r.maxX = r.maxY = -1e300;
    for (const Vertex& v : polygon) {
        const double x = static_cast<double>(v.x) / static_cast<double>(v.w);
        const double y = static_cast<double>(v.y) / static_cast<double>(v.w);
        r.minX = std::min(r.minX, x);
        r.maxX = std::max(r.maxX, x);
        r.minY = std::min(r.minY, y);
        r.maxY = std::max(r.maxY, y);
    }
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        Vertex a = polygon[j], b = polygon[i];
        // y / w compared across the two vertices: a.y b.w against b.y a.w
        const Int ay = a.y * b.w, by = b.y * a.w;
        if (ay == by) continue;  // horizontal: never crossed by the ray
        if (ay > by) std::swap(a, b);
        Edge e{a, b, through(a, b)};
        e.lowY = static_cast<double>(a.y) / static_cast<double>(a.w);
        e.highY = static_cast<double>(b.y) / static_cast<double>(b.w);
        e.l0 = static_cast<double>(e.line.l0);
        e.l1 = static_cast<double>(e.line.l1);
        e.l2 = static_cast<double>(e.line.l2);
        r.edges.push_back(e);
    }
    for (const Edge& e : r.edges)
        for (Int c : {e.line.l0, e.line.l1, e.line.l2, e.low.y, e.low.w, e.high.y, e.high.w})
            if (absInt(c) > pow10(18)) throw std::logic_error("TAS field coefficients out of range");
    return r;
}

// Crossing test with the ray towards higher silica. An edge counts when the point's alkali lies in its
// half-open span [low, high) and the point lies strictly to its low-silica side; taken together this is the
// test of the point moved by an infinitesimal step towards higher silica and then an even smaller one
// upwards, so a point on a shared edge or vertex lands in exactly one of the fields that meet there.
bool inside(const Region& region, Point& p) {
    const double mx = 2 * p.ex() + 1e-12 * std::fabs(region.maxX),
                 my = 2 * p.ey() + 1e-12 * std::fabs(region.maxY);
    if (p.x() < region.minX - mx - 1e-12 * std::fabs(region.minX) || p.x() > region.maxX + mx ||
        p.y() < region.minY - my - 1e-12 * std::fabs(region.minY) || p.y() > region.maxY + my)
        return false;
    bool in = false;
    for (const Edge& e : region.edges) {
        if (compareY(p, e.lowY, e.low) < 0 || compareY(p, e.highY, e.high) >= 0) continue;
        if (sideOf(p, e) > 0) in = !in;  // the edge passes on the high-silica side of the point
    }
    return in;
}

// For each whole silica band [k, k + 1), k = 0 .. 100, the regions (in their order) whose bounds come within
// 1 of it: a point of the band, uncertain by far less than 1, can only lie in these.
using Bands = std::array<std::vector<std::uint8_t>, 101>;

struct Regions {
    std::vector<Region> leBas, cox;
    Bands leBasBands, coxBands;
};

Bands bandsOf(const std::vector<Region>& rs) {
    if (rs.size() > 255) throw std::logic_error("too many TAS fields for the silica bands");
    Bands bands;
    for (std::size_t k = 0; k < bands.size(); ++k)
        for (std::size_t i = 0; i < rs.size(); ++i)
            if (!rs[i].empty() && rs[i].minX - 1 <= static_cast<double>(k + 1) &&
                rs[i].maxX + 1 >= static_cast<double>(k))
                bands[k].push_back(static_cast<std::uint8_t>(i));
    return bands;
}

// The Le Bas fields closed beyond the frame. The open fields run to a closure far outside the composition
// limits (SiO2 and alkali 200), which are checked on their own: the closure is never a boundary a point can
// sit on.
std::vector<Region> leBasRegions() {
    const TasLayoutData& d = tasLayoutData(TasLayout::LeBas);
    const Vertex phT1 = published(57.6, 11.7), phT2 = published(61, 13.5), uPh = published(52.5, 14);
    const Vertex t69 = published(69, 8), t69b = published(69, 13);
    // Phonolite / trachyte continued to the 69 % SiO2 line; phonolite / foidite continued to SiO2 0.
    const Vertex p = meet(through(phT1, phT2), through(t69, t69b));
    const Vertex q = meet(through(phT1, uPh), through(published(0, 0), published(0, 1)));
    const double far = 200;
    std::vector<Region> out;
    for (const TasField& f : d.fields) {
        const std::string_view id = f.id;
        std::vector<Vertex> v;
        if (id == "R") {
            v = {t69, published(77, 0), published(far, 0), published(far, far), published(69, far)};
        } else if (id == "T") {
            v = {published(63, 7), phT1, phT2, p, t69};
        } else if (id == "Ph") {
            v = {uPh, phT1, phT2, p, published(69, far), published(0, far), q};
        } else if (id == "F") {
            v = {published(0, 0),
                 published(41, 0),
                 published(41, 3),
                 published(41, 7),
                 published(45, 9.4),
                 published(48.4, 11.5),
                 uPh,
                 q};
        } else {
            for (const TasXY& xy : f.polygon) v.push_back(published(xy.x, xy.y));
        }
        out.push_back(regionOf(v));
    }
    return out;
}

const Regions& regions() {
    static const Regions r = [] {
        Regions k;
        k.leBas = leBasRegions();
        for (const TasField& f : tasLayoutData(TasLayout::Cox).fields) {
            std::vector<Vertex> v;
            for (const TasXY& xy : f.polygon) v.push_back(published(xy.x, xy.y));
            k.cox.push_back(v.empty() ? Region{} : regionOf(v));
        }
        k.leBasBands = bandsOf(k.leBas);
        k.coxBands = bandsOf(k.cox);
        return k;
    }();
    return r;
}

// Within the composition limits: 0 <= SiO2 <= 100 and 0 <= Na2O + K2O <= 100.
bool withinLimits(Point& p) {
    if (!p.finite() || p.x() < 0 || p.y() < 0) return false;  // a decimal and its double share their sign
    auto atMost100 = [](double v, double err, auto decimal) {
        if (v < 100 - 2 * err) return true;
        if (v > 100 + 2 * err) return false;
        const Decimal& d = decimal();
        return d.ok && signOfSum({Term{d.m, d.e}, Term{-100, 0}, Term{0, 0}}, 2) <= 0;
    };
    return atMost100(p.x(), p.ex(), [&]() -> const Decimal& { return p.dx(); }) &&
           atMost100(p.y(), p.ey(), [&]() -> const Decimal& { return p.dy(); });
}

const std::vector<Region>& regionsOf(TasLayout layout) {
    return layout == TasLayout::Cox ? regions().cox : regions().leBas;
}

const TasField* fieldAt(TasLayout layout, Point p) {
    if (!withinLimits(p)) return nullptr;  // 0 <= x, and x at most a hair above 100
    const Regions& all = regions();
    const bool cox = layout == TasLayout::Cox;
    const std::vector<Region>& rs = cox ? all.cox : all.leBas;
    const Bands& bands = cox ? all.coxBands : all.leBasBands;
    const std::vector<TasField>& fields = tasLayoutData(layout).fields;
    for (std::uint8_t i : bands[std::min<std::size_t>(static_cast<std::size_t>(p.x()), 100)])
        if (inside(rs[i], p)) return &fields[i];
    return nullptr;
}

}  // namespace

const TasField* tasFieldAt(TasLayout layout, float silica, float totalAlkali) {
    return fieldAt(layout, Point(silica, totalAlkali));
}

const TasField* tasFieldAt(TasLayout layout, double silica, double totalAlkali) {
    return fieldAt(layout, Point(silica, totalAlkali));
}

bool tasFieldContains(TasLayout layout, std::size_t index, double silica, double totalAlkali) {
    Point p(silica, totalAlkali);
    const std::vector<Region>& rs = regionsOf(layout);
    if (!withinLimits(p) || index >= rs.size() || rs[index].empty()) return false;
    return inside(rs[index], p);
}

}  // namespace velmora
