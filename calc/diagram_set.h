// The descriptions behind diagrams(), one function each, defined beside the published figures they follow.
#pragma once

#include "diagram.h"

namespace velmora {

// Magma series and granitoid classes (diagrams_series.cpp).
const Diagram& afmDiagram();         // Irvine & Baragar (1971)
const Diagram& k2oSilicaDiagram();   // Peccerillo & Taylor (1976)
const Diagram& shandDiagram();       // A/NK against A/CNK (Shand; Maniar & Piccoli 1989)
const Diagram& frostFeDiagram();     // Fe-index against SiO2 (Frost et al. 2001)
const Diagram& frostMaliDiagram();   // MALI against SiO2 (Frost et al. 2001)

// Cation diagrams (diagrams_cation.cpp).
const Diagram& r1r2Diagram();        // De la Roche et al. (1980)
const Diagram& jensenDiagram();      // Jensen (1976)

}  // namespace velmora
