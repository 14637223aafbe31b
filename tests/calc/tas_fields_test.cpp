// TAS fields by point in polygon: the boundary rule, points outside every field, and that the fields of each
// diagram tile it without overlap.
#include "tas_fields.h"

#include <gtest/gtest.h>

#include <string>

namespace velmora {
namespace {

std::string fieldName(TasLayout layout, double silica, double alkali) {
    const TasField* f = tasFieldAt(layout, silica, alkali);
    return f ? f->name : "";
}

TEST(TasFields, PointsAndBoundaries) {
    struct Case {
        TasLayout layout;
        double silica, alkali;
        const char* field;
    } cases[] = {
        // inside
        {TasLayout::LeBas, 48.5, 2.5, "basalt"},
        {TasLayout::LeBas, 74, 9, "rhyolite"},
        {TasLayout::LeBas, 39, 10, "foidite"},
        {TasLayout::LeBas, 63.8, 11.2, "trachyte or trachydacite"},
        // on a boundary of constant silica: the higher-silica side (basalt 45-52, basaltic andesite 52-57)
        {TasLayout::LeBas, 52, 2, "basaltic andesite"},
        {TasLayout::LeBas, 51.999, 2, "basalt"},
        {TasLayout::LeBas, 45, 2, "basalt"},
        {TasLayout::LeBas, 41, 1, "picro-basalt"},
        {TasLayout::LeBas, 40.999, 1, "foidite"},
        // on a boundary of constant alkali: the field above
        {TasLayout::LeBas, 48, 5, "trachybasalt"},
        {TasLayout::LeBas, 48, 4.999, "basalt"},
        {TasLayout::LeBas, 43, 3, "tephrite or basanite"},
        // on a sloping boundary: the higher-silica side (dacite / rhyolite along 69,8 - 77,0)
        {TasLayout::LeBas, 73, 4, "rhyolite"},
        // at a vertex shared by four fields: higher silica first, then above, which is under the sloping
        // edge of basaltic andesite (52,5 - 57,5.9)
        {TasLayout::LeBas, 52, 5, "basaltic andesite"},
        // outside the frame or every field
        {TasLayout::LeBas, 80, 5, ""},
        {TasLayout::LeBas, 34, 5, ""},
        {TasLayout::LeBas, 60, 17, ""},
        {TasLayout::LeBas, 60, -1, ""},
        {TasLayout::Cox, 48.3, 3.9, "Basalts"},
        {TasLayout::Cox, 52, 3, "Basaltic Andesites"},
        {TasLayout::Cox, 70.5, 8.4, "Rhyolites"},
        {TasLayout::Cox, 39.6, 6.9, "Nephelinites"},
        {TasLayout::Cox, 60, 1, ""},   // below the envelope
        {TasLayout::Cox, 45, 1.5, ""},  // picrites: named, but no closed field
        {TasLayout::Cox, 30, 5, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.silica) + ", " + std::to_string(c.alkali));
        EXPECT_EQ(fieldName(c.layout, c.silica, c.alkali), c.field);
    }
}

// Every point of the Le Bas frame, the grid's lines and vertices included, lies in exactly one field; in the Cox
// diagram in at most one.
TEST(TasFields, FieldsTileTheDiagram) {
    for (TasLayout layout : {TasLayout::LeBas, TasLayout::Cox}) {
        const TasLayoutData& d = tasLayoutData(layout);
        for (double x = d.sio2.min; x < d.sio2.max; x += 0.25) {
            for (double y = d.alkali.min; y < d.alkali.max; y += 0.05) {
                int holding = 0;
                for (const TasField& f : d.fields) holding += tasFieldContains(f, x, y) ? 1 : 0;
                if (layout == TasLayout::LeBas)
                    ASSERT_EQ(holding, 1) << x << ", " << y;
                else
                    ASSERT_LE(holding, 1) << x << ", " << y;
            }
        }
    }
}

}  // namespace
}  // namespace velmora
