#include "classify.h"

#include "calculator.h"

namespace velmora {

bool ComputeFelsicRatios(Calculator&) { return true; }
void ClassifyShand(Calculator&) {}
void NameRock(Calculator&) {}
void NameUltramafic(Calculator&) {}
void NamePlutonic(Calculator&) {}
void NameVolcanic(Calculator&) {}
void CarbonatiteOverride(Calculator&) {}

}  // namespace velmora
