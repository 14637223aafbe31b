// frmMain, the program's window: the fields of one analysis, the result labels and the buttons that start
// every other function. It is a view over the calculator's window model: each handler copies what the user
// typed into the model, runs the calculation code, and copies the model's texts and button states back into
// the widgets.
#pragma once

#include <QImage>
#include <QStringList>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

#include "calculator.h"
#include "presentation.h"
#include "folder_helper.h"
#include "settings_store.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;

namespace velmora {

class MainWindow;
class QtInteraction;

// What the program's other windows attach to the main window. An empty hook does nothing.
struct MainWindowHooks {
    std::function<void(MainWindow&)> openPlot;                  // "TAS Plot"
    std::function<void(MainWindow&, const QImage&)> openPrint;  // "Print", after the window image was taken
    std::function<void(MainWindow&)> openPreferences;           // modal; the window then stores DataPath
    std::function<void(MainWindow&, bool splash)> showAbout;  // splash at start-up (modeless), About (modal)
    std::function<void(MainWindow&)> showNotice;              // click on the banner
    // Open was given a file that is no results file: true when it is a data set, which was offered to the
    // TAS diagram (the window then says nothing more).
    std::function<bool(MainWindow&, const QString& path)> offerDataSet;
};

enum class FileDialogKind { Open, Save };
// Shows the open or save dialog of results files starting in `folder`; returns the chosen path or empty text.
using FileDialogFn = std::function<QString(QWidget* parent, FileDialogKind kind, const QString& folder)>;
// The standard Qt file dialogs with the program's titles, filter and default extension.
QString standardFileDialog(QWidget* parent, FileDialogKind kind, const QString& folder);

// True when the command line after the program's name is exactly "/t" (the alternate norm).
bool isAlternateNormCommandLine(const QStringList& arguments);

// The program's command line once Qt has taken its own options: "/t" and at most one results file to open
// (as the desktop's "Open With" passes it). `error` tells of an unknown option or a second file.
struct WindowCommandLine {
    bool alternateNorm = false;
    QString file;
    QString error;
};
WindowCommandLine parseWindowCommandLine(QStringList arguments);

// Number separators of the user's locale.
NumberLocale systemNumberLocale();

class MainWindow : public QWidget {
    Q_OBJECT

public:
    // `alternateNorm`: the program was started with exactly "/t". `ui` answers the calculation's message and
    // input boxes (Qt dialogs when null); `settings` is the user's store when null.
    explicit MainWindow(bool alternateNorm, Interaction* ui = nullptr,
                        std::unique_ptr<SettingsStore> settings = nullptr, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The load sequence: splash, empty window, options and position from the settings, shown, data folder,
    // example list.
    void startUp();

    void setHooks(MainWindowHooks hooks) { hooks_ = std::move(hooks); }
    MainWindowHooks& hooks() { return hooks_; }
    void setFileDialog(FileDialogFn fn) { fileDialog_ = std::move(fn); }

    Calculator& calc() { return calc_; }
    SettingsStore& settings() { return *settings_; }
    FolderHelper& folders() { return folders_; }
    Interaction& interaction() { return *ui_; }
    QString& dataFolder() { return dataFolder_; }
    bool& tasCoxLayout() { return tasCoxLayout_; }
    const QString& fileBaseName() const { return fileBaseName_; }
    // "TAS Plot" follows the diagram window: disabled while it is open, enabled when it closes with points.
    void setPlotButtonEnabled(bool enabled);
    // The window image last taken for printing (the hidden picture box picPrint).
    QImage printImage() const;

    // Copies the model's texts, tooltips, check boxes and button states into the widgets.
    void syncFromModel();
    // Copies the user's field texts, check boxes, option and example-box text into the model.
    void syncToModel();

    // Button handlers, public so that the program's other windows and the tests can run them.
    void cmdCalculateClick();
    void cmdClearClick();
    void cmdOpenClick();
    // What "Open" does with the file chosen: a results file is read into the fields and calculated; a data
    // set is offered to the TAS diagram (hooks().offerDataSet); anything else is refused by name, and the
    // window stays as it was.
    void openResultsFile(const QString& path);
    void cmdSaveClick();
    void cmdPrintClick();
    void cmdPlotClick();
    void cmdPrefClick();
    void helpClick();
    void aboutClick();
    void bannerClick();
    void exampleChosen(const QString& name);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildWidgets();
    // The signs after results outside their model's range, with the tooltip that says what is outside.
    void buildRangeMarks();
    void showRangeMarks();
    void placeRangeMark(QLabel* mark);
    void enterPressed(Ctl field);
    void fieldEdited(Ctl field);
    void settingClicked(Setting s);
    void loadOptions();
    void placeWindow();
    // The designed size, or as much of it as the screen holds (the contents then scroll).
    void fitToScreen();
    void fitWithFrame(QSize frame);  // fitToScreen with a window manager's frame of this size
    void settleOnScreen();
    // A frame rectangle moved onto the screen when the window had to be cut down to it.
    QRect keptOnScreen(QRect outer) const;
    void shutDown();
    void updateTitle();
    void applyButtons();
    int twipsToPixelsX(double twips) const;
    int twipsToPixelsY(double twips) const;
    double pixelsToTwipsX(int px) const;
    double pixelsToTwipsY(int px) const;

    std::unique_ptr<QtInteraction> ownUi_;
    Interaction* ui_;
    std::unique_ptr<SettingsStore> settings_;
    FolderHelper folders_;
    Calculator calc_;
    MainWindowHooks hooks_;
    FileDialogFn fileDialog_;

    QString dataFolder_;
    QString fileBaseName_;
    bool tasCoxLayout_ = false;
    bool shutDownDone_ = false;
    bool fitting_ = false;
    QPoint placedFrameAt_;

    std::array<QWidget*, kControlCount> controls_{};  // fields, labels and Combo1 by Ctl
    std::array<QLineEdit*, kFieldCount> fields_{};
    std::array<QLabel*, kRangeMarkLabels.size()> rangeMarks_{};  // over the labels of kRangeMarkLabels
    std::array<QPushButton*, 4> actionButtons_{};  // by Button
    QPushButton* cmdClear_ = nullptr;
    QPushButton* cmdOpen_ = nullptr;
    QPushButton* cmdPref_ = nullptr;
    QPushButton* command1_ = nullptr;
    QPushButton* command3_ = nullptr;
    QPushButton* exit_ = nullptr;
    QRadioButton* optPlut_ = nullptr;
    QRadioButton* optVolc_ = nullptr;
    QCheckBox* chkAdd_ = nullptr;
    QCheckBox* chkSat_ = nullptr;
    QCheckBox* chkFE_ = nullptr;
    QCheckBox* chkFeSep_ = nullptr;
    QComboBox* combo1_ = nullptr;
    QLabel* label1_ = nullptr;
    QLabel* picPrint_ = nullptr;
    QWidget* page_ = nullptr;  // everything the window shows, at its designed size
    QScrollArea* scroll_ = nullptr;
};

}  // namespace velmora
