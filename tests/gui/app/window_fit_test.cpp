// Every text of the main window stays whole: each example rock in both settings and with both norms, and the
// widest values each field can be given, measured with the fonts of this machine against the room each label
// and field has (text_fit.h). The window's controls also stay where they are whatever they show.
// VELMORA_FIT_SHOTS=<folder> saves a picture of the window for every case.
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTextBrowser>
#include <QTemporaryDir>
#include <QtTest>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "../tab_order.h"
#include "../text_fit.h"
#include "about_box.h"
#include "calculator.h"
#include "classify.h"
#include "examples.h"
#include "main_window.h"
#include "preferences_dialog.h"
#include "print_dialog.h"
#include "program.h"
#include "settings_store.h"
#include "software_notice.h"
#include "tas_plot.h"
#include "window_procs.h"

using namespace velmora;

namespace {

// Answers Yes or the proposal to whatever the calculation asks.
struct AgreeingUi : Interaction {
    std::vector<std::string> messages;
    MsgResult message(const std::string& text, MsgIcon, MsgButtons buttons, const std::string&) override {
        messages.push_back(text);
        return buttons == MsgButtons::YesNo || buttons == MsgButtons::YesNoCancel ? MsgResult::Yes
                                                                                  : MsgResult::Ok;
    }
    std::string inputBox(const std::string&, const std::string&, const std::string& proposal) override {
        return proposal;
    }
    bool printerInstalled() override { return true; }
};

enum class Norm { Standard, Alternate };

QString rowName(const QString& text) {
    QString s = text;
    for (QChar& c : s)
        if (!c.isLetterOrNumber()) c = QLatin1Char('-');
    return s;
}

}  // namespace

class WindowFitTest : public QObject {
    Q_OBJECT

    QTemporaryDir tmp_;
    AgreeingUi ui_;
    std::map<Norm, std::unique_ptr<MainWindow>> windows_;

    MainWindow& window(Norm norm) {
        std::unique_ptr<MainWindow>& w = windows_[norm];
        if (!w) {
            w = std::make_unique<MainWindow>(norm == Norm::Alternate, &ui_,
                                             std::make_unique<SettingsStore>(tmp_.filePath("Velmora.ini")));
            w->startUp();
        }
        return *w;
    }

    template <class T>
    static T* child(QWidget& w, const char* name) {
        T* c = w.findChild<T*>(QString::fromLatin1(name));
        if (!c) qFatal("no control %s", name);
        return c;
    }

    static void pick(MainWindow& w, const QString& entry) {
        auto* box = child<QComboBox>(w, "Combo1");
        const int i = box->findText(entry, Qt::MatchExactly);
        QVERIFY2(i >= 0, qPrintable(entry));
        box->setCurrentIndex(i);
        emit box->activated(i);
    }

    static void typeAndEnter(MainWindow& w, const char* name, const QString& text) {
        auto* e = child<QLineEdit>(w, name);
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, text);
        QTest::keyClick(e, Qt::Key_Return);
    }

    static void shoot(MainWindow& w, const QString& name) {
        const QString folder = qEnvironmentVariable("VELMORA_FIT_SHOTS");
        if (folder.isEmpty()) return;
        QDir().mkpath(folder);
        w.grab().save(QDir(folder).filePath(rowName(name) + QStringLiteral(".png")));
    }

    // Every control's place in the window, by name.
    static std::map<QString, QRect> places(MainWindow& w) {
        std::map<QString, QRect> out;
        for (QWidget* c : w.findChildren<QWidget*>())
            if (!c->objectName().isEmpty() && !c->objectName().startsWith(QLatin1String("qt_")))
                out[c->objectName()] = QRect(c->mapTo(&w, QPoint(0, 0)), c->size());
        return out;
    }

    // Every rock name the naming steps can give, whatever the rock: the steps run over a grid of felsic
    // ratios, mafic sums, foids, silica, magnesia and olivine that reaches each of their branches.
    static std::set<std::string> everyRockName(Calculator& c) {
        std::set<std::string> names;
        CipwNorm& n = c.state.norm;
        FelsicRatios& fr = c.state.felsic;
        for (double q : {0.95, 0.7, 0.5, 0.17, 0.05, 0.0, -0.03, -0.08, -0.3, -0.5, -0.7, -0.9})
            for (float P : {0.05f, 0.2f, 0.3f, 0.5f, 0.6f, 0.7f, 0.8f, 0.86f, 0.88f, 0.95f})
                for (float M : {10.0f, 40.0f})
                    for (bool nepheline : {true, false})
                        for (bool anorthositic : {true, false})
                            for (float s : {45.0f, 53.0f, 56.0f})
                                for (float m : {5.0f, 15.0f})
                                    for (double ol : {0.0, 10.0}) {
                                        fr.netQuartzFraction = q;
                                        fr.plagioclaseRatio = P;
                                        n.maficNormSum = M;
                                        n.nepheline = nepheline ? 5 : 1;
                                        n.leucite = nepheline ? 1 : 5;
                                        n.orthoclase = 10;
                                        n.albite = 10;
                                        n.anorthite = anorthositic ? 80 : 10;
                                        n.normRawTotal = 100;
                                        n.olivine = ol;
                                        c.state.oxides[SiO2] = s;
                                        c.state.oxides[MgO] = m;
                                        n.calcite = 0;
                                        NamePlutonic(c);
                                        names.insert(c.model[Ctl::labIUGS]);
                                        NameVolcanic(c);
                                        names.insert(c.model[Ctl::labIUGS]);
                                    }
        for (double olivineShare : {0.9, 0.5, 0.3, 0.1})
            for (double orthoShare : {0.95, 0.5, 0.05}) {
                const double pyroxene = 1.0 - olivineShare;
                n.olivine = olivineShare;
                n.diopside = 2.0 * pyroxene * (1.0 - orthoShare);  // half the diopside counts as enstatite
                n.hypersthene = pyroxene - n.diopside / 2.0;
                n.acmite = 0;
                NameUltramafic(c);
                names.insert(c.model[Ctl::labIUGS]);
            }
        names.insert("CARBONATITE");
        return names;
    }

    static void verifyFits(MainWindow& w, const QString& what) {
        shoot(w, what);
        const QStringList problems = textfit::problems(&w);
        QVERIFY2(problems.isEmpty(), qPrintable(what + QStringLiteral(":\n  ") + problems.join("\n  ")));
    }

private slots:
    void initTestCase() {
        QVERIFY(tmp_.isValid());
        QDir().mkpath(tmp_.filePath("home"));
        qputenv("HOME", tmp_.filePath("home").toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", tmp_.filePath("config").toLocal8Bit());
    }

    void emptyWindowAndTheExampleList_data() {
        QTest::addColumn<Norm>("norm");
        QTest::newRow("standard norm") << Norm::Standard;
        QTest::newRow("alternate norm") << Norm::Alternate;
    }
    void emptyWindowAndTheExampleList() {
        QFETCH(Norm, norm);
        MainWindow& w = window(norm);
        verifyFits(w, QStringLiteral("empty window"));
        // Tab follows the controls as they stand (the alternate norm shows "Fe Separation" too).
        const QString order = taborder::problem(&w);
        QVERIFY2(order.isEmpty(), qPrintable(order));
        auto* box = child<QComboBox>(w, "Combo1");
        QStringList texts{QStringLiteral("Choose Example"), QStringLiteral("Composition")};
        for (int i = 0; i < box->count(); ++i) texts.append(box->itemText(i));
        for (const QString& t : texts) {
            box->setEditText(t);
            verifyFits(w, QStringLiteral("example box ") + t);
        }
        // The counter stops at the diagram's hundred analyses.
        w.calc().model[Ctl::labRes] = "Analyses: 100";
        w.syncFromModel();
        verifyFits(w, QStringLiteral("a full diagram"));
        w.cmdClearClick();
    }

    void exampleRocks_data() {
        QTest::addColumn<Norm>("norm");
        QTest::addColumn<QString>("rock");
        QTest::addColumn<bool>("volcanic");
        for (Norm norm : {Norm::Standard, Norm::Alternate})
            for (bool volcanic : {false, true})
                for (std::string_view entry : exampleListEntries()) {
                    if (!findExample(entry)) continue;
                    const QString rock =
                        QString::fromUtf8(entry.data(), static_cast<qsizetype>(entry.size()));
                    const QString name =
                        rock + (volcanic ? QStringLiteral(", volcanic") : QStringLiteral(", plutonic")) +
                        (norm == Norm::Alternate ? QStringLiteral(", alternate norm") : QString());
                    QTest::newRow(qPrintable(name)) << norm << rock << volcanic;
                }
    }
    void exampleRocks() {
        QFETCH(Norm, norm);
        QFETCH(QString, rock);
        QFETCH(bool, volcanic);
        MainWindow& w = window(norm);
        pick(w, rock);
        QTest::mouseClick(child<QRadioButton>(w, volcanic ? "optVolc" : "optPlut"), Qt::LeftButton);
        QCOMPARE(child<QRadioButton>(w, "optVolc")->isChecked(), volcanic);
        QTest::mouseClick(child<QPushButton>(w, "cmdCalculate"), Qt::LeftButton);
        QVERIFY2(!child<QLabel>(w, "labIUGS")->text().isEmpty(), "not calculated");
        verifyFits(w, QString::fromLatin1(QTest::currentDataTag()));
    }

    // Texts the calculation builds from fixed pieces: every rock name, every Shand class with every silica
    // saturation, every texture with its vesicle text, and the ratio and property labels with the widest
    // numbers their formats give for a rock.
    void everyTextOfTheLabels_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("text");
        {
            MainWindow& w = window(Norm::Standard);
            for (const std::string& name : everyRockName(w.calc()))
                QTest::addRow("labIUGS %s", name.c_str()) << "labIUGS" << QString::fromStdString(name);
            w.cmdClearClick();
        }
        for (const char* shand : {"Peraluminous", "Metaluminous", "Subaluminous", "Peralkaline"})
            for (const char* saturation :
                 {"Silica oversaturated", "Silica saturated", "Silica undersaturated"})
                QTest::addRow("labShand %s %s", shand, saturation)
                    << "labShand" << QStringLiteral("%1\r%2").arg(shand, saturation);
        for (const char* texture :
             {"MAGMA", "Porphyritic LAVA", "Aphyric LAVA", "Porphyritic  Vesicular LAVA",
              "Aphyric  Vesicular LAVA", "Porphyritic  TEPHRA", "Aphyric  TEPHRA"})
            QTest::addRow("labTex %s", texture) << "labTex" << texture;
        for (const char* vesicles :
             {"Phaneritic", "Aphanitic", "Ves. Vol. Frac. = 0.4999", "Gas Vol. Frac. >= 0.50"})
            QTest::addRow("labVes %s", vesicles) << "labVes" << vesicles;
        const std::pair<const char*, const char*> numbers[] = {
            {"Label36", "Ferromagnesian Minerals (OL-OPX-CPX)"},
            {"labXq", "Quartz = 100"},
            {"labXq", "Foids = 100"},
            {"labXq", "Olivine = 100"},
            {"labXp", "Alkali Feld. = -900    Plagioclase = 1000"},
            {"labXp", "Orthopyroxene = 100    Clinopyroxene = 100"},
            {"labBden", "99,999 kg/m^3"},
            {"labPden", "99,999 kg/m^3"},
            {"labLiquid", "-9999"},
            {"labS", "Glass: 8.88E+88"},
            {"labSe", "Eff. :  8.88E+88"},
            {"labBw", "Glass:  8.88E+88"},
            {"labBwe", "Eff.:  8.88E+88"},
            {"labCTE", "Glass: -8.888E-88     Mineral: -8.888E-88"},
            {"labHxs", "999999.900"},
        };
        for (const auto& [label, text] : numbers) QTest::addRow("%s %s", label, text) << label << text;
    }
    void everyTextOfTheLabels() {
        QFETCH(QString, label);
        QFETCH(QString, text);
        MainWindow& w = window(Norm::Standard);
        const auto before = places(w);
        const std::optional<Ctl> control = controlByName(label.toStdString());
        QVERIFY(control);
        w.calc().model[*control] = text.toStdString();
        w.syncFromModel();
        verifyFits(w, QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY2(places(w) == before, "a control moved with what it shows");
        w.cmdClearClick();
    }

    // Temperature, crystals and size are bounded by the read step; oxides and pressure are not, and the
    // fields are made for six whole digits (up to 999999.999 wt% and 999999.9 bar, down to -99999.999).
    void widestFieldValues_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        for (const char* oxide : {"txtSi", "txtTi", "txtAl", "txtF3", "txtF2", "txtMn", "txtMg", "txtCa",
                                  "txtNa", "txtK", "txtPh", "txtH", "txtCo2"}) {
            QTest::addRow("%s largest", oxide) << oxide << "908070.6"
                                               << "908070.600";
            QTest::addRow("%s most negative", oxide) << oxide << "-99999.99"
                                                     << "-99999.990";
        }
        QTest::newRow("temperature highest") << "txtTemp"
                                             << "99999"
                                             << "2500";
        QTest::newRow("temperature lowest") << "txtTemp"
                                            << "-99999"
                                            << "-273";
        QTest::newRow("pressure largest") << "txtPres"
                                          << "908070.6"
                                          << "908070.6";
        QTest::newRow("crystals highest") << "txtPhi"
                                          << "1000"
                                          << "100";
        QTest::newRow("size largest") << "txtDm"
                                      << "99999"
                                      << "1000.000";
    }
    void widestFieldValues() {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        MainWindow& w = window(Norm::Standard);
        const auto before = places(w);
        pick(w, QStringLiteral("Basalt"));
        typeAndEnter(w, qPrintable(field), typed);
        // Crystals take their bound at the read step, which Enter in their own field does not run.
        if (field == QLatin1String("txtPhi")) typeAndEnter(w, "txtDm", QStringLiteral("1"));
        QCOMPARE(child<QLineEdit>(w, qPrintable(field))->text(), shown);
        verifyFits(w, QString::fromLatin1(QTest::currentDataTag()));
        QTest::mouseClick(child<QPushButton>(w, "cmdCalculate"), Qt::LeftButton);
        QVERIFY2(places(w) == before, "a control moved with what it shows");
        // A basalt at the bounds of its conditions is still a rock: all its results fit as well. (An oxide of
        // hundreds of thousands of percent is none; its feldspar ratios may run to any number of digits.)
        if (field.startsWith(QLatin1String("txtTemp")) || field == QLatin1String("txtPres") ||
            field == QLatin1String("txtPhi") || field == QLatin1String("txtDm"))
            verifyFits(w, QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral(" calculated"));
    }

    // Every other window of the program, each as it opens: the dialogs and both diagram windows, their texts
    // whole and Tab running through them as they stand.
    void everyDialogAndTheDiagramWindows() {
        MainWindow w(false, &ui_, std::make_unique<SettingsStore>(tmp_.filePath("Others.ini")));
        Program program(w);
        w.startUp();
        auto check = [](QWidget& window, const QString& what) {
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            const QString folder = qEnvironmentVariable("VELMORA_FIT_SHOTS");
            if (!folder.isEmpty() && QDir().mkpath(folder))
                window.grab().save(QDir(folder).filePath(rowName(what) + QStringLiteral(".png")));
            const QStringList problems = textfit::problems(&window);
            QVERIFY2(problems.isEmpty(), qPrintable(what + QStringLiteral(":\n  ") + problems.join("\n  ")));
            // Tab follows the controls as they stand.
            const QString order = taborder::problem(&window);
            QVERIFY2(order.isEmpty(), qPrintable(what + QStringLiteral(": ") + order));
        };
        // Wholly within the screen's free area, where that has room for the window's smallest size (the test
        // screen at 150 % is 533 pixels wide, narrower than the diagram windows' row of buttons).
        auto onScreen = [](QWidget& window) {
            const QRect area = window.screen()->availableGeometry();
            const QSize frame = window.frameGeometry().size() - window.size();
            if (window.minimumSizeHint().width() + frame.width() > area.width()) return true;
            return QTest::qWaitFor([&] { return area.contains(window.frameGeometry()); }, 5000);
        };
        w.settings().write(key::Update, QStringLiteral("1"));
        {
            PreferencesDialog dialog(w.settings(), w.dataFolder(), ui_, &w);
            dialog.show();
            check(dialog, QStringLiteral("preferences"));
        }
        {
            AboutBox about(AboutBox::Mode::Full, w.settings(), ui_, &w);
            about.show();
            check(about, QStringLiteral("about box"));
        }
        {
            SoftwareNotice notice(ui_, &w);
            notice.show();
            check(notice, QStringLiteral("software notice"));
        }
        pick(w, QStringLiteral("Basalt"));
        w.cmdCalculateClick();
        program.printDialog().printSetup(&w, PrintPicture::fromImage(w.grab().toImage()));
        check(program.printDialog(), QStringLiteral("print dialog"));
        program.printDialog().doneClick();
        for (const bool cox : {false, true}) {
            w.tasCoxLayout() = cox;
            program.tasPlot().cmdPlotClick();
            TasPlotWindow* plot = program.tasPlot().window(cox ? TasLayout::Cox : TasLayout::LeBas);
            QVERIFY(plot);
            const QString name = cox ? QStringLiteral("diagram Cox") : QStringLiteral("diagram Le Bas");
            check(*plot, name);
            // Made larger (as far as the screen allows) and as small as it goes, the texts stay whole and
            // the picture keeps its proportions.
            const QSize natural = plot->size();
            const QSize room = plot->screen()->availableGeometry().size() - (plot->frameGeometry().size() - natural);
            QVERIFY2(onScreen(*plot), qPrintable(name));
            for (const QSize size : {(natural * 3 / 2).boundedTo(room), plot->minimumSizeHint()}) {
                plot->move(plot->screen()->availableGeometry().topLeft());
                plot->resize(size);
                QTRY_COMPARE(plot->size(), size.expandedTo(plot->minimumSize()));
                const QSize picture = plot->picture()->size();
                QVERIFY(std::abs(picture.height() - picture.width() * kTasPictureHeight / kTasPictureWidth) <= 1);
                check(*plot, name + QStringLiteral(" %1x%2").arg(size.width()).arg(size.height()));
            }
            plot->resize(natural);
            plot->closeClick();
        }
        program.tasPlot().unloadAll();
        // The help window, within the screen whatever its size.
        ShowHelp(&w, kHelpContents, 0, ui_);
        QVERIFY(helpViewer());
        check(*helpViewer(), QStringLiteral("help"));
        QVERIFY2(onScreen(*helpViewer()), "help");
        ShowHelp(&w, kHelpQuit, 0, ui_);
    }

    // The widest totals such fields give, shown whole.
    void widestTotals_data() {
        QTest::addColumn<QString>("silica");
        QTest::addColumn<QString>("alumina");
        QTest::addColumn<QString>("total");
        QTest::newRow("largest") << "908070.6"
                                 << "91929.3"
                                 << "999999.900";
        QTest::newRow("most negative") << "-99999.99"
                                       << "0"
                                       << "-99999.990";
    }
    void widestTotals() {
        QFETCH(QString, silica);
        QFETCH(QString, alumina);
        QFETCH(QString, total);
        MainWindow& w = window(Norm::Standard);
        const auto before = places(w);
        w.cmdClearClick();
        child<QLineEdit>(w, "txtAl")->setText(alumina);
        typeAndEnter(w, "txtSi", silica);
        QCOMPARE(child<QLabel>(w, "labTotal")->text(), total);
        verifyFits(w, QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY2(places(w) == before, "a control moved with what it shows");
    }
};

QTEST_MAIN(WindowFitTest)
#include "window_fit_test.moc"
