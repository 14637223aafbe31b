#include "properties.h"

#include "calculator.h"

namespace velmora {

void ComputePartialMolarVolumes(Calculator&) {}
void CoefThermEx(Calculator&) {}
void ComputeDensities(Calculator&) {}
float Liquidus(const Calculator&) { return 0; }
float VisShaw(const Calculator&) { return 0; }
void VisShawSub(const Calculator&, double& result) { result = 0; }
void ViscBW(const Calculator&, double& result) { result = 0; }
void FinalStretch(Calculator&) {}

}  // namespace velmora
