// Which field of a total alkali-silica diagram a point falls in: Le Bas, Le Maitre, Streckeisen & Zanettin
// (1986) or Cox, Bell & Pankhurst (1979), on the same published vertices the diagrams are drawn from.
//
// A point is placed exactly on the decimal value it is reported with: the shortest text of the float (or
// double) it is given as, so 69.2 is sixty-nine point two and not the binary value nearest it. A point on a
// boundary belongs to the field on its higher-silica side, and on a boundary of constant total alkali to the
// field above it: the fields tile the diagram without overlap, and the usual half-open silica ranges hold
// (SiO2 52 is basaltic andesite, not basalt).
//
// The Le Bas fields are closed where the published diagram closes them, not at the drawing frame: the open
// fields (foidite, phonolite, trachyte or trachydacite, rhyolite) run on to the composition limits, SiO2 and
// Na2O + K2O from 0 to 100 wt%, along the straight continuations of their published boundaries (the
// phonolite / trachyte line until it meets the 69 % SiO2 line, the phonolite / foidite line to SiO2 0). Every
// point within those limits has a Le Bas field. The Cox diagram is closed by its own envelope; Cox's picrites
// have no closed field.
#pragma once

#include <cstddef>

#include "tas_layout_data.h"

namespace velmora {

// The field of the point (SiO2 wt%, Na2O + K2O wt%), or nullptr where no field reaches (beyond the
// composition limits, outside the Cox envelope, or a value that is not finite).
const TasField* tasFieldAt(TasLayout layout, float silica, float totalAlkali);
const TasField* tasFieldAt(TasLayout layout, double silica, double totalAlkali);

// Whether field `index` of the layout (tasLayoutData(layout).fields[index]) holds the point, with the rule
// above.
bool tasFieldContains(TasLayout layout, std::size_t index, double silica, double totalAlkali);

}  // namespace velmora
