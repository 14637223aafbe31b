// The about box. At start-up it is a short splash that closes itself after about a second and then, when the
// user asked for it, reminds them every 30 days to look for a newer release; later it is the full modal about
// box with the notice, system-information and web links.
#pragma once

#include <QDate>
#include <QDialog>
#include <QUrl>

#include <functional>

class QCheckBox;
class QLabel;
class QTimer;

namespace velmora {

class Interaction;
class SettingsStore;

// What the about box needs from the desktop; tests replace the clock and the browser.
struct AboutHooks {
    // Today's date (the reminder counts whole days).
    std::function<QDate()> today = [] { return QDate::currentDate(); };
    // Opens a web or mail address in the user's default program; false when none could be started.
    std::function<bool(const QUrl&)> openUrl;  // empty: QDesktopServices::openUrl
    // "System Info..." runs this; without it the button is disabled.
    std::function<void()> showSystemInfo;
    // The pause between opening the release page and telling the running version.
    int updateWaitMs = 2000;
};

class AboutBox : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Splash, Full };

    // The ticks of the 100 ms splash timer after which the splash closes by itself (about 1.1 s).
    static constexpr int kSplashTicks = 10;

    // Builds the box. `mainWindow` lends its icon and is the window the box centres over (when visible) and
    // minimises for the update look; it may be null. A Splash box deletes itself when its timer has closed it,
    // so create it with new (or use showSplash).
    AboutBox(Mode mode, SettingsStore& settings, Interaction& ui, QWidget* mainWindow, AboutHooks hooks = {});

    // Shows the start-up splash without waiting and returns it; it closes and deletes itself.
    static AboutBox* showSplash(SettingsStore& settings, Interaction& ui, QWidget* mainWindow,
                                AboutHooks hooks = {});
    // Shows the full about box modally over the main window.
    static void showModal(QWidget* mainWindow, SettingsStore& settings, Interaction& ui, AboutHooks hooks = {});

    Mode mode() const { return mode_; }

    // One tick of the splash timer ("Timer1", 100 ms). Public so that a test can step the splash.
    void timerTick();

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void place();
    bool open(const QUrl& url);
    void openWebPage();
    void openMail();
    void remindAboutUpdate();
    void lookForUpdate();
    void unload();

    Mode mode_;
    SettingsStore& settings_;
    Interaction& ui_;
    QWidget* mainWindow_;
    AboutHooks hooks_;

    QWidget* top_ = nullptr;
    QWidget* bottom_ = nullptr;
    QLabel* picture_ = nullptr;
    QLabel* author_ = nullptr;
    QLabel* webLink_ = nullptr;
    QLabel* webImage_ = nullptr;
    QCheckBox* update_ = nullptr;
    QTimer* timer_ = nullptr;
    int ticks_ = 0;
    bool unloaded_ = false;
};

// The text of "UpdateDate" for a date, and back (an invalid date when the text is not one).
QString updateDateText(const QDate& date);
QDate updateDateFromText(const QString& text);

}  // namespace velmora
