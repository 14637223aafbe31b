// A scripted stand-in for the window's dialogs: records every text shown and answers the input box from a queue.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "interaction.h"

namespace velmora::test {

class FakeInteraction : public Interaction {
public:
    struct Shown {
        std::string text;
        MsgIcon icon;
        std::string caption;
    };

    MsgResult message(const std::string& text, MsgIcon icon, MsgButtons, const std::string& caption) override {
        shown.push_back({text, icon, caption});
        return MsgResult::Ok;
    }
    std::string inputBox(const std::string& prompt, const std::string& title, const std::string& proposal) override {
        shown.push_back({prompt, MsgIcon::Question, title});
        proposals.push_back(proposal);
        if (answers.empty()) return proposal;
        std::string a = answers.front();
        answers.pop_front();
        return a;
    }
    int waveOutputDevices() override { return devices; }
    void playSound(const std::string& name) override { sounds.push_back(name); }
    bool printerInstalled() override { return printer; }

    std::vector<std::string> texts() const {
        std::vector<std::string> t;
        for (const Shown& s : shown) t.push_back(s.text);
        return t;
    }

    std::vector<Shown> shown;
    std::vector<std::string> proposals;
    std::deque<std::string> answers;
    std::vector<std::string> sounds;
    int devices = 0;
    bool printer = false;
};

}  // namespace velmora::test
