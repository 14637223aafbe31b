#include "iugs_name.h"

#include "iron_scheme.h"

namespace velmora {

std::string_view iugsVolcanicName(const char* fieldId, const IugsInput& in) {
    const double alkali = in.soda + in.potash;
    if (in.silica >= 30 && in.silica < 52 && alkali < 3 && in.magnesia > 12) {
        if (in.magnesia > 18 && alkali < 2) return in.titania < 1 ? "komatiite" : "meimechite";
        return "picrite";
    }
    if (in.silica >= 52 && in.magnesia > 8 && in.titania < 0.5) return "boninite";

    const std::string_view id = fieldId ? fieldId : "";
    const bool sodic = in.soda - 2.0 >= in.potash;
    if (id == "Pc") return "picrobasalt";
    if (id == "B") return "basalt";
    if (id == "O1") return "basaltic andesite";
    if (id == "O2") return "andesite";
    if (id == "O3") return "dacite";
    if (id == "R") return "rhyolite";
    if (id == "S1") return sodic ? "hawaiite" : "potassic trachybasalt";
    if (id == "S2") return sodic ? "mugearite" : "shoshonite";
    if (id == "S3") return sodic ? "benmoreite" : "latite";
    if (id == "T") {
        const double felsic = in.quartz + in.anorthite + in.albite + in.orthoclase;
        return felsic > 0 && 100 * in.quartz >= 20 * felsic ? "trachydacite" : "trachyte";
    }
    if (id == "U1") return in.olivine > 10 ? "basanite" : "tephrite";
    if (id == "U2") return "phonotephrite";
    if (id == "U3") return "tephriphonolite";
    if (id == "Ph") return "phonolite";
    if (id == "F") return "foidite";
    return "";
}

std::string_view carbonatiteName(const std::array<double, kOxideCount>& wt) {
    double free = 0;  // the analysis without H2O and CO2
    for (OxideId id : {SiO2, TiO2, Al2O3, Fe2O3, FeO, MnO, MgO, CaO, Na2O, K2O, P2O5}) free += wt[id];
    if (!(free > 0)) return {};
    const double feot = wt[FeO] + kFe2O3AsFeO * wt[Fe2O3];
    if (!(wt[SiO2] < 0.2 * free) || !(wt[CaO] + wt[MgO] + feot + wt[MnO] > 0.5 * free)) return {};
    const double ferroan = wt[FeO] + wt[Fe2O3] + wt[MnO];
    const double base = wt[CaO] + wt[MgO] + ferroan;
    if (wt[CaO] > 0.8 * base) return "calciocarbonatite";
    return wt[MgO] > ferroan ? "magnesiocarbonatite" : "ferrocarbonatite";
}

}  // namespace velmora
