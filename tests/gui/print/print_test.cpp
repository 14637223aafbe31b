// Page layout as a table, and the print dialog driven headless: sizes, spinners, the delayed layout, and printing
// to PDF files that are then read back (page count, page size, where the picture landed).
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "fake_interaction.h"
#include "print_dialog.h"
#include "print_layout.h"
#include "small_disk.h"

using namespace velmora;

namespace {

// The print component with its dialogs scripted: the print dialog "accepts" with output to dialogFile (or to the
// printer when it is empty).
class ScriptedPrintManager : public PrintManager {
public:
    ScriptedPrintManager() {
        printer().setOutputFormat(QPrinter::PdfFormat);
        printer().setPageSize(QPageSize(QPageSize::A4));
        printer().setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Point);
    }
    bool accept = true;
    QString dialogFile;
    int dialogs = 0;
    int setups = 0;

protected:
    bool execPrintDialog(QWidget*) override {
        ++dialogs;
        printer().setOutputFileName(dialogFile);
        return accept;
    }
    bool execSetupDialog(QWidget*) override {
        ++setups;
        return true;
    }
};

const PageMetrics kA4{11906, 16838, 200, 200, 11500, 16440};
const PageMetrics kA4HalfInch{11906, 16838, 720, 720, 10466, 15398};

struct DialogHarness {
    QTemporaryDir dir;
    SettingsStore settings{dir.filePath("settings.ini")};
    FakeInteraction ui;
    ScriptedPrintManager* manager = new ScriptedPrintManager;
    PrintDialog dialog{settings, ui, {}, std::unique_ptr<PrintManager>(manager)};
    QWidget owner;
    QString chosen;
    int doneCalls = 0;

    DialogHarness() {
        owner.resize(600, 500);
        owner.show();
        dialog.chooseFile = [this](QWidget*, const QString&) { return chosen; };
        dialog.onDone = [this] { ++doneCalls; };
    }
    template <class T>
    T* get(const char* name) {
        T* w = dialog.findChild<T*>(name);
        if (!w) qFatal("no control %s", name);
        return w;
    }
};

// A picture of one flat colour, so the printed page shows exactly where it went.
PrintPicture bluePicture(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(0, 0, 255));
    return PrintPicture::fromImage(img);
}

QString tool(const char* name) { return QStandardPaths::findExecutable(name); }

QString pdfInfo(const QString& file, const QString& key) {
    QProcess p;
    p.start(tool("pdfinfo"), {file});
    p.waitForFinished(-1);
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split('\n'))
        if (line.startsWith(key + ':')) return line.mid(key.size() + 1).trimmed();
    return {};
}

QImage renderPage(const QString& file, const QString& outBase) {
    QProcess p;
    p.start(tool("pdftoppm"), {"-r", "72", "-png", "-singlefile", file, outBase});
    p.waitForFinished(-1);
    return QImage(outBase + ".png");
}

bool isBlue(QRgb c) { return qBlue(c) > 200 && qRed(c) < 60 && qGreen(c) < 60; }
bool isWhite(QRgb c) { return qRed(c) > 240 && qGreen(c) > 240 && qBlue(c) > 240; }

// The picture fills [left, left+width) x [top, top+height) in points on the page (1 pt = 1 px at 72 dpi): blue
// 2 pixels inside each edge, white 2 pixels outside.
void checkPictureAt(const QImage& page, QRectF pts) {
    const QRect r = pts.toRect();
    const QPoint c = r.center();
    QVERIFY2(isBlue(page.pixel(c)), "centre");
    QVERIFY2(isBlue(page.pixel(r.left() + 2, c.y())), "left inside");
    QVERIFY2(isBlue(page.pixel(r.right() - 2, c.y())), "right inside");
    QVERIFY2(isBlue(page.pixel(c.x(), r.top() + 2)), "top inside");
    QVERIFY2(isBlue(page.pixel(c.x(), r.bottom() - 2)), "bottom inside");
    if (r.left() > 2) QVERIFY2(isWhite(page.pixel(r.left() - 2, c.y())), "left outside");
    if (r.right() < page.width() - 3) QVERIFY2(isWhite(page.pixel(r.right() + 3, c.y())), "right outside");
    if (r.top() > 2) QVERIFY2(isWhite(page.pixel(c.x(), r.top() - 2)), "top outside");
    if (r.bottom() < page.height() - 3) QVERIFY2(isWhite(page.pixel(c.x(), r.bottom() + 3)), "bottom outside");
}

}  // namespace

Q_DECLARE_METATYPE(velmora::PageMetrics)

class PrintTest : public QObject {
    Q_OBJECT
private slots:
    void layoutPass_data();
    void layoutPass();
    void marginsForPage_data();
    void marginsForPage();
    void managerMetrics();
    void opensOverOwnerAndDoneRestores();
    void resizeClamps_data();
    void resizeClamps();
    void windowModeShrinks();
    void spinners();
    void delayedLayout();
    void printPlotToPdf_data();
    void printPlotToPdf();
    void printWindowToPdf();
    void cancelAndErrors();
    void printToFileOnAFullDisk_data();
    void printToFileOnAFullDisk();
    void storedPreviewSizeIsBounded_data();
    void storedPreviewSizeIsBounded();
};

void PrintTest::layoutPass_data() {
    QTest::addColumn<PageMetrics>("page");
    QTest::addColumn<QSizeF>("picture");
    QTest::addColumn<bool>("fit");
    QTest::addColumn<bool>("center");
    QTest::addColumn<QString>("scale");
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("top");
    // Expected: image left, top, width, height (twips) and the fields rewritten.
    QTest::addColumn<QRect>("image");
    QTest::addColumn<QString>("scaleOut");
    QTest::addColumn<QString>("leftOut");
    QTest::addColumn<QString>("topOut");
    QTest::addColumn<bool>("wide");

    const QSizeF diagram(560, 432), tall(432, 1000);
    // Fit, wide: the printable width; the top margin counts from the unprintable offset (0.14 - 0.1389 in).
    QTest::newRow("fit wide, top empty") << kA4 << diagram << true << false << "100" << "" << ""
                                         << QRect(0, 2, 11500, 8871) << "100" << "0.14" << "0.14" << true;
    QTest::newRow("fit wide, top 2") << kA4 << diagram << true << false << "77" << "3" << "2"
                                     << QRect(0, 2680, 11500, 8871) << "100" << "0.14" << "2.00" << true;
    // Centred: (16440 - 8871) / 2 = 3784.5, a tie, goes to the even 3784 (and (11500 - 4261) / 2 to 3620 below).
    QTest::newRow("fit wide, centred, tie to even") << kA4 << diagram << true << true << "100" << "" << ""
                                                    << QRect(0, 3784, 11500, 8871) << "100" << "0.14" << "2.77"
                                                    << true;
    // ... and 3785.5 goes up to 3786.
    QTest::newRow("fit wide, centred, tie up") << PageMetrics{11906, 16838, 200, 200, 11500, 16442} << diagram << true
                                               << true << "100" << "" << "" << QRect(0, 3786, 11500, 8871) << "100"
                                               << "0.14" << "2.77" << true;
    QTest::newRow("fit tall, centred") << kA4 << tall << true << true << "100" << "" << ""
                                       << QRect(2199, 0, 7102, 16440) << "100" << "1.67" << "0.14" << false;
    QTest::newRow("fit tall, left 1") << kA4 << tall << true << false << "100" << "1" << "5"
                                      << QRect(1240, 0, 7102, 16440) << "100" << "1.00" << "0.14" << false;
    // Without fit, 150 % is capped at the printable width and shows 100.
    QTest::newRow("scale 150 capped") << kA4 << diagram << false << false << "150" << "" << ""
                                      << QRect(0, 2, 11500, 8871) << "100" << "0.14" << "0.14" << true;
    QTest::newRow("scale 50 at margins 1, 2") << kA4 << diagram << false << false << "50" << "1" << "2"
                                              << QRect(1240, 2680, 5750, 4436) << "50" << "1.00" << "2.00" << true;
    QTest::newRow("scale 50 centred") << kA4 << diagram << false << true << "50" << "1" << "2"
                                      << QRect(2875, 6002, 5750, 4436) << "50" << "2.14" << "4.31" << true;
    QTest::newRow("scale 60 tall") << kA4 << tall << false << true << "60" << "" << ""
                                   << QRect(3620, 3288, 4261, 9864) << "60" << "2.65" << "2.42" << false;
    // A left margin that would push the picture past the printable width is reduced to end at the right edge.
    QTest::newRow("scale 50, left 7 reduced") << kA4 << diagram << false << false << "50" << "7" << "2"
                                              << QRect(5750, 2680, 5750, 4436) << "50" << "4.13" << "2.00" << true;
    // Margins are raised to the unprintable offset and lowered to the paper less one inch.
    QTest::newRow("left raised to offset") << kA4HalfInch << tall << true << false << "100" << "0.1" << "0"
                                           << QRect(0, 0, 6652, 15398) << "100" << "0.50" << "0.50" << false;
    QTest::newRow("left lowered to paper - 1 in") << kA4HalfInch << tall << true << false << "100" << "20" << "0"
                                                  << QRect(9749, 0, 6652, 15398) << "100" << "7.27" << "0.50"
                                                  << false;
    QTest::newRow("top lowered to paper - 1 in") << kA4HalfInch << diagram << true << false << "100" << "0" << "99"
                                                 << QRect(0, 14674, 10466, 8074) << "100" << "0.50" << "10.69"
                                                 << true;
}

void PrintTest::layoutPass() {
    QFETCH(PageMetrics, page);
    QFETCH(QSizeF, picture);
    QFETCH(bool, fit);
    QFETCH(bool, center);
    QFETCH(QString, scale);
    QFETCH(QString, left);
    QFETCH(QString, top);
    QFETCH(QRect, image);
    QFETCH(QString, scaleOut);
    QFETCH(QString, leftOut);
    QFETCH(QString, topOut);
    QFETCH(bool, wide);
    LayoutFields f;
    f.fitToPage = fit;
    f.centerOnPage = center;
    f.scale = scale.toStdString();
    f.left = left.toStdString();
    f.top = top.toStdString();
    const auto out = PrintScale(page, picture.width(), picture.height(), f);
    QVERIFY(out);
    QCOMPARE(QRect(out->imageLeft, out->imageTop, out->imageWidth, out->imageHeight), image);
    QCOMPARE(QString::fromStdString(out->fields.scale), scaleOut);
    QCOMPARE(QString::fromStdString(out->fields.left), leftOut);
    QCOMPARE(QString::fromStdString(out->fields.top), topOut);
    QCOMPARE(out->wide, wide);
    QCOMPARE(out->scaleEnabled, !fit);
    QCOMPARE(out->leftEnabled, !center && (!fit || !wide));
    QCOMPARE(out->topEnabled, !center && (!fit || wide));
}

void PrintTest::marginsForPage_data() {
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("top");
    QTest::addColumn<QString>("leftOut");
    QTest::addColumn<QString>("topOut");
    QTest::newRow("empty") << "" << "" << "0.50" << "0.50";
    QTest::newRow("below offset") << "0.2" << "0.49" << "0.50" << "0.50";
    QTest::newRow("kept") << "1.25" << "3" << "1.25" << "3";
    QTest::newRow("beyond paper less offset") << "9" << "12" << "7.77" << "11.19";
}

void PrintTest::marginsForPage() {
    QFETCH(QString, left);
    QFETCH(QString, top);
    QFETCH(QString, leftOut);
    QFETCH(QString, topOut);
    LayoutFields f;
    f.left = left.toStdString();
    f.top = top.toStdString();
    const LayoutFields out = clampMarginsForPage(kA4HalfInch, f);
    QCOMPARE(QString::fromStdString(out.left), leftOut);
    QCOMPARE(QString::fromStdString(out.top), topOut);
}

void PrintTest::managerMetrics() {
    ScriptedPrintManager m;
    QCOMPARE(m.metrics().paperWidth, 11906);
    QCOMPARE(m.metrics().paperHeight, 16838);
    QCOMPARE(m.leftOffset(), 200);
    QCOMPARE(m.topOffset(), 200);
    QCOMPARE(m.printableWidth(), 11500);
    QCOMPARE(m.printableHeight(), 16440);
    QCOMPARE(m.orientation(), 1);
    m.setOrientation(2);
    QCOMPARE(m.orientation(), 2);
    QCOMPARE(m.paperWidth(), 16838);
    QCOMPARE(m.paperHeight(), 11906);
    QCOMPARE(m.printableWidth(), 16440);
}

void PrintTest::opensOverOwnerAndDoneRestores() {
    DialogHarness h;
    h.settings.write(key::PrintPreviewSize, "7500");
    h.dialog.printSetup(&h.owner, bluePicture(560, 432));
    QVERIFY(h.dialog.isVisible());
    QVERIFY(!h.owner.isEnabled());
    QCOMPARE(h.dialog.windowTitle(), QString("Vokra Velmora Print"));
    QCOMPARE(h.get<QLabel>("labPrinter")->text(), QString("Print to: PDF file"));
    QCOMPARE(h.dialog.widthTwips(), 7500.0);
    QCOMPARE(h.dialog.heightTwips(), 7500.0 - 2430);
    QCOMPARE(h.ui.sounds, std::vector<std::string>{"Maximize"});
    QVERIFY(h.get<QCheckBox>("chkFit")->isChecked());
    QCOMPARE(h.get<QLineEdit>("txtScale")->text(), QString("100"));
    QVERIFY(!h.get<QLineEdit>("txtScale")->isEnabled());
    QCOMPARE(h.dialog.currentLayout().imageWidth, h.manager->printableWidth());
    // The preview shows the picture where it prints, on a sheet of the paper's proportions.
    const QWidget* sheet = h.get<QWidget>("picPreview");
    QVERIFY(qAbs(double(sheet->width()) / sheet->height() - 11906.0 / 16838) < 0.02);
    const QRectF r = h.dialog.previewPictureRect();
    QVERIFY(qAbs(r.width() - sheet->width() * h.dialog.currentLayout().imageWidth / 11906.0) < 1e-6);
    QVERIFY(qAbs(r.left() - 0.14 * 1440 * sheet->width() / 11906.0) < 1e-6);
    const QImage shot = h.get<QWidget>("picPreview")->grab().toImage();
    QVERIFY(isBlue(shot.pixel(r.center().toPoint())));

    h.get<QPushButton>("cmdCancel")->click();
    QVERIFY(!h.dialog.isVisible());
    QVERIFY(h.owner.isEnabled());
    QCOMPARE(h.doneCalls, 1);
    QCOMPARE(h.settings.read(key::PrintPreviewSize), QString("7500"));
    QCOMPARE(h.ui.sounds.back(), std::string("Minimize"));

    // Opened by another window while still open: the first owner is not left disabled.
    h.dialog.printSetup(&h.owner, bluePicture(560, 432));
    QWidget other;
    other.show();
    h.dialog.printSetup(&other, bluePicture(560, 432));
    QVERIFY(h.owner.isEnabled());
    QVERIFY(!other.isEnabled());
    h.dialog.doneClick();
    QVERIFY(other.isEnabled());

    // The state carries over to the next use.
    h.get<QCheckBox>("chkCenter")->setChecked(true);
    h.dialog.printSetup(&h.owner, bluePicture(432, 1000));
    QVERIFY(h.get<QCheckBox>("chkCenter")->isChecked());
    QCOMPARE(h.dialog.currentLayout().imageHeight, h.manager->printableHeight());
}

void PrintTest::resizeClamps_data() {
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::addColumn<double>("widthOut");
    QTest::addColumn<double>("heightOut");
    QTest::newRow("too small") << 4000.0 << 2000.0 << 6060.0 << 3630.0;
    QTest::newRow("narrow and tall") << 5000.0 << 9000.0 << 6060.0 << 3630.0;
    QTest::newRow("wide") << 9000.0 << 3000.0 << 9000.0 << 6570.0;
    QTest::newRow("tall") << 7500.0 << 9900.0 << 7500.0 << 5070.0;
}

void PrintTest::resizeClamps() {
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(double, widthOut);
    QFETCH(double, heightOut);
    DialogHarness h;
    h.dialog.printSetup(&h.owner, bluePicture(560, 432));
    h.dialog.resizeTwips(width, height);
    QCoreApplication::processEvents();
    h.dialog.resizeStep();
    QCOMPARE(h.dialog.width(), qRound(widthOut / 15));
    QCOMPARE(h.dialog.height(), qRound(heightOut / 15));
    QCOMPARE(double(h.dialog.dialogWidth()), widthOut);
    const QWidget* frame = h.get<QWidget>("Picture1");
    QCOMPARE(frame->width(), qRound((widthOut - 3585) / 15));
    QCOMPARE(frame->height(), frame->width());
}

void PrintTest::windowModeShrinks() {
    DialogHarness h;
    h.dialog.printSetup(&h.owner, bluePicture(560, 432));
    h.get<QRadioButton>("optWindow")->click();
    QCOMPARE(h.dialog.widthTwips(), 3425.0);
    QCOMPARE(h.dialog.heightTwips(), 3495.0);
    QVERIFY(h.get<QWidget>("Picture1")->isHidden());
    QVERIFY(!h.get<QLineEdit>("txtScale")->isEnabled());
    QVERIFY(!h.get<QRadioButton>("optLand")->isEnabled());
    h.get<QPushButton>("cmdCancel")->click();
    QCOMPARE(h.settings.read(key::PrintPreviewSize), QString("3425"));

    // Back to "Print Plot": dialogWidth again; a new program run starts in plot mode and enlarges to the minimum.
    h.dialog.printSetup(&h.owner, bluePicture(560, 432));
    h.get<QRadioButton>("optPlot")->click();
    QCOMPARE(h.dialog.widthTwips(), 6060.0);
    QVERIFY(!h.get<QWidget>("Picture1")->isHidden());

    DialogHarness next;
    next.settings.write(key::PrintPreviewSize, "3425");
    next.dialog.printSetup(&next.owner, bluePicture(560, 432));
    QCOMPARE(next.dialog.widthTwips(), 6060.0);
    QCOMPARE(next.dialog.heightTwips(), 3630.0);
}

void PrintTest::spinners() {
    DialogHarness h;
    h.dialog.printSetup(&h.owner, bluePicture(560, 432));
    QLineEdit* scale = h.get<QLineEdit>("txtScale");
    scale->setText("11");
    h.dialog.scaleSpin(-1);  // upper arrow: +1
    QCOMPARE(scale->text(), QString("12"));
    h.dialog.scaleSpin(1);
    h.dialog.scaleSpin(1);
    QCOMPARE(scale->text(), QString("10"));
    h.dialog.scaleSpin(1);
    QCOMPARE(scale->text(), QString("10"));

    QLineEdit* top = h.get<QLineEdit>("txtTop");
    QLineEdit* left = h.get<QLineEdit>("txtLeft");
    top->setText("1.00");
    left->setText("2.00");
    h.get<QCheckBox>("chkFit")->setChecked(false);
    h.dialog.printScale();
    top->setFocus();
    QCoreApplication::processEvents();
    h.dialog.marginSpin(-1);
    QCOMPARE(top->text(), QString("1.01"));
    left->setFocus();
    QCoreApplication::processEvents();
    h.dialog.marginSpin(1);
    QCOMPARE(left->text(), QString("1.99"));
    QCOMPARE(top->text(), QString("1.01"));
}

void PrintTest::delayedLayout() {
    DialogHarness h;
    h.dialog.printSetup(&h.owner, bluePicture(560, 432));
    h.get<QCheckBox>("chkFit")->setChecked(false);
    QTRY_VERIFY_WITH_TIMEOUT(h.get<QLineEdit>("txtScale")->isEnabled(), 30000);
    QLineEdit* scale = h.get<QLineEdit>("txtScale");
    scale->setText("40");
    QCOMPARE(h.dialog.currentLayout().imageWidth, h.manager->printableWidth());  // not yet
    QTRY_COMPARE_WITH_TIMEOUT(h.dialog.currentLayout().imageWidth, qRound(0.4 * h.manager->printableWidth()), 30000);
    // "Center on Page" disables both margins and lays out again a second later.
    h.get<QCheckBox>("chkCenter")->setChecked(true);
    QVERIFY(!h.get<QLineEdit>("txtLeft")->isEnabled());
    QVERIFY(!h.get<QLineEdit>("txtTop")->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(h.dialog.currentLayout().imageLeft,
                              qRound((h.manager->printableWidth() - h.dialog.currentLayout().imageWidth) / 2.0), 30000);
    h.get<QCheckBox>("chkCenter")->setChecked(false);
    QVERIFY(h.get<QLineEdit>("txtLeft")->isEnabled());
}

void PrintTest::printPlotToPdf_data() {
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<bool>("fit");
    QTest::addColumn<bool>("center");
    QTest::addColumn<QString>("scale");
    QTest::addColumn<QSize>("picture");
    QTest::newRow("portrait, fit") << false << true << false << "100" << QSize(560, 432);
    QTest::newRow("portrait, 50 % centred") << false << false << true << "50" << QSize(560, 432);
    QTest::newRow("landscape, fit centred, tall picture") << true << true << true << "100" << QSize(432, 1000);
    QTest::newRow("landscape, 70 %") << true << false << false << "70" << QSize(560, 432);
}

void PrintTest::printPlotToPdf() {
    if (tool("pdfinfo").isEmpty() || tool("pdftoppm").isEmpty()) QSKIP("poppler-utils not installed");
    QFETCH(bool, landscape);
    QFETCH(bool, fit);
    QFETCH(bool, center);
    QFETCH(QString, scale);
    QFETCH(QSize, picture);
    DialogHarness h;
    h.settings.write(key::FastPrint, "0");
    h.dialog.printSetup(&h.owner, bluePicture(picture.width(), picture.height()));
    if (landscape) h.get<QRadioButton>("optLand")->click();
    h.get<QCheckBox>("chkFit")->setChecked(fit);
    h.get<QCheckBox>("chkCenter")->setChecked(center);
    h.get<QLineEdit>("txtScale")->setText(scale);
    h.get<QLineEdit>("txtLeft")->setText("1.5");
    h.get<QLineEdit>("txtTop")->setText("1");
    h.dialog.printScale();
    const PrintLayout layout = h.dialog.currentLayout();

    h.manager->dialogFile = h.dir.filePath("from-dialog.pdf");
    h.chosen = h.dir.filePath("out.prn");
    h.get<QPushButton>("cmdPrint")->click();
    QVERIFY2(h.ui.messages.empty(), h.ui.messages.empty() ? "" : h.ui.messages[0].c_str());
    QCOMPARE(h.manager->fastPrinting(), false);
    QCOMPARE(h.settings.read(key::FastPrint), QString("False"));
    QVERIFY(QFile::exists(h.chosen));
    QCOMPARE(pdfInfo(h.chosen, "Pages"), QString("1"));
    QVERIFY(pdfInfo(h.chosen, "Title").startsWith("Vokra Velmora Page"));
    const QString size = pdfInfo(h.chosen, "Page size");
    QVERIFY2(size.startsWith(landscape ? "842 x 595" : "595 x 842"), qPrintable(size));

    const QImage page = renderPage(h.chosen, h.dir.filePath("page"));
    QVERIFY(!page.isNull());
    const PageMetrics m = h.manager->metrics();
    checkPictureAt(page, QRectF((m.leftOffset + layout.imageLeft) / 20.0, (m.topOffset + layout.imageTop) / 20.0,
                                layout.imageWidth / 20.0, layout.imageHeight / 20.0));
    // The dialog stays open.
    QVERIFY(h.dialog.isVisible());
}

void PrintTest::printWindowToPdf() {
    if (tool("pdfinfo").isEmpty()) QSKIP("poppler-utils not installed");
    DialogHarness h;
    h.dialog.printSetup(&h.owner, bluePicture(560, 432));
    h.get<QRadioButton>("optWindow")->click();
    h.manager->dialogFile = h.dir.filePath("window.pdf");
    h.get<QPushButton>("cmdPrint")->click();
    QVERIFY(h.ui.messages.empty());
    QCOMPARE(pdfInfo(h.manager->dialogFile, "Pages"), QString("1"));
    QCOMPARE(h.settings.read(key::FastPrint), QString("True"));
}

void PrintTest::cancelAndErrors() {
    DialogHarness h;
    h.dialog.printSetup(&h.owner, bluePicture(560, 432));
    // A cancelled print dialog prints nothing and says nothing.
    h.manager->accept = false;
    h.chosen = h.dir.filePath("never.pdf");
    h.dialog.cmdPrintClick();
    QVERIFY(!QFile::exists(h.chosen));
    QVERIFY(h.ui.messages.empty());
    // A cancelled file dialog likewise.
    h.manager->accept = true;
    h.manager->dialogFile = h.dir.filePath("x.pdf");
    h.chosen.clear();
    h.dialog.cmdPrintClick();
    QVERIFY(!QFile::exists(h.manager->dialogFile));
    QVERIFY(h.ui.messages.empty());
    // A file that cannot be written is a printing error.
    h.chosen = h.dir.filePath("no/such/folder/out.pdf");
    h.dialog.cmdPrintClick();
    QCOMPARE(h.ui.messages.size(), size_t(1));
    QVERIFY(h.ui.messages[0].rfind("Printing error: ", 0) == 0);
    // "Print Setup" shows the set-up dialog and lays out again.
    h.get<QPushButton>("cmdPrinter")->click();
    QCOMPARE(h.manager->setups, 1);
}

void PrintTest::printToFileOnAFullDisk_data() {
    QTest::addColumn<bool>("windowMode");
    QTest::newRow("diagram, file dialog") << false;
    QTest::newRow("window, print dialog's file") << true;
}

// Printing to a file on a full disk leaves the old file whole and reports the failure.
void PrintTest::printToFileOnAFullDisk() {
    QFETCH(bool, windowMode);
    test::SmallDisk disk(128);
    if (!disk.mounted()) QSKIP("cannot mount a small tmpfs (needs root)");
    DialogHarness h;
    h.dialog.printSetup(&h.owner, bluePicture(560, 432));
    if (windowMode) h.get<QRadioButton>("optWindow")->click();
    const QByteArray old(20000, 'o');
    QVERIFY(disk.put("out.pdf", old));
    disk.fill();
    h.manager->dialogFile = disk.filePath("out.pdf");
    h.chosen = disk.filePath("out.pdf");
    h.get<QPushButton>("cmdPrint")->click();
    QCOMPARE(h.ui.messages.size(), size_t(1));
    QVERIFY(h.ui.messages[0].rfind("Printing error: ", 0) == 0);
    QVERIFY2(h.ui.messages[0].find("No space left on device") != std::string::npos, h.ui.messages[0].c_str());
    QFile f(disk.filePath("out.pdf"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), old);
}

void PrintTest::storedPreviewSizeIsBounded_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("screenBound");  // else the smallest size
    QTest::newRow("1e6") << "1e6" << true;
    QTest::newRow("2e7") << "2e7" << true;
    QTest::newRow("3e9") << "3e9" << true;
    QTest::newRow("1e38") << "1e38" << true;
    QTest::newRow("negative") << "-5000" << false;
    QTest::newRow("no number") << "big" << false;
}

// A stored width, whatever it is, gives a dialog between its smallest size and what the screen shows.
void PrintTest::storedPreviewSizeIsBounded() {
    QFETCH(QString, stored);
    QFETCH(bool, screenBound);
    DialogHarness h;
    h.settings.write(key::PrintPreviewSize, stored);
    h.dialog.printSetup(&h.owner, bluePicture(560, 432));
    const QRect area = h.owner.screen()->availableGeometry();
    QVERIFY2(h.dialog.width() >= 404 && h.dialog.height() >= 242,
             qPrintable(QString("%1 x %2").arg(h.dialog.width()).arg(h.dialog.height())));
    QVERIFY(h.dialog.width() <= area.width() && h.dialog.height() <= area.height());
    if (screenBound)
        QVERIFY(h.dialog.width() == area.width() || h.dialog.height() == area.height());
    else
        QCOMPARE(h.dialog.width(), 404);
    h.dialog.doneClick();
    QVERIFY(h.owner.isEnabled());
}

QTEST_MAIN(PrintTest)
#include "print_test.moc"
