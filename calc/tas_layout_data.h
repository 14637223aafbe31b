// The two published total alkali-silica diagrams as data: axes, boundary polylines and named fields, all in data
// units (SiO2 wt%, Na2O + K2O wt%). Le Bas, Le Maitre, Streckeisen & Zanettin (1986), the IUGS diagram; Cox, Bell &
// Pankhurst (1979), the alkalis-silica diagram for volcanic rocks.
#pragma once

#include <vector>

namespace velmora {

enum class TasLayout { LeBas, Cox };

// A point of the diagram in data units: x = SiO2 wt%, y = Na2O + K2O wt%.
struct TasXY {
    double x = 0;
    double y = 0;
};

struct TasAxis {
    double min = 0;  // the drawing frame
    double max = 0;
    std::vector<double> labels;  // tick values that carry numbers
    const char* title = "";
};

struct TasLine {
    bool dashed = false;
    std::vector<TasXY> points;  // open polyline; closed when the last point repeats the first
};

struct TasField {
    const char* id = "";
    const char* name = "";
    std::vector<TasXY> polygon;  // empty: the diagram gives the name without a closed field
    TasXY label;                 // centre of the text
    double angle = 0;              // degrees, counter-clockwise as seen on the picture
    std::vector<const char*> wrap; // line breaks of the name, when it needs them
};

struct TasLayoutData {
    TasAxis sio2;
    TasAxis alkali;
    std::vector<TasLine> lines;
    std::vector<TasField> fields;
};

const TasLayoutData& tasLayoutData(TasLayout layout);

}  // namespace velmora
