// The main window as plain data: every text field, result label, caption label and button state that the
// calculation reads or writes, keyed by the control's name. The Qt window is a view over this model; the
// headless command prints it; the results file is written from it.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "oxides.h"

namespace velmora {

// Controls whose text the calculation touches. The order of the labels is the order in which the headless
// command prints them.
enum class Ctl : std::size_t {
    // input fields, oxides in OxideId order, then the conditions
    txtSi, txtTi, txtAl, txtF3, txtF2, txtMn, txtMg, txtCa, txtNa, txtK, txtPh, txtH, txtCo2,
    txtTemp, txtPres, txtPhi, txtDm,
    // result labels
    labTotal, labHxs,
    labQz, labCo, labOr, labAb, labAn, labLc, labNe, labDi, labHy, labAc, labWo, labOl, labMt, labIl, labHm,
    labTn, labRu, labAp, labCc,
    Label20, Label21, Label48, Label39, Label41,
    Label36, labXq, labXp, labShand, labIUGS, labBden, labPden, labTex, labVes, labLiquid, labS, labSe, labBw,
    labBwe, labCTE, labRes,
    // other captions the program changes
    Combo1,
    Count
};

inline constexpr std::size_t kControlCount = static_cast<std::size_t>(Ctl::Count);
inline constexpr std::size_t kFieldCount = 17;
inline constexpr Ctl kFirstLabel = Ctl::labTotal;
inline constexpr std::size_t kLabelCount = static_cast<std::size_t>(Ctl::labRes) - static_cast<std::size_t>(Ctl::labTotal) + 1;

inline constexpr std::array<std::string_view, kControlCount> kControlName = {
    "txtSi", "txtTi", "txtAl", "txtF3", "txtF2", "txtMn", "txtMg", "txtCa", "txtNa", "txtK", "txtPh", "txtH",
    "txtCo2", "txtTemp", "txtPres", "txtPhi", "txtDm",
    "labTotal", "labHxs",
    "labQz", "labCo", "labOr", "labAb", "labAn", "labLc", "labNe", "labDi", "labHy", "labAc", "labWo", "labOl",
    "labMt", "labIl", "labHm", "labTn", "labRu", "labAp", "labCc",
    "Label20", "Label21", "Label48", "Label39", "Label41",
    "Label36", "labXq", "labXp", "labShand", "labIUGS", "labBden", "labPden", "labTex", "labVes", "labLiquid",
    "labS", "labSe", "labBw", "labBwe", "labCTE", "labRes",
    "Combo1"};

constexpr std::size_t idx(Ctl c) { return static_cast<std::size_t>(c); }
constexpr Ctl ctlAt(std::size_t i) { return static_cast<Ctl>(i); }
constexpr Ctl oxideField(OxideId id) { return ctlAt(static_cast<std::size_t>(id)); }
std::string_view controlName(Ctl c);
std::optional<Ctl> controlByName(std::string_view name);

// The nineteen norm value labels in display order.
inline constexpr std::array<Ctl, 19> kNormLabels = {
    Ctl::labQz, Ctl::labCo, Ctl::labOr, Ctl::labAb, Ctl::labAn, Ctl::labLc, Ctl::labNe, Ctl::labDi, Ctl::labHy,
    Ctl::labAc, Ctl::labWo, Ctl::labOl, Ctl::labMt, Ctl::labIl, Ctl::labHm, Ctl::labTn, Ctl::labRu, Ctl::labAp,
    Ctl::labCc};

enum class Button : std::size_t { cmdCalculate, cmdSave, cmdPrint, cmdPlot, Count };
inline constexpr std::array<std::string_view, 4> kButtonName = {"cmdCalculate", "cmdSave", "cmdPrint", "cmdPlot"};

struct WindowModel {
    WindowModel();

    std::array<std::string, kControlCount> text;
    // Tooltips of the caption labels that the norm renames (Label20, Label21, Label48); empty elsewhere.
    std::array<std::string, kControlCount> tooltip;
    std::array<bool, 4> enabled{};  // indexed by Button

    bool optPlut = true;  // false: optVolc selected
    bool chkAdd = false;
    bool chkSat = false;
    bool chkFE = false;
    bool chkFeSep = false;
    bool chkFeSepVisible = false;

    std::string& operator[](Ctl c) { return text[idx(c)]; }
    const std::string& operator[](Ctl c) const { return text[idx(c)]; }
    bool& operator[](Button b) { return enabled[static_cast<std::size_t>(b)]; }
    bool operator[](Button b) const { return enabled[static_cast<std::size_t>(b)]; }
};

}  // namespace velmora
