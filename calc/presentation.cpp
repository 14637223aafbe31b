#include "presentation.h"

#include <initializer_list>
#include <string>
#include <string_view>

#include "calculator.h"
#include "fault.h"

namespace velmora {

namespace {

constexpr const char* kFelsicHeading = "Felsic Minerals (Q-A-P-F)";
constexpr const char* kMaficHeading = "Ferromagnesian Minerals (OL-OPX-CPX)";

// A label made of parts, written in place: the label keeps its storage from one row of a data set to the
// next.
void setLabel(Calculator& c, Ctl label, std::initializer_list<std::string_view> parts) {
    std::string& text = c.model[label];
    text.clear();
    for (std::string_view part : parts) text += part;
}

void showDensity(Calculator& c, Ctl label, double gramsPerCm3) {
    setLabel(c, label, {c.fmt(1000 * gramsPerCm3, Fmt::Grouped), " kg/m^3"});
}

}  // namespace

void showExcessWater(Calculator& c) { c.model[Ctl::labHxs] = c.fmt(c.state.water.excessWater, Fmt::Fixed3); }

void showNorm(Calculator& c) {
    WindowModel& model = c.model;
    const CipwNorm& n = c.state.norm;
    auto show = [&](Ctl label, double value) {
        model[label] = value > 0.005 ? c.fmt(value, Fmt::Fixed2) : std::string();
    };
    show(Ctl::labQz, n.quartz);
    show(Ctl::labCo, n.corundum);
    if (n.mullite > 0) {
        const bool inQuartz = n.quartz == 0;
        const Ctl caption = inQuartz ? Ctl::Label20 : Ctl::Label21;
        model[caption] = "Mu";
        model.tooltip[idx(caption)] = "Mullite";
        model[inQuartz ? Ctl::labQz : Ctl::labCo] = c.fmt(n.mullite, Fmt::Fixed2);
    } else {
        model[Ctl::Label20] = "Qz";
        model.tooltip[idx(Ctl::Label20)] = "Quartz";
        model[Ctl::Label21] = "Co";
        model.tooltip[idx(Ctl::Label21)] = "Corundum";
    }
    show(Ctl::labOr, n.orthoclase);
    show(Ctl::labAb, n.albite);
    show(Ctl::labAn, n.anorthite);
    show(Ctl::labLc, n.leucite);
    show(Ctl::labNe, n.nepheline);
    show(Ctl::labDi, n.diopside);
    show(Ctl::labHy, n.hypersthene);
    show(Ctl::labAc, n.acmite);
    if (c.alternateNorm) {
        model[Ctl::Label48] = "Hc";
        model.tooltip[idx(Ctl::Label48)] = "Hercynite";
        show(Ctl::labWo, n.hercynite);
    } else {
        model[Ctl::Label48] = "Wo";
        model.tooltip[idx(Ctl::Label48)] = "Wollastonite";
        show(Ctl::labWo, n.wollastonite);
    }
    show(Ctl::labOl, n.olivine);
    if (c.alternateNorm) {
        // The ferric iron is reported as iron metal under "Fe" (hematite holds magnetite and hematite together).
        model[Ctl::Label39] = " ";
        model[Ctl::Label41] = "Fe";
        show(Ctl::labIl, n.ilmenite);
        show(Ctl::labHm, n.hematite);
    } else {
        model[Ctl::Label39] = "Mt";
        model[Ctl::Label41] = "Hm";
        show(Ctl::labMt, n.magnetite);
        show(Ctl::labIl, n.ilmenite);
        show(Ctl::labHm, n.hematite);
    }
    show(Ctl::labTn, n.sphene);
    show(Ctl::labRu, n.rutile);
    show(Ctl::labAp, n.apatite);
    show(Ctl::labCc, n.calcite);
}

void showExpansion(Calculator& c) {
    const PhysicalProperties& p = c.state.props;
    setLabel(c, Ctl::labCTE,
             {"Glass: ", c.fmt(p.glassExpansion, Fmt::Exp3),
              "     Mineral: ", c.fmt(p.mineralExpansion, Fmt::Exp3)});
}

void showFelsicRatios(Calculator& c) {
    const FelsicRatios& fr = c.state.felsic;
    c.model[Ctl::Label36] = kFelsicHeading;
    if (fr.netQuartzFraction >= 0.0)
        setLabel(c, Ctl::labXq, {"Quartz = ", c.fmt(100.0 * fr.netQuartzFraction, Fmt::Whole)});
    else
        setLabel(c, Ctl::labXq, {"Foids = ", c.fmt(100.0 * fr.foidFraction, Fmt::Whole)});
    setLabel(c, Ctl::labXp,
             {"Alkali Feld. = ", c.fmt(fr.alkaliFeldsparPercent, Fmt::Whole),
              "    Plagioclase = ", c.fmt(fr.plagioclasePercent, Fmt::Whole)});
}

void showShand(Calculator& c) {
    const Classification& k = c.state.classes;
    if (k.shandClass == nullptr) return;  // an exact boundary: the label keeps its text
    setLabel(c, Ctl::labShand, {k.shandClass, "\r", k.silicaSaturation});
}

void showRockName(Calculator& c) {
    const Classification& k = c.state.classes;
    c.model[Ctl::labIUGS] = k.rockName;
    if (!k.maficRatios) return;
    c.model[Ctl::Label36] = kMaficHeading;
    setLabel(c, Ctl::labXq, {"Olivine = ", c.fmt(k.olivinePercent, Fmt::Whole)});
    setLabel(c, Ctl::labXp,
             {"Orthopyroxene = ", c.fmt(k.orthopyroxenePercent, Fmt::Whole),
              "    Clinopyroxene = ", c.fmt(k.clinopyroxenePercent, Fmt::Whole)});
}

void showDensities(Calculator& c) {
    showDensity(c, Ctl::labPden, c.state.props.particleDensity);
    showDensity(c, Ctl::labBden, c.state.props.bulkDensity);
}

void showTexture(Calculator& c) {
    const Classification& k = c.state.classes;
    const PhysicalProperties& p = c.state.props;
    c.model[Ctl::labTex] = k.texture;
    if (c.setting() == Setting::Plutonic)
        c.model[Ctl::labVes] = k.vesicularity;
    else if (p.vesicleFraction < 0.5)
        setLabel(c, Ctl::labVes, {"Ves. Vol. Frac. = ", c.fmt(p.gasVolumeFraction, Fmt::Fixed4)});
    else
        c.model[Ctl::labVes] = "Gas Vol. Frac. >= 0.50";
}

void showLiquidus(Calculator& c) { c.model[Ctl::labLiquid] = c.fmt(c.state.props.liquidusTemperature, Fmt::Whole); }

// Viscosities in Pa s (poise / 10).
void showBottingaWeill(Calculator& c) {
    const PhysicalProperties& p = c.state.props;
    setLabel(c, Ctl::labBw, {"Glass:  ", c.fmt(p.bwViscosity / 10, Fmt::Scientific)});
    setLabel(c, Ctl::labBwe, {"Eff.:  ", c.fmt(p.bwEffectiveViscosity / 10, Fmt::Scientific)});
}

void showShaw(Calculator& c) {
    const PhysicalProperties& p = c.state.props;
    setLabel(c, Ctl::labS, {"Glass: ", c.fmt(p.shawViscosity / 10, Fmt::Scientific)});
    setLabel(c, Ctl::labSe, {"Eff. :  ", c.fmt(p.shawEffectiveViscosity / 10, Fmt::Scientific)});
}

void showAnalysesCount(Calculator& c) {
    setLabel(c, Ctl::labRes, {"Analyses: ", format(static_cast<int>(c.tas.count), Fmt::General, c.locale)});
}

std::string rangeMarkTip(const RangeCheck& r, Ctl label) {
    // The label's model, and the melt viscosity's model of an effective viscosity.
    RangeModel models[2] = {RangeModel::Count, RangeModel::Count};
    switch (label) {
        case Ctl::labHxs: models[0] = RangeModel::WaterSolubility; break;
        case Ctl::labPden: models[0] = RangeModel::Density; break;
        case Ctl::labLiquid: models[0] = RangeModel::Liquidus; break;
        case Ctl::labS: models[0] = RangeModel::Shaw; break;
        case Ctl::labSe: models[0] = RangeModel::Shaw, models[1] = RangeModel::ShawEffective; break;
        case Ctl::labBw: models[0] = RangeModel::BottingaWeill; break;
        case Ctl::labBwe: models[0] = RangeModel::BottingaWeill, models[1] = RangeModel::EinsteinRoscoe; break;
        case Ctl::labCTE: models[0] = RangeModel::Expansion; break;
        default: return {};
    }
    std::string tip;
    for (RangeModel m : models) {
        if (m == RangeModel::Count || r[m] != InRange::No) continue;
        if (tip.empty()) tip = "Outside its model's range (see Help, Calibration ranges):";
        // One line for each thing outside.
        std::string_view notes = r.notesOf(m);
        while (!notes.empty()) {
            const std::size_t end = notes.find("; ");
            tip += '\n';
            tip += notes.substr(0, end);
            notes = end == std::string_view::npos ? std::string_view() : notes.substr(end + 2);
        }
    }
    return tip;
}

}  // namespace velmora
