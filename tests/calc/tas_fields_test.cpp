// TAS fields: every published vertex and every boundary of both diagrams placed exactly on its decimal value
// (a point on a boundary belongs to the higher-silica side, on a boundary of constant alkali to the field
// above), the fields beyond the frame, and that the fields tile each diagram without overlap.
#include "tas_fields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

namespace velmora {
namespace {

std::string fieldName(TasLayout layout, double silica, double alkali) {
    const TasField* f = tasFieldAt(layout, silica, alkali);
    return f ? f->name : "";
}

std::string fieldName(TasLayout layout, float silica, float alkali) {
    const TasField* f = tasFieldAt(layout, silica, alkali);
    return f ? f->name : "";
}

constexpr TasLayout L = TasLayout::LeBas, C = TasLayout::Cox;

// Every vertex of Le Bas et al. (1986), some points on each boundary, the fields beyond the frame and the
// composition limits, and points of the Cox diagram; worked by hand from the published diagrams.
TEST(TasFields, VerticesAndBoundaries) {
    struct Case {
        TasLayout layout;
        double silica, alkali;
        const char* field;
    } cases[] = {
        // the published vertices of Le Bas et al. (1986)
        {L, 41, 0, "picro-basalt"},
        {L, 41, 3, "tephrite or basanite"},  // above picro-basalt's top
        {L, 41, 7, "tephrite or basanite"},
        {L, 45, 0, "basalt"},
        {L, 45, 3, "basalt"},
        {L, 45, 5, "trachybasalt"},
        {L, 45, 9.4, "phonotephrite"},
        {L, 48.4, 11.5, "tephriphonolite"},
        {L, 49.4, 7.3, "basaltic trachyandesite"},
        {L, 52, 0, "basaltic andesite"},
        {L, 52, 5, "basaltic andesite"},  // under the sloping edge 52,5 - 57,5.9
        {L, 52.5, 14, "phonolite"},
        {L, 53, 9.3, "trachyandesite"},
        {L, 57, 0, "andesite"},
        {L, 57, 5.9, "andesite"},
        {L, 57.6, 11.7, "trachyte or trachydacite"},
        {L, 61, 13.5, "trachyte or trachydacite"},
        {L, 63, 0, "dacite"},
        {L, 63, 7, "dacite"},
        {L, 69, 8, "rhyolite"},
        {L, 69, 13, "rhyolite"},
        {L, 77, 0, "rhyolite"},
        // on boundaries of constant silica: the higher-silica side
        {L, 52, 2, "basaltic andesite"},
        {L, 51.999, 2, "basalt"},
        {L, 45, 2, "basalt"},
        {L, 41, 1, "picro-basalt"},
        {L, 40.999, 1, "foidite"},
        {L, 41, 5, "tephrite or basanite"},
        {L, 69, 10, "rhyolite"},
        {L, 68.999, 10, "trachyte or trachydacite"},
        // on boundaries of constant alkali: the field above
        {L, 48, 5, "trachybasalt"},
        {L, 48, 4.999, "basalt"},
        {L, 43, 3, "tephrite or basanite"},
        // on sloping boundaries, in exact decimals: the higher-silica side
        {L, 69.2, 7.8, "rhyolite"},  // dacite / rhyolite, SiO2 + alkali = 77
        {L, 73, 4, "rhyolite"},
        {L, 60, 6.45, "andesite"},  // andesite / trachyandesite (57,5.9 - 63,7): rising, so below
        {L, 50.7, 6.15, "basaltic trachyandesite"},  // trachybasalt / basaltic trachyandesite
        {L, 47.2, 6.15, "trachybasalt"},             // tephrite-basanite / trachybasalt (45,5 - 49.4,7.3)
        {L, 43, 8.2, "tephrite or basanite"},        // foidite / tephrite-basanite (41,7 - 45,9.4)
        {L, 46.7, 10.45, "phonotephrite"},           // foidite / phonotephrite
        {L, 55.05, 12.85, "phonolite"},              // tephriphonolite / phonolite
        // beyond the frame: the open fields run on to the composition limits
        {L, 79.03, 5, "rhyolite"},
        {L, 64.4, 15.3, "trachyte or trachydacite"},  // on phonolite / trachyte continued
        {L, 67.8, 17.1, "trachyte or trachydacite"},
        {L, 68, 17.5, "phonolite"},
        {L, 60, 20, "phonolite"},
        {L, 69, 20, "rhyolite"},
        {L, 70, 30, "rhyolite"},
        {L, 47.4, 16.3, "phonolite"},  // on phonolite / foidite continued
        {L, 42.3, 18.6, "phonolite"},
        {L, 42.3, 18.599, "foidite"},
        {L, 30, 17, "foidite"},
        {L, 20, 2, "foidite"},
        // the composition limits, edges included
        {L, 0, 0, "foidite"},
        {L, 100, 0, "rhyolite"},
        {L, 0, 100, "phonolite"},
        {L, 100, 100, "rhyolite"},
        {L, 100.001, 5, ""},
        {L, 60, -0.001, ""},
        {L, 60, 100.001, ""},
        {L, -0.001, 5, ""},
        // far from the diagrams' scale, still exact
        {L, 77, 1e-30, "rhyolite"},  // just above the dacite / rhyolite line's end
        {L, 76.9999, 1e-30, "dacite"},
        {L, 1e-30, 1e-30, "foidite"},
        {L, 41, 1e-38, "picro-basalt"},
        {L, 1e30, 5, ""},
        {L, 60, std::numeric_limits<double>::infinity(), ""},
        {L, std::numeric_limits<double>::quiet_NaN(), 5, ""},
        // Cox, Bell & Pankhurst (1979)
        {C, 48.3, 3.9, "Basalts"},
        {C, 52, 3, "Basaltic Andesites"},  // on basalts / basaltic andesites
        {C, 52, 5.6, "Trachyandesites"},
        {C, 70.5, 8.4, "Rhyolites"},
        {C, 39.6, 6.9, "Nephelinites"},
        {C, 41, 3, "Basalts"},  // the vertex between the basalts' two edges
        {C, 75, 8.5, ""},       // the rhyolite tip: beyond the envelope's right edge
        {C, 60, 1, ""},         // below the envelope
        {C, 45, 1.5, ""},       // picrites: named, but no closed field
        {C, 30, 5, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.silica) + ", " + std::to_string(c.alkali));
        EXPECT_EQ(fieldName(c.layout, c.silica, c.alkali), c.field);
        // A float reported with the same shortest text is placed on the same decimal.
        EXPECT_EQ(fieldName(c.layout, static_cast<float>(c.silica), static_cast<float>(c.alkali)), c.field);
    }
}

// A decimal text in thousandths / 10: n = 480651 gives "48.0651".
double decimal(long n, std::string& text) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s%ld.%04ld", n < 0 ? "-" : "", std::labs(n) / 10000,
                  std::labs(n) % 10000);
    text = buf;
    return std::strtod(buf, nullptr);
}

// Every vertex and nine points along every boundary line of both diagrams (the Le Bas open lines continued
// beyond the frame), on their exact decimal values, fall in the field the point moved an infinitesimal step
// towards higher silica, and then a smaller one upwards, falls in. The step is taken far from any boundary
// the point is not on, where the placing cannot be in doubt.
TEST(TasFields, EveryBoundaryPointFollowsTheRule) {
    struct Segment {
        TasLayout layout;
        TasXY a, b;
    };
    std::vector<Segment> segments;
    for (TasLayout layout : {L, C})
        for (const TasLine& line : tasLayoutData(layout).lines)
            for (std::size_t i = 1; i < line.points.size(); ++i)
                segments.push_back({layout, line.points[i - 1], line.points[i]});
    // The continuations beyond the frame, between decimal points on them.
    segments.push_back({L, {61, 13.5}, {67.8, 17.1}});
    segments.push_back({L, {69, 13}, {69, 31}});
    segments.push_back({L, {52.5, 14}, {1.5, 37}});
    int checked = 0;
    for (const Segment& s : segments) {
        const long ax = std::lround(s.a.x * 10000), ay = std::lround(s.a.y * 10000);
        const long bx = std::lround(s.b.x * 10000), by = std::lround(s.b.y * 10000);
        if (s.layout == L && s.a.x == 48.065) continue;  // a rounded frame crossing, not a published vertex
        for (int k = 0; k <= 10; ++k) {
            std::string xs, ys;
            const double x = decimal(ax + (bx - ax) * k / 10, xs), y = decimal(ay + (by - ay) * k / 10, ys);
            if ((bx - ax) * k % 10 != 0 || (by - ay) * k % 10 != 0) continue;  // not a decimal of 4 places
            const std::string expected = fieldName(s.layout, x + 1e-7, y + 1e-11);
            SCOPED_TRACE(xs + ", " + ys);
            EXPECT_EQ(fieldName(s.layout, x, y), expected);
            EXPECT_EQ(fieldName(s.layout, std::strtof(xs.c_str(), nullptr), std::strtof(ys.c_str(), nullptr)),
                      expected);
            ++checked;
        }
    }
    EXPECT_GT(checked, 300);
}

// Every point of each diagram, the grid's lines and vertices included, lies in exactly one Le Bas field
// (within the composition limits, beyond the frame too); in the Cox diagram in at most one.
TEST(TasFields, FieldsTileTheDiagram) {
    for (TasLayout layout : {L, C}) {
        const std::size_t fields = tasLayoutData(layout).fields.size();
        // The frame on a fine grid, and (Le Bas) on to the composition limits on a coarser one.
        std::vector<double> xs, ys;
        for (int i = 0; i * 0.25 <= 80; ++i) xs.push_back(i * 0.25);
        for (int j = 0; j * 0.05 <= 17; ++j) ys.push_back(j * 0.05);
        if (layout == L) {
            for (int i = 1; i <= 20; ++i) xs.push_back(80 + i);
            for (int j = 1; j <= 83; ++j) ys.push_back(17 + j);
        }
        for (double x : xs) {
            for (double y : ys) {
                int holding = 0;
                for (std::size_t f = 0; f < fields; ++f) holding += tasFieldContains(layout, f, x, y) ? 1 : 0;
                if (layout == L)
                    ASSERT_EQ(holding, 1) << x << ", " << y;
                else
                    ASSERT_LE(holding, 1) << x << ", " << y;
            }
        }
    }
}

}  // namespace
}  // namespace velmora
