// The calculation's message boxes, input box, sounds and printer test, answered with Qt dialogs and the
// desktop's sound theme.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

#include "interaction.h"

namespace velmora {

class QtInteraction : public Interaction {
public:
    explicit QtInteraction(QWidget* parent = nullptr) : parent_(parent) {}

    void setParentWidget(QWidget* parent) { parent_ = parent; }
    // Runs before each modal box, so that the window behind it shows the calculation as far as it went.
    std::function<void()> beforeDialog;

    MsgResult message(const std::string& text, MsgIcon icon, MsgButtons buttons,
                      const std::string& caption) override;
    std::string inputBox(const std::string& prompt, const std::string& title,
                         const std::string& defaultAnswer) override;
    int waveOutputDevices() override;
    void playSound(const std::string& name) override;
    bool printerInstalled() override;

private:
    QPointer<QWidget> parent_;
};

// A message text for a Qt box: the calculation separates lines with CR LF or a lone CR.
QString boxText(const std::string& text);

}  // namespace velmora
