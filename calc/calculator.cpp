#include "calculator.h"

#include <cmath>

#include "classify.h"
#include "fault.h"
#include "properties.h"
#include "shortest_text.h"

namespace velmora {

Calculator::Calculator(Interaction& ui_, bool alternateNorm_, NumberLocale locale_)
    : ui(ui_), alternateNorm(alternateNorm_), locale(locale_) {
    model.chkFeSepVisible = alternateNorm;
}

void Calculator::VariableZero() {
    state = AnalysisState{};
    termsAtReadStep_ = false;
    state.cond.temperatureK = 273.0f;
    if (texts) {
        model[Ctl::Label20] = "Qz";
        model[Ctl::Label21] = "Co";
    }
}

void Calculator::tidy(Ctl field, float value, Fmt f) {
    if (texts || !keepTidied(field, value, f)) {
        model[field] = fmt(value, f);
        tidiedFields &= ~(1u << idx(field));
    }
}

bool Calculator::keepTidied(Ctl field, float value, Fmt f) {
    // A value format cannot show (it throws) takes the text route, so that the fault comes where it did.
    if (!std::isfinite(value)) return false;
    tidiedFields |= 1u << idx(field);
    tidiedValue[idx(field)] = value;
    tidiedFmt[idx(field)] = f;
    return true;
}

void Calculator::writeTidiedTexts() {
    for (std::size_t i = 0; i < kFieldCount; ++i)
        if ((tidiedFields >> i & 1u) != 0) model.text[i] = fmt(tidiedValue[i], tidiedFmt[i]);
    tidiedFields = 0;
}

void Calculator::writeUntextedTexts() {
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        if ((untextedFields >> i & 1u) == 0 || model.text[i] != kUntextedField) continue;
        char buf[32];
        model.text[i].assign(buf, writeShortest(buf, untextedValue[i]));
    }
    untextedFields = 0;
}

void Calculator::ClearAll() {
    for (std::size_t i = 0; i < kOxideCount; ++i) model[oxideField(static_cast<OxideId>(i))].clear();
    model[Ctl::labTotal].clear();
    model[Ctl::txtDm] = "1.0";
    model[Ctl::txtPhi] = "0";
    for (Ctl c : {Ctl::labHxs, Ctl::labXp, Ctl::labXq, Ctl::labShand, Ctl::labIUGS, Ctl::labBden, Ctl::labPden,
                  Ctl::labTex, Ctl::labVes, Ctl::labBw, Ctl::labBwe, Ctl::labS, Ctl::labSe, Ctl::labLiquid})
        model[c].clear();
    for (Ctl c : kNormLabels) model[c].clear();
    model[Button::cmdSave] = false;
    model[Button::cmdPrint] = false;
    model[Button::cmdPlot] = false;
    model[Button::cmdCalculate] = false;
}

void Calculator::selectSetting(Setting s) {
    model.optPlut = s == Setting::Plutonic;
    model[Ctl::labIUGS].clear();
}

// The whole calculation. Orderly stops (a check message, "Error") return early; any arithmetic fault in any
// step lands in the one error exit below, which leaves the labels of the steps not reached as they were.
void Calculator::Calculate() {
    // The tidied values stand for their texts only within this calculation; with texts, the ones still
    // waiting are written when it ends, however it ends.
    struct Untidy {
        Calculator& c;
        ~Untidy() {
            if (c.texts) c.writeTidiedTexts();
            c.tidiedFields = 0;
        }
    } untidy{*this};
    // The results against their models' ranges, however the calculation ends: the steps it reached are checked.
    struct CheckRanges {
        Calculator& c;
        ~CheckRanges() {
            if (!c.rangesWanted) {
                c.ranges.in.fill(InRange::NotComputed);
                c.ranges.computed = false;
                setLastRangeCheck(&c.ranges);
                return;
            }
            try {
                checkRanges(c.state, c.ranges);
            } catch (...) {
                // Out of memory for the notes: no model is said to be checked rather than a wrong answer.
                c.ranges.in.fill(InRange::NotComputed);
                c.ranges.computed = false;
            }
            setLastRangeCheck(&c.ranges);
        }
    } checkAtEnd{*this};
    try {
        VariableZero();
        if (!prepare()) {
            outcome = Outcome::Stopped;
            return;
        }
        state.reached = Stage::Prepared;
        waterStep();
        molarStep();
        state.reached = Stage::Water;
        ComputePartialMolarVolumes(*this);
        moleFractionSums();
        cipwNorm();
        displayNorm();
        state.reached = Stage::Norm;
        CoefThermEx(*this);
        state.reached = Stage::Expansion;
        ComputeDensities(*this);
        state.reached = Stage::Densities;
        if (!ComputeFelsicRatios(*this)) {
            outcome = Outcome::Stopped;
            return;
        }
        state.reached = Stage::Felsic;
        ClassifyShand(*this);
        state.reached = Stage::Shand;
        NameRock(*this);
        state.reached = Stage::Named;
        FinalStretch(*this);
        outcome = Outcome::Ok;
    } catch (const CalcFault& f) {
        ui.message(std::string("Calculate error: \r\n\r\n") + f.what(), MsgIcon::Information, MsgButtons::Ok,
                   kAppTitle);
        ui.message("Error: Composition or parameters outside calculational scope", MsgIcon::None, MsgButtons::Ok,
                   kAppTitle);
        outcome = Outcome::Error;
    }
}

}  // namespace velmora
