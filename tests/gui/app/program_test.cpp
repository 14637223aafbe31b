// The program's windows joined to the main window: TAS diagrams, print dialog and splash, driven offscreen.
#include "program.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "about_box.h"
#include "main_window.h"
#include "print_dialog.h"
#include "settings_store.h"
#include "tas_plot.h"

using namespace velmora;

namespace {

struct QuietUi : Interaction {
    std::vector<std::string> texts;
    MsgResult answer = MsgResult::Ok;  // to a Yes/No question
    MsgResult message(const std::string& text, MsgIcon, MsgButtons buttons, const std::string&) override {
        texts.push_back(text);
        return buttons == MsgButtons::YesNo ? answer : MsgResult::Ok;
    }
    std::string inputBox(const std::string&, const std::string&, const std::string& proposal) override {
        return proposal;
    }
};

}  // namespace

class ProgramTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> tmp_;
    QuietUi ui_;

    void calculate(MainWindow& w, const QString& example) {
        auto* box = w.findChild<QComboBox*>(QStringLiteral("Combo1"));
        const int i = box->findText(example, Qt::MatchExactly);
        QVERIFY(i >= 0);
        box->setCurrentIndex(i);
        emit box->activated(i);
        w.cmdCalculateClick();
    }

private slots:
    void init() {
        tmp_ = std::make_unique<QTemporaryDir>();
        QDir().mkpath(tmp_->filePath(QStringLiteral("home")));
        qputenv("HOME", tmp_->filePath(QStringLiteral("home")).toLocal8Bit());
    }

    // Open given a data set asks whether to show it on the TAS diagram; Yes loads it there, with or without
    // analyses, and the main window stays as it was; No leaves everything as it was.
    void openOffersADataSetToTheDiagram() {
        MainWindow w(false, &ui_, std::make_unique<SettingsStore>(tmp_->filePath(QStringLiteral("d.ini"))));
        Program program(w);
        w.startUp();
        w.show();
        const QString path = tmp_->filePath(QStringLiteral("rocks.csv"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("name,suite,SiO2,Al2O3,FeO,MgO,CaO,Na2O,K2O\na,A,50,15,10,10,10,3,2\nb,B,60,16,6,4,6,5,3\n");
        f.close();
        w.setFileDialog([&path](QWidget*, FileDialogKind, const QString&) { return path; });
        for (const MsgResult answer : {MsgResult::No, MsgResult::Yes}) {
            ui_.texts.clear();
            ui_.answer = answer;
            w.cmdOpenClick();
            QCOMPARE(ui_.texts.size(), std::size_t(1));
            QVERIFY(QString::fromStdString(ui_.texts[0]).contains(QStringLiteral("data set")));
            QCOMPARE(w.windowTitle(), QStringLiteral("Vokra Velmora"));
        }
        TasPlotWindow* diagram = program.tasPlot().window(TasLayout::LeBas);
        QVERIFY(diagram && diagram->isVisible());
        QTRY_VERIFY(program.tasPlot().dataSet());
        QCOMPARE(program.tasPlot().dataSet()->pointCount(), std::size_t(2));
        QCOMPARE(ui_.texts.size(), std::size_t(1));
        program.tasPlot().unloadAll();
        ui_.texts.clear();
        ui_.answer = MsgResult::Ok;
    }

    void plotAndPrintOpenOverTheMainWindow() {
        MainWindow w(false, &ui_, std::make_unique<SettingsStore>(tmp_->filePath(QStringLiteral("v.ini"))));
        Program program(w);
        w.startUp();
        w.show();
        calculate(w, QStringLiteral("Basalt"));
        calculate(w, QStringLiteral("Rhyolite"));
        QCOMPARE(w.calc().tas.count, 2);
        auto* plotButton = w.findChild<QPushButton*>(QStringLiteral("cmdPlot"));
        QVERIFY(plotButton->isEnabled());

        w.cmdPlotClick();
        TasPlotWindow* diagram = program.tasPlot().window(TasLayout::LeBas);
        QVERIFY(diagram && diagram->isVisible());
        QVERIFY(!plotButton->isEnabled());
        diagram->closeClick();
        QVERIFY(!diagram->isVisible());
        QVERIFY(plotButton->isEnabled());

        w.cmdPrintClick();
        QVERIFY(program.printDialog().isVisible());
        QVERIFY(!w.isEnabled());
        QVERIFY(ui_.texts.empty());
    }

    void splashShowsAtStartUp() {
        MainWindow w(false, &ui_, std::make_unique<SettingsStore>(tmp_->filePath(QStringLiteral("v.ini"))));
        Program program(w);
        w.startUp();
        bool splash = false;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<AboutBox*>(top); box && box->isVisible()) splash = true;
        QVERIFY(splash);
    }
};

QTEST_MAIN(ProgramTest)
#include "program_test.moc"
