// Each model's range: rows at and just beyond every bound the table checks, one fixture per model; the table
// itself (every model with its source, nothing invented where none is stated); and whole calculations whose
// results leave a range, as the values record and the window's marks give them.
#include "calibration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "batch.h"
#include "presentation.h"
#include "values.h"

namespace velmora {
namespace {

constexpr double kLog10E = 0.43429448190325182765;

// ln(poise) of a viscosity of 10^log10PaS Pa s.
double lnPoise(double log10PaS) { return (log10PaS + 1) / kLog10E; }

// A calculation that reached its end with every result well inside every range: a dry basaltic melt of
// 2700 kg/m3 at 10^2 Pa s, without crystals or vesicles.
AnalysisState insideEverything() {
    AnalysisState s;
    s.reached = Stage::Done;
    s.oxides.wt[SiO2] = 50;
    s.props.meltDensity = 2.7;
    s.props.particleDensity = 2.7;
    s.props.bwGlassViscosity = lnPoise(2);
    s.props.bwEffectiveViscosity = std::pow(10.0, 3);
    s.props.shawGlassViscosity = lnPoise(2);
    s.props.shawEffectiveLog = lnPoise(2);
    return s;
}

struct Case {
    const char* name;
    std::function<void(AnalysisState&)> change;
    RangeModel model;
    InRange expected;
    const char* note;  // the model's notes, whole; empty where nothing is outside
    // Another model the same change takes outside (CO2 is outside both viscosity models), with the whole notes.
    RangeModel also = RangeModel::Count;
    const char* all = nullptr;
};

class RangeEdges : public ::testing::TestWithParam<Case> {};

TEST_P(RangeEdges, FlagAndNote) {
    const Case& c = GetParam();
    AnalysisState s = insideEverything();
    c.change(s);
    RangeCheck r;
    checkRanges(s, r);
    EXPECT_EQ(r[c.model], c.expected);
    EXPECT_EQ(r.notesOf(c.model), c.note);
    // Only the model at hand is outside.
    for (std::size_t m = 0; m < kRangeModelCount; ++m) {
        const auto model = static_cast<RangeModel>(m);
        if (model != c.model) {
            EXPECT_EQ(r.in[m], model == c.also ? InRange::No : InRange::Yes) << kModelRanges[m].key;
        }
    }
    EXPECT_EQ(r.allNotes, c.all ? c.all : c.note);
}

const Case kCases[] = {
    // Shaw (1972): no CO2; the glass transition.
    {"shaw_inside", [](AnalysisState&) {}, RangeModel::Shaw, InRange::Yes, ""},
    {"shaw_co2", [](AnalysisState& s) { s.oxides.wt[CO2] = 0.52f; }, RangeModel::Shaw, InRange::No,
     "Shaw: CO2 0.52 %, not considered by the method", RangeModel::BottingaWeill,
     "Shaw: CO2 0.52 %, not considered by the method; Bottinga-Weill: CO2 0.52 %, no coefficient"},
    {"shaw_trace_of_co2", [](AnalysisState& s) { s.oxides.wt[CO2] = 0.004f; }, RangeModel::Shaw, InRange::No,
     "Shaw: CO2 0.004 %, not considered by the method", RangeModel::BottingaWeill,
     "Shaw: CO2 0.004 %, not considered by the method; Bottinga-Weill: CO2 0.004 %, no coefficient"},
    {"shaw_at_one_poise", [](AnalysisState& s) { s.props.shawGlassViscosity = lnPoise(-1); }, RangeModel::Shaw,
     InRange::Yes, ""},
    {"shaw_below_one_poise", [](AnalysisState& s) { s.props.shawGlassViscosity = lnPoise(-3.75); },
     RangeModel::Shaw, InRange::No,
     "Shaw: melt viscosity 10^-3.75 Pa s below 10^-1 Pa s (one poise), the least compared"},
    {"shaw_at_glass_transition", [](AnalysisState& s) { s.props.shawGlassViscosity = lnPoise(12); },
     RangeModel::Shaw, InRange::Yes, ""},
    {"shaw_beyond_glass_transition", [](AnalysisState& s) { s.props.shawGlassViscosity = lnPoise(12.05); },
     RangeModel::Shaw, InRange::No, "Shaw: melt viscosity 10^12.05 Pa s above 10^12 Pa s, the glass transition"},
    // The size correction: the glass transition only (its source states no range).
    {"shaw_effective_far_beyond", [](AnalysisState& s) { s.props.shawEffectiveLog = lnPoise(1333); },
     RangeModel::ShawEffective, InRange::No,
     "Shaw effective: effective viscosity 10^1333.00 Pa s above 10^12 Pa s, the glass transition"},
    // Bottinga & Weill (1972): no water or CO2 coefficient; the glass transition.
    {"bw_trace_of_water", [](AnalysisState& s) { s.water.dissolvedWater = 0.001; }, RangeModel::BottingaWeill,
     InRange::No, "Bottinga-Weill: H2O 0.001 % dissolved, no coefficient (anhydrous liquids)"},
    {"bw_water_and_co2",
     [](AnalysisState& s) {
         s.water.dissolvedWater = 2.5;
         s.oxides.wt[CO2] = 0.5f;
     },
     RangeModel::BottingaWeill, InRange::No,
     "Bottinga-Weill: H2O 2.50 % dissolved, no coefficient (anhydrous liquids); Bottinga-Weill: CO2 0.50 %, no "
     "coefficient",
     RangeModel::Shaw,
     "Shaw: CO2 0.50 %, not considered by the method; Bottinga-Weill: H2O 2.50 % dissolved, no coefficient "
     "(anhydrous liquids); Bottinga-Weill: CO2 0.50 %, no coefficient"},
    {"bw_beyond_glass_transition", [](AnalysisState& s) { s.props.bwGlassViscosity = lnPoise(13); },
     RangeModel::BottingaWeill, InRange::No,
     "Bottinga-Weill: melt viscosity 10^13.00 Pa s above 10^12 Pa s, the glass transition"},
    // Einstein-Roscoe: rigid spheres; the program's bound of 0.99; the glass transition.
    {"er_crystals_only", [](AnalysisState& s) { s.cond.crystalFraction = 0.98f; }, RangeModel::EinsteinRoscoe,
     InRange::Yes, ""},
    {"er_vesicles", [](AnalysisState& s) { s.props.vesicleFraction = 0.3; }, RangeModel::EinsteinRoscoe,
     InRange::No, "Einstein-Roscoe: vesicles 0.300 of the volume taken as rigid spheres"},
    {"er_crystals_beyond_bound",
     [](AnalysisState& s) {
         s.cond.crystalFraction = 0.995f;
     },
     RangeModel::EinsteinRoscoe, InRange::No,
     "Einstein-Roscoe: crystals and vesicles 0.995 of the volume, taken as 0.99"},
    {"er_beyond_glass_transition", [](AnalysisState& s) { s.props.bwEffectiveViscosity = 1e14; },
     RangeModel::EinsteinRoscoe, InRange::No,
     "Einstein-Roscoe: effective viscosity 10^13.00 Pa s above 10^12 Pa s, the glass transition"},
    // Densities: 2000-4000 kg/m3, bounds included.
    {"density_at_lower_bound", [](AnalysisState& s) { s.props.meltDensity = s.props.particleDensity = 2.0; },
     RangeModel::Density, InRange::Yes, ""},
    {"density_at_upper_bound", [](AnalysisState& s) { s.props.meltDensity = s.props.particleDensity = 4.0; },
     RangeModel::Density, InRange::Yes, ""},
    {"melt_density_below", [](AnalysisState& s) { s.props.meltDensity = 1.9999; }, RangeModel::Density,
     InRange::No, "density: melt density 1999.9 kg/m3 below 2000 kg/m3"},
    {"particle_density_above", [](AnalysisState& s) { s.props.particleDensity = 4.2; }, RangeModel::Density,
     InRange::No, "density: particle density 4200.0 kg/m3 above 4000 kg/m3"},
    // The models whose sources state no range are never outside, whatever the melt.
    {"liquidus_komatiitic",
     [](AnalysisState& s) {
         s.oxides.wt[MgO] = 29.1f;
         s.props.liquidusTemperature = 1105;
     },
     RangeModel::Liquidus, InRange::Yes, ""},
};

INSTANTIATE_TEST_SUITE_P(Calibration, RangeEdges, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

TEST(Calibration, ModelsNotReachedAreNotComputed) {
    struct {
        Stage reached;
        std::size_t computed;  // models checked
        bool notes;            // range_notes has a value
    } const cases[] = {{Stage::None, 0, false},       {Stage::Prepared, 0, false},   {Stage::Water, 1, true},
                       {Stage::Densities, 3, true},   {Stage::Liquidus, 4, true},    {Stage::BottingaWeill, 6, true},
                       {Stage::Shaw, 8, true},        {Stage::Done, 8, true}};
    for (const auto& c : cases) {
        AnalysisState s = insideEverything();
        s.reached = c.reached;
        RangeCheck r;
        checkRanges(s, r);
        std::size_t computed = 0;
        for (InRange i : r.in) computed += i != InRange::NotComputed ? 1 : 0;
        EXPECT_EQ(computed, c.computed) << static_cast<int>(c.reached);
        EXPECT_EQ(r.computed, c.notes);
    }
}

TEST(Calibration, EveryModelHasItsSourceAndNothingInvented) {
    for (const ModelRange& m : kModelRanges) {
        SCOPED_TRACE(std::string(m.key));
        EXPECT_FALSE(m.source.empty());
        EXPECT_FALSE(m.range.empty());
        EXPECT_FALSE(m.checked.empty());
        // A stated range is cited by its page; a model without one cites nothing.
        EXPECT_EQ(m.range == kNoRangeStated, m.cited.empty());
        EXPECT_EQ(findModelRange(m.key), &m);
    }
    EXPECT_EQ(findModelRange("nothing"), nullptr);
}

// Whole calculations through the data-set path: a basalt (the window's example) as it stands, with CO2, wet,
// and with 15 vol% of 3 mm crystals, whose Shaw effective viscosity leaves any sense for a melt.
TEST(Calibration, WholeRowsInTheValuesRecord) {
    struct {
        const char* name;
        const char* co2;
        const char* h2o;
        const char* crystals;
        const char* size;
        const char* flags;  // liquidus, Shaw, Shaw effective, B&W, E-R, water, density, expansion
        const char* notes;
    } const cases[] = {
        {"dry", "", "", "0", "1.0", "TTTTTTTT", ""},
        {"co2", "0.3", "", "0", "1.0", "TFTFTTTT",
         "Shaw: CO2 0.30 %, not considered by the method; Bottinga-Weill: CO2 0.30 %, no coefficient"},
        {"wet", "", "1", "0", "1.0", "TTTFTTTT",
         "Bottinga-Weill: H2O 1.00 % dissolved, no coefficient (anhydrous liquids)"},
        {"crystals", "", "", "15", "3", "TTFTTTTT", "Shaw effective: effective viscosity 10^"},
    };
    RunOptions run;
    run.texts = false;
    RowCalculator calc(run);
    const char* basalt[] = {"50.0", "1.5", "15.0", "2.0", "8.0", "0.2", "8.0", "11.0", "2.5", "0.5", "0.2"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RowInput in;
        for (std::size_t i = 0; i < 11; ++i) in.field[i] = basalt[i];
        in.field[idx(Ctl::txtH)] = c.h2o;
        in.field[idx(Ctl::txtCo2)] = c.co2;
        in.field[idx(Ctl::txtTemp)] = "1250";
        in.field[idx(Ctl::txtPres)] = "1000";
        in.field[idx(Ctl::txtPhi)] = c.crystals;
        in.field[idx(Ctl::txtDm)] = c.size;
        calc.run(in);
        ASSERT_EQ(calc.outcome(), Outcome::Ok);
        ValuesRecord v;
        calc.values(v);
        std::string flags;
        for (std::size_t m = 0; m < kRangeModelCount; ++m) {
            const double f = v.number[static_cast<std::size_t>(V::LiquidusInRange) + m];
            flags += std::isnan(f) ? '-' : f != 0 ? 'T' : 'F';
        }
        EXPECT_EQ(flags, c.flags);
        const std::string notes(v.textOf(V::RangeNotes));
        EXPECT_EQ(notes.substr(0, std::string(c.notes).size()), c.notes);
        EXPECT_EQ(notes.empty(), !*c.notes);
        // The window's mark beside the Shaw "Eff." value says the same, for either model of that value.
        const std::string tip = rangeMarkTip(calc.calculator().ranges, Ctl::labSe);
        EXPECT_EQ(tip.empty(), c.flags[1] == 'T' && c.flags[2] == 'T');
        if (c.flags[2] == 'F') {
            EXPECT_NE(tip.find("\nShaw effective: effective viscosity 10^"), std::string::npos);
        }
    }
}

// A calculation that stops at the read step checks no model: every flag and the notes are empty.
TEST(Calibration, StoppedRowsHaveNoFlags) {
    RunOptions run;
    run.texts = false;
    RowCalculator calc(run);
    RowInput in;
    in.field[idx(Ctl::txtSi)] = "50";
    in.field[idx(Ctl::txtPhi)] = "20";
    in.field[idx(Ctl::txtDm)] = "0";  // crystals without a size: "Enter crystal size!"
    calc.run(in);
    ASSERT_EQ(calc.outcome(), Outcome::Stopped);
    ValuesRecord v;
    calc.values(v);
    for (std::size_t m = 0; m < kRangeModelCount; ++m)
        EXPECT_TRUE(std::isnan(v.number[static_cast<std::size_t>(V::LiquidusInRange) + m]));
    EXPECT_EQ(v.textOf(V::RangeNotes).data(), nullptr);
}

}  // namespace
}  // namespace velmora
