// The program's windows joined to the main window: TAS diagrams, print dialog and splash, driven offscreen.
#include "program.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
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
    MsgResult message(const std::string& text, MsgIcon, MsgButtons, const std::string&) override {
        texts.push_back(text);
        return MsgResult::Ok;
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
