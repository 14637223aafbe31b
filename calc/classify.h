// Rock classification from the CIPW norm: felsic Q-A-P-F ratios, the Shand alumina-saturation class, silica
// saturation, and the IUGS-style rock names (Streckeisen 1976; Le Maitre et al. 1989), with the ultramafic
// olivine-pyroxene names for mafic-rich plutonic rocks.
#pragma once

namespace velmora {

class Calculator;

// Felsic presence test and the feldspar split. Returns false when the norm holds no felsic mineral: "Error" has
// been shown and the calculation ends.
bool ComputeFelsicRatios(Calculator& c);
// Shand class and silica saturation.
void ClassifyShand(Calculator& c);
// Exactly one naming step: ultramafic, plutonic or volcanic, with the carbonatite override where it applies.
void NameRock(Calculator& c);

void NameUltramafic(Calculator& c);
void NamePlutonic(Calculator& c);
void NameVolcanic(Calculator& c);
void CarbonatiteOverride(Calculator& c);

}  // namespace velmora
