// A scripted Interaction for the window tests: input boxes answer from a queue, every prompt and message is
// recorded, and a prompt nobody scripted is noted so the test fails instead of hanging on a dialog.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "interaction.h"

struct FakeInteraction : velmora::Interaction {
    struct Prompt {
        std::string prompt, title, defaultAnswer;
    };
    std::deque<std::string> answers;
    std::vector<Prompt> prompts;
    std::vector<std::string> messages;
    std::vector<std::string> sounds;
    int devices = 1;
    bool printer = true;
    bool unexpected = false;

    velmora::MsgResult message(const std::string& text, velmora::MsgIcon, velmora::MsgButtons,
                               const std::string&) override {
        messages.push_back(text);
        return velmora::MsgResult::Ok;
    }
    std::string inputBox(const std::string& prompt, const std::string& title, const std::string& def) override {
        prompts.push_back({prompt, title, def});
        if (answers.empty()) {
            unexpected = true;
            return {};
        }
        std::string a = answers.front();
        answers.pop_front();
        return a;
    }
    int waveOutputDevices() override { return devices; }
    void playSound(const std::string& name) override { sounds.push_back(name); }
    bool printerInstalled() override { return printer; }
};
