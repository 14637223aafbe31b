// The calculation half of the main window: its texts (WindowModel), the analysis state, the TAS point list,
// and the procedures that act on them. One Calculator is one window's worth of state; the Qt window, the
// headless command and the tests each drive one.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "calibration.h"
#include "display_format.h"
#include "interaction.h"
#include "number_text.h"
#include "state.h"
#include "window_model.h"

namespace velmora {

// The text of a field given by its value only, until the value's text is needed.
inline constexpr std::string_view kUntextedField = "#";

enum class Outcome {
    None,     // no calculation yet
    Ok,       // ran to its end
    Stopped,  // an orderly stop after a check message or "Error"
    Error,    // the error exit ran
};

class Calculator {
public:
    explicit Calculator(Interaction& ui, bool alternateNorm = false, NumberLocale locale = {});

    WindowModel model;
    AnalysisState state;
    TasPointList tas;
    Interaction& ui;
    const bool alternateNorm;  // the program was started with "/t"
    NumberLocale locale;
    Outcome outcome = Outcome::None;
    // The last calculation's results against their models' ranges, checked however it ended.
    RangeCheck ranges;
    // False where no one reads the check (a data set whose kept columns hold none of it): `ranges` is left
    // as not computed.
    bool rangesWanted = true;
    // False for data-set runs that want only the values: the result labels and the tidied oxide fields are not
    // written (the conditions' fields still are; the calculation reads them back). Values and messages are
    // the same either way.
    bool texts = true;
    // Input fields whose value is known without reading their text again (bit k for field k): the read step
    // takes fieldValue[k] for such a field, then forgets them all. A value given here must be exactly the one
    // NumberFromText would read from the field's text.
    std::uint32_t knownFields = 0;
    std::array<float, kFieldCount> fieldValue{};
    // Known fields whose text is a stand-in (kUntextedField) for the shortest text of untextedValue[k]: the
    // read step takes their value, and a step that could read their text after a fault in the read step gets
    // the text written first (writeUntextedTexts).
    std::uint32_t untextedFields = 0;
    std::array<double, kFieldCount> untextedValue{};
    void writeUntextedTexts();
    // Without texts, the fields the read step tidied without writing their texts (bit k for field k): the
    // value and format the text would show. The later steps read what that text would read (shownNumber), and
    // a second read step after the Fe ratio question sees the texts written out.
    // With texts, the read step's oxide texts wait (as tidied fields) until prepare writes the analysis as
    // calculated, or the calculation ends: for data-set runs, where nothing looks at the window meanwhile.
    bool oxideTextsLater = false;
    std::uint32_t tidiedFields = 0;
    std::array<float, kFieldCount> tidiedValue{};
    std::array<Fmt, kFieldCount> tidiedFmt{};

    // Clears the analysis state before a calculation; molecular weights survive.
    void VariableZero();
    // The read step: tidies every field, reads oxides and conditions, shows the total and the excess water.
    void SumEl();
    // The whole calculation, from the read step to the analyses counter, with its one error exit.
    void Calculate();
    // Empties the window for a new analysis.
    void ClearAll();
    // Clicking optPlut / optVolc (or selecting one in code) empties the rock name.
    void selectSetting(Setting s);

    Setting setting() const { return model.optPlut ? Setting::Plutonic : Setting::Volcanic; }
    bool feSeparation() const { return model.chkFeSep; }

    std::string fmt(float v, Fmt f) const { return format(v, f, locale); }
    std::string fmt(double v, Fmt f) const { return format(v, f, locale); }
    float num(Ctl field) const { return NumberFromText(model[field], locale); }
    // num() for the read step: a known field's value as given.
    float readField(Ctl field) const {
        return (knownFields >> idx(field) & 1u) != 0 ? fieldValue[idx(field)] : num(field);
    }

    // A field's tidied text: written with texts, otherwise kept as its value until a text is needed.
    void tidy(Ctl field, float value, Fmt f);
    void writeTidiedTexts();
    bool isTidied(Ctl field) const { return (tidiedFields >> idx(field) & 1u) != 0; }
    bool fieldEmpty(Ctl field) const { return !isTidied(field) && model[field].empty(); }
    // num(field) and LeadingNumber(model[field]) of the text the field shows or would show.
    float shownNum(Ctl field) const {
        return isTidied(field) ? shownNumber(tidiedValue[idx(field)], tidiedFmt[idx(field)], locale)
                               : num(field);
    }
    double shownLeading(Ctl field) const {
        return isTidied(field) ? shownLeadingNumber(tidiedValue[idx(field)], tidiedFmt[idx(field)], locale)
                               : LeadingNumber(model[field]);
    }

    // The steps of Calculate up to the norm, in their order (public for tests).
    bool prepare();  // preparation phase; false after an orderly stop
    void waterStep();
    void molarStep();
    void moleFractionSums();
    void cipwNorm();
    void displayNorm();

private:
    // The pressure at which the read step worked out the water solubility terms now in the state.
    bool termsAtReadStep_ = false;
    float termsPressure_ = 0;

    bool keepTidied(Ctl field, float value, Fmt f);  // false where the value cannot wait (not finite)
    void waterAtReadStep();
    void silicaDeficit(double deficit, double orP, double abP, double tnP, double diP, double woP, double hyP);
    void weighAndScale();
};

}  // namespace velmora
