// What the calculation needs from whoever runs it: message boxes, the input box, named sounds and the
// printer test. The window answers with real dialogs, the headless command and the tests with scripted
// answers, so no modal dialog is ever needed to run a calculation.
#pragma once

#include <string>

namespace velmora {

inline constexpr const char* kAppTitle = "Vokra Velmora";

enum class MsgIcon { None, Information, Exclamation, Critical, Question };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MsgResult { Ok, Cancel, Yes, No };

class Interaction {
public:
    virtual ~Interaction() = default;

    virtual MsgResult message(const std::string& text, MsgIcon icon, MsgButtons buttons,
                              const std::string& caption) = 0;
    // Returns the answer typed, or the empty text when the user cancels.
    virtual std::string inputBox(const std::string& prompt, const std::string& title,
                                 const std::string& defaultAnswer) = 0;
    // Number of audio output devices; named sounds are only played when there is at least one.
    virtual int waveOutputDevices() { return 0; }
    virtual void playSound(const std::string& /*name*/) {}
    virtual bool printerInstalled() { return false; }

    // Shorthand for the common OK-only box under the application title.
    void tell(const std::string& text, MsgIcon icon) { message(text, icon, MsgButtons::Ok, kAppTitle); }
};

}  // namespace velmora
