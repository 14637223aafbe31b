#include "window_model.h"

namespace velmora {

std::string_view controlName(Ctl c) { return kControlName[idx(c)]; }

std::optional<Ctl> controlByName(std::string_view name) {
    for (std::size_t i = 0; i < kControlCount; ++i)
        if (kControlName[i] == name) return ctlAt(i);
    return std::nullopt;
}

WindowModel::WindowModel() {
    (*this)[Ctl::txtTemp] = "1000";
    (*this)[Ctl::txtPres] = "1.0";
    (*this)[Ctl::txtPhi] = "0";
    (*this)[Ctl::txtDm] = "1.0";
    (*this)[Ctl::Label20] = "Qz";
    (*this)[Ctl::Label21] = "Co";
    (*this)[Ctl::Label48] = "Wo";
    (*this)[Ctl::Label39] = "Mt";
    (*this)[Ctl::Label41] = "Hm";
    (*this)[Ctl::Label36] = " Felsic Minerals (Q-A-P-F)";
    (*this)[Ctl::labRes] = "Analyses: 0";
    (*this)[Ctl::Combo1] = "Choose Example";
    tooltip[idx(Ctl::Label20)] = "Quartz";
    tooltip[idx(Ctl::Label21)] = "Corundum";
    tooltip[idx(Ctl::Label48)] = "Wollastonite";
}

}  // namespace velmora
