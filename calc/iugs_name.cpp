#include "iugs_name.h"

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

}  // namespace velmora
