// A scripted stand-in for the program's message boxes, input box and sounds: it records every box shown and
// every sound played, answers from a script, and notes a question nobody scripted.
#pragma once

#include "interaction.h"

#include <deque>
#include <string>
#include <vector>

struct FakeInteraction : velmora::Interaction {
    struct Shown {
        std::string text;
        std::string caption;  // the input box's title for input boxes
        velmora::MsgIcon icon = velmora::MsgIcon::None;
        velmora::MsgButtons buttons = velmora::MsgButtons::Ok;
        bool inputBox = false;
    };

    int devices = 0;
    std::vector<std::string> sounds;
    std::vector<Shown> shown;
    std::deque<velmora::MsgResult> answers;
    std::deque<std::string> inputAnswers;
    std::vector<std::string> unexpected;

    velmora::MsgResult message(const std::string& text, velmora::MsgIcon icon, velmora::MsgButtons buttons,
                               const std::string& caption) override {
        shown.push_back({text, caption, icon, buttons, false});
        if (buttons == velmora::MsgButtons::Ok) return velmora::MsgResult::Ok;
        if (answers.empty()) {
            unexpected.push_back(text);
            return velmora::MsgResult::Cancel;
        }
        const velmora::MsgResult answer = answers.front();
        answers.pop_front();
        return answer;
    }

    std::string inputBox(const std::string& prompt, const std::string& title,
                         const std::string& /*defaultAnswer*/) override {
        shown.push_back({prompt, title, velmora::MsgIcon::None, velmora::MsgButtons::OkCancel, true});
        if (inputAnswers.empty()) {
            unexpected.push_back(prompt);
            return {};
        }
        std::string answer = inputAnswers.front();
        inputAnswers.pop_front();
        return answer;
    }

    int waveOutputDevices() override { return devices; }
    void playSound(const std::string& name) override { sounds.push_back(name); }
};
