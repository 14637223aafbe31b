// The volcanic root name of Le Maitre et al. (2002) within a Le Bas et al. (1986) TAS field, with the high-Mg
// volcanic rocks of Le Bas (2000) named before the TAS names where their criteria hold.
//
// - Picritic rocks (Le Bas 2000, J. Petrol. 41: 1467-1470): 30 <= SiO2 < 52 wt%, Na2O + K2O < 3 wt% and
//   MgO > 12 wt%; komatiite (TiO2 < 1 wt%) or meimechite (TiO2 >= 1 wt%) where MgO > 18 wt% and
//   Na2O + K2O < 2 wt%, picrite otherwise.
// - Boninite (Le Bas 2000): SiO2 >= 52 wt%, MgO > 8 wt%, TiO2 < 0.5 wt%.
// - Trachybasalt, basaltic trachyandesite, trachyandesite: hawaiite, mugearite, benmoreite where
//   Na2O - 2.0 >= K2O, potassic trachybasalt, shoshonite, latite otherwise.
// - Tephrite or basanite: basanite where normative olivine > 10 %, tephrite otherwise.
// - Trachyte or trachydacite: trachydacite where normative q >= 20 % of q + an + ab + or, trachyte otherwise.
// A value exactly on a threshold goes to the more silica-rich name (as a point on a TAS boundary goes to the
// higher-silica field); the other fields keep their TAS names.
#pragma once

#include <array>
#include <string_view>

#include "oxides.h"

namespace velmora {

struct IugsInput {
    // wt%, on the same basis as the TAS point
    double silica = 0, titania = 0, magnesia = 0, soda = 0, potash = 0;
    // CIPW norm, wt% (the norm sums to 100 without water)
    double olivine = 0, quartz = 0, anorthite = 0, albite = 0, orthoclase = 0;
};

// The name for the Le Bas field `fieldId` ("B", "S1", ...; nullptr or "" outside every field). Empty where no
// name applies (outside every field and no high-Mg rock).
std::string_view iugsVolcanicName(const char* fieldId, const IugsInput& in);

// Carbonatites are no TAS rocks. An analysis (wt%, in OxideId order) whose SiO2 is below 20 % and
// CaO + MgO + FeOT + MnO above 50 % of it, both free of H2O and CO2 (Le Maitre et al. 2002), is named by the
// chemical classification of Woolley & Kempe (1989): calciocarbonatite where CaO / (CaO + MgO + FeO + Fe2O3 +
// MnO) > 0.8, else magnesiocarbonatite where MgO > FeO + Fe2O3 + MnO, else ferrocarbonatite. Empty for
// every other rock.
std::string_view carbonatiteName(const std::array<double, kOxideCount>& wt);

}  // namespace velmora
