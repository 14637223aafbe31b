// Data sets on the TAS diagrams: reading and grouping a CSV, the legend, where the markers land on a picture,
// and the windows' data-set layer (load, both layouts, Save Image, printing, clear, bad files).
#include "tas_dataset.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPicture>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QXmlStreamReader>
#include <QtTest>
#include <cstdio>
#include <set>
#include <thread>

#include "batch.h"
#include "csv_reader.h"
#include "diagram_painter.h"
#include "diagram_set.h"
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
    "fails,Alpha,abc,1,,,,,,,,,,,,,,,,\n"
    "b4,Gamma,45,0,15,0,12,0,12,14,1.5,0.5,0,0,0,1000,1,0,1,plutonic\n"
    "quartzose,Beta,90,0,5,0,0.5,0,0,0,2,3,0,0,0,1000,1,0,1,volcanic\n";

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

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
    return path;
}
QString writeFile(const QTemporaryDir& dir, const QString& name, const char* text) {
    return writeFile(dir, name, QByteArray(text));
}

QPointF picturePoint(TasLayout layout, double si, double alk) {
    return tasToPixel(layout, si, alk, kTasPictureWidth, kTasPictureHeight);
}

// Records which window owned each message box.
struct OwnedUi : FakeInteraction {
    QWidget* owner = nullptr;
    std::vector<QWidget*> owners;
    velmora::MsgResult message(const std::string& text, velmora::MsgIcon icon, velmora::MsgButtons buttons,
                               const std::string& caption) override {
        owners.push_back(owner);
        return FakeInteraction::message(text, icon, buttons, caption);
    }
};

// Rows of a basalt, `n` of them, for files large enough to be watched while they load.
std::string basaltRows(long n) {
    std::string out;
    for (long i = 0; i < n; ++i) out += "r,50,0,15,0,10,0,10,10,3,2,0,0,0,1000,1,0,1,volcanic\n";
    return out;
}
const char* const kBasaltHeader =
    "name,SiO2,TiO2,Al2O3,Fe2O3,FeO,MnO,MgO,CaO,Na2O,K2O,P2O5,H2O,CO2,T,P,crystals,size,setting\n";

struct Harness {
    TasPointList points;
    bool cox = false;
    OwnedUi ui;
    QString dataSetFile;
    QString imageFile;
    std::vector<PrintPicture> printed;
    std::unique_ptr<TasPlot> plot;
    QWidget* mainWindow = nullptr;

    explicit Harness(QWidget* main = nullptr) : mainWindow(main) {
        TasPlotHooks hooks;
        hooks.setPlotButtonEnabled = [](bool) {};
        hooks.showAnalysesCount = [](int) {};
        hooks.openPrint = [this](QWidget*, PrintPicture p) { printed.push_back(std::move(p)); };
        hooks.chooseDataSetFile = [this](QWidget*) { return dataSetFile; };
        hooks.chooseImageFile = [this](QWidget*, const QString&) { return imageFile; };
        hooks.dialogOwner = [this](QWidget* owner) { ui.owner = owner; };
        plot = std::make_unique<TasPlot>(points, cox, ui, mainWindow, hooks);
    }
    TasPlotWindow* win() { return plot->window(cox ? TasLayout::Cox : TasLayout::LeBas); }
    void trigger(const char* action) { win()->findChild<QAction*>(action)->trigger(); }
    // Loads dataSetFile through the menu and waits until its reading has ended.
    void load() {
        trigger("actLoadDataSet");
        QVERIFY(QTest::qWaitFor([this] { return !win()->dataSetLoading(); }, 60000));
    }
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
    void groupsBeyondTheLimitAreOne();
    void groupStylesDiffer();
    void markersLandOnTheAxesAndOverhangTheFrame();
    void markersOnEveryKindOfDevice_data();
    void markersOnEveryKindOfDevice();
    void windowLayerLoadsUnderTheDots();
    void windowLayerInSaveImageAndPrint();
    void windowLayerFollowsTheLayoutAndClears();
    void windowLayerBadFiles();
    void windowLayerOnADescribedDiagram();
    void describedDiagramsMapTheirAxesAndApices();
    void rowsWithoutAPointOnADiagram();
    void filesWithoutAPoint_data();
    void filesWithoutAPoint();
    void dataSetFilesAsTheReaderFindsThem_data();
    void dataSetFilesAsTheReaderFindsThem();
    void loadingRunsBesideTheWindowAndCancels();
    void setsKeepOnlyTheirPoints();
    void textsAreReadAsTheCommandReadsThem();
    void windowsOpenOnTheScreen();
    void tabFollowsTheRow();
    void legendKeepsClearOfNamesAndDots();
    void groupColumnPicked_data();
    void groupColumnPicked();
    void groupByFromTheMenu();
    void leftOutRowsAndReasons_data();
    void leftOutRowsAndReasons();
    void leftOutListDialog();
    void summaryNamesTheFirstFew();
    void noProgressDialogOutlivesItsLoad();
    void windowResizesAndZooms();
    void placeAndSizeKept();
    void memoryOfALargeSet();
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
    QTest::newRow("no grouping") << "name,SiO2,Al2O3,FeO,Na2O\na,50,15,10,3\nb,60,15,6,4\n"
                                 << "" << true << ":2" << 2 << 0 << 0;
    QTest::newRow("blank group")
        << "SiO2,Al2O3,FeO,MgO,CaO,Na2O,K2O,suite\n50,15,10,10,10,3,2,\n60,16,6,4,6,5,3,A\n"
        << "suite" << false << ":1 A:1" << 2 << 0 << 0;
    QTest::newRow("header only") << "SiO2,suite\n"
                                 << "suite" << false << "" << 0 << 0 << 0;
    QTest::newRow("empty input") << ""
                                 << "suite" << false << "" << 0 << 0 << 0;
    QTest::newRow("every row stops or fails") << "name,SiO2,Al2O3\na,abc,15\nb,x,15\n"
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
    } catch (const dataset::CsvError& e) {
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

// A column with more values than the set keeps apart (a sample's name): the groups beyond the limit go into
// one, the set's last, counted but not named, drawn alike in grey; the legend then puts the largest kept
// groups first and sums up the rest, those beyond the limit among them. Below the limit, nothing changes.
void TasDataSetTest::groupsBeyondTheLimitAreOne() {
    const std::string row = ",50,15,10,10,10,3,2\n";
    std::string csv = "name,SiO2,Al2O3,FeO,MgO,CaO,Na2O,K2O\n";
    for (int i = 0; i < 250; ++i) csv += "u" + std::to_string(i) + row;
    for (int i = 0; i < 5; ++i) csv += "Big" + row;
    for (int i = 0; i < 100; ++i) csv += "v" + std::to_string(i) + row;
    csv += "u3" + row;   // a kept group's row after the limit
    csv += "v99" + row;  // a second row of a group beyond it
    TasDataSetOptions options;
    options.groupColumn = "name";
    const TasDataSet set = readText(csv, options);
    QCOMPARE(set.groups.size(), kTasMaxGroups + 1);
    QCOMPARE(set.otherGroups, std::size_t(95));  // v5 ... v99
    QCOMPARE(set.groupCount(), std::size_t(351));
    QCOMPARE(set.pointCount(), std::size_t(357));
    QCOMPARE(set.groups[250].name, std::string("Big"));
    QCOMPARE(set.groups[250].points.size(), std::size_t(5));
    QCOMPARE(set.groups[3].points.size(), std::size_t(2));
    QCOMPARE(set.groups.back().name, std::string());
    QCOMPARE(set.groups.back().points.size(), std::size_t(96));
    const std::vector<TasLegendEntry> entries = legendEntries(TasLayout::LeBas, set, 4);
    QCOMPARE(entries.size(), std::size_t(4));
    QCOMPARE(entries[0].text, QString("Big (5)"));
    QCOMPARE(entries[0].style.color, groupStyle(250).color);
    QCOMPARE(entries[1].text, QString("u3 (2)"));
    QCOMPARE(entries[2].text, QString("u0 (1)"));
    QCOMPARE(entries[3].text, QString("348 more groups (349)"));
    QVERIFY(!entries[3].marker);
    QCOMPARE(groupStyle(kTasMaxGroups).color, QColor(0x99, 0x99, 0x99));
    QCOMPARE(groupStyle(kTasMaxGroups + 7).color, groupStyle(kTasMaxGroups).color);
    // The figure's markers of the others are grey: one drawn on an image shows it.
    QImage image(kTasPictureWidth, kTasPictureHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    TasDataSet one;
    one.groupColumn = "name";
    one.groups.resize(kTasMaxGroups + 1);
    one.groups.back().points = {{60, 8}};
    one.otherGroups = 3;
    TasLayerOptions layer;
    layer.legend = false;
    drawDataSet(painter, QRectF(0, 0, kTasPictureWidth, kTasPictureHeight), TasLayout::LeBas, one, layer);
    painter.end();
    const QPointF at = tasToPixel(TasLayout::LeBas, 60, 8, kTasPictureWidth, kTasPictureHeight);
    QCOMPARE(QColor(image.pixel(at.toPoint())), QColor(0x99, 0x99, 0x99));
    // At the limit exactly, every group keeps its own.
    std::string atLimit = "name,SiO2,Al2O3,FeO,MgO,CaO,Na2O,K2O\n";
    for (std::size_t i = 0; i < kTasMaxGroups; ++i) atLimit += "g" + std::to_string(i) + row;
    const TasDataSet kept = readText(atLimit, options);
    QCOMPARE(kept.groups.size(), kTasMaxGroups);
    QCOMPARE(kept.otherGroups, std::size_t(0));
    QCOMPARE(legendEntries(TasLayout::LeBas, kept, 3)[0].text, QString("g0 (1)"));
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
    h.load();
    const TasDataSet* set = h.win()->picture()->dataSet();
    QVERIFY(set);
    QCOMPARE(summary(*set), QString("Alpha:2 Beta:2 Gamma:1"));
    QCOMPARE(QString::fromStdString(set->groupColumn), QString("suite"));
    QVERIFY(h.win()->findChild<QAction*>("actClearDataSet")->isEnabled());
    // The column picked and the rows left out are reported once, each row with why, failures first.
    QCOMPARE(h.ui.messages.size(), std::size_t(1));
    QCOMPARE(h.ui.messages[0],
             std::string("Grouped by suite (3 groups), picked from the file's columns: Data Set > Group by picks "
                         "another.\r\n\r\n"
                         "3 of 7 rows left out: 1 stopped, 1 failed, 1 beyond the frame\r\n\r\n"
                         "row 5 (fails): SiO2: 'abc' is not a number\r\n"
                         "row 4 (stops): Enter crystal size!\r\n"
                         "row 7 (quartzose): beyond the frame: SiO2 89.55, Na2O + K2O 4.975 wt%\r\n\r\n"
                         "Show the whole list?"));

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
    h.load();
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

#ifdef VELMORA_HAVE_SVG
    // An SVG image writes each legend line as one text element, whatever the scripts in it and the fonts.
    h.dataSetFile = writeFile(dir, "scripts.csv",
                              "name,suite,SiO2,Al2O3,FeO,MgO,CaO,Na2O,K2O\n"
                              "a,\xc3\x84tna \xe2\x80\x93 \xce\xb1-suite \xe6\x9d\xb1,50,15,10,10,10,3,2\n"
                              "b,\xc3\x84tna \xe2\x80\x93 \xce\xb1-suite \xe6\x9d\xb1,52,15,10,10,10,3,2\n"
                              "c,Beta,60,16,6,4,6,5,3\n");
    h.load();
    h.imageFile = dir.filePath("tas.svg");
    h.win()->saveImageClick();
    QFile svg(h.imageFile);
    QVERIFY(svg.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&svg);
    QStringList texts;
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("text"))
            texts << xml.readElementText();
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QVERIFY2(texts.contains(QString::fromUtf8("\xc3\x84tna \xe2\x80\x93 \xce\xb1-suite \xe6\x9d\xb1 (2)")),
             qPrintable(texts.join(" | ")));
#endif
}

void TasDataSetTest::windowLayerFollowsTheLayoutAndClears() {
    QTemporaryDir dir;
    Harness h;
    h.points.count = 1;
    h.points.silica[1] = 49;
    h.points.totalAlkali[1] = 3.5;
    h.plot->cmdPlotClick();
    h.dataSetFile = writeFile(dir, "suites.csv", kSuites);
    h.load();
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

// Data Set > Diagram shows the layer on another diagram in the same window: its axes, its points, its legend,
// without the numbered analyses (TAS points), in the print picture and a saved image; back on TAS, the
// analyses come back.
void TasDataSetTest::windowLayerOnADescribedDiagram() {
    QTemporaryDir dir;
    Harness h;
    h.points.count = 1;
    h.points.silica[1] = 60;  // numbered dot 1 (red) sits on the Beta point of TAS
    h.points.totalAlkali[1] = 8;
    h.plot->cmdPlotClick();
    auto* menu = h.win()->findChild<QMenu*>("mnuDiagram");
    QVERIFY(menu);
    QVERIFY(!menu->isEnabled());  // nothing to show yet
    h.dataSetFile = writeFile(dir, "suites.csv", kSuites);
    h.load();
    QVERIFY(menu->isEnabled());
    QStringList items;
    for (QAction* a : menu->actions())
        if (!a->isSeparator()) items << a->text();
    QStringList want{"Total Alkali-Silica"};
    for (const Diagram* d : diagrams()) want << QString::fromUtf8(d->title);
    QCOMPARE(items, want);
    QVERIFY(menu->findChild<QAction*>("actDiagram-tas")->isChecked());

    // K2O against SiO2: the rows' totals are 100 without volatiles, so their points are the analyses' own.
    const Diagram& k2o = k2oSilicaDiagram();
    h.ui.messages.clear();
    h.trigger("actDiagram-k2o-sio2");
    QVERIFY(QTest::qWaitFor([&] { return !h.win()->dataSetLoading(); }, 60000));
    const TasDataSet* set = h.win()->picture()->dataSet();
    QVERIFY(set && set->diagram == &k2o);
    QCOMPARE(h.win()->picture()->diagram(), &k2o);
    QCOMPARE(h.win()->windowTitle(), QString::fromUtf8(k2o.title));
    QVERIFY(menu->findChild<QAction*>("actDiagram-k2o-sio2")->isChecked());
    QCOMPARE(summary(*set), QString("Alpha:2 Beta:2 Gamma:1"));  // grouped as before
    const struct {
        double si, k2o;
        std::size_t group;
    } points[] = {{50, 2, 0}, {70, 5, 0}, {60, 3, 1}, {45, 0.5, 2}};
    for (const auto& p : points) {
        bool found = false;
        for (const TasXY& xy : set->groups[p.group].points)
            found = found || (std::abs(xy.x - p.si) < 1e-4 && std::abs(xy.y - p.k2o) < 1e-4);
        QVERIFY2(found, qPrintable(QStringLiteral("%1, %2").arg(p.si).arg(p.k2o)));
    }
    // The rows left out are said as on TAS: the quartz-rich row lies beyond this frame too.
    QCOMPARE(h.ui.messages.size(), std::size_t(1));
    QVERIFY2(QString::fromStdString(h.ui.messages[0])
                 .startsWith("3 of 7 rows left out: 1 stopped, 1 failed, 0 without a point on the diagram, "
                             "1 beyond the frame"),
             h.ui.messages[0].c_str());
    QVERIFY2(
        h.ui.messages[0].find("row 7 (quartzose): beyond the frame: SiO2 (wt%) 89.55, K2O (wt%) 2.985") !=
            std::string::npos,
        h.ui.messages[0].c_str());

    // On screen, printed and saved: the layer's markers on the K2O-SiO2 axes, and no numbered dot.
    const QPointF alpha = diagramToPicture(k2o, {50, 2});
    const QPointF beta = diagramToPicture(k2o, {60, 3});
    const QPointF tasDot = picturePoint(TasLayout::LeBas, 60, 8) + QPointF(6, 0);
    const QImage shown = h.win()->picture()->grab().toImage();
    QCOMPARE(QColor(shown.pixel(alpha.toPoint())).rgb(), groupStyle(0).color.rgb());
    QCOMPARE(QColor(shown.pixel(beta.toPoint())).rgb(), groupStyle(1).color.rgb());
    QVERIFY(QColor(shown.pixel(tasDot.toPoint())).rgb() != QColor(Qt::red).rgb());
    // Zoomed on the Alpha point: the marker where the view puts it, with the view's own scales.
    TasPicture* picture = h.win()->picture();
    picture->setView(QRectF(alpha - QPointF(40, 30), QSizeF(80, 60)));
    QVERIFY(picture->zoomed());
    const QImage zoomed = picture->grab().toImage();
    QCOMPARE(QColor(zoomed.pixel(picture->toWidget(alpha).toPoint())).rgb(), groupStyle(0).color.rgb());
    picture->setView(TasPicture::wholePicture());
    h.win()->printClick();
    QCOMPARE(h.printed.size(), std::size_t(1));
    const QImage printed = render(h.printed[0], 2);
    QCOMPARE(QColor(printed.pixel((alpha * 2).toPoint())).rgb(), groupStyle(0).color.rgb());
    QVERIFY(QColor(printed.pixel((tasDot * 2).toPoint())).rgb() != QColor(Qt::red).rgb());
    h.win()->setEnabled(true);  // as the print dialog leaves it when closed
    h.imageFile = dir.filePath("k2o.png");
    h.win()->saveImageClick();
    const QImage png(h.imageFile);
    QCOMPARE(png.size(), QSize(1120, 864));
    QCOMPARE(QColor(png.pixel((beta * 2).toPoint())).rgb(), groupStyle(1).color.rgb());
#ifdef VELMORA_HAVE_SVG
    h.imageFile = dir.filePath("k2o.svg");
    h.win()->saveImageClick();
    QFile svg(h.imageFile);
    QVERIFY(svg.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&svg);
    QStringList texts;
    QString title;
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement) {
            if (xml.name() == QLatin1String("text")) texts << xml.readElementText();
            if (xml.name() == QLatin1String("title")) title = xml.readElementText();
        }
    QVERIFY(!xml.hasError());
    QCOMPARE(title, QString::fromUtf8(k2o.title));
    for (const DiagramField& f : k2o.fields)
        QVERIFY2(texts.join(' ').contains(QString::fromUtf8(f.wrap.empty() ? f.name : f.wrap[0])), f.name);
    QVERIFY(texts.contains("Alpha (2)") && texts.contains("suite"));
    // The picture has no caption: the citation stands under the frame.
    QVERIFY2(texts.contains("After " + QString::fromUtf8(k2o.citation)), qPrintable(texts.join(" | ")));
#endif

    // The Cox window shows the same layer on the same diagram; back on TAS, the analyses come back.
    h.win()->findChild<QCheckBox*>("chkCox")->click();
    QVERIFY(h.cox && h.win());
    QCOMPARE(h.win()->picture()->diagram(), &k2o);
    h.trigger("actDiagram-tas");
    QVERIFY(QTest::qWaitFor([&] { return !h.win()->dataSetLoading(); }, 60000));
    QVERIFY(!h.win()->picture()->diagram());
    QCOMPARE(h.win()->windowTitle(), QString("Total Alkali-Silica Classification (Cox et al)"));
    const QImage tas = h.win()->picture()->grab().toImage();
    const QPointF dot = picturePoint(TasLayout::Cox, 60, 8) + QPointF(6, 0);
    QCOMPARE(QColor(tas.pixel(dot.toPoint())).rgb(), QColor(Qt::red).rgb());
}

// The painter's mapping: each Cartesian axis from its frame's edge to the other, linearly; each ternary apex
// at its corner (top, left, right) and equal shares at the triangle's centre; the frame holds its own edges.
void TasDataSetTest::describedDiagramsMapTheirAxesAndApices() {
    for (const Diagram* d : diagrams()) {
        const QRectF frame = diagramFrameRect(*d);
        auto near = [](QPointF a, QPointF b) { return std::hypot(a.x() - b.x(), a.y() - b.y()) < 1e-6; };
        if (d->frame == DiagramFrame::Cartesian) {
            QVERIFY2(near(diagramToPicture(*d, {d->x.min, d->y.min}), frame.bottomLeft()), d->name);
            QVERIFY2(near(diagramToPicture(*d, {d->x.max, d->y.max}), frame.topRight()), d->name);
            const DiagramXY mid{(d->x.min + d->x.max) / 2, (d->y.min + d->y.max) / 2};
            QVERIFY2(near(diagramToPicture(*d, mid), frame.center()), d->name);
            QVERIFY(insideDiagramFrame(*d, {d->x.min, d->y.max}));
            QVERIFY(!insideDiagramFrame(*d, {d->x.max + 1e-9, d->y.max}));
        } else {
            const QPointF top = diagramToPicture(*d, {0, 100}), left = diagramToPicture(*d, {0, 0}),
                          right = diagramToPicture(*d, {100, 0});
            QVERIFY2(near(top, QPointF(frame.center().x(), frame.top())), d->name);
            QVERIFY2(near(left, frame.bottomLeft()) && near(right, frame.bottomRight()), d->name);
            // Equilateral: all three sides alike.
            const double side = std::hypot(right.x() - left.x(), right.y() - left.y());
            QVERIFY(std::abs(std::hypot(top.x() - left.x(), top.y() - left.y()) - side) < 1e-6);
            QVERIFY(near(diagramToPicture(*d, {100.0 / 3, 100.0 / 3}), (top + left + right) / 3));
            QVERIFY(insideDiagramFrame(*d, {50, 50}) && insideDiagramFrame(*d, {0, 0}));
            QVERIFY(!insideDiagramFrame(*d, {50.001, 50}) && !insideDiagramFrame(*d, {-0.001, 20}));
        }
    }
}

// A row calculated without a value for a quantity the diagram plots is left out and said, with the quantity,
// apart from the rows that stop or fail and those beyond the frame.
void TasDataSetTest::rowsWithoutAPointOnADiagram() {
    Diagram d;
    d.name = "test";
    d.title = "Test";
    d.citation = "Nobody (2026)";
    d.x = {"SiO2 (wt%)", 40, 80, {40, 60, 80}, [](const ValuesRecord& r) { return r[V::SiO2]; }};
    // No value below 55 % silica.
    d.y = {"K2O (wt%)", 0, 10, {0, 5, 10}, [](const ValuesRecord& r) {
               return r[V::SiO2] < 55 ? std::numeric_limits<double>::quiet_NaN() : r[V::K2O];
           }};
    TasDataSetOptions options;
    options.diagram = &d;
    options.groupColumn = "suite";
    const TasDataSet set = readText(kSuites, options);
    QCOMPARE(set.diagram, &d);
    QCOMPARE(set.noPoint, 2L);  // b1 and b4
    QCOMPARE(set.stopped, 1L);
    QCOMPARE(set.failed, 1L);
    QCOMPARE(summary(set), QString("Beta:2 Alpha:1"));  // b2 and quartzose (beyond the frame); b3
    QStringList rows;
    for (const TasLeftOutRow& r : set.leftOut)
        rows << QString("%1/%2/%3").arg(r.row).arg(QString::fromStdString(r.name)).arg(int(r.kind));
    QCOMPARE(rows.join(' '), QString("1/b1/3 4/stops/0 5/fails/1 6/b4/3 7/quartzose/2"));
    QCOMPARE(QString::fromStdString(set.firstProblem),
             QString("row 1: no point on the diagram: no value for K2O (wt%)"));
    // The record's oxides are brought to 100 % (the row's total is 100.5).
    QCOMPARE(QString::fromStdString(set.leftOut[4].reason),
             QString("beyond the frame: SiO2 (wt%) 89.55, K2O (wt%) 2.985"));
    const std::string summaryText = leftOutSummary(set, TasLayout::LeBas);
    QVERIFY2(summaryText.rfind(
                 "5 of 7 rows left out: 1 stopped, 1 failed, 2 without a point on the diagram, 1 beyond "
                 "the frame",
                 0) == 0,
             summaryText.c_str());
    QVERIFY2(
        summaryText.find("row 1 (b1): no point on the diagram: no value for K2O (wt%)") != std::string::npos,
        summaryText.c_str());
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
    h.load();
    QVERIFY(h.ui.messages.empty());
    const TasDataSet* good = h.win()->picture()->dataSet();
    QVERIFY(good);

    // A cancelled chooser, a malformed file and a missing one keep the layer as it was.
    h.dataSetFile.clear();
    h.load();
    QVERIFY(h.ui.messages.empty());
    h.dataSetFile = writeFile(dir, "bad.csv", "SiO2,Na2O\n50,3\n60\n");
    h.load();
    h.dataSetFile = dir.filePath("missing.csv");
    h.load();
    QCOMPARE(h.ui.messages.size(), std::size_t(2));
    QVERIFY(h.ui.messages[0].rfind("Data Set error: \r\n\r\n", 0) == 0);
    QVERIFY(QString::fromStdString(h.ui.messages[0]).contains("line 3: row has 1 cells"));
    QVERIFY(QString::fromStdString(h.ui.messages[1]).contains("Could not open"));
    QCOMPARE(h.win()->picture()->dataSet(), good);
}

void TasDataSetTest::filesWithoutAPoint_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("why");
    QTest::newRow("empty") << QByteArray() << "This file is empty.";
    QTest::newRow("header only") << QByteArray("name,SiO2,Al2O3\n")
                                 << "This file has no rows of analyses under its header.";
    QTest::newRow("one column a;b") << QByteArray("a;b\n1;2\n")
                                    << "no analysis column (SiO2, Al2O3, ...) in any line";
    QTest::newRow("one column of the user's")
        << QByteArray("sample\n1\n2\n3\n") << "no analysis column (SiO2, Al2O3, ...) in any line";
    QTest::newRow("three columns of the user's") << QByteArray("sample,locality,notes\n1,2,3\n")
                                                 << "no analysis column (SiO2, Al2O3, ...) in any line";
    // A name one letter from an oxide's is taken for a misspelt oxide, and the message says which.
    QTest::newRow("a name like an oxide's")
        << QByteArray("foo,bar,baz\n1,2,3\n") << "column 'foo' resembles FeO";
    QTest::newRow("not text") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)
                              << "This file is not text (it holds NUL or other control bytes): a workbook or another binary file; "
                                 "save the table as CSV (comma-separated values) or as Unicode text.";
    QTest::newRow("every row fails") << QByteArray("name,SiO2,Al2O3\na,abc,15\nb,x,15\n")
                                     << "None of its rows gave a point: 0 stopped, 2 failed.";
}

// A file that gives no point leaves the layer as it was and says why, in the diagram window's own box.
void TasDataSetTest::filesWithoutAPoint() {
    QFETCH(QByteArray, content);
    QFETCH(QString, why);
    QTemporaryDir dir;
    Harness h;
    h.points.count = 1;
    h.points.silica[1] = 49;
    h.points.totalAlkali[1] = 3.5;
    h.plot->cmdPlotClick();
    h.dataSetFile = writeFile(dir, "suites.csv", kSuites);
    h.load();
    const TasDataSet* before = h.win()->picture()->dataSet();
    QVERIFY(before);
    h.ui.messages.clear();
    h.ui.owners.clear();
    h.dataSetFile = writeFile(dir, "nothing.csv", content);
    h.load();
    QCOMPARE(h.win()->picture()->dataSet(), before);
    QCOMPARE(h.plot->dataSet().get(), before);
    QCOMPARE(h.ui.messages.size(), std::size_t(1));
    const QString shown = QString::fromStdString(h.ui.messages[0]);
    QVERIFY2(shown.contains(why) && shown.contains("nothing.csv"), qPrintable(shown));
    QCOMPARE(h.ui.owners[0], static_cast<QWidget*>(h.win()));
    QVERIFY(!h.ui.owner);  // the main window owns the boxes again
}

// The file is read on a worker: the window goes on (this test runs its events meanwhile), the progress
// dialog counts the rows, Cancel keeps the layer, and a finished file replaces the layer only once it is
// whole.
void TasDataSetTest::loadingRunsBesideTheWindowAndCancels() {
    QTemporaryDir dir;
    Harness h;
    h.points.count = 1;
    h.points.silica[1] = 49;
    h.points.totalAlkali[1] = 3.5;
    h.plot->cmdPlotClick();
    h.dataSetFile = writeFile(dir, "suites.csv", kSuites);
    h.load();
    const std::shared_ptr<const TasDataSet> before = h.plot->dataSet();
    h.ui.messages.clear();

    // A pipe gives rows only as fast as it is written, so the reading is caught halfway.
    for (const bool cancel : {true, false}) {
        const QString pipe = dir.filePath(cancel ? "rows.csv" : "more-rows.csv");
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        const int fd = ::open(QFile::encodeName(pipe).constData(), O_RDWR);
        QVERIFY(fd >= 0);
        const std::string head = std::string(kBasaltHeader) + basaltRows(10000);
        struct Writer {
            std::thread thread;
            ~Writer() {
                if (thread.joinable()) thread.join();
            }
        } writer{std::thread([fd, &head] {
            for (std::size_t at = 0; at < head.size();) {
                const ssize_t n = ::write(fd, head.data() + at, head.size() - at);
                if (n <= 0) break;
                at += static_cast<std::size_t>(n);
            }
        })};
        h.dataSetFile = pipe;
        h.trigger("actLoadDataSet");
        QVERIFY(h.win()->dataSetLoading());
        QProgressDialog* progress = nullptr;
        // (Long limits: a busy machine may take seconds over the first rows.)
        QTRY_VERIFY_WITH_TIMEOUT(
            (progress = h.win()->findChild<QProgressDialog*>("dataSetProgress")) && progress->isVisible(),
            30000);
        QCOMPARE(progress->windowModality(), Qt::WindowModal);
        QTRY_VERIFY2_WITH_TIMEOUT(
            progress->labelText().contains(QRegularExpression("[1-9][0-9,. ]* rows read")),
            qPrintable(progress->labelText()), 30000);
        QVERIFY(progress->labelText().contains("rows.csv"));
        QCOMPARE(h.plot->dataSet(), before);  // the old layer stays on screen meanwhile
        writer.thread.join();
        if (cancel) {
            QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);
            QVERIFY(!h.win()->dataSetLoading());
            ::close(fd);  // the worker sees the end and stops
        } else {
            const std::string tail = basaltRows(5);
            QCOMPARE(::write(fd, tail.data(), tail.size()), ssize_t(tail.size()));
            ::close(fd);
            QTRY_VERIFY_WITH_TIMEOUT(!h.win()->dataSetLoading(), 60000);
        }
        QTRY_VERIFY(!h.win()->findChild<QProgressDialog*>("dataSetProgress"));
        if (cancel) {
            QCOMPARE(h.plot->dataSet(), before);
            QCOMPARE(h.win()->picture()->dataSet(), before.get());
        } else {
            QVERIFY(h.plot->dataSet() != before);
            QCOMPARE(h.plot->dataSet()->pointCount(), std::size_t(10005));
        }
        QVERIFY(h.ui.messages.empty());
    }
}

// A set holds its points and no spare room, and a set replaced is freed.
void TasDataSetTest::setsKeepOnlyTheirPoints() {
    TasDataSetOptions options;
    options.groupByFirstOtherColumn = true;
    const TasDataSet set = readText(std::string(kBasaltHeader) + basaltRows(3000), options);
    QCOMPARE(set.pointCount(), std::size_t(3000));
    for (const TasDataGroup& g : set.groups) QCOMPARE(g.points.capacity(), g.points.size());

    QTemporaryDir dir;
    Harness h;
    h.points.count = 1;
    h.points.silica[1] = 49;
    h.points.totalAlkali[1] = 3.5;
    h.plot->cmdPlotClick();
    h.dataSetFile = writeFile(dir, "large.csv", (std::string(kBasaltHeader) + basaltRows(3000)).c_str());
    h.load();
    const std::weak_ptr<const TasDataSet> large = h.plot->dataSet();
    QVERIFY(!large.expired());
    h.dataSetFile = writeFile(dir, "small.csv", kSuites);
    h.load();
    QVERIFY(large.expired());
}

// Names from the file read as velmora-cli reads them: UTF-8, bytes that are not taken as Latin-1; the
// legend shows them so.
void TasDataSetTest::textsAreReadAsTheCommandReadsThem() {
    TasDataSetOptions options;
    options.groupByFirstOtherColumn = true;
    options.keepLabels = true;
    const std::string csv =
        "name,volcano,SiO2,Al2O3,FeO,MgO,CaO,Na2O,K2O\n"
        "\xC4tna 1,\xC4tna,50,15,10,10,10,3,2\n"
        "\xC3\x84tna 2,\xC3\x84tna,60,16,6,4,6,5,3\n"
        "Hekla,Hekla,70,14,3,1,2,5,5\n";
    const TasDataSet set = readText(csv, options);
    QCOMPARE(summary(set), QString::fromUtf8("\xC3\x84tna:2 Hekla:1"));
    QCOMPARE(QString::fromStdString(set.groups[0].labels[0]), QString::fromUtf8("\xC3\x84tna 1"));
    const std::vector<TasLegendEntry> legend = legendEntries(TasLayout::LeBas, set, 10);
    QVERIFY(std::any_of(legend.begin(), legend.end(), [](const TasLegendEntry& e) {
        return e.text.startsWith(QString::fromUtf8("\xC3\x84tna"));
    }));
}

// Centred over a main window at the screen's edge, the diagram window is moved wholly onto the screen; a
// switch of diagram opens the other where the user left the first.
void TasDataSetTest::windowsOpenOnTheScreen() {
    QWidget main;
    main.resize(300, 200);
    main.move(0, 0);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    const QRect screen = main.screen()->availableGeometry();
    Harness h(&main);
    h.points.count = 1;
    h.points.silica[1] = 49;
    h.points.totalAlkali[1] = 3.5;
    h.plot->cmdPlotClick();
    QVERIFY(QTest::qWaitForWindowExposed(h.win()));
    QVERIFY2(screen.contains(h.win()->frameGeometry()), "the window crosses the screen's edge");
    QCOMPARE(h.win()->frameGeometry().left(), screen.left());

    // A place where the whole window fits (a small screen at 150 % leaves little room).
    const QSize slack = screen.size() - h.win()->frameGeometry().size();
    if (slack.width() < 2 || slack.height() < 2) QSKIP("the screen is no larger than the diagram window");
    const QPoint placed =
        screen.topLeft() + QPoint(std::min(40, slack.width() / 2), std::min(30, slack.height() / 2));
    h.win()->move(placed);
    // (Within a pixel: at 150 % a frame's place is rounded to whole device pixels.)
    auto near = [](QPoint a, QPoint b) { return (a - b).manhattanLength() <= 2; };
    QTRY_VERIFY(near(h.win()->frameGeometry().topLeft(), placed));
    h.win()->findChild<QCheckBox*>("chkCox")->click();
    QVERIFY(h.cox);
    QVERIFY(QTest::qWaitForWindowExposed(h.win()));
    QVERIFY2(near(h.win()->frameGeometry().topLeft(), placed), "not where the user left the other window");

    // A place no longer on the screen is not taken.
    h.win()->move(screen.right() - 10, screen.top());
    QTRY_VERIFY(std::abs(h.win()->frameGeometry().left() - (screen.right() - 10)) <= 1);
    h.win()->findChild<QCheckBox*>("chkCox")->click();
    QVERIFY(QTest::qWaitForWindowExposed(h.win()));
    QVERIFY2(screen.contains(h.win()->frameGeometry()), "the window crosses the screen's edge");
}

// Tab runs along the row of controls as it stands on screen, from left to right.
void TasDataSetTest::tabFollowsTheRow() {
    Harness h;
    h.points.count = 1;
    h.points.silica[1] = 49;
    h.points.totalAlkali[1] = 3.5;
    h.plot->cmdPlotClick();
    QWidget* w = h.win();
    QList<QWidget*> order;
    QWidget* at = w->findChild<QCheckBox*>("chkCox");
    for (int guard = 0; guard < 40 && !order.contains(at); ++guard) {
        if (at->focusPolicy() & Qt::TabFocus && at->isWindow() == false && w->isAncestorOf(at)) order << at;
        at = at->nextInFocusChain();
    }
    QStringList names;
    for (QWidget* c : order) names << c->objectName();
    QCOMPARE(names.join(' '), QString("chkCox Command2 cmdColor cmdDataSet cmdSaveImage Command3 Command1"));
    for (int i = 1; i < order.size(); ++i)
        QVERIFY(order[i]->mapTo(w, QPoint(0, 0)).x() > order[i - 1]->mapTo(w, QPoint(0, 0)).x());
}

// The window's legend lies where it covers no field name and no numbered dot, when the diagram has such a
// place, and lists only the groups with a point drawn.
void TasDataSetTest::legendKeepsClearOfNamesAndDots() {
    for (TasLayout layout : {TasLayout::LeBas, TasLayout::Cox}) {
        TasDataSet set;
        set.groupColumn = "suite";
        // Points in the lower corners and a dot in the upper left one: the corner left would put the legend
        // over the upper right's field names.
        set.groups = {{"A", {{42, 1}, {50, 4}, {55, 6}}, {}}, {"B", {{60, 8}, {69, 1}}, {}}, {"beyond", {{90, 5}}, {}}};
        const TasXY more[] = {{47, 2}, {52, 4}, {58, 2}};
        for (const TasXY& m : more) set.groups.push_back({"G" + std::to_string(set.groups.size()), {m}, {}});
        const std::vector<QPointF> dots = {picturePoint(layout, 43, 14)};
        QImage plain(kTasPictureWidth, kTasPictureHeight, QImage::Format_RGB32);
        plain.fill(Qt::white);
        QPainter p(&plain);
        const QRectF rect(0, 0, kTasPictureWidth, kTasPictureHeight);
        drawDiagram(p, rect, layout);
        TasLayerOptions options = kWindowLayer;
        options.legend = false;
        drawDataSet(p, rect, layout, set, options);
        const std::vector<QPolygonF> names = tasFieldNameAreas(p, layout);
        p.end();
        QImage withLegend = plain;
        QPainter q(&withLegend);
        drawLayerLegend(q, rect, rect, layout, set, dots);
        q.end();
        // The legend is where the pictures differ.
        QRect legend;
        for (int y = 0; y < plain.height(); ++y)
            for (int x = 0; x < plain.width(); ++x)
                if (plain.pixel(x, y) != withLegend.pixel(x, y)) legend |= QRect(x, y, 1, 1);
        QVERIFY(!legend.isEmpty());
        for (const QPolygonF& name : names)
            QVERIFY2(!name.boundingRect().intersects(QRectF(legend)),
                     qPrintable(QString("layout %1: the legend covers a field name").arg(int(layout))));
        for (const QPointF& d : dots) QVERIFY(!QRectF(legend).adjusted(-8, -8, 8, 8).contains(d));
        // A line for each group drawn, none for the one beyond the frame.
        const std::vector<TasLegendEntry> entries = legendEntries(layout, set, 10);
        QCOMPARE(entries.size(), std::size_t(5));
        QCOMPARE(entries[1].text, QString("B (2)"));
    }
}

void TasDataSetTest::groupColumnPicked_data() {
    QTest::addColumn<QString>("csv");
    QTest::addColumn<QString>("picked");  // empty: none
    QTest::addColumn<QString>("groups");
    const QString rows = "SiO2,Al2O3,FeO,MgO,CaO,Na2O,K2O";
    auto table = [&](const QString& extra, const QStringList& cells) {
        QString csv = extra + "," + rows + "\n";
        for (int i = 0; i < cells.size(); ++i)
            csv += cells[i] + QString(",%1,15,10,10,10,3,2\n").arg(45 + i);
        return csv;
    };
    // A row number, a name of its own for each row and a lab of two texts: the lab groups.
    QTest::newRow("values that repeat")
        << table("no,sample,lab", {"1,a,X", "2,b,Y", "3,c,X", "4,d,Y"}) << "lab" << "X:2 Y:2";
    // A locality of three texts goes before a column of two with no such name.
    QTest::newRow("a name like a grouping first")
        << table("batch,Locality", {"p,N", "q,S", "p,E", "q,N"}) << "Locality" << "N:2 S:1 E:1";
    QTest::newRow("rock type spelt in capitals")
        << table("LAB,ROCK_TYPE", {"x,Basalt", "y,Basalt", "x,Dacite", "y,Andesite"}) << "ROCK_TYPE"
        << "Basalt:2 Dacite:1 Andesite:1";
    // Of two columns without such names, the fewer groups.
    QTest::newRow("fewest groups") << table("u,v", {"a,k", "b,k", "c,m", "a,m"}) << "v" << "k:2 m:2";
    // Numbers (a depth, a year) and a single text are no grouping.
    QTest::newRow("numbers and one text")
        << table("depth,site", {"10,A", "20,A", "10,A", "20,A"}) << "" << ":4";
    // Thirteen texts are too many for a legend.
    QStringList many;
    for (int i = 0; i < 26; ++i) many << QString("s%1").arg(i % 13);
    QTest::newRow("thirteen groups") << table("suite", many) << "" << ":26";
    QTest::newRow("blank among the texts")
        << table("suite", {"A", "", "A", ""}) << "suite" << "A:2 :2";
}

// A first load groups by a column whose texts repeat, as a geologist would, not by the first column.
void TasDataSetTest::groupColumnPicked() {
    QFETCH(QString, csv);
    TasDataSetOptions options;
    options.groupByRepeats = true;
    options.keepLabels = true;
    const TasDataSet set = readText(csv.toStdString(), options);
    QTEST(QString::fromStdString(set.groupColumn), "picked");
    QCOMPARE(set.groupPicked, !set.groupColumn.empty());
    QTEST(summary(set), "groups");
    for (const TasDataGroup& g : set.groups) QCOMPARE(g.labels.size(), g.points.size());
}

// Data Set > Group by lists the file's own columns and "none"; a choice reads the file again and is kept
// for it; the published compilation's sample is grouped by its rock type.
void TasDataSetTest::groupByFromTheMenu() {
    Harness h;
    h.points.count = 1;
    h.points.silica[1] = 49;
    h.points.totalAlkali[1] = 3.5;
    h.plot->cmdPlotClick();
    h.dataSetFile = QStringLiteral(VELMORA_TEST_DATA "/realdata/compilation-rows.csv");
    h.load();
    QVERIFY(h.plot->dataSet());
    QCOMPARE(QString::fromStdString(h.plot->dataSet()->groupColumn), QString("ROCK_TYPE"));
    QVERIFY(QString::fromStdString(h.ui.messages.at(0)).startsWith("Grouped by ROCK_TYPE (6 groups)"));

    auto menu = h.win()->findChild<QMenu*>("mnuGroupBy");
    QVERIFY(menu && menu->isEnabled());
    // The columns whose texts make a grouping first; the rest of the 240 in a menu of their own.
    auto texts = [](QMenu* m) {
        QStringList items;
        for (QAction* a : m->actions())
            if (!a->isSeparator() && !a->menu()) items << a->text();
        return items;
    };
    const QStringList first = texts(menu);
    auto others = h.win()->findChild<QMenu*>("mnuOtherColumns");
    QVERIFY(others);
    const QStringList rest = texts(others);
    QCOMPARE(first.value(0), QString("none"));
    QVERIFY2(first.contains("ROCK_TYPE") && first.contains("ROCK_GRAL") && first.size() < 20,
             qPrintable(first.join(' ')));
    QVERIFY(rest.contains("CONSECUT") && rest.contains("SAMPLE NAME") && !first.contains("CONSECUT"));
    QVERIFY(first.contains("REF") || rest.contains("REF"));
    for (const char* analysis : {"SIO2", "AL2O3"})  // analysis columns are no grouping
        QVERIFY(!first.contains(analysis) && !rest.contains(analysis));
    auto item = [&](const QString& text) {
        for (QMenu* m : {menu, h.win()->findChild<QMenu*>("mnuOtherColumns")})
            for (QAction* a : m->actions())
                if (a->text() == text) return a;
        return static_cast<QAction*>(nullptr);
    };
    QVERIFY(item("ROCK_TYPE")->isChecked());

    h.ui.messages.clear();
    item("REF")->trigger();
    QVERIFY(QTest::qWaitFor([&] { return !h.win()->dataSetLoading(); }, 60000));
    QCOMPARE(QString::fromStdString(h.plot->dataSet()->groupColumn), QString("REF"));
    QVERIFY(!h.plot->dataSet()->groupPicked);
    QVERIFY(item("REF")->isChecked());
    item("none")->trigger();
    QVERIFY(QTest::qWaitFor([&] { return !h.win()->dataSetLoading(); }, 60000));
    QVERIFY(!h.plot->dataSet()->grouped());
    // Loaded again, the file keeps the choice.
    h.load();
    QVERIFY(!h.plot->dataSet()->grouped());
    for (const std::string& m : h.ui.messages) QVERIFY(m.find("Grouped by") == std::string::npos);
}

void TasDataSetTest::leftOutRowsAndReasons_data() {
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("reason");
    QTest::newRow("error exit after a notice")
        << QStringList{"Composition total is less than 100 wt%.\r\nValues will be normalized for calculation.",
                       "Calculate error: \r\n\r\nOverflow",
                       "Error: Composition or parameters outside calculational scope"}
        << "Calculate error: Overflow | Error: Composition or parameters outside calculational scope";
    QTest::newRow("a stop") << QStringList{"Enter crystal size!"} << "Enter crystal size!";
    QTest::newRow("a refusal after a notice")
        << QStringList{"raw total 139 wt% is outside 85-115 %", "Al2O3 13096 is over 100 wt%"}
        << "Al2O3 13096 is over 100 wt%";
    QTest::newRow("line breaks inside") << QStringList{"first\nsecond\r\n\r\nthird"} << "first second third";
}

// The reason of a row left out is the message that ended it, on one line.
void TasDataSetTest::leftOutRowsAndReasons() {
    QFETCH(QStringList, messages);
    std::vector<std::string> m;
    for (const QString& t : messages) m.push_back(t.toStdString());
    QTEST(QString::fromStdString(leftOutReason(m)), "reason");

    // The set lists every row left out, in file order, with its line.
    TasDataSetOptions options;
    options.keepLabels = true;
    const TasDataSet set = readText(kSuites, options);
    QStringList rows;
    for (const TasLeftOutRow& r : set.leftOut)
        rows << QString("%1/%2/%3/%4/%5")
                    .arg(r.row)
                    .arg(r.line)
                    .arg(QString::fromStdString(r.name))
                    .arg(int(r.kind))
                    .arg(int(r.leftOutOf(TasLayout::LeBas)));
    QCOMPARE(rows.join(' '), QString("4/5/stops/0/1 5/6/fails/1/1 7/8/quartzose/2/1"));
    QVERIFY(set.firstProblem.find('\r') == std::string::npos && set.firstProblem.find('\n') == std::string::npos);
    QCOMPARE(QString::fromStdString(set.firstProblem), QString("row 4: Enter crystal size!"));
    const QStringList lines = leftOutText(set, TasLayout::LeBas).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines[0], QString("Row\tLine\tName\tReason"));
    QCOMPARE(lines[1], QString("4\t5\tstops\tEnter crystal size!"));
}

// The window's list of rows left out: a row each, and Copy puts the same text on the clipboard.
void TasDataSetTest::leftOutListDialog() {
    QTemporaryDir dir;
    Harness h;
    h.points.count = 1;
    h.points.silica[1] = 49;
    h.points.totalAlkali[1] = 3.5;
    h.plot->cmdPlotClick();
    h.dataSetFile = writeFile(dir, "suites.csv", kSuites);
    h.load();
    QVERIFY(h.win()->findChild<QAction*>("actRowsLeftOut")->isEnabled());
    h.trigger("actRowsLeftOut");
    auto* dialog = h.win()->findChild<QDialog*>("dataSetLeftOut");
    QVERIFY(dialog && dialog->isVisible());
    auto* table = dialog->findChild<QTableWidget*>("leftOutTable");
    QCOMPARE(table->rowCount(), 3);
    QCOMPARE(table->item(1, 2)->text(), QString("fails"));
    QCOMPARE(table->item(1, 3)->text(), QString("SiO2: 'abc' is not a number"));
    dialog->findChild<QPushButton*>("cmdCopyLeftOut")->click();
    QCOMPARE(QGuiApplication::clipboard()->text(), leftOutText(*h.plot->dataSet(), TasLayout::LeBas));
    dialog->close();
}

// The summary names three rows and counts the rest.
void TasDataSetTest::summaryNamesTheFirstFew() {
    std::string csv = "name,SiO2,Al2O3,FeO,MgO,CaO,Na2O,K2O\nok,50,15,10,10,10,3,2\n";
    for (int i = 1; i <= 6; ++i) csv += "bad" + std::to_string(i) + ",50,15000,10,10,10,3,2\n";
    const TasDataSet set = readText(csv, {});
    const QString summary = QString::fromStdString(leftOutSummary(set, TasLayout::LeBas));
    const QStringList lines = summary.split("\r\n");
    QCOMPARE(lines.value(0), QString("6 of 7 rows left out: 0 stopped, 6 failed, 0 beyond the frame"));
    QVERIFY2(lines.value(2).startsWith("row 2 (bad1): Al2O3 "), qPrintable(summary));
    QVERIFY2(lines.value(4).startsWith("row 4 (bad3): "), qPrintable(summary));
    QCOMPARE(lines.value(5), QString("and 3 more"));
    QCOMPARE(lines.size(), 6);
    TasDataSet whole = readText("name,SiO2,Al2O3,FeO,MgO,CaO,Na2O,K2O\nok,50,15,10,10,10,3,2\n", {});
    QVERIFY(leftOutSummary(whole, TasLayout::LeBas).empty());
}

namespace {
// Message boxes that stay open as a user's would: each runs the events of its own loop for as long as a
// progress dialog's delay is pending, and notes whether a progress dialog was on screen meanwhile.
struct NestedUi : OwnedUi {
    QWidget* window = nullptr;
    bool progressSeen = false;
    velmora::MsgResult message(const std::string& text, velmora::MsgIcon icon, velmora::MsgButtons buttons,
                               const std::string& caption) override {
        auto pending = [this] {
            for (QTimer* t : window->findChildren<QTimer*>("dataSetProgressDelay"))
                if (t->isActive()) return true;
            return false;
        };
        auto shown = [this] {
            for (QProgressDialog* p : window->findChildren<QProgressDialog*>("dataSetProgress"))
                if (p->isVisible()) return true;
            return false;
        };
        // An event loop of its own, as a message box runs (QTest::qWaitFor would delete what waits for
        // deletion, which a box's loop does not).
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (!pending() || shown()) loop.quit();
        });
        poll.start(10);
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        loop.exec();
        progressSeen = progressSeen || shown();
        return OwnedUi::message(text, icon, buttons, caption);
    }
};
}  // namespace

// No progress dialog outlives its load: not when the load ends before the dialog's delay, nor when it ends
// after the dialog came up; in both a message box is open when the load has ended.
void TasDataSetTest::noProgressDialogOutlivesItsLoad() {
    QTemporaryDir dir;
    TasPointList points;
    bool cox = false;
    NestedUi ui;
    QString file;
    TasPlotHooks hooks;
    hooks.chooseDataSetFile = [&](QWidget*) { return file; };
    TasPlot plot(points, cox, ui, nullptr, hooks);
    points.count = 1;
    points.silica[1] = 49;
    points.totalAlkali[1] = 3.5;
    plot.cmdPlotClick();
    TasPlotWindow* w = plot.window(TasLayout::LeBas);
    ui.window = w;

    // Ends before the delay: a small file, whose summary box comes up at once.
    file = writeFile(dir, "suites.csv", kSuites);
    w->findChild<QAction*>("actLoadDataSet")->trigger();
    QVERIFY(QTest::qWaitFor([&] { return !w->dataSetLoading(); }, 60000));
    QCOMPARE(ui.messages.size(), std::size_t(1));
    QVERIFY(!ui.progressSeen);
    QTRY_VERIFY(w->findChildren<QProgressDialog*>().isEmpty());

    // Ends after the dialog came up: a pipe holds the rows back until the dialog shows.
    const QString pipe = dir.filePath("slow.csv");
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const int fd = ::open(QFile::encodeName(pipe).constData(), O_RDWR);
    QVERIFY(fd >= 0);
    const std::string head = std::string(kBasaltHeader) + basaltRows(100);
    QCOMPARE(::write(fd, head.data(), head.size()), ssize_t(head.size()));
    file = pipe;
    ui.messages.clear();
    w->findChild<QAction*>("actLoadDataSet")->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(w->findChild<QProgressDialog*>("dataSetProgress") &&
                                 w->findChild<QProgressDialog*>("dataSetProgress")->isVisible(),
                             30000);
    // A row that fails, so that a summary box opens as the load ends.
    const std::string tail = "bad,50,0,15000,0,10,0,10,10,3,2,0,0,0,1000,1,0,1,volcanic\n";
    QCOMPARE(::write(fd, tail.data(), tail.size()), ssize_t(tail.size()));
    ::close(fd);
    QVERIFY(QTest::qWaitFor([&] { return !w->dataSetLoading(); }, 60000));
    QCOMPARE(ui.messages.size(), std::size_t(1));
    QVERIFY(!ui.progressSeen);
    QTRY_VERIFY(w->findChildren<QProgressDialog*>().isEmpty());
}

// The window can be made larger: the picture grows in its proportions, dots and markers with it. With a
// data set the picture zooms (wheel, a rectangle) and comes back whole; without one it does not zoom.
void TasDataSetTest::windowResizesAndZooms() {
    QTemporaryDir dir;
    Harness h;
    h.points.count = 1;
    h.points.silica[1] = 60;
    h.points.totalAlkali[1] = 2;
    h.plot->cmdPlotClick();
    TasPlotWindow* w = h.win();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    TasPicture* picture = w->picture();
    QCOMPARE(picture->size(), QSize(kTasPictureWidth, kTasPictureHeight));
    QVERIFY(w->maximumSize().width() > 2000);  // no fixed size: the window manager may maximise it

    QWheelEvent wheel(QPointF(200, 200), picture->mapToGlobal(QPointF(200, 200)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(picture, &wheel);
    QVERIFY(!picture->zoomed());  // the single analyses' diagram stays as it is

    w->resize(w->size() * 3 / 2);
    QTRY_VERIFY(picture->width() > kTasPictureWidth * 5 / 4);
    QVERIFY(std::abs(picture->height() - picture->width() * kTasPictureHeight / kTasPictureWidth) <= 1);
    const double k = picture->width() / double(kTasPictureWidth);
    const QPointF dot = picturePoint(TasLayout::LeBas, 60, 2);
    // (The grab is in device pixels: 1.5 of them to a pixel at 150 %.)
    auto colourAt = [picture](const QPointF& at) {
        const QImage shown = picture->grab().toImage();
        return QColor(shown.pixel((at * shown.devicePixelRatio()).toPoint())).rgb();
    };
    QCOMPARE(colourAt(dot * k + QPointF(6 * k, 0)), QColor(Qt::red).rgb());

    h.dataSetFile = writeFile(dir, "suites.csv", kSuites);
    h.load();
    QCoreApplication::sendEvent(picture, &wheel);
    QVERIFY(picture->zoomed());
    QVERIFY(picture->view().width() < kTasPictureWidth);
    QVERIFY(w->findChild<QAction*>("actWholeDiagram")->isEnabled());
    // The group's marker is where the view puts it.
    QCOMPARE(colourAt(picture->toWidget(picturePoint(TasLayout::LeBas, 45, 2))), groupStyle(2).color.rgb());
    h.trigger("actWholeDiagram");
    QVERIFY(!picture->zoomed());

    // A rectangle dragged over the picture is what it shows next, in the picture's proportions.
    const QPointF from = picture->toWidget(picturePoint(TasLayout::LeBas, 41, 1));
    const QPointF to = picture->toWidget(picturePoint(TasLayout::LeBas, 53, 7));
    QTest::mousePress(picture, Qt::LeftButton, Qt::NoModifier, from.toPoint());
    QTest::mouseMove(picture, to.toPoint());
    QTest::mouseRelease(picture, Qt::LeftButton, Qt::NoModifier, to.toPoint());
    QVERIFY(picture->zoomed());
    const QRectF wanted(picturePoint(TasLayout::LeBas, 41, 7), picturePoint(TasLayout::LeBas, 53, 1));
    QVERIFY(picture->view().adjusted(-2, -2, 2, 2).contains(wanted));
    QVERIFY(picture->view().width() < wanted.width() * 1.5);
    QCOMPARE(colourAt(picture->toWidget(picturePoint(TasLayout::LeBas, 45, 2))), groupStyle(2).color.rgb());
    // Double-click: the whole diagram.
    QTest::mouseDClick(picture, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    QVERIFY(!picture->zoomed());
    // Clearing the set leaves nothing to zoom.
    QCoreApplication::sendEvent(picture, &wheel);
    QVERIFY(picture->zoomed());
    h.trigger("actClearDataSet");
    QVERIFY(!picture->zoomed());
}

// Where and how large the user left a diagram window is kept for the next run.
void TasDataSetTest::placeAndSizeKept() {
    QString stored;
    TasPointList points;
    points.count = 1;
    points.silica[1] = 49;
    points.totalAlkali[1] = 3.5;
    bool cox = false;
    FakeInteraction ui;
    TasPlotHooks hooks;
    hooks.readPlace = [&] { return stored; };
    hooks.writePlace = [&](const QString& place) { stored = place; };
    QSize left;
    {
        TasPlot plot(points, cox, ui, nullptr, hooks);
        plot.cmdPlotClick();
        TasPlotWindow* w = plot.window(TasLayout::LeBas);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        w->resize(w->size() + QSize(60, 40));
        QTRY_COMPARE(w->size(), w->sizeHint() + QSize(60, 40));
        left = w->size();
        w->closeClick();
    }
    QVERIFY2(stored.endsWith(QString(",%1,%2").arg(left.width()).arg(left.height())), qPrintable(stored));
    TasPlot plot(points, cox, ui, nullptr, hooks);
    plot.cmdPlotClick();
    // Within the screen's free area: with larger fonts a grown window may pass it on a small screen.
    const QSize free = plot.window(TasLayout::LeBas)->screen()->availableGeometry().size();
    QCOMPARE(plot.window(TasLayout::LeBas)->size(), left.boundedTo(free));
    // A stored text that is no place is passed over.
    stored = "12,x,3,4";
    TasPlot other(points, cox, ui, nullptr, hooks);
    other.cmdPlotClick();
    QCOMPARE(other.window(TasLayout::LeBas)->size(), other.window(TasLayout::LeBas)->sizeHint());
}

// The memory a loaded set takes, measured when VELMORA_MEMORY_ROWS is set (say 1000000): the resident size
// before, after loading that many rows through the window, and after loading a small set in its place.
void TasDataSetTest::memoryOfALargeSet() {
    const long rows = qEnvironmentVariableIntValue("VELMORA_MEMORY_ROWS");
    if (rows <= 0) QSKIP("VELMORA_MEMORY_ROWS not set");
    auto residentKb = [] {
        QFile status("/proc/self/status");
        if (!status.open(QIODevice::ReadOnly)) return -1L;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
        return -1L;
    };
    QTemporaryDir dir;
    const QString large = dir.filePath("large.csv");
    {
        QFile f(large);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(
            "name,suite,SiO2,TiO2,Al2O3,Fe2O3,FeO,MnO,MgO,CaO,Na2O,K2O,P2O5,H2O,CO2,T,P,crystals,size,"
            "setting\n");
        for (long i = 0; i < rows; ++i)
            f.write(QStringLiteral("r%1,S%2,%3,1,15,2,8,0.2,7,10,%4,1,0.2,0,0,1000,1,0,1,volcanic\n")
                        .arg(i)
                        .arg(i % 8)
                        .arg(45 + (i % 300) * 0.1)
                        .arg(2 + (i % 40) * 0.1)
                        .toUtf8());
    }
    Harness h;
    h.points.count = 1;
    h.points.silica[1] = 49;
    h.points.totalAlkali[1] = 3.5;
    h.plot->cmdPlotClick();
    QVERIFY(QTest::qWaitForWindowExposed(h.win()));
    const long before = residentKb();
    h.dataSetFile = large;
    h.load();
    QVERIFY(h.plot->dataSet());
    QVERIFY(QTest::qWaitForWindowExposed(h.win()));
    h.win()->picture()->repaint();
    const long loaded = residentKb();
    h.dataSetFile = writeFile(dir, "small.csv", kSuites);
    h.load();
    h.win()->picture()->repaint();
    const long after = residentKb();
    qInfo(
        "%ld rows, %zu points: resident %ld kB before, %ld kB loaded (+%ld kB, %.1f bytes a point), %ld kB "
        "after a small set in its place",
        rows, std::size_t(rows), before, loaded, loaded - before, (loaded - before) * 1024.0 / rows, after);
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
    h.load();
    QVERIFY(h.win()->grab().save(QString::fromLocal8Bit(out) + "/window-dataset.png"));
    // The whole screen with the Data Set menu open (under Xvfb and a window manager: frames, fonts,
    // clipping).
    auto* button = h.win()->findChild<QPushButton*>("cmdDataSet");
    button->menu()->popup(button->mapToGlobal(QPoint(0, button->height())));
    QVERIFY(QTest::qWaitForWindowExposed(button->menu()));
    QVERIFY(QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromLocal8Bit(out) +
                                                                 "/screen-dataset.png"));
    button->menu()->hide();
    // The same window with the layer on a ternary and a Cartesian described diagram, the Diagram menu open.
    for (const char* name : {"jensen", "shand"}) {
        h.trigger((std::string("actDiagram-") + name).c_str());
        QVERIFY(QTest::qWaitFor([&] { return !h.win()->dataSetLoading(); }, 60000));
        QVERIFY(h.win()->picture()->diagram());
        QVERIFY(h.win()->grab().save(QString::fromLocal8Bit(out) + "/window-dataset-" + name + ".png"));
    }
    // Zoomed: the view's own scales with the diagram's axis titles.
    h.win()->picture()->setView(QRectF(120, 150, 200, 150));
    QVERIFY(h.win()->grab().save(QString::fromLocal8Bit(out) + "/window-dataset-shand-zoomed.png"));
    h.win()->picture()->setView(TasPicture::wholePicture());
    auto* diagramMenu = h.win()->findChild<QMenu*>("mnuDiagram");
    button->menu()->popup(button->mapToGlobal(QPoint(0, button->height())));
    QVERIFY(QTest::qWaitForWindowExposed(button->menu()));
    button->menu()->setActiveAction(diagramMenu->menuAction());
    diagramMenu->popup(button->menu()->actionGeometry(diagramMenu->menuAction()).topRight() +
                       button->menu()->pos());
    QVERIFY(QTest::qWaitForWindowExposed(diagramMenu));
    QVERIFY(QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromLocal8Bit(out) +
                                                                 "/screen-dataset-diagram.png"));
    diagramMenu->hide();
    button->menu()->hide();
}

// A file is a data set where the reader finds a header in it: below a title, in UTF-16; not a table of other
// things or a workbook. The layer keeps the reader's notes on the file.
void TasDataSetTest::dataSetFilesAsTheReaderFindsThem_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("dataSet");
    QTest::addColumn<QString>("note");
    QTest::newRow("a title above the header")
        << QByteArray("Table 1\n,,,\nSample ID,SiO2,Al2O3,FeO,MgO,CaO,Na2O,K2O\nb1,50,15,10,10,10,3,2\nNotes:\n") << true
        << "line 3 taken as the header";
    QTest::newRow("UTF-16") << QByteArray("\xff\xfeS\0i\0O\0" "2\0,\0F\0e\0O\0\n\0" "5\0" "0\0,\0" "9\0\n\0", 28) << true
                            << "";
    QTest::newRow("no analysis column") << QByteArray("sample,locality\na,b\n") << false << "";
    QTest::newRow("a workbook") << QByteArray("PK\x03\x04\x14\x00\x06\x00xl/workbook.xml", 23) << false << "";
}

void TasDataSetTest::dataSetFilesAsTheReaderFindsThem() {
    QFETCH(QByteArray, content);
    QFETCH(bool, dataSet);
    QFETCH(QString, note);
    std::FILE* in = fmemopen(content.data(), std::size_t(content.size()), "rb");
    QVERIFY(in);
    QCOMPARE(isDataSet(in), dataSet);
    std::fclose(in);
    if (note.isEmpty()) return;
    const TasDataSet set = readText(content.toStdString(), TasDataSetOptions{});
    QCOMPARE(int(set.rows), 1);
    QString notes;
    for (const std::string& n : set.notes) notes += QString::fromStdString(n) + " | ";
    QVERIFY2(notes.contains(note) && notes.contains("1 row with no analysis (line 5) left out"), qPrintable(notes));
}

QTEST_MAIN(TasDataSetTest)
#include "tas_dataset_test.moc"
