// The software notice: the terms of use of the program in a small fixed window.
#pragma once

#include <QDialog>

namespace velmora {

class Interaction;

class SoftwareNotice : public QDialog {
    Q_OBJECT
public:
    // Centres itself over `mainWindow` when that is visible (kept on the screen), else on the screen. `parent`
    // is the window it is modal to (the about box, or the main window itself); it defaults to `mainWindow`.
    SoftwareNotice(Interaction& ui, QWidget* mainWindow, QWidget* parent = nullptr);

    static void showModal(Interaction& ui, QWidget* mainWindow, QWidget* parent = nullptr);

    // Plays the closing sound on every way out.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void place();

    Interaction& ui_;
    QWidget* mainWindow_;
};

}  // namespace velmora
