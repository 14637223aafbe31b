// Data sets on the TAS diagrams: reading and grouping a CSV, the legend, where the markers land on a picture,
// and the windows' data-set layer (load, both layouts, Save Image, printing, clear, bad files).
#include "tas_dataset.h"

#include <QAction>
#include <QCheckBox>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPicture>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdio>
#include <set>

#include "batch.h"
#include "csv_reader.h"
#include "examples.h"
#include "fake_interaction.h"
#include "tas_layer.h"
#include "tas_plot.h"

using namespace velmora;

namespace {

// Four analyses of three suites with exactly known points, one that stops, one that fails, one beyond the
// frame.
const char* const kSuites =
    "name,suite,SiO2,TiO2,Al2O3,Fe2O3,FeO,MnO,MgO,CaO,Na2O,K2O,P2O5,H2O,CO2,T,P,crystals,size,setting\n"
    "b1,Alpha,50,0,15,0,10,0,10,10,3,2,0,0,0,1000,1,0,1,volcanic\n"
    "b2,Beta,60,0,16,0,6,0,4,6,5,3,0,0,0,1000,1,0,1,volcanic\n"
    "b3,Alpha,70,0,14,0,3,0,1,2,5,5,0,0,0,1000,1,0,1,volcanic\n"
    "stops,Beta,50.06,1.86,15.99,3.92,7.46,0,6.96,9.66,2.97,1.12,0,0,0,1000,1,10,0,volcanic\n"
    "fails,Alpha,,,,,,,,,,,,,,,,,,\n"
    "b4,Gamma,45,0,15,0,12,0,12,14,1.5,0.5,0,0,0,1000,1,0,1,plutonic\n"
    "quartzose,Beta,90,0,5,0,0,0,0,0,2,3,0,0,0,1000,1,0,1,volcanic\n";

// The same rows without their suite.
QString withoutSuite(const char* csv) {
    QStringList lines;
    for (const QString& line : QString::fromUtf8(csv).split('\n')) {
        QStringList cells = line.split(',');
        if (cells.size() > 1) cells.removeAt(1);
        lines << cells.join(',');
    }
    return lines.join('\n');
}

TasDataSet readText(const std::string& text, const TasDataSetOptions& options) {
    std::string copy = text;
    std::FILE* f = fmemopen(copy.data(), copy.size(), "rb");
    if (!f) throw std::runtime_error("fmemopen");
    struct Closer {
        std::FILE* f;
        ~Closer() { std::fclose(f); }
    } closer{f};
    return readTasDataSet(f, options);
}

// "name:count name:count", the groups in order.
QString summary(const TasDataSet& set) {
    QStringList parts;
    for (const TasDataGroup& g : set.groups)
        parts << QString::fromStdString(g.name) + ":" + QString::number(g.points.size());
    return parts.join(' ');
}

QString writeFile(const QTemporaryDir& dir, const QString& name, const char* text) {
    const QString path = dir.filePath(name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(text);
    return path;
}

QPointF picturePoint(TasLayout layout, double si, double alk) {
    return tasToPixel(layout, si, alk, kTasPictureWidth, kTasPictureHeight);
}

struct Harness {
    TasPointList points;
    bool cox = false;
    FakeInteraction ui;
    QString dataSetFile;
    QString imageFile;
    std::vector<PrintPicture> printed;
    std::unique_ptr<TasPlot> plot;

    Harness() {
        TasPlotHooks hooks;
        hooks.setPlotButtonEnabled = [](bool) {};
        hooks.showAnalysesCount = [](int) {};
        hooks.openPrint = [this](QWidget*, PrintPicture p) { printed.push_back(std::move(p)); };
        hooks.chooseDataSetFile = [this](QWidget*) { return dataSetFile; };
        hooks.chooseImageFile = [this](QWidget*, const QString&) { return imageFile; };
        plot = std::make_unique<TasPlot>(points, cox, ui, nullptr, hooks);
    }
    TasPlotWindow* win() { return plot->window(cox ? TasLayout::Cox : TasLayout::LeBas); }
    void trigger(const char* action) { win()->findChild<QAction*>(action)->trigger(); }
};

QImage render(const PrintPicture& p, qreal scale) {
    QImage img((p.size * scale).toSize(), QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter painter(&img);
    p.paint(painter, QRectF(QPointF(0, 0), p.size * scale));
    return img;
}

}  // namespace

class TasDataSetTest : public QObject {
    Q_OBJECT
private slots:
    void readAndGroup_data();
    void readAndGroup();
    void malformedInput_data();
    void malformedInput();
    void pointsAreTheRecordsPoints();
    void legendCountsAndOverflow();
    void groupStylesDiffer();
    void markersLandOnTheAxesAndOverhangTheFrame();
    void markersOnEveryKindOfDevice_data();
    void markersOnEveryKindOfDevice();
    void windowLayerLoadsUnderTheDots();
    void windowLayerInSaveImageAndPrint();
    void windowLayerFollowsTheLayoutAndClears();
    void windowLayerBadFiles();
    void screenshots();
};

void TasDataSetTest::readAndGroup_data() {
    QTest::addColumn<QString>("csv");
    QTest::addColumn<QString>("group");
    QTest::addColumn<bool>("firstOther");
    QTest::addColumn<QString>("groups");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("stopped");
    QTest::addColumn<int>("failed");
    QTest::newRow("by suite") << kSuites << "suite" << false << "Alpha:2 Beta:2 Gamma:1" << 7 << 1 << 1;
    QTest::newRow("first other column") << kSuites << "" << true << "Alpha:2 Beta:2 Gamma:1" << 7 << 1 << 1;
    QTest::newRow("by setting") << withoutSuite(kSuites) << "setting" << false << "volcanic:4 plutonic:1" << 7
                                << 1 << 1;
    QTest::newRow("by name")
        << "name,SiO2,Al2O3,FeO,MgO,CaO,Na2O,K2O\nx,50,15,10,10,10,3,2\ny,60,16,6,4,6,5,3\n"
           "x,70,14,3,1,2,5,5\n"
        << "name" << false << "x:2 y:1" << 3 << 0 << 0;
    QTest::newRow("no grouping") << "name,SiO2,Al2O3,Na2O\na,50,15,3\nb,60,15,4\n"
                                 << "" << true << ":2" << 2 << 0 << 0;
    QTest::newRow("blank group")
        << "SiO2,Al2O3,FeO,MgO,CaO,Na2O,K2O,suite\n50,15,10,10,10,3,2,\n60,16,6,4,6,5,3,A\n"
        << "suite" << false << ":1 A:1" << 2 << 0 << 0;
    QTest::newRow("header only") << "SiO2,suite\n"
                                 << "suite" << false << "" << 0 << 0 << 0;
    QTest::newRow("empty input") << ""
                                 << "suite" << false << "" << 0 << 0 << 0;
    QTest::newRow("every row stops or fails") << "name,SiO2\na,\nb,\n"
                                              << "" << false << "" << 2 << 0 << 2;
}

void TasDataSetTest::readAndGroup() {
    QFETCH(QString, csv);
    QFETCH(QString, group);
    QFETCH(bool, firstOther);
    TasDataSetOptions options;
    options.groupColumn = group.toStdString();
    options.groupByFirstOtherColumn = firstOther;
    options.keepLabels = true;
    const TasDataSet set = readText(csv.toStdString(), options);
    QTEST(summary(set), "groups");
    QTEST(int(set.rows), "rows");
    QTEST(int(set.stopped), "stopped");
    QTEST(int(set.failed), "failed");
    for (const TasDataGroup& g : set.groups) QCOMPARE(g.labels.size(), g.points.size());
}

void TasDataSetTest::malformedInput_data() {
    QTest::addColumn<QString>("csv");
    QTest::addColumn<QString>("group");
    QTest::addColumn<bool>("firstOther");
    QTest::addColumn<QString>("message");
    QTest::newRow("group column missing")
        << kSuites << "locality" << false << "no column 'locality' to group by";
    QTest::newRow("a misspelt oxide") << "SiO2,Al203,suite\n50,15,a\n"
                                      << "" << true << "column 'Al203' resembles Al2O3";
    QTest::newRow("one column twice") << "SiO2,SIO2 (wt%)\n50,50\n"
                                      << "" << false << "columns 'SiO2' and 'SIO2 (wt%)' are both SiO2";
    QTest::newRow("short row") << "SiO2,Na2O\n50,3\n60\n"
                               << "" << false << "row has 1 cells, the header has 2";
}

// Malformed input gives no partial set.
void TasDataSetTest::malformedInput() {
    QFETCH(QString, csv);
    QFETCH(QString, group);
    QFETCH(bool, firstOther);
    QFETCH(QString, message);
    TasDataSetOptions options;
    options.groupColumn = group.toStdString();
    options.groupByFirstOtherColumn = firstOther;
    try {
        readText(csv.toStdString(), options);
        QFAIL("no error");
    } catch (const cli::CsvError& e) {
        QVERIFY2(QString::fromStdString(e.what()).contains(message), e.what());
    }
}

// The set calculates without the window's texts; its points are still exactly those the window plots.
// The set's points are the values record's: volatile-free by default, the window's own with as-analysed.
void TasDataSetTest::pointsAreTheRecordsPoints() {
    std::string csv = "name,setting,SiO2,TiO2,Al2O3,Fe2O3,FeO,MnO,MgO,CaO,Na2O,K2O,P2O5,H2O,CO2\n";
    for (const ExampleRock& rock : exampleRocks()) {
        csv +=
            std::string(rock.name) + "," + std::string(settingName(rock.setting.value_or(Setting::Plutonic)));
        for (std::string_view ox : rock.oxideText) csv += "," + std::string(ox);
        csv += "\n";
    }
    for (TasBasis basis : {TasBasis::VolatileFree, TasBasis::AsAnalysed}) {
        TasDataSetOptions options;
        options.keepLabels = true;
        options.run.tasBasis = basis;
        const TasDataSet set = readText(csv, options);
        QCOMPARE(set.groups.size(), std::size_t(1));
        QVERIFY(set.basis == basis);
        const TasDataGroup& all = set.groups[0];
        QCOMPARE(all.points.size() + std::size_t(set.stopped + set.failed), exampleRocks().size());
        RowCalculator window{RunOptions{}};  // with the texts, as the window runs
        std::size_t k = 0, moved = 0;
        for (const ExampleRock& rock : exampleRocks()) {
            RowInput in;
            for (std::size_t i = 0; i < kOxideCount; ++i) in.field[i] = rock.oxideText[i];
            in.setting = rock.setting.value_or(Setting::Plutonic);
            window.run(in);
            if (window.outcome() != Outcome::Ok) continue;
            ValuesRecord v;
            fillValues(window.calculator(), v, basis);
            QVERIFY(k < all.points.size());
            QCOMPARE(all.labels[k], std::string(rock.name));
            QCOMPARE(float(all.points[k].x), float(v[V::TasSilica]));
            QCOMPARE(float(all.points[k].y), float(v[V::TasAlkali]));
            const TasPointList& tas = window.calculator().tas;
            if (basis == TasBasis::AsAnalysed) QCOMPARE(float(all.points[k].x), tas.silica[tas.count]);
            moved += float(all.points[k].x) != tas.silica[tas.count] ? 1 : 0;
            ++k;
        }
        QCOMPARE(k, all.points.size());
        if (basis == TasBasis::VolatileFree) QVERIFY(moved > 0);  // the wet rocks move
    }
}

void TasDataSetTest::legendCountsAndOverflow() {
    TasDataSetOptions options;
    options.groupColumn = "suite";
    const TasDataSet set = readText(kSuites, options);
    // Counts are of the points drawn: quartzose (Beta) lies beyond the frame.
    std::vector<TasLegendEntry> entries = legendEntries(TasLayout::LeBas, set, 10);
    QCOMPARE(entries.size(), std::size_t(3));
    // The window's layer and the figure's caption: the basis and the points beyond the frame.
    QCOMPARE(tasBasisNote(TasLayout::LeBas, set), QString("Points volatile-free, 1 beyond the frame"));
    TasDataSet inside = set;
    inside.groups[1].points.pop_back();
    inside.basis = TasBasis::AsAnalysed;
    QCOMPARE(tasBasisNote(TasLayout::LeBas, inside), QString("Points as analysed"));
    QCOMPARE(entries[0].text, QString("Alpha (2)"));
    QCOMPARE(entries[1].text, QString("Beta (1)"));
    QCOMPARE(entries[2].text, QString("Gamma (1)"));
    QCOMPARE(entries[1].style.color, groupStyle(1).color);
    // Two lines at most: one group and the rest summed up.
    entries = legendEntries(TasLayout::LeBas, set, 2);
    QCOMPARE(entries.size(), std::size_t(2));
    QCOMPARE(entries[1].text, QString("2 more groups (2)"));
    QVERIFY(!entries[1].marker);
    // An ungrouped set has no legend.
    TasDataSet named = set;
    named.groups[0].name = "Suite of the northern flank, lower lava sequence";
    QCOMPARE(legendEntries(TasLayout::LeBas, named, 10)[0].text,
             QString::fromUtf8("Suite of the northern flank, lo\u2026 (2)"));
    TasDataSet plain = set;
    plain.groupColumn.clear();
    QVERIFY(legendEntries(TasLayout::LeBas, plain, 10).empty());
}

void TasDataSetTest::groupStylesDiffer() {
    std::set<std::pair<QRgb, int>> seen;
    for (std::size_t i = 0; i < 24; ++i) seen.insert({groupStyle(i).color.rgb(), int(groupStyle(i).shape)});
    QCOMPARE(seen.size(), std::size_t(24));
    // The palette of Okabe & Ito, blue first.
    QCOMPARE(groupStyle(0).color, QColor(0x0072b2));
    QCOMPARE(groupStyle(0).shape, MarkerShape::Circle);
}

// At twice the picture's size, each marker's centre shows its group's colour where the axes put it; a marker
// on the frame's corner is drawn whole, over the frame.
void TasDataSetTest::markersLandOnTheAxesAndOverhangTheFrame() {
    for (TasLayout layout : {TasLayout::LeBas, TasLayout::Cox}) {
        const TasLayoutData& d = tasLayoutData(layout);
        TasDataSet set;
        set.groupColumn = "suite";
        set.groups = {{"A", {{50, 5}, {d.sio2.min, d.alkali.min}}, {}}, {"B", {{60, 8}}, {}}};
        QImage img(kTasPictureWidth * 2, kTasPictureHeight * 2, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        const QRectF rect(0, 0, img.width(), img.height());
        drawDiagram(p, rect, layout);
        drawDataSet(p, rect, layout, set, {.markerSize = 8});
        p.end();
        auto colourAt = [&](QPointF c) { return QColor(img.pixel(int(c.x() * 2), int(c.y() * 2))).rgb(); };
        QCOMPARE(colourAt(picturePoint(layout, 50, 5)), groupStyle(0).color.rgb());
        QCOMPARE(colourAt(picturePoint(layout, 60, 8)), groupStyle(1).color.rgb());
        // The corner marker reaches 3 picture pixels below and left of the frame.
        const QPointF corner = picturePoint(layout, d.sio2.min, d.alkali.min);
        QCOMPARE(colourAt(corner + QPointF(-2.5, 0)), groupStyle(0).color.rgb());
        QCOMPARE(colourAt(corner + QPointF(0, 2.5)), groupStyle(0).color.rgb());
    }
}

void TasDataSetTest::markersOnEveryKindOfDevice_data() {
    QTest::addColumn<QString>("device");
    QTest::newRow("image") << "image";
    QTest::newRow("high-dpi image") << "high-dpi";   // a window's cached picture on a high-dpi screen
    QTest::newRow("recorded picture") << "picture";  // as a print preview records the page
}

// Markers land on the same image pixels whichever way the picture reaches the image.
void TasDataSetTest::markersOnEveryKindOfDevice() {
    QFETCH(QString, device);
    TasDataSet set;
    set.groupColumn = "suite";
    set.groups = {{"A", {{50, 5}}, {}}, {"B", {{60, 8}, {70, 10}}, {}}};
    // Enough points for several paths where a single one would be slow; they lie away from the checked ones.
    for (int i = 0; i < 3000; ++i)
        set.groups[1].points.push_back({40 + (i % 10) * 0.1, 12 + (i / 10) * 0.01});
    QImage img(kTasPictureWidth * 2, kTasPictureHeight * 2, QImage::Format_RGB32);
    img.fill(Qt::white);
    if (device == "high-dpi") {
        img.setDevicePixelRatio(2);
        QPainter p(&img);
        drawDataSet(p, QRectF(0, 0, kTasPictureWidth, kTasPictureHeight), TasLayout::LeBas, set, {});
    } else if (device == "picture") {
        QPicture picture;
        QPainter rec(&picture);
        drawDataSet(rec, QRectF(0, 0, kTasPictureWidth, kTasPictureHeight), TasLayout::LeBas, set, {});
        rec.end();
        QPainter p(&img);
        p.scale(2, 2);
        p.drawPicture(0, 0, picture);
    } else {
        QPainter p(&img);
        drawDataSet(p, QRectF(0, 0, img.width(), img.height()), TasLayout::LeBas, set, {});
    }
    auto colourAt = [&](double si, double alk) {
        const QPointF c = picturePoint(TasLayout::LeBas, si, alk) * 2;
        return QColor(img.pixel(c.toPoint())).rgb();
    };
    QCOMPARE(colourAt(50, 5), groupStyle(0).color.rgb());
    QCOMPARE(colourAt(60, 8), groupStyle(1).color.rgb());
    QCOMPARE(colourAt(70, 10), groupStyle(1).color.rgb());
    QCOMPARE(colourAt(65, 3), QColor(Qt::white).rgb());
}

void TasDataSetTest::windowLayerLoadsUnderTheDots() {
    QTemporaryDir dir;
    Harness h;
    h.points.count = 1;
    h.points.silica[1] = 60;  // numbered dot 1 sits on the Beta point
    h.points.totalAlkali[1] = 8;
    h.plot->cmdPlotClick();
    QVERIFY(!h.win()->findChild<QAction*>("actClearDataSet")->isEnabled());
    QVERIFY(h.win()->findChild<QPushButton*>("cmdDataSet"));
    h.dataSetFile = writeFile(dir, "suites.csv", kSuites);
    h.trigger("actLoadDataSet");
    const TasDataSet* set = h.win()->picture()->dataSet();
    QVERIFY(set);
    QCOMPARE(summary(*set), QString("Alpha:2 Beta:2 Gamma:1"));
    QCOMPARE(QString::fromStdString(set->groupColumn), QString("suite"));
    QVERIFY(h.win()->findChild<QAction*>("actClearDataSet")->isEnabled());
    // The stopped and failed rows are reported once.
    QCOMPARE(h.ui.messages.size(), std::size_t(1));
    QCOMPARE(h.ui.messages[0], std::string("2 of 7 rows left out: 1 stopped, 1 failed"));

    // On screen: the layer's marker, and the numbered dot drawn over the other one.
    const QImage shown = h.win()->picture()->grab().toImage();
    const QPointF alpha = picturePoint(TasLayout::LeBas, 50, 5);
    const QPointF beta = picturePoint(TasLayout::LeBas, 60, 8);
    QCOMPARE(QColor(shown.pixel(alpha.toPoint())).rgb(), groupStyle(0).color.rgb());
    QCOMPARE(QColor(shown.pixel((beta + QPointF(6, 0)).toPoint())).rgb(), QColor(Qt::red).rgb());
}

void TasDataSetTest::windowLayerInSaveImageAndPrint() {
    QTemporaryDir dir;
    Harness h;
    h.points.count = 1;
    h.points.silica[1] = 49;
    h.points.totalAlkali[1] = 3.5;
    h.plot->cmdPlotClick();
    h.dataSetFile = writeFile(dir, "suites.csv", kSuites);
    h.trigger("actLoadDataSet");
    const QPointF alpha = picturePoint(TasLayout::LeBas, 70, 10);

    h.imageFile = dir.filePath("tas.png");
    h.win()->saveImageClick();
    const QImage png(h.imageFile);
    QCOMPARE(png.size(), QSize(1120, 864));
    QCOMPARE(QColor(png.pixel((alpha * 2).toPoint())).rgb(), groupStyle(0).color.rgb());

    h.win()->printClick();
    QCOMPARE(h.printed.size(), std::size_t(1));
    const QImage printed = render(h.printed[0], 2);
    QCOMPARE(QColor(printed.pixel((alpha * 2).toPoint())).rgb(), groupStyle(0).color.rgb());
}

void TasDataSetTest::windowLayerFollowsTheLayoutAndClears() {
    QTemporaryDir dir;
    Harness h;
    h.points.count = 1;
    h.points.silica[1] = 49;
    h.points.totalAlkali[1] = 3.5;
    h.plot->cmdPlotClick();
    h.dataSetFile = writeFile(dir, "suites.csv", kSuites);
    h.trigger("actLoadDataSet");
    const TasDataSet* loaded = h.win()->picture()->dataSet();

    // The Cox window shows the same set, with its own axes.
    h.win()->findChild<QCheckBox*>("chkCox")->click();
    QVERIFY(h.cox);
    QVERIFY(h.win());
    QCOMPARE(h.win()->picture()->dataSet(), loaded);
    const QPointF gamma = picturePoint(TasLayout::Cox, 45, 2);
    QImage shown = h.win()->picture()->grab().toImage();
    QCOMPARE(QColor(shown.pixel(gamma.toPoint())).rgb(), groupStyle(2).color.rgb());

    h.trigger("actClearDataSet");
    QVERIFY(!h.win()->picture()->dataSet());
    QVERIFY(!h.plot->dataSet());
    QVERIFY(!h.win()->findChild<QAction*>("actClearDataSet")->isEnabled());
    shown = h.win()->picture()->grab().toImage();
    QVERIFY(QColor(shown.pixel(gamma.toPoint())).rgb() != groupStyle(2).color.rgb());
}

void TasDataSetTest::windowLayerBadFiles() {
    QTemporaryDir dir;
    Harness h;
    h.points.count = 1;
    h.points.silica[1] = 49;
    h.points.totalAlkali[1] = 3.5;
    h.plot->cmdPlotClick();
    h.dataSetFile =
        writeFile(dir, "good.csv", "name,SiO2,Al2O3,FeO,MgO,CaO,Na2O,K2O\nb1,50,15,10,10,10,3,2\n");
    h.trigger("actLoadDataSet");
    QVERIFY(h.ui.messages.empty());
    const TasDataSet* good = h.win()->picture()->dataSet();
    QVERIFY(good);

    // A cancelled chooser, a malformed file and a missing one keep the layer as it was.
    h.dataSetFile.clear();
    h.trigger("actLoadDataSet");
    QVERIFY(h.ui.messages.empty());
    h.dataSetFile = writeFile(dir, "bad.csv", "SiO2,Na2O\n50,3\n60\n");
    h.trigger("actLoadDataSet");
    h.dataSetFile = dir.filePath("missing.csv");
    h.trigger("actLoadDataSet");
    QCOMPARE(h.ui.messages.size(), std::size_t(2));
    QVERIFY(h.ui.messages[0].rfind("Data Set error: \r\n\r\n", 0) == 0);
    QVERIFY(QString::fromStdString(h.ui.messages[0]).contains("line 3: row has 1 cells"));
    QVERIFY(QString::fromStdString(h.ui.messages[1]).contains("Could not open"));
    QCOMPARE(h.win()->picture()->dataSet(), good);
}

// The window with a data set, written when VELMORA_SCREENSHOT_DIR is set.
void TasDataSetTest::screenshots() {
    const QByteArray out = qgetenv("VELMORA_SCREENSHOT_DIR");
    if (out.isEmpty()) QSKIP("VELMORA_SCREENSHOT_DIR not set");
    QTemporaryDir dir;
    Harness h;
    h.points.count = 2;
    h.points.silica[1] = 49;
    h.points.totalAlkali[1] = 3.5;
    h.points.silica[2] = 62;
    h.points.totalAlkali[2] = 6;
    h.plot->cmdPlotClick();
    h.dataSetFile = writeFile(dir, "suites.csv", kSuites);
    h.trigger("actLoadDataSet");
    QVERIFY(h.win()->grab().save(QString::fromLocal8Bit(out) + "/window-dataset.png"));
    // The whole screen with the Data Set menu open (under Xvfb and a window manager: frames, fonts,
    // clipping).
    auto* button = h.win()->findChild<QPushButton*>("cmdDataSet");
    button->menu()->popup(button->mapToGlobal(QPoint(0, button->height())));
    QTest::qWait(500);
    QVERIFY(QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromLocal8Bit(out) +
                                                                 "/screen-dataset.png"));
    button->menu()->hide();
}

QTEST_MAIN(TasDataSetTest)
#include "tas_dataset_test.moc"
