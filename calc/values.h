// The values record: every result of one calculation as a number (or, for classes and names, a text), for data
// sets. Units are in the column names; nothing here is rounded for display.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <string_view>

#include "tas_point.h"

namespace velmora {

class Calculator;

enum class ValueType {
    Double,  // a 64-bit value
    Single,  // a value the program keeps as a 32-bit float (written as the shortest text of that float)
    Text,
    Flag,  // true, false, or no value: 1, 0 or NaN in `number`
};

struct ValueColumn {
    std::string_view name;
    ValueType type;
    std::string_view meaning;
};

// Column indices of the record, in output order.
enum class V : std::size_t {
    SiO2, TiO2, Al2O3, Fe2O3, FeO, MnO, MgO, CaO, Na2O, K2O, P2O5, H2O, CO2, Total, InputTotal, Loi,
    TemperatureC, PressureBar, CrystalFraction, GrainSizeMm,
    ExcessWater, DissolvedWater, SaturationWater,
    TasSilica, TasAlkali, WindowTasSilica, WindowTasAlkali, TasFieldLeBas, TasFieldCox, IugsName,
    Quartz, Corundum, Orthoclase, Albite, Anorthite, Leucite, Kaliophilite, Nepheline, Diopside, Hypersthene,
    Acmite, Wollastonite, Olivine, Magnetite, Ilmenite, Hematite, Sphene, Rutile, Apatite, Calcite, Perovskite,
    CalciumOrthosilicate, PotassiumMetasilicate, SodiumMetasilicate, Hercynite, Mullite, IronMetal,
    NetQuartz, Foids, AlkaliFeldspar, Plagioclase, OlivineOfMafics, OrthopyroxeneOfMafics, ClinopyroxeneOfMafics,
    ShandClass, SilicaSaturation, RockName, RockSubname,
    MeltDensity, MineralDensity, ParticleDensity, BulkDensity, GasFraction, VesicleFraction, Texture, Vesicularity,
    Liquidus, ShawGlass, ShawEffective, BottingaWeillGlass, BottingaWeillEffective, GlassExpansion,
    MineralExpansion,
    // The field's indices and series (indices.h).
    MgNumber, MgNumberTotalFe, FeOtMgO, DifferentiationIndex, SolidificationIndex, CrystallisationIndex,
    AlkalinityRatio, NormSalic, NormFemic, ACNK, ANK, FeIndex, Mali, Asi,
    AlkalineSeries, AfmSeries, K2OSeries, FrostFeClass, FrostMaliClass, FrostAsiClass,
    // Each model's calibration range (calibration.h), in the order of RangeModel, then what is outside.
    LiquidusInRange, ShawInRange, ShawEffectiveInRange, BottingaWeillInRange, EinsteinRoscoeInRange,
    WaterSolubilityInRange, DensityInRange, ExpansionInRange, RangeNotes,
    Count
};

inline constexpr std::size_t kValueCount = static_cast<std::size_t>(V::Count);
extern const std::array<ValueColumn, kValueCount> kValueColumns;

struct ValuesRecord {
    std::array<double, kValueCount> number{};  // NaN where the calculation produced no value (and for texts)
    // Texts; a null data() where there is no value. They point into the calculator or static storage, valid
    // until its next calculation.
    std::array<std::string_view, kValueCount> text{};

    double operator[](V v) const { return number[static_cast<std::size_t>(v)]; }
    std::string_view textOf(V v) const { return text[static_cast<std::size_t>(v)]; }
};

// The columns of the record a caller keeps (bit k for column k). Columns outside it may be left empty and the
// work that only they need is not done; the columns in it are exactly those of the whole record.
using ValueSelection = std::bitset<kValueCount>;
inline ValueSelection allValues() {
    return ValueSelection().set();
}

// The values of the calculator's last calculation; what a step the calculation did not reach would have given
// is left empty. The TAS point, its fields and the IUGS name are placed on `basis`. Only the columns of
// `keep` are sure to be filled.
void fillValues(const Calculator& c, ValuesRecord& out, TasBasis basis = TasBasis::VolatileFree,
                const ValueSelection& keep = allValues());

}  // namespace velmora
