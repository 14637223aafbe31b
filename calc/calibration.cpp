#include "calibration.h"

#include <charconv>
#include <cmath>

#include "shortest_text.h"

namespace velmora {

const std::array<ModelRange, kRangeModelCount> kModelRanges = {{
    {"liquidus", "liquidus",
     "the program's empirical liquidus formula in four composition ratios and water (its source is not named)",
     kNoRangeStated, "", "nothing: the formula has no stated bound to leave"},
    {"shaw", "Shaw",
     "Shaw, H. R. (1972). Viscosities of magmatic silicate liquids: an empirical method of prediction. American "
     "Journal of Science 272, 870-893",
     "silicate liquids, anhydrous and (with less precision) hydrous; compared with measured viscosities from the "
     "order of one poise upwards and with compositions from \"lunar basalt\" to terrestrial rhyolites and "
     "\"hydrous granites of ternary minimum composition\"; halogens and other \"volatile\" or minor constituents "
     "are not considered explicitly. No numeric bound of composition, temperature or pressure is stated",
     "abstract, p. 870",
     "CO2 above 0 (a volatile the method does not consider); a melt viscosity below one poise (0.1 Pa s), the "
     "least it was compared with; a melt viscosity above 1e12 Pa s (the glass transition)"},
    {"shaw_effective", "Shaw effective",
     "the program's crystal and bubble correction of the Shaw logarithm, growing with the crystal or vesicle "
     "size and their closeness (its source is not named)",
     kNoRangeStated, "", "an effective viscosity above 1e12 Pa s (the glass transition)"},
    {"bottinga_weill", "Bottinga-Weill",
     "Bottinga, Y. and Weill, D. F. (1972). The viscosity of magmatic silicate liquids: a model for calculation. "
     "American Journal of Science 272, 438-475",
     kNoRangeStated, "",
     "dissolved H2O or CO2 above 0 (the model has no coefficient for either: Shaw 1972, abstract p. 870, calls "
     "the liquids of its compilation anhydrous); a melt viscosity above 1e12 Pa s (the glass transition)"},
    {"einstein_roscoe", "Einstein-Roscoe",
     "Einstein, A. (1906). Annalen der Physik 19, 289-306; Roscoe, R. (1952). The viscosity of suspensions of "
     "rigid spheres. British Journal of Applied Physics 3, 267-269",
     "suspensions of rigid spheres; the relative viscosity (1 - c)^-2.5 holds for spheres of very diverse sizes "
     "at every volume concentration c",
     "Roscoe (1952), abstract, p. 267",
     "vesicles above 0 (bubbles are not rigid spheres); crystals and vesicles above 0.99 of the volume, where the "
     "program takes 0.99; an effective viscosity above 1e12 Pa s (the glass transition)"},
    {"water_solubility", "water solubility",
     "the program's water solubility terms 0.0215 P^0.7 and 0.13 P^0.5, blended in SiO2 between 25 and 75 wt% "
     "(their source is not named)",
     kNoRangeStated, "", "nothing: the terms have no stated bound to leave"},
    {"density", "density",
     "the program's partial molar volumes of the oxides at 900 and 1250 C and of water by pressure (their source "
     "is not named)",
     kNoRangeStated, "", "a melt or particle density outside 2000-4000 kg/m3 (no melt is lighter or heavier)"},
    {"expansion", "expansion",
     "the program's expansion terms of the oxides and expansion coefficients of the normative minerals (their "
     "source is not named)",
     kNoRangeStated, "", "nothing: the terms have no stated bound to leave"},
}};

namespace {
thread_local const RangeCheck* lastCheck = nullptr;
}  // namespace

const RangeCheck* lastRangeCheck() { return lastCheck; }
void setLastRangeCheck(const RangeCheck* check) { lastCheck = check; }

const ModelRange* findModelRange(std::string_view key) {
    for (const ModelRange& m : kModelRanges)
        if (m.key == key) return &m;
    return nullptr;
}

namespace {

// Locale-free number texts for the notes (the values formats are read in the C locale whatever the desktop's).
void appendFixed(std::string& out, double v, int decimals) {
    char buf[400];
    out.append(buf, writeFixed(buf, v, decimals));
}

// An amount with `decimals` places, or with two significant digits where those places would show it as 0 (a
// trace of CO2 is still CO2).
void appendAmount(std::string& out, double v, int decimals) {
    // half a unit of the last place, 0.5 x 10^-decimals, as the double nearest it (without a power's call)
    static constexpr double kHalfUnit[] = {0.5, 0.05, 0.005, 0.0005, 0.00005, 0.000005, 0.0000005};
    if (std::abs(v) >= kHalfUnit[decimals]) return appendFixed(out, v, decimals);
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 2);
    out.append(buf, r.ptr);
}

class Notes {
public:
    explicit Notes(RangeCheck& out) : out_(out) {}
    // Starts the note of one outside value of model m: "<model>: ".
    std::string& add(RangeModel m) {
        const std::size_t i = static_cast<std::size_t>(m);
        out_.in[i] = InRange::No;
        std::string& n = out_.notes[i];
        if (!n.empty()) n += "; ";
        n += kModelRanges[i].name;
        n += ": ";
        return n;
    }
    void viscosity(RangeModel m, std::string_view what, double log10PaS) {
        if (!(log10PaS > kGlassTransitionLog10PaS)) return;
        std::string& n = add(m);
        n += what;
        n += " 10^";
        appendFixed(n, log10PaS, 2);
        n += " Pa s above 10^12 Pa s, the glass transition";
    }
    void density(std::string_view what, double kgM3) {
        if (kgM3 >= kMinMeltDensity && kgM3 <= kMaxMeltDensity) return;
        std::string& n = add(RangeModel::Density);
        n += what;
        n += ' ';
        appendFixed(n, kgM3, 1);
        n += kgM3 < kMinMeltDensity ? " kg/m3 below 2000 kg/m3" : " kg/m3 above 4000 kg/m3";
    }

private:
    RangeCheck& out_;
};

constexpr double kLog10E = 0.43429448190325182765;

}  // namespace

void checkRanges(const AnalysisState& s, RangeCheck& out) {
    out.in.fill(InRange::NotComputed);
    for (std::string& n : out.notes) n.clear();
    out.allNotes.clear();
    const auto at = [&](Stage st) { return s.reached >= st; };
    const auto computed = [&](RangeModel m) { out.in[static_cast<std::size_t>(m)] = InRange::Yes; };
    Notes notes(out);
    const double co2 = s.oxides.wt[CO2];

    if (at(Stage::Water)) computed(RangeModel::WaterSolubility);
    if (at(Stage::Expansion)) computed(RangeModel::Expansion);
    if (at(Stage::Densities)) {
        computed(RangeModel::Density);
        notes.density("melt density", 1000 * s.props.meltDensity);
        notes.density("particle density", 1000 * s.props.particleDensity);
    }
    if (at(Stage::Liquidus)) computed(RangeModel::Liquidus);
    if (at(Stage::BottingaWeill)) {
        computed(RangeModel::BottingaWeill);
        computed(RangeModel::EinsteinRoscoe);
        if (s.water.dissolvedWater > 0) {
            std::string& n = notes.add(RangeModel::BottingaWeill);
            n += "H2O ";
            appendAmount(n, s.water.dissolvedWater, 2);
            n += " % dissolved, no coefficient (anhydrous liquids)";
        }
        if (co2 > 0) {
            std::string& n = notes.add(RangeModel::BottingaWeill);
            n += "CO2 ";
            appendAmount(n, co2, 2);
            n += " %, no coefficient";
        }
        notes.viscosity(RangeModel::BottingaWeill, "melt viscosity", s.props.bwGlassViscosity * kLog10E - 1);
        const double ves = s.props.vesicleFraction;
        if (ves > 0) {
            std::string& n = notes.add(RangeModel::EinsteinRoscoe);
            n += "vesicles ";
            appendAmount(n, ves, 3);
            n += " of the volume taken as rigid spheres";
        }
        const double solids = static_cast<double>(s.cond.crystalFraction) + ves;
        if (solids > 0.99) {
            std::string& n = notes.add(RangeModel::EinsteinRoscoe);
            n += "crystals and vesicles ";
            appendFixed(n, solids, 3);
            n += " of the volume, taken as 0.99";
        }
        if (s.props.bwEffectiveViscosity > 0)
            notes.viscosity(RangeModel::EinsteinRoscoe, "effective viscosity",
                            std::log10(s.props.bwEffectiveViscosity) - 1);
    }
    if (at(Stage::Shaw)) {
        computed(RangeModel::Shaw);
        computed(RangeModel::ShawEffective);
        if (co2 > 0) {
            std::string& n = notes.add(RangeModel::Shaw);
            n += "CO2 ";
            appendAmount(n, co2, 2);
            n += " %, not considered by the method";
        }
        const double shaw = s.props.shawGlassViscosity * kLog10E - 1;
        if (shaw < kShawLeastLog10PaS) {
            std::string& n = notes.add(RangeModel::Shaw);
            n += "melt viscosity 10^";
            appendFixed(n, shaw, 2);
            n += " Pa s below 10^-1 Pa s (one poise), the least compared";
        }
        notes.viscosity(RangeModel::Shaw, "melt viscosity", shaw);
        notes.viscosity(RangeModel::ShawEffective, "effective viscosity", s.props.shawEffectiveLog * kLog10E - 1);
    }
    for (std::size_t i = 0; i < kRangeModelCount; ++i) {
        if (out.notes[i].empty()) continue;
        if (!out.allNotes.empty()) out.allNotes += "; ";
        out.allNotes += out.notes[i];
    }
    out.computed = at(Stage::Water);
}

}  // namespace velmora
