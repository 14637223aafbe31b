// The TAS diagram windows driven headless: placement, dots, the Clear Plot and Color answers, the layout
// switch, Close, Print and Save Image.
#include "tas_plot.h"

#include <QCheckBox>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>
#include <optional>

#include "calculator.h"
#include "examples.h"
#include "fake_interaction.h"
#include "print_dialog.h"
#include "settings_store.h"
#include "small_disk.h"

using namespace velmora;

Q_DECLARE_METATYPE(velmora::TasLayout)

namespace {

// Five analyses: basalt, andesite, rhyolite, phonolite, foidite (by Le Bas et al.).
void fillFive(TasPointList& p) {
    const float si[] = {49.0f, 60.0f, 74.0f, 57.0f, 40.0f};
    const float alk[] = {3.5f, 4.5f, 8.5f, 14.0f, 9.0f};
    p.count = 5;
    for (int i = 1; i <= 5; ++i) {
        p.silica[i] = si[i - 1];
        p.totalAlkali[i] = alk[i - 1];
    }
}

struct Harness {
    TasPointList points;
    bool cox = false;
    FakeInteraction ui;
    std::vector<bool> plotButton;
    std::vector<int> counts;
    std::vector<QSizeF> printed;
    std::deque<std::optional<QColor>> colors;
    int colorAsks = 0;
    QColor lastInitial;
    QString imageFile;
    std::unique_ptr<TasPlot> plot;

    Harness() {
        TasPlotHooks hooks;
        hooks.setPlotButtonEnabled = [this](bool e) { plotButton.push_back(e); };
        hooks.showAnalysesCount = [this](int n) { counts.push_back(n); };
        hooks.openPrint = [this](QWidget*, PrintPicture p) { printed.push_back(p.size); };
        hooks.chooseColor = [this](const QColor& initial, QWidget*) {
            ++colorAsks;
            lastInitial = initial;
            auto c = colors.front();
            colors.pop_front();
            return c;
        };
        hooks.chooseImageFile = [this](QWidget*, const QString&) { return imageFile; };
        plot = std::make_unique<TasPlot>(points, cox, ui, nullptr, hooks);
    }
    TasPlotWindow* win() { return plot->window(cox ? TasLayout::Cox : TasLayout::LeBas); }
};

QImage marksImage(const std::vector<TasMark>& marks) {
    QImage img(kTasPictureWidth, kTasPictureHeight, QImage::Format_RGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    drawMarks(p, QRectF(0, 0, kTasPictureWidth, kTasPictureHeight), marks);
    return img;
}

int whitePixelsAround(const QImage& img, QPointF c) {
    int n = 0;
    for (int y = int(c.y()) - 8; y <= int(c.y()) + 8; ++y)
        for (int x = int(c.x()) - 8; x <= int(c.x()) + 8; ++x)
            if (img.rect().contains(x, y) && qGray(img.pixel(x, y)) > 200) ++n;
    return n;
}

}  // namespace

class TasPlotTest : public QObject {
    Q_OBJECT
private slots:
    void placePoint_data();
    void placePoint();
    void analysesLandInTheirFields_data();
    void analysesLandInTheirFields();
    void examplesLandInTheirFields();
    void drawPointColoursAndLabels();
    void clearPlotAnswers_data();
    void clearPlotAnswers();
    void colorRangeParsing_data();
    void colorRangeParsing();
    void colorAnswersInTheWindow_data();
    void colorAnswersInTheWindow();
    void cancelledColorChooserChangesNothing();
    void blackIsDrawnThenInherited();
    void layoutSwitch_data();
    void layoutSwitch();
    void closeHidesAndReplotsOver();
    void reopeningCostsNoMore();
    void enterPressesTheFocusedButton();
    void saveImageStartsInTheDataFolder_data();
    void saveImageStartsInTheDataFolder();
    void printHandsOverTheDiagram();
    void saveImage();
    void saveImageOnAFullDisk_data();
    void saveImageOnAFullDisk();
    void screenshots();
};

void TasPlotTest::placePoint_data() {
    QTest::addColumn<TasLayout>("layout");
    QTest::addColumn<float>("silica");
    QTest::addColumn<float>("alkali");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    // W = 560, H = 432.
    QTest::newRow("LeBas label 37 / 1") << TasLayout::LeBas << 37.f << 1.f << 70.0 << 363.744;
    QTest::newRow("LeBas basalt") << TasLayout::LeBas << 49.f << 3.5f << 560 * (12 * 0.019325 + 0.125)
                                  << 432 * (0.842 - 2.5 * 0.050143);
    QTest::newRow("LeBas SiO2 30 pinned left")
        << TasLayout::LeBas << 30.f << 5.f << 28.0 << 432 * (0.842 - 4 * 0.050143);
    QTest::newRow("LeBas SiO2 90 pinned right")
        << TasLayout::LeBas << 90.f << 5.f << 554.4 << 432 * (0.842 - 4 * 0.050143);
    QTest::newRow("LeBas alkali -5 pinned bottom")
        << TasLayout::LeBas << 50.f << -5.f << 560 * (13 * 0.019325 + 0.125) << 427.68;
    QTest::newRow("Cox SiO2 34 / 0") << TasLayout::Cox << 34.f << 0.f << 64.4 << 384.912;
    QTest::newRow("Cox alkali 20 pinned top")
        << TasLayout::Cox << 60.f << 20.f << 560 * (26 * 0.019639 + 0.115) << 4.32;
    QTest::newRow("Cox both pinned") << TasLayout::Cox << 0.f << 40.f << 28.0 << 4.32;
}

void TasPlotTest::placePoint() {
    QFETCH(TasLayout, layout);
    QFETCH(float, silica);
    QFETCH(float, alkali);
    QFETCH(double, x);
    QFETCH(double, y);
    const QPointF p = PlacePoint(layout, silica, alkali, 560, 432);
    QVERIFY2(qAbs(p.x() - x) < 1e-3, qPrintable(QString::number(p.x())));
    QVERIFY2(qAbs(p.y() - y) < 1e-3, qPrintable(QString::number(p.y())));
}

void TasPlotTest::analysesLandInTheirFields_data() {
    QTest::addColumn<float>("silica");
    QTest::addColumn<float>("alkali");
    QTest::addColumn<QString>("field");
    // Points well inside each field, away from the field names.
    QTest::newRow("picro-basalt") << 42.0f << 2.6f << "Pc";
    QTest::newRow("basalt") << 46.0f << 1.0f << "B";
    QTest::newRow("basaltic andesite") << 53.0f << 4.3f << "O1";
    QTest::newRow("andesite") << 61.5f << 5.8f << "O2";
    QTest::newRow("dacite") << 65.0f << 5.5f << "O3";
    QTest::newRow("rhyolite") << 76.0f << 13.0f << "R";
    QTest::newRow("trachybasalt") << 49.5f << 6.4f << "S1";
    QTest::newRow("trachyandesite") << 60.0f << 8.0f << "S3";
    QTest::newRow("trachyte") << 67.0f << 14.5f << "T";
    QTest::newRow("tephrite") << 42.0f << 4.5f << "U1";
    QTest::newRow("phonotephrite") << 49.8f << 8.6f << "U2";
    QTest::newRow("tephriphonolite") << 54.5f << 12.1f << "U3";
    QTest::newRow("phonolite") << 53.0f << 15.4f << "Ph";
    QTest::newRow("foidite") << 37.0f << 14.0f << "F";
}

// The diagram and the dots share one transform: the picture's colour under an analysis is its field's colour.
void TasPlotTest::analysesLandInTheirFields() {
    QFETCH(float, silica);
    QFETCH(float, alkali);
    QFETCH(QString, field);
    QImage img(kTasPictureWidth, kTasPictureHeight, QImage::Format_RGB32);
    QPainter p(&img);
    drawDiagram(p, QRectF(0, 0, kTasPictureWidth, kTasPictureHeight), TasLayout::LeBas);
    p.end();
    const QPointF at = PlacePoint(TasLayout::LeBas, silica, alkali, kTasPictureWidth, kTasPictureHeight);
    const QColor expected = tasFieldColor(TasLayout::LeBas, field.toUtf8().constData());
    QCOMPARE(QColor(img.pixel(at.toPoint())).name(), expected.name());
}

// The volcanic example rocks, calculated, fall in the fields of their names on both diagrams as drawn.
void TasPlotTest::examplesLandInTheirFields() {
    struct Case {
        const char* rock;
        const char* leBas;
        const char* cox;
    };
    const Case cases[] = {
        {"Rhyolite", "R", "rhyolites"},       {"Rhyodacite", "O3", "dacites"},
        {"Dacite", "O3", "dacites"},          {"Trachyte", "T", "trachytes"},
        {"Andesite", "O2", "andesites"},      {"Phonolite", "Ph", "phonolites"},
        {"Mugearite", "S2", "mugearites"},    {"Tholeiite", "B", "basalts"},
        {"Basalt", "B", "basalts"},           {"Hawaiite", "S1", "hawaiites"},
        {"Tephrite", "U1", "bas_teph"},       {"Basanite", "U1", "bas_teph"},
        {"Nephelinite", "F", "nephelinites"},
    };
    FakeInteraction ui;
    Calculator calc{ui};
    calc.model.optPlut = false;
    for (const Case& k : cases) {
        const ExampleRock* rock = findExample(k.rock);
        QVERIFY2(rock, k.rock);
        for (std::size_t i = 0; i < kOxideCount; ++i)
            calc.model[oxideField(static_cast<OxideId>(i))] = std::string(rock->oxideText[i]);
        calc.Calculate();
    }
    QCOMPARE(int(calc.tas.count), int(std::size(cases)));
    for (TasLayout layout : {TasLayout::LeBas, TasLayout::Cox}) {
        const std::vector<TasMark> marks = marksFor(layout, calc.tas);
        for (std::size_t n = 0; n < std::size(cases); ++n) {
            const char* id = layout == TasLayout::Cox ? cases[n].cox : cases[n].leBas;
            const TasField* field = nullptr;
            for (const TasField& f : tasLayoutData(layout).fields)
                if (QByteArray(f.id) == id) field = &f;
            QVERIFY(field);
            QPolygonF poly;
            for (const TasXY& v : field->polygon)
                poly << tasToPixel(layout, v.x, v.y, kTasPictureWidth, kTasPictureHeight);
            QVERIFY2(poly.containsPoint(marks[n].pos, Qt::OddEvenFill),
                     qPrintable(QString("%1 not in %2").arg(cases[n].rock, id)));
        }
    }
}

void TasPlotTest::drawPointColoursAndLabels() {
    TasPointList pts;
    pts.count = 100;
    for (int i = 1; i <= 100; ++i) {
        pts.silica[i] = 40.0f + (i % 10) * 4;
        pts.totalAlkali[i] = 1.0f + static_cast<float>(i / 10);
    }
    pts.pointColor[1] = 255;       // red
    pts.pointColor[3] = 0x00ff00;  // 0x00BBGGRR: green is the middle byte
    pts.pointColor[5] = 0xff0000;  // blue
    const std::vector<TasMark> marks = marksFor(TasLayout::LeBas, pts);
    QCOMPARE(int(marks.size()), 100);
    QCOMPARE(marks[1].color, qRgb(255, 0, 0));  // 2 inherits 1
    QCOMPARE(marks[2].color, qRgb(0, 255, 0));
    QCOMPARE(marks[3].color, qRgb(0, 255, 0));  // 4 inherits 3
    QCOMPARE(marks[4].color, qRgb(0, 0, 255));
    QCOMPARE(marks[8].label, QString("9"));
    QCOMPARE(marks[8].labelDx, 4.0);
    QCOMPARE(marks[9].label, QString("10"));
    QCOMPARE(marks[9].labelDx, 7.0);
    QCOMPARE(marks[99].label, QString("0"));  // position 100
    QCOMPARE(pts.pointColor[2], 0u);          // marksFor works on a copy

    // The window's DrawPoint keeps the inherited colour.
    Harness h;
    fillFive(h.points);
    h.points.pointColor[3] = 0xff0000;
    h.plot->cmdPlotClick();
    QCOMPARE(h.points.pointColor[2], 255u);
    QCOMPARE(h.points.pointColor[4], 0xff0000u);
    QCOMPARE(int(h.win()->picture()->marks().size()), 5);

    // On a test image: a 16-pixel dot in the colour, a white number on it.
    const TasMark one = markFor(TasLayout::LeBas, pts, 5);
    const QImage img = marksImage({one});
    const QPointF c = one.pos;
    QCOMPARE(QColor(img.pixel(QPoint(int(c.x()) + 6, int(c.y())))).name(), QColor(0, 0, 255).name());
    QCOMPARE(QColor(img.pixel(QPoint(int(c.x()) - 6, int(c.y()) + 2))).name(), QColor(0, 0, 255).name());
    QCOMPARE(QColor(img.pixel(QPoint(int(c.x()), int(c.y()) - 9))).name(), QColor(Qt::black).name());
    QCOMPARE(QColor(img.pixel(QPoint(int(c.x()) + 10, int(c.y())))).name(), QColor(Qt::black).name());
    QVERIFY(whitePixelsAround(img, c) >= 8);
}

void TasPlotTest::clearPlotAnswers_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<float>>("silica");  // positions 1..count afterwards
    const QList<float> all{49.0f, 60.0f, 74.0f, 57.0f, 40.0f};
    QTest::newRow("ALL") << "ALL" << 0 << QList<float>{};
    QTest::newRow("all") << "all" << 0 << QList<float>{};
    QTest::newRow("All") << "All" << 0 << QList<float>{};
    QTest::newRow("3 of 5") << "3" << 4 << QList<float>{49.0f, 60.0f, 57.0f, 40.0f};
    QTest::newRow("last") << " 5 " << 4 << QList<float>{49.0f, 60.0f, 74.0f, 57.0f};
    QTest::newRow("0") << "0" << 5 << all;
    QTest::newRow("-2") << "-2" << 5 << all;
    QTest::newRow("7") << "7" << 5 << all;
    QTest::newRow("abc") << "abc" << 5 << all;
    QTest::newRow("fraction") << "2.5" << 5 << all;
    QTest::newRow("cancel") << "" << 5 << all;
}

void TasPlotTest::clearPlotAnswers() {
    QFETCH(QString, answer);
    QFETCH(int, count);
    QFETCH(QList<float>, silica);
    Harness h;
    fillFive(h.points);
    h.points.pointColor[3] = 0xff0000;
    h.plot->cmdPlotClick();
    TasPlotWindow* w = h.win();
    QVERIFY(w);
    w->timerTick();
    QVERIFY(w->findChild<QPushButton*>("Command2")->isEnabled());
    h.ui.answers.push_back(answer.toStdString());
    w->clearPlotClick();

    QCOMPARE(h.ui.prompts.size(), size_t(1));
    QCOMPARE(h.ui.prompts[0].prompt, std::string("Clear which result <1 to 5>, 'All' for all results"));
    QCOMPARE(h.ui.prompts[0].title, std::string("Velmora"));
    QCOMPARE(h.ui.prompts[0].defaultAnswer, std::string("All"));
    QCOMPARE(h.ui.sounds.back(), std::string("SystemQuestion"));
    QCOMPARE(int(h.points.count), count);
    for (int i = 0; i < silica.size(); ++i) QCOMPARE(h.points.silica[i + 1], silica[i]);
    QCOMPARE(h.points.silica[count + 1], count < 5 ? 0.0f : h.points.silica[count + 1]);
    if (count == 5) {
        QVERIFY(h.counts.empty());
        QCOMPARE(int(w->picture()->marks().size()), 5);
        return;
    }
    QCOMPARE(h.counts, std::vector<int>{count});
    // The picture was wiped and the remaining analyses drawn again, in their positions' colours.
    QCOMPARE(int(w->picture()->marks().size()), count);
    QCOMPARE(w->findChild<QPushButton*>("Command2")->isEnabled(), count > 0);
    if (count == 4 && answer == "3") {
        QCOMPARE(w->picture()->marks()[2].color, qRgb(0, 0, 255));  // old result 4 now in position 3's blue
        QCOMPARE(w->picture()->marks()[2].pos, markFor(TasLayout::LeBas, h.points, 3).pos);
    }
}

void TasPlotTest::colorRangeParsing_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::newRow("2-4") << "2-4" << 2 << 4;
    QTest::newRow("2 to 4") << "2 to 4" << 2 << 4;
    QTest::newRow("2TO4") << "2TO4" << 2 << 4;
    QTest::newRow("3") << "3" << 3 << 3;
    QTest::newRow("-5") << "-5" << 5 << 5;
    QTest::newRow("4-2") << "4-2" << 4 << 2;
    QTest::newRow("0") << "0" << 0 << 0;
    QTest::newRow("2.5-3.5 halves to even") << "2.5-3.5" << 2 << 4;
    QTest::newRow("to first wins") << "1to3-4" << 1 << 3;
}

void TasPlotTest::colorRangeParsing() {
    QFETCH(QString, answer);
    QFETCH(int, start);
    QFETCH(int, end);
    const ColorRange r = parseColorRange(answer.toStdString());
    QCOMPARE(r.start, start);
    QCOMPARE(r.end, end);
}

void TasPlotTest::colorAnswersInTheWindow_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("start");  // 0: "Incorrect values entered"
    QTest::addColumn<int>("end");
    QTest::newRow("2-4") << "2-4" << 2 << 4;
    QTest::newRow("2 to 4") << "2 to 4" << 2 << 4;
    QTest::newRow("2TO4") << "2TO4" << 2 << 4;
    QTest::newRow("3") << "3" << 3 << 3;
    QTest::newRow("4-2") << "4-2" << 0 << 0;
    QTest::newRow("0") << "0" << 0 << 0;
    QTest::newRow("6") << "6" << 0 << 0;
}

void TasPlotTest::colorAnswersInTheWindow() {
    QFETCH(QString, answer);
    QFETCH(int, start);
    QFETCH(int, end);
    Harness h;
    fillFive(h.points);
    h.plot->cmdPlotClick();
    TasPlotWindow* w = h.win();
    h.ui.answers.push_back(answer.toStdString());
    h.colors.push_back(QColor(0, 128, 255));
    w->colorClick();
    QCOMPARE(h.ui.prompts[0].prompt, std::string("Specify range of points for color change <1-5>"));
    QCOMPARE(h.ui.prompts[0].title, std::string("Velmora"));
    QCOMPARE(h.ui.prompts[0].defaultAnswer, std::string("1-5"));
    if (start == 0) {
        QCOMPARE(h.ui.messages, std::vector<std::string>{"Incorrect values entered"});
        QCOMPARE(h.colorAsks, 0);
        QCOMPARE(int(w->picture()->marks().size()), 5);
        return;
    }
    QVERIFY(h.ui.messages.empty());
    QCOMPARE(h.lastInitial, QColor(Qt::black));  // the chooser starts black
    for (int i = 1; i <= 5; ++i) {
        const std::uint32_t expected = (i >= start && i <= end) ? 0xff8000u : (i == 1 ? 255u : 255u);
        QCOMPARE(h.points.pointColor[i], expected);
    }
    // The range is drawn again over the picture, each dot covering (and replacing) its old one.
    const auto& marks = w->picture()->marks();
    QCOMPARE(int(marks.size()), 5);
    for (int i = start; i <= end; ++i) {
        const TasMark& m = marks[static_cast<std::size_t>(5 - (end - i) - 1)];
        QCOMPARE(m.color, qRgb(0, 128, 255));
        QCOMPARE(m.label, QString::number(i));
    }
}

void TasPlotTest::cancelledColorChooserChangesNothing() {
    Harness h;
    fillFive(h.points);
    h.plot->cmdPlotClick();
    TasPlotWindow* w = h.win();
    // A first choice, then a cancelled one: the cancelled one must not repaint with the chooser's last
    // colour.
    h.ui.answers = {"1-2", "3-5"};
    h.colors = {QColor(0, 255, 0), std::nullopt};
    w->colorClick();
    const auto before = h.points.pointColor;
    const size_t marksBefore = w->picture()->marks().size();
    w->colorClick();
    QCOMPARE(h.colorAsks, 2);
    QCOMPARE(h.lastInitial, QColor(0, 255, 0));  // the chooser remembers its colour
    QVERIFY(h.points.pointColor == before);
    QCOMPARE(w->picture()->marks().size(), marksBefore);
}

void TasPlotTest::blackIsDrawnThenInherited() {
    Harness h;
    fillFive(h.points);
    h.plot->cmdPlotClick();
    TasPlotWindow* w = h.win();
    h.ui.answers = {"2-3"};
    h.colors = {QColor(Qt::black)};
    w->colorClick();
    QCOMPARE(h.points.pointColor[2], 0u);
    QCOMPARE(w->picture()->marks().back().color, qRgb(0, 0, 0));
    h.plot->cmdPlotClick();  // the next full plot: 2 and 3 take the colour before them
    QCOMPARE(h.points.pointColor[2], 255u);
    QCOMPARE(h.points.pointColor[3], 255u);
    QCOMPARE(w->picture()->marks().back().color, qRgb(255, 0, 0));
}

void TasPlotTest::layoutSwitch_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("fromCox");
    QTest::newRow("Le Bas to Cox, 5 points") << 5 << false;
    QTest::newRow("Cox to Le Bas, 5 points") << 5 << true;
    QTest::newRow("Le Bas to Cox, none") << 0 << false;
}

void TasPlotTest::layoutSwitch() {
    QFETCH(int, count);
    QFETCH(bool, fromCox);
    Harness h;
    h.cox = fromCox;
    fillFive(h.points);
    h.plot->cmdPlotClick();
    TasPlotWindow* from = h.win();
    QVERIFY(from && from->isVisible());
    QCOMPARE(from->windowTitle(), fromCox
                                      ? QString("Total Alkali-Silica Classification (Cox et al)")
                                      : QString("Total Alkali-Silica Classification (Le Bas, Le Maitre)"));
    QCOMPARE(from->findChild<QCheckBox*>("chkCox")->isChecked(), fromCox);
    QPointer<TasPlotWindow> old(from);
    h.points.count = static_cast<std::int16_t>(count);
    from->findChild<QCheckBox*>("chkCox")->click();
    QCOMPARE(h.cox, !fromCox);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(old.isNull());
    TasPlotWindow* to = h.win();
    if (count == 0) {
        QVERIFY(!to);
        return;
    }
    QVERIFY(to && to->isVisible());
    QCOMPARE(to->layout(), fromCox ? TasLayout::LeBas : TasLayout::Cox);
    QCOMPARE(int(to->picture()->marks().size()), count);
    QCOMPARE(to->picture()->marks()[0].pos, markFor(to->layout(), h.points, 1).pos);
}

void TasPlotTest::closeHidesAndReplotsOver() {
    Harness h;
    fillFive(h.points);
    h.plot->cmdPlotClick();
    QCOMPARE(h.plotButton, std::vector<bool>{false});
    QCOMPARE(h.ui.sounds, std::vector<std::string>{"Maximize"});
    TasPlotWindow* w = h.win();
    w->findChild<QPushButton*>("Command1")->click();
    QVERIFY(!w->isVisible());
    QCOMPARE(h.plotButton.back(), true);
    QCOMPARE(h.ui.sounds.back(), std::string("Minimize"));
    // The hidden window keeps its drawing; the next plot draws every point over it, each covering its own
    // earlier dot, which the picture forgets.
    h.points.count = 6;
    h.points.silica[6] = 50;
    h.points.totalAlkali[6] = 10;
    h.plot->cmdPlotClick();
    QCOMPARE(h.win(), w);
    QVERIFY(w->isVisible());
    QCOMPARE(int(w->picture()->marks().size()), 6);
    // The title bar's close acts as Close.
    w->close();
    QVERIFY(!w->isVisible());
    QCOMPARE(h.win(), w);
    // No sound without an output device.
    h.ui.devices = 0;
    h.ui.sounds.clear();
    h.plot->cmdPlotClick();
    QVERIFY(h.ui.sounds.empty());
}

// With the list full, closing and reopening the window again and again leaves it drawing (and every repaint
// painting) one dot per analysis, and the picture looks exactly as after the first opening. Recolouring keeps
// the count as well.
void TasPlotTest::reopeningCostsNoMore() {
    Harness h;
    h.points.count = TasPointList::kCapacity;
    for (int i = 1; i <= TasPointList::kCapacity; ++i) {
        h.points.silica[i] = 40.0f + 0.35f * static_cast<float>(i);
        h.points.totalAlkali[i] = 1.0f + 0.12f * static_cast<float>(i % 50);
    }
    h.plot->cmdPlotClick();
    TasPlotWindow* w = h.win();
    const QImage first = w->picture()->toImage();
    QCOMPARE(int(w->picture()->marks().size()), TasPointList::kCapacity);
    for (int reopen = 1; reopen <= 41; ++reopen) {
        w->closeClick();
        h.plot->cmdPlotClick();
        QCOMPARE(int(w->picture()->marks().size()), TasPointList::kCapacity);
    }
    QVERIFY(w->picture()->toImage() == first);

    h.ui.answers.push_back("3-7");
    h.colors = {QColor(Qt::blue)};
    w->colorClick();
    QCOMPARE(int(w->picture()->marks().size()), TasPointList::kCapacity);
    w->closeClick();
    h.plot->cmdPlotClick();
    QCOMPARE(int(w->picture()->marks().size()), TasPointList::kCapacity);
}

// Enter on a focused button of the diagram window presses it, as Space does.
void TasPlotTest::enterPressesTheFocusedButton() {
    Harness h;
    fillFive(h.points);
    h.plot->cmdPlotClick();
    TasPlotWindow* w = h.win();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    auto* close = w->findChild<QPushButton*>("Command1");
    close->setFocus(Qt::TabFocusReason);
    QTest::keyClick(close, Qt::Key_Return);
    QVERIFY(!w->isVisible());
    QCOMPARE(h.plotButton.back(), true);
}

// "Save Image..." opens in the data folder; without one, in Pictures when that exists; else in the home
// folder.
void TasPlotTest::saveImageStartsInTheDataFolder_data() {
    QTest::addColumn<bool>("dataFolder");
    QTest::addColumn<bool>("pictures");
    QTest::addColumn<QString>("expected");
    QTest::newRow("data folder") << true << true << "data";
    QTest::newRow("data folder gone, Pictures") << false << true << "pictures";
    QTest::newRow("neither") << false << false << "home";
}
void TasPlotTest::saveImageStartsInTheDataFolder() {
    QFETCH(bool, dataFolder);
    QFETCH(bool, pictures);
    QFETCH(QString, expected);
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", home.path().toLocal8Bit());
    const QString data = home.filePath("Documents/Vokra/Velmora");
    if (dataFolder) QDir().mkpath(data);
    if (pictures) QDir().mkpath(home.filePath("Pictures"));
    const QString folder = imageStartFolder(data + QLatin1Char('/'));
    qputenv("HOME", oldHome);
    const QString want = expected == "data"       ? data
                         : expected == "pictures" ? home.filePath("Pictures")
                                                  : home.path();
    QCOMPARE(QDir::cleanPath(folder), QDir::cleanPath(want));
}

void TasPlotTest::printHandsOverTheDiagram() {
    Harness h;
    fillFive(h.points);
    h.plot->cmdPlotClick();
    TasPlotWindow* w = h.win();
    QVERIFY(w->findChild<QPushButton*>("Command3")->isEnabled());
    w->findChild<QPushButton*>("Command3")->click();
    QCOMPARE(h.printed.size(), size_t(1));
    QCOMPARE(h.printed[0], QSizeF(560, 432));
    QVERIFY(!w->isEnabled());

    // Without a printer the window's Print is disabled when it loads.
    Harness none;
    none.ui.printer = false;
    fillFive(none.points);
    none.plot->cmdPlotClick();
    QVERIFY(!none.win()->findChild<QPushButton*>("Command3")->isEnabled());
}

void TasPlotTest::saveImage() {
    QTemporaryDir dir;
    Harness h;
    fillFive(h.points);
    h.plot->cmdPlotClick();
    TasPlotWindow* w = h.win();
    h.imageFile = dir.filePath("tas.png");
    w->saveImageClick();
    QImage png(h.imageFile);
    QCOMPARE(png.size(), QSize(1120, 864));
    // Dot 1 (red) is in the image at twice its screen position, off its label.
    const QPointF c = w->picture()->marks()[0].pos * 2;
    QCOMPARE(QColor(png.pixel(QPoint(int(c.x()) + 12, int(c.y())))).name(), QColor(255, 0, 0).name());
#ifdef VELMORA_HAVE_SVG
    h.imageFile = dir.filePath("tas.svg");
    w->saveImageClick();
    QFile svg(h.imageFile);
    QVERIFY(svg.open(QIODevice::ReadOnly));
    const QByteArray text = svg.readAll();
    QVERIFY(text.contains("<svg"));
    QVERIFY(text.contains("#ff0000"));
    QXmlStreamReader xml(text);
    while (!xml.atEnd()) xml.readNext();
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
#endif
    h.imageFile = dir.filePath("tas.pdf");
    w->saveImageClick();
    QFile pdf(h.imageFile);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    QVERIFY(pdf.read(5) == "%PDF-");
    QVERIFY(h.ui.messages.empty());

    h.imageFile = dir.filePath("missing/folder/tas.png");
    w->saveImageClick();
    QCOMPARE(h.ui.messages.size(), size_t(1));
    QVERIFY(h.ui.messages[0].rfind("Save Image error: ", 0) == 0);
}

void TasPlotTest::saveImageOnAFullDisk_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("PNG") << "tas.png";
#ifdef VELMORA_HAVE_SVG
    QTest::newRow("SVG") << "tas.svg";
#endif
    QTest::newRow("PDF") << "tas.pdf";
}

// An old image on a full disk stays whole, and the failure is reported, in every format.
void TasPlotTest::saveImageOnAFullDisk() {
    QFETCH(QString, name);
    test::SmallDisk disk(128);
    if (!disk.mounted()) QSKIP("cannot mount a small tmpfs (needs root)");
    Harness h;
    fillFive(h.points);
    h.plot->cmdPlotClick();
    const QByteArray old(20000, 'o');
    QVERIFY(disk.put(name, old));
    disk.fill();
    h.imageFile = disk.filePath(name);
    h.win()->saveImageClick();
    QCOMPARE(h.ui.messages.size(), size_t(1));
    QVERIFY(h.ui.messages[0].rfind("Save Image error: ", 0) == 0);
    QVERIFY2(h.ui.messages[0].find("No space left on device") != std::string::npos, h.ui.messages[0].c_str());
    QFile f(h.imageFile);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), old);
}

// Pictures of both diagrams with example analyses, written when VELMORA_SCREENSHOT_DIR is set.
void TasPlotTest::screenshots() {
    const QByteArray dir = qgetenv("VELMORA_SCREENSHOT_DIR");
    if (dir.isEmpty()) QSKIP("VELMORA_SCREENSHOT_DIR not set");
    TasPointList pts;
    const float si[] = {49.2f, 56.5f, 60.1f, 66.4f, 73.8f, 44.3f, 48.9f,
                        55.9f, 61.7f, 54.5f, 43.0f, 39.5f, 51.0f};
    const float alk[] = {3.3f, 4.7f, 5.5f, 6.8f, 8.4f, 1.8f, 6.2f, 8.2f, 12.5f, 14.8f, 6.0f, 9.5f, 10.4f};
    pts.count = 13;
    for (int i = 1; i <= 13; ++i) {
        pts.silica[i] = si[i - 1];
        pts.totalAlkali[i] = alk[i - 1];
    }
    pts.pointColor[6] = 0xc06000;
    pts.pointColor[10] = 0x008000;
    for (TasLayout layout : {TasLayout::LeBas, TasLayout::Cox}) {
        QImage img(kTasPictureWidth, kTasPictureHeight, QImage::Format_RGB32);
        QPainter p(&img);
        draw(p, QRectF(0, 0, kTasPictureWidth, kTasPictureHeight), layout, pts);
        p.end();
        QVERIFY(img.save(QString::fromLocal8Bit(dir) +
                         (layout == TasLayout::Cox ? "/tas-cox.png" : "/tas-lebas.png")));
    }
    Harness h;
    h.points = pts;
    h.plot->cmdPlotClick();
    QVERIFY(h.win()->grab().save(QString::fromLocal8Bit(dir) + "/window-lebas.png"));

    // The print dialog with the diagram, and the diagram printed to a PDF file.
    QTemporaryDir tmp;
    SettingsStore settings(tmp.filePath("s.ini"));
    PrintDialog dialog(settings, h.ui);
    dialog.manager().printer().setPageSize(QPageSize(QPageSize::A4));
    dialog.printSetup(h.win(), h.win()->picture()->snapshot());
    QVERIFY(dialog.grab().save(QString::fromLocal8Bit(dir) + "/print-dialog.png"));
    dialog.resizeTwips(9000, 6570);
    QCoreApplication::processEvents();
    QVERIFY(dialog.grab().save(QString::fromLocal8Bit(dir) + "/print-dialog-large.png"));
    dialog.manager().startDocument("TAS", QString::fromLocal8Bit(dir) + "/tas-print.pdf");
    dialog.manager().startPage();
    const PrintLayout& l = dialog.currentLayout();
    dialog.manager().printPicture(h.win()->picture()->snapshot(), l.imageLeft, l.imageTop, l.imageWidth,
                                  l.imageHeight);
    dialog.manager().endPage();
    QVERIFY(dialog.manager().endDocument());
}

QTEST_MAIN(TasPlotTest)
#include "tas_plot_test.moc"
