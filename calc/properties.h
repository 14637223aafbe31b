// Physical properties of the melt: partial molar volumes, densities and gas fraction, thermal expansion,
// liquidus, Shaw (1972) and Bottinga & Weill (1972) viscosities, texture, and the end of the calculation.
#pragma once

#include <cstdint>

namespace velmora {

class Calculator;

// Temperature- and pressure-dependent partial molar volumes (before the norm).
void ComputePartialMolarVolumes(Calculator& c);
// Volumetric expansion coefficients of glass and normative minerals.
void CoefThermEx(Calculator& c);
// Melt, mineral, particle and bulk densities and the gas (vesicle) fraction.
void ComputeDensities(Calculator& c);
// Empirical liquidus temperature, degrees C.
float Liquidus(const Calculator& c);
// Shaw (1972) ln(viscosity, poise) of the whole melt.
float VisShaw(const Calculator& c);
// Shaw ln(viscosity, poise) of the residual melt below the liquidus.
void VisShawSub(const Calculator& c, double& result);
// Number of plagioclase passes of VisShawSub for a plagioclase total (wt%): the passes of a 32-bit float
// counter stepping by 0.001f from 0 while not above the total. Throws CalcFault for totals of 32768 or more,
// which the counter can never pass.
std::int64_t PlagioclasePassCount(float total);
// Bottinga & Weill (1972) ln(viscosity, poise).
void ViscBW(const Calculator& c, double& result);
// The final stretch: texture, liquidus, viscosities, buttons, TAS record, counter.
void FinalStretch(Calculator& c);

}  // namespace velmora
