// The thirteen major oxides of a whole-rock analysis, in the fixed order used for input fields, reading,
// display and molecular weights.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace velmora {

enum OxideId : std::size_t { SiO2, TiO2, Al2O3, Fe2O3, FeO, MnO, MgO, CaO, Na2O, K2O, P2O5, H2O, CO2 };

inline constexpr std::size_t kOxideCount = 13;

inline constexpr std::array<std::string_view, kOxideCount> kOxideFormula = {
    "SiO2", "TiO2", "Al2O3", "Fe2O3", "FeO", "MnO", "MgO", "CaO", "Na2O", "K2O", "P2O5", "H2O", "CO2"};

// Molecular weights (g/mol) as the program has always used them; rounded values, not IUPAC 2021.
inline constexpr std::array<double, kOxideCount> kMolecularWeight = {
    60.05, 79.9, 101.94, 159.7, 71.84, 70.93, 40.32, 56.08, 61.99, 94.19, 141.96, 18.0152, 44.0098};

}  // namespace velmora
