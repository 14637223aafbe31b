// The headless answers to the calculation's dialogs: every message box is acknowledged, the iron-ratio input
// box gets the configured answer, and each text shown is recorded for the output.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "interaction.h"

namespace velmora {

class ScriptedInteraction : public Interaction {
public:
    // nullopt: answer the box's own proposed default.
    explicit ScriptedInteraction(std::optional<std::string> feRatioAnswer) : answer_(std::move(feRatioAnswer)) {}

    MsgResult message(const std::string& text, MsgIcon, MsgButtons buttons, const std::string&) override {
        shown.push_back(text);
        return buttons == MsgButtons::YesNo || buttons == MsgButtons::YesNoCancel ? MsgResult::Yes : MsgResult::Ok;
    }
    std::string inputBox(const std::string& prompt, const std::string&, const std::string& proposal) override {
        shown.push_back(prompt);
        return answer_ ? *answer_ : proposal;
    }

    std::vector<std::string> shown;

private:
    std::optional<std::string> answer_;
};

}  // namespace velmora
