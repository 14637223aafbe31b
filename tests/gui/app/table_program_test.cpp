// The data-set table joined to the program: the published sample loaded on the diagram, shown as a table, sorted,
// and a row opened in the main window. On a real desktop (tests/desktop) it saves a screenshot of the screen.
#include <QDir>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <memory>

#include "dataset_table.h"
#include "main_window.h"
#include "number_text.h"
#include "program.h"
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

class TableProgramTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> tmp_;
    QuietUi ui_;

private slots:
    void init() {
        tmp_ = std::make_unique<QTemporaryDir>();
        QDir().mkpath(tmp_->filePath(QStringLiteral("home")));
        qputenv("HOME", tmp_->filePath(QStringLiteral("home")).toLocal8Bit());
    }

    // The published sample as a table beside the diagram: sorted by SiO2, its first row double-clicked fills the
    // main window with that row's analysis and calculates it, the window's SiO2 and rock name those of the row.
    void tableRowOpensInTheMainWindow() {
        MainWindow w(false, &ui_, std::make_unique<SettingsStore>(tmp_->filePath(QStringLiteral("t.ini"))));
        Program program(w);
        w.startUp();
        w.show();
        QVERIFY(!program.dataSetTable());
        program.tasPlot().loadDataSetFile(QStringLiteral(VELMORA_TEST_DATA "/realdata/compilation-rows.csv"));
        TasPlotWindow* diagram = program.tasPlot().window(TasLayout::LeBas);
        QVERIFY(diagram);
        QTRY_VERIFY(!diagram->dataSetLoading());
        auto* tableButton = diagram->findChild<QPushButton*>(QStringLiteral("cmdTable"));
        QVERIFY(tableButton && tableButton->isVisibleTo(diagram));
        tableButton->click();
        DataSetTableWindow* table = program.dataSetTable();
        QVERIFY(table && table->isVisible());
        QTRY_VERIFY2(table->screen()->availableGeometry().contains(table->frameGeometry()),
                     "the table window crosses the screen's edge");
        DataSetTableModel* model = table->model();
        const ValuesTable& rows = *model->table();
        QCOMPARE(model->rowCount(), 11);

        QTableView* view = table->view();
        const int si = model->columnOfKey(QStringLiteral("SiO2_wt_pct"));
        view->sortByColumn(si, Qt::DescendingOrder);
        const std::size_t first = model->tableRow(0);
        const std::size_t sio2 = static_cast<std::size_t>(V::SiO2);
        for (int r = 1; r < model->rowCount(); ++r)
            QVERIFY(!(rows.number(model->tableRow(r), sio2) > rows.number(first, sio2)));
        QCOMPARE(rows.outcome(first), Outcome::Ok);
        ui_.texts.clear();
        const QRect cell = view->visualRect(model->index(0, model->columnOfKey(QStringLiteral("name"))));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());

        // On a real desktop (tests/desktop), the screen as the user sees it: the table beside the diagram, the
        // row selected and ringed, the main window with its calculation.
        if (const QString shots = qEnvironmentVariable("VELMORA_TABLE_SHOTS"); !shots.isEmpty()) {
            QTest::qWait(0);
            QDir().mkpath(shots);
            const QSize screen = table->screen()->size();
            diagram->show();
            diagram->raise();
            table->raise();
            table->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(table));
            table->repaint();
            QCoreApplication::processEvents();
            QVERIFY(table->screen()->grabWindow(0).save(
                QStringLiteral("%1/table-%2x%3.png").arg(shots).arg(screen.width()).arg(screen.height())));
        }

        const double silica = rows.number(first, sio2);
        const float shown = NumberFromText(w.calc().model[Ctl::txtSi], w.calc().locale);
        QVERIFY2(std::fabs(shown - silica) < 0.006,
                 qPrintable(QStringLiteral("%1 against %2").arg(shown).arg(silica)));
        const std::string name(rows.text(first, static_cast<std::size_t>(V::RockName)));
        QVERIFY(!name.empty());
        QCOMPARE(QString::fromStdString(w.calc().model[Ctl::labIUGS]).section(QLatin1Char('\n'), 0, 0).trimmed(),
                 QString::fromStdString(name));
        QCOMPARE(w.calc().outcome, Outcome::Ok);
        // The window's own fields hold the reader's analysis.
        const auto fields = rows.fields(first);
        QVERIFY(fields[0]);
        program.tasPlot().unloadAll();
    }
};

QTEST_MAIN(TableProgramTest)
#include "table_program_test.moc"
