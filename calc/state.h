// The state of the one analysis in memory: the records every calculation step reads and writes. Widths follow
// the program's number model: `float` where a value is a 32-bit float, `double` for 64-bit arithmetic.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "oxides.h"

namespace velmora {

// Weight percents of the thirteen oxides, in OxideId order.
struct OxideAnalysis {
    std::array<float, kOxideCount> wt{};
    float total = 0;

    float& operator[](OxideId id) { return wt[id]; }
    float operator[](OxideId id) const { return wt[id]; }
};

enum class Setting { Plutonic, Volcanic };

struct RunConditions {
    float temperatureC = 0;
    float temperatureK = 0;
    float pressureBar = 0;
    float pressureKbar = 0;
    float crystalFraction = 0;
    float grainSizeMm = 0;
    // The option flags (add water, auto pressure, Fe ratio, Fe separation, plutonic/volcanic) are read from the
    // window model when a step needs them; alternateNorm is fixed for the process (Calculator).
};

struct WaterBudget {
    double lowSilicaSolubility = 0;   // 0.0215 P^0.7, wt% H2O
    double highSilicaSolubility = 0;  // 0.13 P^0.5
    double ultramaficSolubility = 0;  // 5.096 P^0.635, read step only
    double saturationWater = 0;
    float excessWater = 0;
    double dissolvedWater = 0;
};

struct MolarComposition {
    std::array<double, kOxideCount> molecularWeight = kMolecularWeight;
    std::array<double, kOxideCount> molarProportion{};  // consumed in place by the norm
    double molarProportionSum = 0;
    std::array<double, kOxideCount> moleFraction{};
    double totalIronAsFeO = 0;
    double alkaliMoleFraction = 0;
    double calcAlkaliMoleFraction = 0;
    double aluminaMoleFraction = 0;
};

// Normative minerals: molar amounts during allotment, weights after conversion, weight percent after scaling.
struct CipwNorm {
    double quartz = 0, corundum = 0, orthoclase = 0, albite = 0, anorthite = 0, leucite = 0, nepheline = 0,
           diopside = 0, hypersthene = 0, acmite = 0, wollastonite = 0, olivine = 0, magnetite = 0,
           ilmenite = 0, hematite = 0, sphene = 0, rutile = 0, apatite = 0, calcite = 0, mullite = 0,
           hercynite = 0, kaliophilite = 0, perovskite = 0, calciumOrthosilicate = 0,
           potassiumMetasilicate = 0, sodiumMetasilicate = 0;
    double mgNumber = 0;
    float normRawTotal = 0;
    float normScale = 0;
    float maficNormSum = 0;
};

struct FelsicRatios {
    double netQuartzFraction = 0;
    double foidFraction = 0;
    float plagioclaseRatio = 0;
    float alkaliFeldsparRatio = 0;
    // 100 x each share, a 32-bit value (it overflows, and faults, for a plagioclase ratio beyond 3.4e36).
    float plagioclasePercent = 0;
    float alkaliFeldsparPercent = 0;
};

// Indices of partialMolarVolume: the oxides SiO2..K2O, then H2O and CO2 (P2O5 has none).
inline constexpr std::size_t kVolH2O = 10;
inline constexpr std::size_t kVolCO2 = 11;

struct PhysicalProperties {
    std::array<double, 12> partialMolarVolume{};  // cm3/mol
    double meltDensity = 0;                       // g/cm3
    double particleDensity = 0;                   // g/cm3
    double mineralDensity = 0;
    double gasVolumeFraction = 0;
    double vesicleFraction = 0;
    double bulkDensity = 0;
    float glassExpansion = 0;    // 1/K
    float mineralExpansion = 0;  // 1/K
    float liquidusTemperature = 0;
    double shawGlassViscosity = 0;  // ln(poise)
    double bwGlassViscosity = 0;    // ln(poise)
    double solidsFraction = 0;
    double bwViscosity = 0, bwEffectiveViscosity = 0;
    double shawViscosity = 0, shawEffectiveViscosity = 0;  // poise, shown bounded at e^50
    double shawEffectiveLog = 0;                           // ln(poise), unbounded
    double spacingRatio = 0;
    double sizeCorrection = 0;
};

// The classes and names of the analysis, in the program's own words; null or empty where the calculation did not
// reach them (or, for the Shand class, at an exact boundary between two classes).
struct Classification {
    const char* shandClass = nullptr;        // "Peraluminous", "Metaluminous", "Subaluminous", "Peralkaline"
    const char* silicaSaturation = nullptr;  // "Silica oversaturated", "Silica saturated", "Silica undersaturated"
    std::string rockName;                    // the name, and after a carriage return its sub-name
    // Ultramafic rocks are read on the olivine-orthopyroxene-clinopyroxene triangle instead of Q-A-P-F:
    // percent of the mafic norm.
    bool maficRatios = false;
    double olivinePercent = 0, orthopyroxenePercent = 0, clinopyroxenePercent = 0;
    const char* texture = nullptr;       // "MAGMA", "Porphyritic LAVA", "Aphyric  TEPHRA", ...
    const char* vesicularity = nullptr;  // plutonic "Phaneritic"/"Aphanitic"; volcanic "LAVA", "Vesicular LAVA", "TEPHRA"
    float tasSilica = 0, tasTotalAlkali = 0;  // the point plotted on the TAS diagrams (wt%, as the fields show it)
    bool tasPoint = false;
};

// How far the last calculation got: each step's values exist once it is reached.
enum class Stage {
    None,
    Prepared,   // read, checked, normalised
    Water,      // excess and dissolved water, pressure after the automatic search
    Norm,       // the CIPW norm
    Expansion,  // expansion coefficients
    Densities,  // melt, mineral, particle and bulk densities, gas and vesicle fractions
    Felsic,     // felsic ratios
    Shand,      // Shand class and silica saturation
    Named,      // rock name (and the mafic ratios of an ultramafic rock)
    Liquidus,   // texture and liquidus
    BottingaWeill,
    Shaw,
    Done,       // the TAS point and the analyses counter
};

// Everything VariableZero clears.
struct AnalysisState {
    OxideAnalysis oxides;
    RunConditions cond;
    WaterBudget water;
    MolarComposition molar;
    CipwNorm norm;
    FelsicRatios felsic;
    PhysicalProperties props;
    Classification classes;
    Stage reached = Stage::None;
};

// The analyses remembered for the TAS diagram for the life of the program. Positions 1..100; position 0 holds 0.
struct TasPointList {
    static constexpr int kCapacity = 100;
    std::int16_t count = 0;
    std::array<float, kCapacity + 1> silica{};
    std::array<float, kCapacity + 1> totalAlkali{};
    std::array<std::uint32_t, kCapacity + 1> pointColor{};  // 0x00BBGGRR; 0 = not chosen

    TasPointList() { pointColor[1] = 255; }
};

}  // namespace velmora
