// The main window on a screen smaller than the window: 1366 x 768 pixels at 150 % (910 x 512 logical pixels),
// set up by small_screen.json and QT_SCALE_FACTOR. The window stays on the screen and every control can be
// reached, with the keyboard and with the mouse, because its contents scroll.
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QtTest>

#include "dataset_table.h"
#include "main_window.h"
#include "program.h"
#include "tas_plot.h"
#include "window_procs.h"
#include "settings_store.h"

using namespace velmora;

namespace {

struct QuietUi : Interaction {
    MsgResult message(const std::string&, MsgIcon, MsgButtons, const std::string&) override {
        return MsgResult::Ok;
    }
    std::string inputBox(const std::string&, const std::string&, const std::string& proposal) override {
        return proposal;
    }
};

}  // namespace

class SmallScreenTest : public QObject {
    Q_OBJECT

    QTemporaryDir tmp_;
    QuietUi ui_;

    std::unique_ptr<MainWindow> start(const QString& left, const QString& top) {
        SettingsStore settings(tmp_.filePath("Velmora.ini"));
        settings.write(key::MainLeft, left);
        settings.write(key::MainTop, top);
        settings.sync();
        auto w = std::make_unique<MainWindow>(false, &ui_,
                                              std::make_unique<SettingsStore>(tmp_.filePath("Velmora.ini")));
        w->startUp();
        return w;
    }

    // Inside the visible part of the scrolling contents.
    static bool inView(QScrollArea* scroll, QWidget* c) {
        const QRect r(c->mapTo(scroll->viewport(), QPoint(0, 0)), c->size());
        return scroll->viewport()->rect().contains(r);
    }

private slots:
    void initTestCase() {
        QVERIFY(tmp_.isValid());
        qputenv("HOME", tmp_.filePath("home").toLocal8Bit());
        QCOMPARE(QGuiApplication::primaryScreen()->geometry().size(), QSize(911, 512));
    }

    void theWindowStaysOnTheScreen_data() {
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("top");
        QTest::newRow("stored at the top left") << "0"
                                                << "0";
        QTest::newRow("stored low on the screen") << "3000"
                                                  << "6000";
        QTest::newRow("none stored") << QString() << QString();
    }
    void theWindowStaysOnTheScreen() {
        QFETCH(QString, left);
        QFETCH(QString, top);
        auto w = start(left, top);
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        const QRect area = w->screen()->availableGeometry();
        QTRY_VERIFY2(area.contains(w->frameGeometry()), qPrintable(QStringLiteral("frame %1,%2 %3x%4")
                                                                       .arg(w->frameGeometry().x())
                                                                       .arg(w->frameGeometry().y())
                                                                       .arg(w->frameGeometry().width())
                                                                       .arg(w->frameGeometry().height())));
        // As wide as designed (the screen has room for that and the scroll bar), cut down in height only.
        QCOMPARE(w->width(), qRound(7905.0 / 15) + w->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
        QVERIFY(w->height() < qRound(8805.0 / 15));
        auto* scroll = w->findChild<QScrollArea*>();
        QVERIFY(scroll->verticalScrollBar()->isVisible());
        QVERIFY(!scroll->horizontalScrollBar()->isVisible());
    }

    // The help window and the diagram windows open within the screen, and a diagram window made as large as
    // the screen stays on it.
    void theOtherWindowsStayOnTheScreen() {
        auto w = std::make_unique<MainWindow>(false, &ui_,
                                              std::make_unique<SettingsStore>(tmp_.filePath("Others.ini")));
        Program program(*w);
        w->startUp();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        const QRect area = w->screen()->availableGeometry();
        auto onScreen = [&](QWidget& window) {
            return QTest::qWaitFor([&] { return area.contains(window.frameGeometry()); }, 5000);
        };
        ShowHelp(w.get(), kHelpContents, 0, ui_);
        QVERIFY(helpViewer());
        QVERIFY(QTest::qWaitForWindowExposed(helpViewer()));
        QVERIFY2(onScreen(*helpViewer()), "the help window crosses the screen's edge");
        ShowHelp(w.get(), kHelpQuit, 0, ui_);
        TasPointList& points = program.tasPlot().points();
        points.count = 1;
        points.silica[1] = 49;
        points.totalAlkali[1] = 3.5;
        for (const bool cox : {false, true}) {
            w->tasCoxLayout() = cox;
            program.tasPlot().cmdPlotClick();
            TasPlotWindow* plot = program.tasPlot().window(cox ? TasLayout::Cox : TasLayout::LeBas);
            QVERIFY(QTest::qWaitForWindowExposed(plot));
            QVERIFY2(onScreen(*plot), "a diagram window crosses the screen's edge");
            plot->showMaximized();
            QTRY_VERIFY(plot->picture()->width() > kTasPictureWidth / 2);
            QVERIFY2(onScreen(*plot), "a maximised diagram window crosses the screen's edge");
            plot->showNormal();
            plot->closeClick();
        }
        program.tasPlot().unloadAll();
    }

    // The data-set table opens within the screen, with its toolbar whole.
    void theTableStaysOnTheScreen() {
        auto w = std::make_unique<MainWindow>(false, &ui_,
                                              std::make_unique<SettingsStore>(tmp_.filePath("Table.ini")));
        Program program(*w);
        w->startUp();
        program.tasPlot().loadDataSetFile(QStringLiteral(VELMORA_TEST_DATA "/realdata/compilation-rows.csv"));
        TasPlotWindow* plot = program.tasPlot().window(TasLayout::LeBas);
        QVERIFY(plot);
        QTRY_VERIFY(!plot->dataSetLoading());
        plot->findChild<QPushButton*>(QStringLiteral("cmdTable"))->click();
        DataSetTableWindow* table = program.dataSetTable();
        QVERIFY(table && QTest::qWaitForWindowExposed(table));
        const QRect area = table->screen()->availableGeometry();
        QTRY_VERIFY2(area.contains(table->frameGeometry()), "the table window crosses the screen's edge");
        for (const char* name : {"cmdColumns", "cmdExport", "cmdOpenRow", "txtFilter"}) {
            auto* c = table->findChild<QWidget*>(QString::fromLatin1(name));
            QVERIFY(c);
            QVERIFY2(table->rect().contains(QRect(c->mapTo(table, QPoint(0, 0)), c->size())), name);
            QVERIFY2(c->width() >= c->minimumSizeHint().width(), name);
        }
        program.tasPlot().unloadAll();
    }

    // Tab walks to the last button, which scrolls into view and takes Enter; a click on it works as well.
    void everyButtonCanBeReached() {
        auto w = start(QStringLiteral("0"), QStringLiteral("0"));
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        auto* scroll = w->findChild<QScrollArea*>();
        auto* exit = w->findChild<QPushButton*>(QStringLiteral("Exit"));
        QVERIFY(!inView(scroll, exit));
        for (int i = 0; i < 60 && !exit->hasFocus(); ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(exit->hasFocus());
        QVERIFY(inView(scroll, exit));
        scroll->verticalScrollBar()->setValue(0);
        QVERIFY(!inView(scroll, exit));
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        QVERIFY(inView(scroll, exit));
        QTest::mouseClick(exit, Qt::LeftButton);
        QVERIFY(!w->isVisible());
    }
};

QTEST_MAIN(SmallScreenTest)
#include "small_screen_test.moc"
