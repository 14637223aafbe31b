// The main window driven through its real widgets on the offscreen platform. Message and input boxes are
// answered by a scripted interaction, the file dialogs by a function that returns a prepared path, and every
// test has its own settings file and home folder.
#include "main_window.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>
#include <QWheelEvent>
#include <QtTest>
#include <cmath>
#include <deque>
#include <memory>
#include <stdexcept>

#include "folder_helper.h"
#include "main_window_texts.h"
#include "qt_interaction.h"
#include "settings_store.h"
#include "small_disk.h"
#include "window_procs.h"

using namespace velmora;

namespace {

struct ScriptedUi : Interaction {
    struct Box {
        std::string text;
        MsgIcon icon;
        std::string caption;
    };
    std::vector<Box> boxes;
    std::vector<std::string> prompts;
    std::deque<std::string> answers;

    MsgResult message(const std::string& text, MsgIcon icon, MsgButtons buttons,
                      const std::string& caption) override {
        boxes.push_back({text, icon, caption});
        return buttons == MsgButtons::YesNo || buttons == MsgButtons::YesNoCancel ? MsgResult::Yes
                                                                                  : MsgResult::Ok;
    }
    std::string inputBox(const std::string& prompt, const std::string&,
                         const std::string& proposal) override {
        prompts.push_back(prompt);
        if (answers.empty()) return proposal;
        std::string a = answers.front();
        answers.pop_front();
        return a;
    }
    bool printerInstalled() override { return false; }
};

QString str(const std::string& s) {
    return QString::fromStdString(s);
}

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> tmp_;
    ScriptedUi ui_;
    QString nextPath_;
    QList<FileDialogKind> dialogKinds_;
    QStringList dialogFolders_;

    QString iniPath() const { return tmp_->filePath(QStringLiteral("settings/Velmora.ini")); }
    QString home() const { return tmp_->filePath(QStringLiteral("home")); }

    void writeSetting(const QString& key, const QString& value) {
        SettingsStore s(iniPath());
        s.write(key, value);
        s.sync();
    }
    QString storedSetting(const QString& key) {
        return SettingsStore(iniPath()).read(key, QStringLiteral("<absent>"));
    }

    std::unique_ptr<MainWindow> makeWindow(bool alternateNorm = false, bool start = true) {
        auto w =
            std::make_unique<MainWindow>(alternateNorm, &ui_, std::make_unique<SettingsStore>(iniPath()));
        w->setFileDialog([this](QWidget*, FileDialogKind kind, const QString& folder) {
            dialogKinds_.append(kind);
            dialogFolders_.append(folder);
            return nextPath_;
        });
        if (start) w->startUp();
        return w;
    }

    template <class T>
    static T* child(MainWindow& w, const char* name) {
        T* c = w.findChild<T*>(QString::fromLatin1(name));
        if (!c) qFatal("no control %s", name);
        return c;
    }
    static QLineEdit* field(MainWindow& w, const char* name) { return child<QLineEdit>(w, name); }
    static QString label(MainWindow& w, const char* name) { return child<QLabel>(w, name)->text(); }
    static bool enabled(MainWindow& w, const char* name) { return child<QPushButton>(w, name)->isEnabled(); }

    static void pick(MainWindow& w, const QString& entry) {
        QComboBox* box = child<QComboBox>(w, "Combo1");
        const int i = box->findText(entry, Qt::MatchExactly);
        QVERIFY2(i >= 0, qPrintable(entry));
        box->setCurrentIndex(i);
        emit box->activated(i);
    }

    static void typeAndEnter(MainWindow& w, const char* name, const QString& text) {
        QLineEdit* e = field(w, name);
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, text);
        QTest::keyClick(e, Qt::Key_Return);
    }

private slots:
    void init() {
        tmp_ = std::make_unique<QTemporaryDir>();
        QVERIFY(tmp_->isValid());
        QDir().mkpath(home());
        qputenv("HOME", home().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", tmp_->filePath(QStringLiteral("config")).toLocal8Bit());
        ui_ = ScriptedUi{};
        nextPath_.clear();
        dialogKinds_.clear();
        dialogFolders_.clear();
    }

    void cleanup() { tmp_.reset(); }

    void startUpShowsAnEmptyWindow() {
        auto w = makeWindow();
        QCOMPARE(w->windowTitle(), QStringLiteral("Vokra Velmora"));
        for (const char* name : {"txtSi", "txtTi", "txtAl", "txtF3", "txtF2", "txtMn", "txtMg", "txtCa",
                                 "txtNa", "txtK", "txtPh", "txtH", "txtCo2"})
            QVERIFY2(field(*w, name)->text().isEmpty(), name);
        QCOMPARE(field(*w, "txtTemp")->text(), QStringLiteral("1000"));
        QCOMPARE(field(*w, "txtPres")->text(), QStringLiteral("1.0"));
        QCOMPARE(field(*w, "txtPhi")->text(), QStringLiteral("0"));
        QCOMPARE(field(*w, "txtDm")->text(), QStringLiteral("1.0"));
        for (const char* name : {"cmdCalculate", "cmdSave", "cmdPrint", "cmdPlot"})
            QVERIFY2(!enabled(*w, name), name);
        for (const char* name : {"cmdClear", "cmdOpen", "cmdPref", "Command1", "Command3", "Exit"})
            QVERIFY2(enabled(*w, name), name);
        QVERIFY(child<QRadioButton>(*w, "optPlut")->isChecked());
        QCOMPARE(label(*w, "labRes"), QStringLiteral("Analyses: 0"));
        QCOMPARE(label(*w, "Label36"), QStringLiteral(" Felsic Minerals (Q-A-P-F)"));
        auto* combo = child<QComboBox>(*w, "Combo1");
        QCOMPARE(combo->currentText(), QStringLiteral("Choose Example"));
        QCOMPARE(combo->count(), 31);
        QCOMPARE(combo->itemText(0), QStringLiteral("--Volcanic--"));
        QCOMPARE(combo->itemText(16), QString());
        QCOMPARE(combo->itemText(22), QStringLiteral("Tonalite"));
        QCOMPARE(w->size(),
                 QSize(qRound(7905.0 * w->logicalDpiX() / 1440), qRound(8805.0 * w->logicalDpiY() / 1440)));
        QVERIFY(ui_.boxes.empty());
    }

    void alternateNormShowsFeSeparation_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("visible");
        QTest::newRow("/t") << QStringList{"velmora", "/t"} << true;
        QTest::newRow("/T") << QStringList{"velmora", "/T"} << false;
        QTest::newRow("none") << QStringList{"velmora"} << false;
        QTest::newRow("/t and more") << QStringList{"velmora", "/t", "x"} << false;
    }
    void alternateNormShowsFeSeparation() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, visible);
        const bool alternate = isAlternateNormCommandLine(arguments);
        auto w = makeWindow(alternate);
        QCOMPARE(child<QCheckBox>(*w, "chkFeSep")->isVisible(), visible);
        QCOMPARE(w->calc().alternateNorm, visible);
    }

    // The command line: "/t" and a results file in either order, the file opened and calculated as "Open"
    // does.
    void commandLineOpensAFile_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("alternate");
        QTest::addColumn<QString>("error");
        const QString file = QStringLiteral(VELMORA_TEST_DATA "/basalt-results.txt");
        QTest::newRow("file") << QStringList{"velmora", file} << false << QString();
        QTest::newRow("/t file") << QStringList{"velmora", "/t", file} << true << QString();
        QTest::newRow("file /t") << QStringList{"velmora", file, "/t"} << true << QString();
        QTest::newRow("two files") << QStringList{"velmora", file, file} << false << "more than one file";
        QTest::newRow("option") << QStringList{"velmora", "--frob", file} << false << "unknown option --frob";
    }
    void commandLineOpensAFile() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, alternate);
        QFETCH(QString, error);
        const WindowCommandLine line = parseWindowCommandLine(arguments);
        QCOMPARE(line.error, error);
        if (!error.isEmpty()) return;
        QCOMPARE(line.alternateNorm, alternate);
        auto w = makeWindow(line.alternateNorm);
        w->openResultsFile(line.file);
        QCOMPARE(field(*w, "txtSi")->text(), QStringLiteral("50.060"));
        QCOMPARE(w->windowTitle(), QStringLiteral("Vokra Velmora - basalt-results"));
        QCOMPARE(label(*w, "labRes"), QStringLiteral("Analyses: 1"));
        QVERIFY(ui_.boxes.empty());
    }

    void enterInAField_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("next");
        QTest::addColumn<bool>("readStep");
        QTest::addColumn<bool>("composition");
        QTest::newRow("SiO2") << "txtSi"
                              << "50.5"
                              << "50.500"
                              << "txtTi" << true << true;
        QTest::newRow("H2O") << "txtH"
                             << "abc"
                             << "0.000"
                             << "txtCo2" << true << true;
        QTest::newRow("CO2") << "txtCo2"
                             << ".54"
                             << "0.540"
                             << "txtTemp" << true << true;
        QTest::newRow("temperature") << "txtTemp"
                                     << "1100"
                                     << "1100"
                                     << "txtPres" << true << false;
        QTest::newRow("crystals") << "txtPhi"
                                  << "12.5"
                                  << "12.5"
                                  << "txtDm" << false << false;
        QTest::newRow("size") << "txtDm"
                              << "2"
                              << "2.000"
                              << "txtDm" << true << false;
    }
    void enterInAField() {
        QFETCH(QString, name);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, next);
        QFETCH(bool, readStep);
        QFETCH(bool, composition);
        auto w = makeWindow();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        typeAndEnter(*w, name.toLatin1().constData(), typed);

        QLineEdit* e = field(*w, name.toLatin1().constData());
        QCOMPARE(e->text(), shown);
        QVERIFY2(!e->text().contains(QLatin1Char('\r')) && !e->text().contains(QLatin1Char('\n')),
                 "Enter inserted");
        QCOMPARE(enabled(*w, "cmdCalculate"), readStep);
        // The read step tidies every field, not only the one that took Enter.
        QCOMPARE(field(*w, "txtMg")->text(), readStep ? QStringLiteral("0.000") : QString());
        QCOMPARE(child<QComboBox>(*w, "Combo1")->currentText(),
                 composition ? QStringLiteral("Composition") : QStringLiteral("Choose Example"));
        QLineEdit* focused = field(*w, next.toLatin1().constData());
        QTRY_VERIFY(focused->hasFocus());
        if (focused != e) QCOMPARE(focused->selectedText(), focused->text());
    }

    void exampleFillsTheOxides() {
        auto w = makeWindow();
        pick(*w, QStringLiteral("Granodiorite"));
        QCOMPARE(field(*w, "txtSi")->text(), QStringLiteral("66.090"));
        QCOMPARE(field(*w, "txtTi")->text(), QStringLiteral("0.540"));
        QCOMPARE(field(*w, "txtCo2")->text(), QStringLiteral("0.180"));
        QVERIFY(child<QRadioButton>(*w, "optPlut")->isChecked());
        QVERIFY(enabled(*w, "cmdCalculate"));
        QCOMPARE(child<QComboBox>(*w, "Combo1")->currentText(), QStringLiteral("Granodiorite"));

        // Latite keeps the setting it finds; Basalt is volcanic.
        pick(*w, QStringLiteral("Latite"));
        QVERIFY(child<QRadioButton>(*w, "optPlut")->isChecked());
        pick(*w, QStringLiteral("Basalt"));
        QVERIFY(child<QRadioButton>(*w, "optVolc")->isChecked());
        pick(*w, QStringLiteral("Latite"));
        QVERIFY(child<QRadioButton>(*w, "optVolc")->isChecked());
        QCOMPARE(field(*w, "txtSi")->text(), QStringLiteral("62.810"));

        // Headers and the empty entry change nothing.
        for (const QString& entry :
             {QStringLiteral("--Plutonic--"), QStringLiteral("--Volcanic--"), QString()}) {
            pick(*w, entry);
            QCOMPARE(field(*w, "txtSi")->text(), QStringLiteral("62.810"));
            QVERIFY(enabled(*w, "cmdCalculate"));
        }
        QVERIFY(ui_.boxes.empty());
    }

    void calculateThenEditThenNew() {
        auto w = makeWindow();
        field(*w, "txtTemp")->setText(QStringLiteral("1200"));
        pick(*w, QStringLiteral("Basalt"));
        QTest::mouseClick(child<QPushButton>(*w, "cmdCalculate"), Qt::LeftButton);
        QVERIFY2(ui_.boxes.empty(), ui_.boxes.empty() ? "" : ui_.boxes.front().text.c_str());
        QCOMPARE(label(*w, "labIUGS"), QStringLiteral("BASALT"));
        QCOMPARE(label(*w, "labRes"), QStringLiteral("Analyses: 1"));
        QVERIFY(!label(*w, "labOr").isEmpty());
        QCOMPARE(field(*w, "txtTemp")->text(), QStringLiteral("1200"));
        QVERIFY(enabled(*w, "cmdSave"));
        QVERIFY(enabled(*w, "cmdPlot"));
        QVERIFY(!enabled(*w, "cmdPrint"));  // no printer

        // Editing any input, oxides included, takes the right to save results that no longer belong to it.
        QTest::keyClicks(field(*w, "txtSi"), QStringLiteral("1"));
        QVERIFY(!enabled(*w, "cmdSave"));
        QVERIFY(enabled(*w, "cmdCalculate"));
        QTest::mouseClick(child<QPushButton>(*w, "cmdCalculate"), Qt::LeftButton);
        QVERIFY(enabled(*w, "cmdSave"));
        QTest::keyClicks(field(*w, "txtPres"), QStringLiteral("5"));
        QVERIFY(!enabled(*w, "cmdSave"));

        // The setting empties the rock name.
        QTest::mouseClick(child<QRadioButton>(*w, "optPlut"), Qt::LeftButton);
        QVERIFY(child<QRadioButton>(*w, "optPlut")->isChecked());
        QCOMPARE(label(*w, "labIUGS"), QString());

        QTest::mouseClick(child<QPushButton>(*w, "cmdClear"), Qt::LeftButton);
        QCOMPARE(field(*w, "txtSi")->text(), QString());
        QCOMPARE(field(*w, "txtTemp")->text(), QStringLiteral("1200"));
        QCOMPARE(label(*w, "labOr"), QString());
        QCOMPARE(label(*w, "labRes"), QStringLiteral("Analyses: 2"));
        QCOMPARE(child<QComboBox>(*w, "Combo1")->currentText(), QStringLiteral("Choose Example"));
        for (const char* name : {"cmdCalculate", "cmdSave", "cmdPrint", "cmdPlot"})
            QVERIFY2(!enabled(*w, name), name);
    }

    // The marks of results outside their model's range: after Calculate, a sign just after the value of each
    // such result, inside its label, whose tooltip says what is outside; the values' texts as they were; gone
    // after New.
    void marksFollowResultsOutsideTheirRange_data() {
        QTest::addColumn<QString>("example");
        QTest::addColumn<QString>("crystals");
        QTest::addColumn<QString>("size");
        QTest::addColumn<QStringList>("marked");  // "label=part of its tooltip"
        QTest::newRow("basalt") << "Basalt" << "0" << "1.0" << QStringList{};
        QTest::newRow("basalt with 15 % of 3 mm crystals")
            << "Basalt" << "15" << "3" << QStringList{"labSe=Shaw effective: effective viscosity 10^"};
        QTest::newRow("carbonatite")
            << "Carbonatite" << "0" << "1.0"
            << QStringList{"labS=Shaw: CO2 30.75 %, not considered by the method",
                           "labSe=Shaw: CO2 30.75 %, not considered by the method",
                           "labBw=Bottinga-Weill: CO2 30.75 %, no coefficient",
                           "labBwe=Bottinga-Weill: CO2 30.75 %, no coefficient"};
    }
    void marksFollowResultsOutsideTheirRange() {
        QFETCH(QString, example);
        QFETCH(QString, crystals);
        QFETCH(QString, size);
        QFETCH(QStringList, marked);
        auto w = makeWindow();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        field(*w, "txtTemp")->setText(QStringLiteral("1200"));
        pick(*w, example);
        field(*w, "txtPhi")->setText(crystals);
        field(*w, "txtDm")->setText(size);
        QTest::mouseClick(child<QPushButton>(*w, "cmdCalculate"), Qt::LeftButton);
        QVERIFY2(ui_.boxes.empty(), ui_.boxes.empty() ? "" : ui_.boxes.front().text.c_str());

        auto visibleMarks = [&] {
            QList<QLabel*> out;
            for (QLabel* mark : w->findChildren<QLabel*>())
                if (mark->property("role").toString() == QLatin1String("rangeMark") && mark->isVisible())
                    out << mark;
            return out;
        };
        QStringList marks;
        for (QLabel* mark : visibleMarks()) {
            auto* host = qobject_cast<QLabel*>(mark->parentWidget());
            QVERIFY(host);
            marks << host->objectName() + QLatin1Char('=') + mark->toolTip();
            // Just after the centred value, within its label.
            const int textEnd =
                host->contentsRect().center().x() + host->fontMetrics().horizontalAdvance(host->text()) / 2;
            QVERIFY2(mark->x() >= textEnd - 1 || mark->geometry().right() == host->width() - 1,
                     qPrintable(host->objectName()));
            QVERIFY(host->rect().contains(mark->geometry()));
            QCOMPARE(mark->text(), QStringLiteral("\u2020"));
            // The value's own text is the calculation's, sign-free.
            const std::optional<Ctl> c = controlByName(host->objectName().toStdString());
            QVERIFY(c);
            QCOMPARE(host->text(), str(w->calc().model[*c]));
        }
        QCOMPARE(marks.size(), marked.size());
        for (const QString& want : marked) {
            const QString label = want.section(QLatin1Char('='), 0, 0);
            const QString part = want.section(QLatin1Char('='), 1);
            const auto it = std::find_if(marks.begin(), marks.end(),
                                         [&](const QString& m) { return m.startsWith(label + QLatin1Char('=')); });
            QVERIFY2(it != marks.end(), qPrintable(want + QStringLiteral(" among ") + marks.join(QLatin1Char('|'))));
            QVERIFY2(it->contains(QStringLiteral("Outside its model's range")), qPrintable(*it));
            QVERIFY2(it->contains(part), qPrintable(*it));
        }
        QTest::mouseClick(child<QPushButton>(*w, "cmdClear"), Qt::LeftButton);
        QVERIFY(visibleMarks().isEmpty());
    }

    void twoLineNamesShowOnTwoLines() {
        auto w = makeWindow();
        pick(*w, QStringLiteral("Basalt"));
        w->cmdCalculateClick();
        QVERIFY(w->calc().model[Ctl::labShand].find('\r') != std::string::npos);
        QCOMPARE(label(*w, "labShand"),
                 str(w->calc().model[Ctl::labShand]).replace(QLatin1Char('\r'), QLatin1Char('\n')));
    }

    void settingsAreReadAtStartAndWrittenAtExit() {
        writeSetting(key::AddWater, QStringLiteral("1"));
        writeSetting(key::AutoSat, QStringLiteral("0"));
        writeSetting(key::AdjustFE, QStringLiteral("1"));
        writeSetting(key::TasCox, QStringLiteral("1"));
        writeSetting(key::MainLeft, QStringLiteral("1500"));
        writeSetting(key::MainTop, QStringLiteral("300"));
        auto w = makeWindow();
        QVERIFY(child<QCheckBox>(*w, "chkAdd")->isChecked());
        QVERIFY(!child<QCheckBox>(*w, "chkSat")->isChecked());
        QVERIFY(child<QCheckBox>(*w, "chkFE")->isChecked());
        QVERIFY(w->tasCoxLayout());
        const QPoint origin = w->screen()->geometry().topLeft();
        QCOMPARE(w->pos() - origin,
                 QPoint(qRound(1500.0 * w->logicalDpiX() / 1440), qRound(300.0 * w->logicalDpiY() / 1440)));

        child<QCheckBox>(*w, "chkAdd")->setChecked(false);
        child<QCheckBox>(*w, "chkSat")->setChecked(true);
        w->tasCoxLayout() = false;
        w->move(origin + QPoint(qRound(720.0 * w->logicalDpiX() / 1440), 0));
        QTest::mouseClick(child<QPushButton>(*w, "Exit"), Qt::LeftButton);
        QVERIFY(!w->isVisible());
        QCOMPARE(storedSetting(key::AddWater), QStringLiteral("0"));
        QCOMPARE(storedSetting(key::AutoSat), QStringLiteral("1"));
        QCOMPARE(storedSetting(key::AdjustFE), QStringLiteral("1"));
        QCOMPARE(storedSetting(key::TasCox), QStringLiteral("0"));
        QCOMPARE(storedSetting(key::MainLeft), QStringLiteral("720"));
        QCOMPARE(storedSetting(key::MainTop), QStringLiteral("0"));

        // The next start finds them.
        auto again = makeWindow();
        QVERIFY(!child<QCheckBox>(*again, "chkAdd")->isChecked());
        QVERIFY(child<QCheckBox>(*again, "chkSat")->isChecked());
        QVERIFY(!again->tasCoxLayout());
    }

    void windowPositionOutsideTheScreen_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("centred");
        QTest::newRow("negative") << "-5" << false;
        QTest::newRow("beyond the screen") << "9999999" << false;
        QTest::newRow("not a number") << "left" << false;
        QTest::newRow("absent") << QString() << true;
    }
    void windowPositionOutsideTheScreen() {
        QFETCH(QString, stored);
        QFETCH(bool, centred);
        if (!stored.isNull()) writeSetting(key::MainLeft, stored);
        auto w = makeWindow();
        const QRect screen = w->screen()->geometry();
        const int expected = centred ? (screen.width() - w->width()) / 2 : 0;
        QVERIFY(qAbs(w->x() - screen.left() - expected) <= 1);
    }

    void badCheckValuesLeaveTheBoxClear() {
        writeSetting(key::AddWater, QStringLiteral("True"));
        writeSetting(key::AutoSat, QStringLiteral("2"));
        writeSetting(key::TasCox, QStringLiteral("0.5x"));
        auto w = makeWindow();
        QVERIFY(!child<QCheckBox>(*w, "chkAdd")->isChecked());
        QVERIFY(!child<QCheckBox>(*w, "chkSat")->isChecked());
        QVERIFY(w->tasCoxLayout());  // the leading number 0.5 is not zero
    }

    void dataFolderOnFirstRunAndAfter() {
        const QString sep = pathSeparator();
        const QString docs = QDir::toNativeSeparators(home() + QStringLiteral("/Documents"));
        const QString expected = docs + sep + QStringLiteral("Vokra") + sep + QStringLiteral("Velmora") + sep;
        {
            auto w = makeWindow();
            QCOMPARE(w->dataFolder(), expected);
            QVERIFY(QFileInfo(expected).isDir());
            QCOMPARE(storedSetting(key::DataPath), expected);
            nextPath_.clear();
            w->cmdOpenClick();
            QCOMPARE(dialogFolders_.value(0), expected);
        }
        // A stored folder that exists is kept and not written again.
        const QString own = tmp_->filePath(QStringLiteral("mine")) + sep;
        QDir().mkpath(own);
        writeSetting(key::DataPath, own);
        {
            FolderHelper folders;
            SettingsStore store(iniPath());
            QCOMPARE(resolveDataFolder(folders, store, QStringLiteral("/opt/velmora")), own);
        }
        // A stored folder that is gone is replaced by the default one, which is stored.
        writeSetting(key::DataPath, tmp_->filePath(QStringLiteral("gone")) + sep);
        {
            auto w = makeWindow();
            QCOMPARE(w->dataFolder(), expected);
            QCOMPARE(storedSetting(key::DataPath), expected);
        }
    }

    void preferencesStoreTheDataFolderEvenWhenCancelled() {
        auto w = makeWindow();
        int calls = 0;
        MainWindowHooks hooks;
        hooks.openPreferences = [&](MainWindow& m) {
            ++calls;
            m.dataFolder() = QStringLiteral("/somewhere/else/");
        };
        w->setHooks(hooks);
        QTest::mouseClick(child<QPushButton>(*w, "cmdPref"), Qt::LeftButton);
        QCOMPARE(calls, 1);
        QCOMPARE(storedSetting(key::DataPath), QStringLiteral("/somewhere/else/"));
        w->setHooks({});
        writeSetting(key::DataPath, QStringLiteral("x"));
        w->cmdPrefClick();
        QCOMPARE(storedSetting(key::DataPath), QStringLiteral("/somewhere/else/"));
    }

    void saveThenOpenRoundTrip() {
        auto w = makeWindow();
        pick(*w, QStringLiteral("Basalt"));
        field(*w, "txtPhi")->setText(QStringLiteral("12"));
        field(*w, "txtDm")->setText(QStringLiteral("2.5"));
        w->cmdCalculateClick();
        const QString iugs = label(*w, "labIUGS");
        const QString bulk = label(*w, "labBden");
        QVERIFY(!iugs.isEmpty());
        QStringList before;
        for (QLineEdit* e : w->findChildren<QLineEdit*>(QRegularExpression(QStringLiteral("^txt"))))
            before << e->objectName() + QLatin1Char('=') + e->text();

        nextPath_ = tmp_->filePath(QStringLiteral("basalt.txt"));
        QTest::mouseClick(child<QPushButton>(*w, "cmdSave"), Qt::LeftButton);
        QCOMPARE(dialogKinds_.value(0), FileDialogKind::Save);
        QCOMPARE(w->windowTitle(), QStringLiteral("Vokra Velmora - basalt"));
        QFile f(nextPath_);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QCOMPARE(bytes.count("\r\n"), 46);
        QVERIFY(bytes.startsWith("VELMORA Results: "));
        QVERIFY(bytes.contains("basalt"));

        QTest::mouseClick(child<QPushButton>(*w, "cmdClear"), Qt::LeftButton);
        field(*w, "txtTemp")->setText(QStringLiteral("900"));
        pick(*w, QStringLiteral("Rhyolite"));
        ui_.boxes.clear();
        QTest::mouseClick(child<QPushButton>(*w, "cmdOpen"), Qt::LeftButton);
        QCOMPARE(dialogKinds_.value(1), FileDialogKind::Open);
        QVERIFY(ui_.boxes.empty());
        QStringList after;
        for (QLineEdit* e : w->findChildren<QLineEdit*>(QRegularExpression(QStringLiteral("^txt"))))
            after << e->objectName() + QLatin1Char('=') + e->text();
        QCOMPARE(after, before);
        QCOMPARE(field(*w, "txtTemp")->text(), QStringLiteral("1000"));
        QCOMPARE(field(*w, "txtPhi")->text(), QStringLiteral("12"));
        QCOMPARE(field(*w, "txtDm")->text(), QStringLiteral("2.500"));
        QCOMPARE(label(*w, "labIUGS"), iugs);
        QCOMPARE(label(*w, "labBden"), bulk);
        QCOMPARE(label(*w, "labRes"), QStringLiteral("Analyses: 2"));
        QCOMPARE(child<QComboBox>(*w, "Combo1")->currentText(), QStringLiteral("Choose Example"));
        QCOMPARE(w->windowTitle(), QStringLiteral("Vokra Velmora - basalt"));
        QVERIFY(enabled(*w, "cmdSave"));

        // Cancelled dialogs do nothing.
        nextPath_.clear();
        w->cmdOpenClick();
        w->cmdSaveClick();
        QCOMPARE(label(*w, "labRes"), QStringLiteral("Analyses: 2"));
        QVERIFY(ui_.boxes.empty());
    }

    void openingAShortFileStillCalculates() {
        auto w = makeWindow();
        const QByteArray text =
            "VELMORA Results:            short\r\n\r\n\r\n"
            "Major oxide     Wt%          Physical Conditions\r\n"
            "------------------------     ---------\r\n"
            "  SiO2          50.000\r\n"
            "  TiO2          10.000       Pressure (Bars):            250.0\r\n"
            "  Al2O3         40.000       Temperature (C):            1150\r\n";
        nextPath_ = tmp_->filePath(QStringLiteral("short.txt"));
        QFile f(nextPath_);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
        f.close();
        w->cmdOpenClick();
        QCOMPARE(field(*w, "txtSi")->text(), QStringLiteral("50.000"));
        QCOMPARE(field(*w, "txtAl")->text(), QStringLiteral("40.000"));
        QCOMPARE(field(*w, "txtF3")->text(), QStringLiteral("0.000"));
        QCOMPARE(field(*w, "txtPres")->text(), QStringLiteral("250.0"));
        QCOMPARE(field(*w, "txtTemp")->text(), QStringLiteral("1150"));
        QCOMPARE(field(*w, "txtPhi")->text(), QStringLiteral("0"));
        QCOMPARE(w->windowTitle(), QStringLiteral("Vokra Velmora - short"));
        QVERIFY(w->calc().outcome != Outcome::None);  // the calculation ran, whatever it concluded
        QVERIFY(enabled(*w, "cmdCalculate"));

        // A file that cannot be read at all is named in a message; the window stays as it was.
        ui_.boxes.clear();
        nextPath_ = tmp_->filePath(QStringLiteral("missing.txt"));
        w->cmdOpenClick();
        QCOMPARE(ui_.boxes.size(), std::size_t{1});
        QVERIFY(str(ui_.boxes[0].text).contains(nextPath_));
        QCOMPARE(field(*w, "txtSi")->text(), QStringLiteral("50.000"));
        QCOMPARE(w->windowTitle(), QStringLiteral("Vokra Velmora - short"));
    }

    // Open reads a results file only: a data set is offered to the TAS diagram, anything else is refused by
    // name, and either way the fields, the results and the title stay as they were.
    void openRefusesWhatIsNoResultsFile_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("dataSet");
        QByteArray binary(200000, '\0');
        for (int i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>((i * 7919) % 251);
        QTest::newRow("binary") << binary << false;
        QTest::newRow("data set") << QByteArray("name,SiO2,Al2O3,Na2O,K2O\na,50,15,3,1\n") << true;
        QTest::newRow("text") << QByteArray("Shopping list\r\nmilk\r\n") << false;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("results heading elsewhere")
            << QByteArray("  VELMORA Results:            x\r\n") << false;
    }
    void openRefusesWhatIsNoResultsFile() {
        QFETCH(QByteArray, content);
        QFETCH(bool, dataSet);
        auto w = makeWindow();
        QStringList offered;
        w->hooks().offerDataSet = [&offered](MainWindow&, const QString& path) {
            if (!path.endsWith(QStringLiteral(".csv"))) return false;
            offered << path;
            return true;
        };
        pick(*w, QStringLiteral("Basalt"));
        w->cmdCalculateClick();
        QStringList before;
        for (QWidget* c : w->findChildren<QWidget*>(QRegularExpression(QStringLiteral("^(txt|lab)")))) {
            if (auto* e = qobject_cast<QLineEdit*>(c)) before << e->text();
            if (auto* l = qobject_cast<QLabel*>(c)) before << l->text();
        }
        nextPath_ = tmp_->filePath(dataSet ? QStringLiteral("set.csv") : QStringLiteral("binary"));
        QFile f(nextPath_);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        ui_.boxes.clear();
        w->cmdOpenClick();
        if (dataSet) {
            QCOMPARE(offered, QStringList{nextPath_});
            QVERIFY(ui_.boxes.empty());
        } else {
            QCOMPARE(ui_.boxes.size(), std::size_t{1});
            QVERIFY(str(ui_.boxes[0].text).contains(nextPath_));
            QVERIFY(str(ui_.boxes[0].text).contains(QStringLiteral("not a Velmora results file")));
        }
        QStringList after;
        for (QWidget* c : w->findChildren<QWidget*>(QRegularExpression(QStringLiteral("^(txt|lab)")))) {
            if (auto* e = qobject_cast<QLineEdit*>(c)) after << e->text();
            if (auto* l = qobject_cast<QLabel*>(c)) after << l->text();
        }
        QCOMPARE(after, before);
        QCOMPARE(w->windowTitle(), QStringLiteral("Vokra Velmora"));
        QVERIFY(enabled(*w, "cmdSave"));
    }

    // The example shown before New or Open is chosen again by typing its name and Enter, or from the list;
    // so is the one shown now.
    void theSameExampleLoadsAgain() {
        auto w = makeWindow();
        auto* box = child<QComboBox>(*w, "Combo1");
        auto typeExample = [&](const QString& name) {
            box->lineEdit()->setFocus();
            box->lineEdit()->selectAll();
            QTest::keyClicks(box->lineEdit(), name);
            QTest::keyClick(box->lineEdit(), Qt::Key_Return);
        };
        pick(*w, QStringLiteral("Basalt"));
        const QString silica = field(*w, "txtSi")->text();
        QVERIFY(!silica.isEmpty());
        for (const char* way : {"New", "Open", "again"}) {
            if (qstrcmp(way, "New") == 0) {
                QTest::mouseClick(child<QPushButton>(*w, "cmdClear"), Qt::LeftButton);
                QVERIFY(field(*w, "txtSi")->text().isEmpty());
            } else if (qstrcmp(way, "Open") == 0) {
                pick(*w, QStringLiteral("Basalt"));
                w->cmdCalculateClick();
                nextPath_ = tmp_->filePath(QStringLiteral("rock.txt"));
                w->cmdSaveClick();
                w->cmdOpenClick();
                QCOMPARE(box->currentText(), QStringLiteral("Choose Example"));
            } else {
                field(*w, "txtSi")->setText(QStringLiteral("1"));
            }
            typeExample(QStringLiteral("Basalt"));
            QCOMPARE(field(*w, "txtSi")->text(), silica);
            QVERIFY(enabled(*w, "cmdCalculate"));
            if (qstrcmp(way, "New") == 0)
                QTest::mouseClick(child<QPushButton>(*w, "cmdClear"), Qt::LeftButton);
            else
                field(*w, "txtSi")->setText(QStringLiteral("1"));
            // From the list as a user picks: the list reports its choice whether or not it changed.
            emit box->activated(box->findText(QStringLiteral("Basalt")));
            QCOMPARE(field(*w, "txtSi")->text(), silica);
        }
        QVERIFY(ui_.boxes.empty());
    }

    void failedSaveIsReportedAndKeepsTheTitle() {
        auto w = makeWindow();
        pick(*w, QStringLiteral("Dacite"));
        w->cmdCalculateClick();
        QVERIFY(enabled(*w, "cmdSave"));
        nextPath_ = tmp_->filePath(QStringLiteral("no/such/folder/dacite.txt"));
        w->cmdSaveClick();
        QCOMPARE(w->windowTitle(), QStringLiteral("Vokra Velmora"));
        QCOMPARE(ui_.boxes.size(), std::size_t{1});
        QVERIFY(str(ui_.boxes[0].text).startsWith(QStringLiteral("File save error: ")));
        QCOMPARE(ui_.boxes[0].icon, MsgIcon::Exclamation);
        QCOMPARE(str(ui_.boxes[0].caption), QStringLiteral("Vokra Velmora"));
        QVERIFY(!QFile::exists(nextPath_));

        // A successful save over an existing file replaces it whole.
        nextPath_ = tmp_->filePath(QStringLiteral("dacite.txt"));
        QFile old(nextPath_);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(10000, 'x'));
        old.close();
        w->cmdSaveClick();
        QCOMPARE(w->windowTitle(), QStringLiteral("Vokra Velmora - dacite"));
        QVERIFY(old.open(QIODevice::ReadOnly));
        const QByteArray now = old.readAll();
        QVERIFY(!now.contains("xxxx"));
        QCOMPARE(now.count("\r\n"), 46);
    }

    void saveOnAFullDiskKeepsTheOldFile() {
        test::SmallDisk disk;
        if (!disk.mounted()) QSKIP("cannot mount a small tmpfs (needs root)");
        auto w = makeWindow();
        pick(*w, QStringLiteral("Basalt"));
        w->cmdCalculateClick();
        const QByteArray old(6000, 'o');
        QVERIFY(disk.put(QStringLiteral("basalt.txt"), old));
        disk.fill();
        ui_.boxes.clear();
        nextPath_ = disk.filePath(QStringLiteral("basalt.txt"));
        w->cmdSaveClick();
        QCOMPARE(w->windowTitle(), QStringLiteral("Vokra Velmora"));
        QCOMPARE(ui_.boxes.size(), std::size_t{1});
        QVERIFY(str(ui_.boxes[0].text).startsWith(QStringLiteral("File save error: ")));
        QVERIFY2(str(ui_.boxes[0].text).contains(QStringLiteral("No space left on device")),
                 qPrintable(str(ui_.boxes[0].text)));
        QFile f(nextPath_);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), old);
        QCOMPARE(QDir(disk.filePath(QString())).entryList(QDir::Files).size(), 2);  // no temporary file left
    }

    void openRefusesAnEndlessOrHugeFile() {
        auto w = makeWindow();
        pick(*w, QStringLiteral("Basalt"));
        w->cmdCalculateClick();
        const QString endless = tmp_->filePath(QStringLiteral("endless.txt"));
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), endless));
        const QString huge = tmp_->filePath(QStringLiteral("huge.txt"));
        QFile f(huge);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("VELMORA Results: x\r\n\r\n\r\n\r\n\r\n  SiO2          50.060");
        f.write(QByteArray(3 << 20, ' '));
        f.close();
        const QString silica = field(*w, "txtSi")->text();
        for (const QString& path : {endless, huge}) {
            ui_.boxes.clear();
            nextPath_ = path;
            w->cmdOpenClick();
            QCOMPARE(ui_.boxes.size(), std::size_t{1});
            QVERIFY2(str(ui_.boxes[0].text).startsWith(QStringLiteral("File open error: ")),
                     qPrintable(str(ui_.boxes[0].text)));
            QVERIFY(str(ui_.boxes[0].text).contains(QStringLiteral("not a results file")) ||
                    str(ui_.boxes[0].text).contains(QStringLiteral("not a Velmora results file")));
            QCOMPARE(field(*w, "txtSi")->text(), silica);
            QCOMPARE(w->windowTitle(), QStringLiteral("Vokra Velmora"));
        }
    }

    void saveWithALineFeedInTheNameReadsBack() {
        auto w = makeWindow();
        pick(*w, QStringLiteral("Andesite"));
        w->cmdCalculateClick();
        QStringList before;
        for (QLineEdit* e : w->findChildren<QLineEdit*>(QRegularExpression(QStringLiteral("^txt"))))
            before << e->text();
        nextPath_ = tmp_->filePath(QStringLiteral("two\nlines.txt"));
        w->cmdSaveClick();
        QFile f(nextPath_);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll().count("\r\n"), 46);
        QTest::mouseClick(child<QPushButton>(*w, "cmdClear"), Qt::LeftButton);
        w->cmdOpenClick();
        QStringList after;
        for (QLineEdit* e : w->findChildren<QLineEdit*>(QRegularExpression(QStringLiteral("^txt"))))
            after << e->text();
        QCOMPARE(after, before);
    }

    void printTakesTheWindowImage() {
        auto w = makeWindow();
        QImage received;
        MainWindowHooks hooks;
        hooks.openPrint = [&](MainWindow&, const QImage& image) { received = image; };
        w->setHooks(hooks);
        pick(*w, QStringLiteral("Basalt"));
        w->cmdPrintClick();
        QVERIFY(!received.isNull());
        QCOMPARE(received.size(), w->grab().size());
        QCOMPARE(w->printImage().size(), received.size());
        QCOMPARE(QGuiApplication::clipboard()->image().size(), received.size());
        QVERIFY(!w->findChild<QLabel*>(QStringLiteral("picPrint"))->isVisible());

        // Offsets are scaled by 15 / twips per pixel: unchanged at 96 dots per inch.
        int x = 150;
        int y = 30;
        const QImage part = ClipWindow(w.get(), x, y, ui_);
        QCOMPARE(x, static_cast<int>(std::nearbyint(150 * 15.0 * w->logicalDpiX() / 1440)));
        QCOMPARE(y, static_cast<int>(std::nearbyint(30 * 15.0 * w->logicalDpiY() / 1440)));
        QCOMPARE(part.size(), w->size());
        QVERIFY(ui_.boxes.empty());
    }

    void hooksRunFromTheirButtons() {
        auto w = makeWindow();
        QStringList calls;
        MainWindowHooks hooks;
        hooks.openPlot = [&](MainWindow& m) {
            calls << "plot";
            m.setPlotButtonEnabled(false);
        };
        hooks.showAbout = [&](MainWindow&, bool splash) { calls << (splash ? "splash" : "about"); };
        hooks.showNotice = [&](MainWindow&) { calls << "notice"; };
        w->setHooks(hooks);
        pick(*w, QStringLiteral("Andesite"));
        w->cmdCalculateClick();
        QVERIFY(enabled(*w, "cmdPlot"));
        QTest::mouseClick(child<QPushButton>(*w, "cmdPlot"), Qt::LeftButton);
        QVERIFY(!enabled(*w, "cmdPlot"));
        w->setPlotButtonEnabled(true);
        QVERIFY(enabled(*w, "cmdPlot"));
        QTest::mouseClick(child<QPushButton>(*w, "Command3"), Qt::LeftButton);
        QTest::mouseClick(child<QLabel>(*w, "Label1"), Qt::LeftButton);
        QCOMPARE(calls, (QStringList{"plot", "about", "notice"}));

        // The splash shows while the window starts.
        QStringList startCalls;
        auto second = makeWindow(false, false);
        MainWindowHooks startHooks;
        startHooks.showAbout = [&](MainWindow&, bool splash) { startCalls << (splash ? "splash" : "about"); };
        second->setHooks(startHooks);
        second->startUp();
        QCOMPARE(startCalls, QStringList{"splash"});
    }

    // Enter (either key) presses the focused button, as Space does.
    void enterPressesTheFocusedButton_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("call");
        QTest::newRow("About, Return") << "Command3" << int(Qt::Key_Return) << "about";
        QTest::newRow("About, keypad Enter") << "Command3" << int(Qt::Key_Enter) << "about";
        QTest::newRow("Preferences, Return") << "cmdPref" << int(Qt::Key_Return) << "preferences";
        QTest::newRow("TAS Plot, Return") << "cmdPlot" << int(Qt::Key_Return) << "plot";
        QTest::newRow("About, Space") << "Command3" << int(Qt::Key_Space) << "about";
    }
    void enterPressesTheFocusedButton() {
        QFETCH(QString, button);
        QFETCH(int, key);
        QFETCH(QString, call);
        auto w = makeWindow();
        QStringList calls;
        MainWindowHooks hooks;
        hooks.openPlot = [&](MainWindow&) { calls << "plot"; };
        hooks.openPreferences = [&](MainWindow&) { calls << "preferences"; };
        hooks.showAbout = [&](MainWindow&, bool) { calls << "about"; };
        w->setHooks(hooks);
        pick(*w, QStringLiteral("Basalt"));
        w->cmdCalculateClick();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        auto* b = child<QPushButton>(*w, button.toLatin1().constData());
        b->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(b->hasFocus());
        if (key == Qt::Key_Space) {
            QTest::keyClick(b, Qt::Key_Space);
        } else {
            QTest::keyClick(b, static_cast<Qt::Key>(key),
                            key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        }
        QCOMPARE(calls, QStringList{call});
        // The fields keep Enter for the read step.
        QCOMPARE(field(*w, "txtSi")->text(), QStringLiteral("50.060"));
    }

    // Turning the mouse wheel over the example list, focused or not, loads nothing: an analysis being typed
    // stays. Only a pick from the list loads a rock.
    void wheelOverTheExampleListChangesNothing_data() {
        QTest::addColumn<bool>("focused");
        QTest::newRow("unfocused") << false;
        QTest::newRow("focused") << true;
    }
    void wheelOverTheExampleListChangesNothing() {
        QFETCH(bool, focused);
        auto w = makeWindow();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        typeAndEnter(*w, "txtSi", QStringLiteral("48.5"));
        QTest::keyClicks(field(*w, "txtTi"), QStringLiteral("1.25"));  // typed, Enter not yet pressed
        auto* box = child<QComboBox>(*w, "Combo1");
        if (focused)
            box->setFocus(Qt::MouseFocusReason);
        else
            field(*w, "txtTi")->setFocus();
        const QString shown = box->currentText();
        for (int delta : {-120, -120, 120, -360}) {
            const QPoint at = box->rect().center();
            QWheelEvent wheel(at, box->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(box, &wheel);
        }
        QCOMPARE(box->currentText(), shown);
        QCOMPARE(field(*w, "txtSi")->text(), QStringLiteral("48.500"));
        QCOMPARE(field(*w, "txtTi")->text(), QStringLiteral("1.25"));
        QVERIFY(ui_.boxes.empty());
    }

    // The place stored at shut-down is the place the next start puts the window, however often it starts.
    void windowPlaceRoundTrip() {
        writeSetting(key::MainLeft, QStringLiteral("1500"));
        writeSetting(key::MainTop, QStringLiteral("750"));
        for (int run = 0; run < 3; ++run) {
            auto w = makeWindow();
            QVERIFY(QTest::qWaitForWindowExposed(w.get()));
            const QPoint origin = w->screen()->geometry().topLeft();
            QCOMPARE(w->pos() - origin, QPoint(qRound(1500.0 * w->logicalDpiX() / 1440),
                                               qRound(750.0 * w->logicalDpiY() / 1440)));
            w->close();
            QCOMPARE(storedSetting(key::MainLeft), QStringLiteral("1500"));
            QCOMPARE(storedSetting(key::MainTop), QStringLiteral("750"));
        }
    }

    // As the help says: the setting empties the rock name and leaves Save available; an edit does not.
    void switchingTheSettingKeepsSave() {
        auto w = makeWindow();
        pick(*w, QStringLiteral("Basalt"));
        w->cmdCalculateClick();
        QVERIFY(enabled(*w, "cmdSave"));
        QTest::mouseClick(child<QRadioButton>(*w, "optPlut"), Qt::LeftButton);
        QCOMPARE(label(*w, "labIUGS"), QString());
        QVERIFY(enabled(*w, "cmdSave"));
        QTest::keyClicks(field(*w, "txtNa"), QStringLiteral("1"));
        QVERIFY(!enabled(*w, "cmdSave"));
    }

    void helpOpensAndClosesWithTheWindow() {
        auto w = makeWindow();
        QTest::mouseClick(child<QPushButton>(*w, "Command1"), Qt::LeftButton);
        QVERIFY(ui_.boxes.empty());
        QPointer<QTextBrowser> viewer = helpViewer();
        QVERIFY(viewer);
        QVERIFY(viewer->isVisible());
        QCOMPARE(viewer->documentTitle(), QStringLiteral("Velmora Help"));
        const QString textShown = viewer->toPlainText();
        for (const char* needle : {"Shaw (1972)", "Bottinga", "Le Bas", "Streckeisen", "Cross, W.", "Shand",
                                   "Einstein", "XS H20", "Liquidus"})
            QVERIFY2(textShown.contains(QLatin1String(needle)), needle);
        // It tells what the window shows: every Shand class, the feldspathoids as their total.
        for (const char* needle : {"peraluminous", "metaluminous", "subaluminous", "peralkaline",
                                   "\"Quartz = \"", "\"Foids = \"", "leaves Save available"})
            QVERIFY2(textShown.contains(QLatin1String(needle)), needle);
        // The TAS window's controls and the data-set layer with its file format.
        for (const char* needle :
             {"Cox et al plot", "Clear Plot", "Color", "Load Data Set...", "Clear Data Set", "Save Image...",
              "Cancel", "crystals", "beyond the frame", "Latin-1", "suite"})
            QVERIFY2(textShown.contains(QLatin1String(needle)), needle);
        QVERIFY(!textShown.contains(QLatin1String("negative share")));
        QVERIFY(!textShown.contains(QLatin1String("until an input is changed")));
        w->close();
        QTRY_VERIFY(!viewer || !viewer->isVisible());

        setHelpFile(QString());
        ShowHelp(nullptr, kHelpContents, 0, ui_);
        QCOMPARE(ui_.boxes.size(), std::size_t{1});
        QCOMPARE(str(ui_.boxes[0].text), text::NoHelp);
        QCOMPARE(ui_.boxes[0].icon, MsgIcon::Information);
        setHelpFile(builtInHelpFile());
    }

    void shutDownClosesTheOtherWindows() {
        auto w = makeWindow();
        auto other = std::make_unique<QWidget>();
        other->show();
        w->close();
        QVERIFY(!other->isVisible());
    }

    void systemInformationIsUnavailable() {
        ShowSystemInfo(ui_);
        QCOMPARE(ui_.boxes.size(), std::size_t{1});
        QCOMPARE(str(ui_.boxes[0].text), QStringLiteral("System Information Is Unavailable At This Time"));
        QCOMPARE(ui_.boxes[0].icon, MsgIcon::None);
        QCOMPARE(str(ui_.boxes[0].caption), QStringLiteral("Vokra Velmora"));
    }

    // The real adapter, once: a message box with the program's caption and the icon asked for.
    void qtMessageBoxCarriesCaptionAndIcon() {
        QtInteraction real;
        QString caption;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QString shown;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            caption = box->windowTitle();
            icon = box->icon();
            shown = box->text();
            box->button(QMessageBox::No)->click();
        });
        const MsgResult r =
            real.message("Calculate error: \r\n\r\nboom", MsgIcon::Exclamation, MsgButtons::YesNo, kAppTitle);
        QCOMPARE(r, MsgResult::No);
        QCOMPARE(caption, QStringLiteral("Vokra Velmora"));
        QCOMPARE(icon, QMessageBox::Warning);
        QCOMPARE(shown, QStringLiteral("Calculate error: \n\nboom"));
    }

    void qtInputBoxAnswersOrCancels_data() {
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("answer");
        QTest::newRow("OK") << true << "0.25";
        QTest::newRow("Cancel") << false << "";
    }
    void qtInputBoxAnswersOrCancels() {
        QFETCH(bool, accept);
        QFETCH(QString, answer);
        QtInteraction real;
        QString proposal;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            if (!box) return;
            proposal = box->textValue();
            box->setTextValue(QStringLiteral("0.25"));
            accept ? box->accept() : box->reject();
        });
        const std::string got = real.inputBox("Fe2O3/(Fe2O3+FeO)", "Fe ratio", "0.30");
        QCOMPARE(proposal, QStringLiteral("0.30"));
        QCOMPARE(QString::fromStdString(got), answer);
    }

    void plotFailureIsReported() {
        auto w = makeWindow();
        MainWindowHooks hooks;
        hooks.openPlot = [](MainWindow&) { throw std::runtime_error("no diagram"); };
        w->setHooks(hooks);
        w->cmdPlotClick();
        QCOMPARE(ui_.boxes.size(), std::size_t{1});
        QCOMPARE(str(ui_.boxes[0].text), QStringLiteral("cmdPlot error: \r\n\r\nno diagram"));
        QCOMPARE(ui_.boxes[0].icon, MsgIcon::Information);
    }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
