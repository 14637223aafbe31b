// The data-set table: the rows held once as the load reads them, sorting and the filter, the selection ringed
// on the diagrams and a click on a point selecting its row, the columns and size kept, Ctrl+C, and the exports:
// the values CSV byte for byte what velmora-cli writes for the same rows, and a workbook read back.
#include "dataset_table.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <cstdio>
#include <random>

#include "diagram_painter.h"
#include "diagram_set.h"
#include "fake_interaction.h"
#include "settings_store.h"
#include "table_export.h"
#include "tas_diagram.h"
#include "tas_plot.h"

using namespace velmora;

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& data) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// velmora-cli --format values over a file: its standard output.
QByteArray cliValues(const QString& path) {
    QProcess p;
    p.start(QStringLiteral(VELMORA_CLI), {QStringLiteral("--format"), QStringLiteral("values"), path});
    p.waitForFinished(-1);
    return p.readAllStandardOutput();
}

std::shared_ptr<const TasDataSet> load(const QString& path) {
    std::FILE* in = std::fopen(QFile::encodeName(path).constData(), "rb");
    if (!in) return nullptr;
    TasDataSetOptions options;
    options.keepTable = true;
    options.groupByRepeats = true;
    auto set = std::make_shared<TasDataSet>(readTasDataSet(in, options));
    std::fclose(in);
    return set;
}

// Rows as compilations come: oxides, total iron only in some, codes and junk cells, empty rows, names with
// quotes, commas, line breaks and Latin-1 bytes, a user column of numbers and one of texts.
QByteArray generatedRows(int count, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0, 1);
    auto cell = [&](double lo, double hi) -> std::string {
        const double r = u(rng);
        if (r < 0.04) return "";
        if (r < 0.06) return "<0.01";
        if (r < 0.07) return "n.d.";
        if (r < 0.075) return "abc";
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.*f", static_cast<int>(rng() % 5), lo + (hi - lo) * u(rng));
        return buf;
    };
    std::string out = "name,Suite,Depth,SiO2,TiO2,Al2O3,Fe2O3,FeO,FeOT,MnO,MgO,CaO,Na2O,K2O,P2O5,LOI,setting\n";
    const char* suites[] = {"Alpha", "Beta, the second", "Gamma \"g\"", "D\xe9lta"};
    for (int i = 0; i < count; ++i) {
        std::string name = "s" + std::to_string(i);
        if (i % 17 == 3) name = "\"q \"\"" + name + "\"\" ,x\"";
        else if (i % 23 == 5) name = "\"two\nlines " + name + "\"";
        std::string suite = suites[rng() % 4];
        if (suite.find_first_of(",\"") != std::string::npos) {
            std::string q = "\"";
            for (char c : suite) q += c == '"' ? std::string("\"\"") : std::string(1, c);
            suite = q + "\"";
        }
        const bool total = u(rng) < 0.3;
        out += name + "," + suite + "," + std::to_string(i * 3) + "," + cell(40, 78) + "," + cell(0, 3) + "," +
               cell(10, 20) + "," + (total ? "" : cell(0, 5)) + "," + (total ? "" : cell(0, 12)) + "," +
               (total ? cell(2, 14) : "") + "," + cell(0, 0.3) + "," + cell(0, 15) + "," + cell(0, 14) + "," +
               cell(0, 8) + "," + cell(0, 7) + "," + cell(0, 1) + "," + cell(0, 3) + "," +
               (i % 3 == 0 ? "volcanic" : i % 3 == 1 ? "plutonic" : "") + "\n";
        if (i % 41 == 7) out += "empty " + std::to_string(i) + ",Alpha,,,,,,,,,,,,,,,\n";
    }
    return QByteArray::fromStdString(out);
}

QString realdata() { return QStringLiteral(VELMORA_TEST_DATA "/realdata/compilation-rows.csv"); }

std::vector<std::size_t> allRows(const ValuesTable& t) {
    std::vector<std::size_t> r(t.size());
    for (std::size_t i = 0; i < r.size(); ++i) r[i] = i;
    return r;
}

// The lines of a values CSV (CR LF ended records; a quoted cell may hold a bare line feed).
QList<QByteArray> records(const QByteArray& csv) {
    QList<QByteArray> out = csv.split('\r');
    for (QByteArray& r : out)
        if (r.startsWith('\n')) r.remove(0, 1);
    if (!out.isEmpty() && out.back().isEmpty()) out.pop_back();
    return out;
}

struct Plot {
    TasPointList points;
    bool cox = false;
    FakeInteraction ui;
    std::unique_ptr<TasPlot> plot;
    QString ini;
    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<DataSetTableWindow> table;
    std::vector<std::size_t> opened;  // rows opened in the main window

    explicit Plot(const QString& iniPath) : ini(iniPath), settings(std::make_unique<SettingsStore>(iniPath)) {
        TasPlotHooks hooks;
        hooks.setPlotButtonEnabled = [](bool) {};
        hooks.showAnalysesCount = [](int) {};
        hooks.openPrint = [](QWidget*, PrintPicture) {};
        hooks.showTable = [this] { table->show(); };
        hooks.dataSetChanged = [this] {
            if (table) table->refresh();
        };
        hooks.pointClicked = [this](TasPicture& picture, const QPointF& at) {
            if (const auto row = table->rowAtPicturePoint(picture, at)) table->selectTableRow(*row);
        };
        plot = std::make_unique<TasPlot>(points, cox, ui, nullptr, hooks);
        DataSetTableHooks th;
        th.readSetting = [this](const QString& k) { return settings->read(k); };
        th.writeSetting = [this](const QString& k, const QString& v) { settings->write(k, v); };
        th.openInMainWindow = [this](const ValuesTable&, std::size_t row) { opened.push_back(row); };
        table = std::make_unique<DataSetTableWindow>(*plot, th);
    }
};

}  // namespace

class DataSetTableTest : public QObject {
    Q_OBJECT

private slots:
    // Every row, all columns: the bytes velmora-cli writes, on the published sample and on generated rows.
    void csvExportIsTheCommandsOutput_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::newRow("realdata") << readAll(realdata());
        QTest::newRow("generated-1") << generatedRows(300, 1);
        QTest::newRow("generated-2") << generatedRows(120, 7);
        QTest::newRow("header-only") << QByteArray("name,SiO2,Al2O3\n");
    }
    void csvExportIsTheCommandsOutput() {
        QFETCH(QByteArray, input);
        QTemporaryDir dir;
        const QString in = dir.filePath(QStringLiteral("in.csv"));
        writeAll(in, input);
        const auto set = load(in);
        QVERIFY(set && set->table);
        const QByteArray cli = cliValues(in);
        QVERIFY(!cli.isEmpty());
        const ValuesTable& t = *set->table;
        QCOMPARE(static_cast<long>(t.size()), set->rows);
        const std::vector<std::size_t> rows = allRows(t);
        const std::string mine = valuesCsv(t, rows);
        QCOMPARE(QByteArray::fromStdString(mine), cli);

        // Some rows: the header and exactly the command's records of those rows.
        if (t.size() < 3) return;
        const QList<QByteArray> lines = records(cli);
        QCOMPARE(static_cast<std::size_t>(lines.size()), t.size() + 1);
        const std::vector<std::size_t> some = {0, t.size() / 2, t.size() - 1};
        QByteArray expected = lines[0] + "\r\n";
        for (std::size_t r : some) expected += lines[static_cast<qsizetype>(r + 1)] + "\r\n";
        QCOMPARE(QByteArray::fromStdString(valuesCsv(t, some)), expected);

        // Some columns: the command's own cells of those columns.
        std::vector<bool> keep(exportColumnCount(t), false);
        for (std::size_t c : {std::size_t(0), std::size_t(1), std::size_t(3), exportColumnCount(t) - 1,
                              exportColumnCount(t) - 20})
            keep[c] = true;
        QByteArray projected;
        for (const QByteArray& line : lines) {
            const std::string s = line.toStdString();
            const std::vector<std::string_view> cells = rawCsvCells(s);
            QCOMPARE(cells.size(), exportColumnCount(t));
            QByteArrayList kept;
            for (std::size_t c = 0; c < cells.size(); ++c)
                if (keep[c]) kept << QByteArray(cells[c].data(), static_cast<qsizetype>(cells[c].size()));
            projected += kept.join(',') + "\r\n";
        }
        QCOMPARE(QByteArray::fromStdString(valuesCsv(t, rows, keep)), projected);
    }

    // The store gives back each row as the reader gave it: its messages, user cells, input fields, setting.
    void storeKeepsEachRow() {
        ValuesTable t({"suite", "depth"});
        ValuesRecord v;
        v.number.fill(std::nan(""));
        v.number[static_cast<std::size_t>(V::SiO2)] = static_cast<double>(49.2f);
        v.number[static_cast<std::size_t>(V::InputTotal)] = 99.123456789;
        v.text[static_cast<std::size_t>(V::RockName)] = "BASALT";
        RowInput in;
        in.field[0] = "49.2";
        in.field[13] = "1100";
        in.setting = Setting::Volcanic;
        const std::vector<std::string_view> user = {"Alpha", ""};
        t.append(7, "b1", Outcome::Stopped, {"first", "second\r\nline", ""}, v, user, in);
        t.append(8, "", Outcome::Ok, {}, v, std::vector<std::string_view>{"", "3"}, RowInput{});
        QCOMPARE(t.size(), std::size_t(2));
        QCOMPARE(t.rowNumber(0), 7L);
        QCOMPARE(t.name(0), std::string_view("b1"));
        QCOMPARE(t.messages(0), (std::vector<std::string>{"first", "second\r\nline", ""}));
        QVERIFY(t.messages(1).empty());
        QCOMPARE(t.user(0, 0), std::string_view("Alpha"));
        QCOMPARE(t.user(1, 1), std::string_view("3"));
        QCOMPARE(t.number(0, static_cast<std::size_t>(V::SiO2)), static_cast<double>(49.2f));
        QCOMPARE(t.number(0, static_cast<std::size_t>(V::InputTotal)), 99.123456789);
        QVERIFY(std::isnan(t.number(0, static_cast<std::size_t>(V::Liquidus))));
        QCOMPARE(t.text(1, static_cast<std::size_t>(V::RockName)), std::string_view("BASALT"));
        QVERIFY(t.text(0, static_cast<std::size_t>(V::IugsName)).data() == nullptr);
        const auto f = t.fields(0);
        QCOMPARE(*f[0], std::string_view("49.2"));
        QCOMPARE(*f[13], std::string_view("1100"));
        QVERIFY(!f[1]);
        QCOMPARE(t.setting(0), std::optional<Setting>(Setting::Volcanic));
        QVERIFY(!t.setting(1));
        QVERIFY(!t.tasPoint(0));
    }

    // Sorting by numbers (no value last either way, ties in file order), by texts; the filter over name,
    // status and group keeps the order; rows map both ways.
    void sortsAndFilters() {
        QTemporaryDir dir;
        const QString in = dir.filePath(QStringLiteral("in.csv"));
        writeAll(in, generatedRows(200, 3));
        const auto set = load(in);
        DataSetTableModel m;
        m.setTable(set->table);
        const ValuesTable& t = *set->table;
        QCOMPARE(m.rowCount(), static_cast<int>(t.size()));
        const int si = m.columnOfKey(QStringLiteral("SiO2_wt_pct"));
        QVERIFY(si > 0);
        QVERIFY(m.numeric(si));
        const std::size_t v = static_cast<std::size_t>(V::SiO2);
        for (Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            m.sort(si, order);
            bool missing = false;
            for (int r = 0; r + 1 < m.rowCount(); ++r) {
                const double a = t.number(m.tableRow(r), v), b = t.number(m.tableRow(r + 1), v);
                if (std::isnan(a)) missing = true;
                QVERIFY2(!missing || std::isnan(b), "a row without a value before one with");
                if (!std::isnan(a) && !std::isnan(b)) {
                    QVERIFY(order == Qt::AscendingOrder ? a <= b : a >= b);
                    if (a == b) QVERIFY(m.tableRow(r) < m.tableRow(r + 1));
                }
            }
            for (int r = 0; r < m.rowCount(); ++r) QCOMPARE(m.modelRow(m.tableRow(r)), r);
        }
        m.sort(DataSetTableModel::ColName, Qt::AscendingOrder);
        for (int r = 0; r + 1 < m.rowCount(); ++r) QVERIFY(t.name(m.tableRow(r)) <= t.name(m.tableRow(r + 1)));

        // The filter: the suite (the group), a name, a status; in the sorted order; cleared again.
        m.sort(si, Qt::AscendingOrder);
        const int suite = m.columnOfKey(QStringLiteral("user:Suite"));
        QVERIFY(suite > 0);
        Outcome notOk = Outcome::Error;
        for (std::size_t r = 0; r < t.size(); ++r)
            if (t.outcome(r) != Outcome::Ok) notOk = t.outcome(r);
        struct Case {
            QString text;
            std::function<bool(std::size_t)> keeps;
        };
        const std::vector<Case> cases = {
            {QStringLiteral("gamma"), [&](std::size_t r) { return t.user(r, 0).find("Gamma") != std::string_view::npos ||
                                                                  t.name(r).find("gamma") != std::string_view::npos; }},
            {QStringLiteral("S1"), [&](std::size_t r) { return t.name(r).find("s1") != std::string_view::npos; }},
            {QString::fromLatin1(statusText(notOk).data()).toUpper(), [&](std::size_t r) { return t.outcome(r) == notOk; }},
        };
        for (const Case& c : cases) {
            m.setFilter(c.text, "Suite");
            std::size_t expected = 0;
            for (std::size_t r = 0; r < t.size(); ++r) expected += c.keeps(r) ? 1 : 0;
            QVERIFY2(expected > 0, qPrintable(c.text));
            QCOMPARE(static_cast<std::size_t>(m.rowCount()), expected);
            for (int r = 0; r < m.rowCount(); ++r) QVERIFY(c.keeps(m.tableRow(r)));
            for (int r = 0; r + 1 < m.rowCount(); ++r) {
                const double a = t.number(m.tableRow(r), v), b = t.number(m.tableRow(r + 1), v);
                if (!std::isnan(a) && !std::isnan(b)) QVERIFY(a <= b);
            }
        }
        m.setFilter(QString(), "Suite");
        QCOMPARE(m.rowCount(), static_cast<int>(t.size()));
    }

    // Numbers right-aligned with their unit in the header; a failed row says why.
    void cellsAndHeaders() {
        const auto set = load(realdata());
        DataSetTableModel m;
        m.setTable(set->table);
        const int si = m.columnOfKey(QStringLiteral("SiO2_wt_pct"));
        QCOMPARE(m.headerData(si, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("SiO2 (wt%)"));
        QCOMPARE(m.headerData(m.columnOfKey(QStringLiteral("liquidus_C")), Qt::Horizontal, Qt::DisplayRole).toString(),
                 QString::fromUtf8("liquidus (°C)"));
        QCOMPARE(m.headerData(m.columnOfKey(QStringLiteral("melt_density_kg_m3")), Qt::Horizontal, Qt::DisplayRole)
                     .toString(),
                 QString::fromUtf8("melt density (kg/m³)"));
        const auto align = [&](int c) { return m.data(m.index(0, c), Qt::TextAlignmentRole).value<Qt::Alignment>(); };
        QVERIFY(align(si) & Qt::AlignRight);
        QVERIFY(align(DataSetTableModel::ColName) & Qt::AlignLeft);
        QVERIFY(align(m.columnOfKey(QStringLiteral("rock_name"))) & Qt::AlignLeft);
        bool sawFailed = false;
        for (int r = 0; r < m.rowCount(); ++r) {
            const std::size_t row = m.tableRow(r);
            const QString reason = m.data(m.index(r, DataSetTableModel::ColReason), Qt::DisplayRole).toString();
            if (set->table->outcome(row) == Outcome::Ok) {
                QVERIFY(reason.isEmpty());
            } else {
                sawFailed = true;
                QVERIFY(!reason.isEmpty());
                QCOMPARE(reason.toStdString(), leftOutReason(set->table->messages(row)));
            }
        }
        QVERIFY2(sawFailed, "the sample has its implausible row");
    }

    // The selection rings its points on both diagrams; a click on a point selects its row; Ctrl+C copies the
    // selected rows' shown columns as tab-separated text.
    void selectionAndPoints() {
        QTemporaryDir dir;
        Plot p(dir.filePath(QStringLiteral("s.ini")));
        p.plot->loadDataSetFile(realdata());
        TasPlotWindow* w = p.plot->window(TasLayout::LeBas);
        QVERIFY(w);
        QTRY_VERIFY(!w->dataSetLoading());
        QVERIFY(p.plot->dataSet() && p.plot->dataSet()->table);
        // Data Set > Show Table and the Table button both show it.
        auto* action = w->findChild<QAction*>(QStringLiteral("actShowTable"));
        QVERIFY(action && action->isEnabled());
        action->trigger();
        QVERIFY(p.table->isVisible());
        p.table->hide();
        auto* button = w->findChild<QPushButton*>(QStringLiteral("cmdTable"));
        QVERIFY(button && button->isVisibleTo(w));
        button->click();
        QVERIFY(p.table->isVisible());
        DataSetTableModel* m = p.table->model();
        const ValuesTable& t = *m->table();
        QCOMPARE(static_cast<std::size_t>(m->rowCount()), t.size());

        // Rows 1 and 3 (table order) selected: their points ringed.
        QTableView* view = p.table->view();
        view->setFocus();
        view->selectRow(1);
        view->selectionModel()->select(m->index(3, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        const std::vector<std::size_t> sel = p.table->selectedRows();
        QCOMPARE(sel, (std::vector<std::size_t>{m->tableRow(1), m->tableRow(3)}));
        std::vector<TasXY> expected;
        for (std::size_t r : sel)
            if (const auto xy = t.tasPoint(r)) expected.push_back({(*xy)[0], (*xy)[1]});
        QVERIFY(!expected.empty());
        const auto& ringed = w->picture()->highlight();
        QCOMPARE(ringed.size(), expected.size());
        for (std::size_t i = 0; i < ringed.size(); ++i) {
            QCOMPARE(ringed[i].x, expected[i].x);
            QCOMPARE(ringed[i].y, expected[i].y);
        }

        // Ctrl+C: a header of the shown columns, then the two rows.
        QApplication::clipboard()->clear();
        QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
        const QStringList lines = QApplication::clipboard()->text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines[0].startsWith(QStringLiteral("Row\tName")));
        QCOMPARE(lines[1].split(QLatin1Char('\t')).size(), static_cast<int>(p.table->shownColumns().size()));
        QCOMPARE(lines[1].split(QLatin1Char('\t'))[0], QString::number(t.rowNumber(sel[0])));

        // Ctrl+A selects every row; End and Home move to the last and first row.
        QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(p.table->selectedRows().size(), t.size());
        QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(view->currentIndex().row(), m->rowCount() - 1);
        QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(view->currentIndex().row(), 0);
        QTest::keyClick(view, Qt::Key_Down);
        QCOMPARE(view->currentIndex().row(), 1);
        // Enter opens the current row in the main window, as a double click does.
        QTest::keyClick(view, Qt::Key_Return);
        QCOMPARE(p.opened, std::vector<std::size_t>{m->tableRow(1)});

        // A click on a drawn point selects its row (the table sorted, so the model row differs from the file's).
        view->sortByColumn(m->columnOfKey(QStringLiteral("tas_SiO2_wt_pct")), Qt::DescendingOrder);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        std::size_t target = t.size();
        for (std::size_t r = 0; r < t.size() && target == t.size(); ++r)
            if (const auto xy = t.tasPoint(r); xy && insideTasFrame(TasLayout::LeBas, {(*xy)[0], (*xy)[1]})) target = r;
        QVERIFY(target < t.size());
        const auto xy = *t.tasPoint(target);
        const QPointF at = w->picture()->toWidget(
            tasToPixel(TasLayout::LeBas, xy[0], xy[1], kTasPictureWidth, kTasPictureHeight));
        QTest::mouseClick(w->picture(), Qt::LeftButton, {}, at.toPoint());
        QCOMPARE(p.table->selectedRows(), std::vector<std::size_t>{target});
        QCOMPARE(view->currentIndex().row(), m->modelRow(target));
        // Far from every point: the selection stays.
        QTest::mouseClick(w->picture(), Qt::LeftButton, {}, QPoint(2, 2));
        QCOMPARE(p.table->selectedRows(), std::vector<std::size_t>{target});
    }

    // On a described diagram (AFM, a ternary one) the selection rings the rows' points on it, and a click on
    // a drawn point selects its row.
    void selectionAndPointsOnADescribedDiagram() {
        QTemporaryDir dir;
        Plot p(dir.filePath(QStringLiteral("d.ini")));
        p.plot->loadDataSetFile(realdata());
        TasPlotWindow* w = p.plot->window(TasLayout::LeBas);
        QVERIFY(w);
        QTRY_VERIFY(!w->dataSetLoading());
        const Diagram& afm = afmDiagram();
        w->findChild<QAction*>(QStringLiteral("actDiagram-afm"))->trigger();
        QTRY_VERIFY(!w->dataSetLoading());
        QCOMPARE(w->picture()->diagram(), &afm);
        p.table->show();
        DataSetTableModel* m = p.table->model();
        const ValuesTable& t = *m->table();
        auto afmPoint = [&](std::size_t r) -> std::optional<DiagramXY> {
            if (t.outcome(r) != Outcome::Ok) return std::nullopt;
            ValuesRecord v;
            t.record(r, v);
            DiagramXY xy;
            if (!diagramPoint(afm, v, xy)) return std::nullopt;
            return xy;
        };
        QTableView* view = p.table->view();
        view->selectRow(1);
        view->selectionModel()->select(m->index(3, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        std::vector<DiagramXY> expected;
        for (std::size_t r : p.table->selectedRows())
            if (const auto xy = afmPoint(r)) expected.push_back(*xy);
        QVERIFY(!expected.empty());
        const auto& ringed = w->picture()->highlight();
        QCOMPARE(ringed.size(), expected.size());
        for (std::size_t i = 0; i < ringed.size(); ++i) {
            QCOMPARE(ringed[i].x, expected[i].x);
            QCOMPARE(ringed[i].y, expected[i].y);
        }
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        std::size_t target = t.size();
        for (std::size_t r = 5; r < t.size() && target == t.size(); ++r)
            if (afmPoint(r)) target = r;
        QVERIFY(target < t.size());
        const QPointF at = w->picture()->toWidget(diagramToPicture(afm, *afmPoint(target)));
        QTest::mouseClick(w->picture(), Qt::LeftButton, {}, at.toPoint());
        // The row under the click (another row's point may lie on the same spot).
        const std::vector<std::size_t> picked = p.table->selectedRows();
        QCOMPARE(picked.size(), std::size_t(1));
        const QPointF there = w->picture()->toWidget(diagramToPicture(afm, *afmPoint(picked[0])));
        QVERIFY(std::hypot(there.x() - at.x(), there.y() - at.y()) < 1.0);
    }

    // The columns shown and their order, and the window's size, come back from the settings.
    void columnsAndSizeKept() {
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("k.ini"));
        std::vector<int> shown;
        {
            Plot p(ini);
            p.plot->setDataSet(load(realdata()), realdata());
            p.table->refresh();
            p.table->show();
            DataSetTableModel* m = p.table->model();
            const auto defaults = p.table->shownColumns();
            QCOMPARE(defaults.front(), static_cast<int>(DataSetTableModel::ColRow));
            QVERIFY(std::find(defaults.begin(), defaults.end(), m->columnOfKey(QStringLiteral("user:ROCK_TYPE"))) !=
                    defaults.end());
            QVERIFY(defaults.size() < static_cast<std::size_t>(m->columnCount()));
            p.table->showColumn(m->columnOfKey(QStringLiteral("norm_olivine_wt_pct")), true);
            p.table->showColumn(m->columnOfKey(QStringLiteral("rock_name")), false);
            p.table->resize(700, 400);
            shown = p.table->shownColumns();
            p.table->close();
        }
        Plot again(ini);
        again.plot->setDataSet(load(realdata()), realdata());
        again.table->refresh();
        again.table->show();
        QCOMPARE(again.table->shownColumns(), shown);
        QCOMPARE(again.table->size(), QSize(700, 400));
    }

    // The workbook read back by openpyxl: the header row frozen with units, numbers as numbers equal to the
    // CSV's, texts as texts, the selection and the shown columns only when asked.
    void xlsxReadsBack() {
        QProcess probe;
        probe.start(QStringLiteral(VELMORA_PYTHON), {QStringLiteral("-c"), QStringLiteral("import openpyxl")});
        probe.waitForFinished(-1);
        if (probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
            QSKIP("python3-openpyxl is not installed");
        QTemporaryDir dir;
        Plot p(dir.filePath(QStringLiteral("x.ini")));
        p.plot->setDataSet(load(realdata()), realdata());
        p.table->refresh();
        const QString file = dir.filePath(QStringLiteral("t.xlsx"));
        QCOMPARE(p.table->exportXlsx(file, false, false), QString());
        const QString csv = dir.filePath(QStringLiteral("t.csv"));
        QCOMPARE(p.table->exportCsv(csv, false, false), QString());
        // The script compares every cell with the CSV: a number cell holds the CSV's number, a text its text.
        const QString script = QString::fromUtf8(R"py(
import csv, math, sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb["Values"]
assert ws.freeze_panes == "A2", ws.freeze_panes
rows = list(ws.iter_rows(values_only=True))
with open(sys.argv[2], newline="", encoding="utf-8") as f:
    want = list(csv.reader(f))
assert len(rows) == len(want), (len(rows), len(want))
head = rows[0]
assert head[0] == "row" and "SiO2 (wt%)" in head and "liquidus (\u00b0C)" in head, head
numbers = 0
for got, exp in zip(rows[1:], want[1:]):
    assert len(got) == len(exp)
    for g, e in zip(got, exp):
        if e == "":
            assert g is None, (g, e)
        elif isinstance(g, bool):
            assert e == ("true" if g else "false"), (g, e)
        elif isinstance(g, (int, float)):
            # libxlsxwriter writes 16 significant digits: a double's 17th is lost.
            assert math.isclose(float(e), float(g), rel_tol=1e-15, abs_tol=0), (g, e)
            numbers += 1
        else:
            assert isinstance(g, str) and e == g, (g, e)
si = head.index("SiO2 (wt%)")
assert all(isinstance(r[si], float) for r in rows[1:] if r[2] == "ok")
print(numbers)
)py");
        QProcess py;
        py.start(QStringLiteral(VELMORA_PYTHON), {QStringLiteral("-c"), script, file, csv});
        py.waitForFinished(-1);
        QVERIFY2(py.exitCode() == 0, py.readAllStandardError().constData());
        QVERIFY(py.readAllStandardOutput().trimmed().toInt() > 500);

        // The selection and the shown columns only.
        p.table->view()->selectRow(2);
        const QString part = dir.filePath(QStringLiteral("part.xlsx"));
        QCOMPARE(p.table->exportXlsx(part, true, true), QString());
        QProcess py2;
        py2.start(QStringLiteral(VELMORA_PYTHON),
                  {QStringLiteral("-c"),
                   QStringLiteral("import openpyxl,sys; ws=openpyxl.load_workbook(sys.argv[1])['Values']; "
                                  "r=list(ws.iter_rows(values_only=True)); print(len(r), len(r[0]), r[1][0])"),
                   part});
        py2.waitForFinished(-1);
        const int shownExported = static_cast<int>(p.table->shownColumns().size()) - 1;  // less the reason
        QCOMPARE(py2.readAllStandardOutput().trimmed(),
                 QStringLiteral("2 %1 %2")
                     .arg(shownExported)
                     .arg(p.table->model()->table()->rowNumber(p.table->selectedRows()[0]))
                     .toUtf8());
        // A folder that cannot be written: a reason, and no file.
        QVERIFY(!p.table->exportXlsx(dir.filePath(QStringLiteral("no/such/t.xlsx")), false, false).isEmpty());
    }
};

QTEST_MAIN(DataSetTableTest)
#include "dataset_table_test.moc"
