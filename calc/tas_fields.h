// Which field of a total alkali-silica diagram a point falls in: Le Bas, Le Maitre, Streckeisen & Zanettin (1986)
// or Cox, Bell & Pankhurst (1979), on the same published vertices the diagrams are drawn from.
#pragma once

#include "tas_layout_data.h"

namespace velmora {

// The field of the point (SiO2 wt%, Na2O + K2O wt%), or nullptr outside every closed field (beyond the frame,
// or outside the Cox envelope). A point on a boundary belongs to the field on its higher-silica side, and on a
// boundary of constant total alkali to the field above it: the fields tile the frame without overlap, and the
// usual half-open silica ranges hold (SiO2 52 is basaltic andesite, not basalt).
const TasField* tasFieldAt(TasLayout layout, double silica, double totalAlkali);
// Whether the field's polygon holds the point, with the boundary rule above (false for a field without one).
bool tasFieldContains(const TasField& field, double silica, double totalAlkali);

}  // namespace velmora
