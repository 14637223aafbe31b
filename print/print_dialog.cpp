#include "print_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QSizeGrip>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cmath>

#include "display_format.h"
#include "print_texts.h"

namespace velmora {

namespace {

constexpr double kTwipsPerPixel = 15.0;
constexpr double kMinWidth = 6060;
constexpr double kMinHeight = 3630;
constexpr double kHeightLess = 2430;   // height = width - 2430
constexpr double kControlsWidth = 3585;  // the preview frame is the rest of the width, and square
constexpr double kWindowModeWidth = 3425;
constexpr double kWindowModeHeight = 3495;
constexpr int kFrameLeftPx = 230;
constexpr int kFrameTopPx = 40;

int px(double twips) { return static_cast<int>(std::lround(twips / kTwipsPerPixel)); }

QString qs(const std::string& s) { return QString::fromStdString(s); }

// A flag as the settings hold it: "True"/"False", or a number (non-zero is on).
bool readFlag(const QString& text) {
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return false;
    return NumberFromText(t.toStdString()) != 0;
}

QIcon printerIcon() {
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x30, 0x30, 0x30), 1.2));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(7, 2.5, 10, 7));  // paper in
    p.setBrush(QColor(0x9a, 0xa4, 0xb0));
    p.drawRoundedRect(QRectF(2.5, 8.5, 19, 9), 1.5, 1.5);  // body
    p.setBrush(Qt::white);
    p.drawRect(QRectF(6.5, 14.5, 11, 7));  // paper out
    p.setPen(QColor(0x40, 0xb0, 0x40));
    p.drawPoint(QPointF(18.5, 11));
    return QIcon(pm);
}

}  // namespace

// picPreview: the white sheet with the picture where it will print.
class PrintPreview : public QWidget {
public:
    explicit PrintPreview(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("picPreview"));
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    const PrintPicture* picture = nullptr;
    QRectF rect;
    bool showPicture = false;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(QWidget::rect(), Qt::white);
        if (showPicture && picture && !picture->isNull() && rect.isValid()) {
            p.save();
            p.setClipRect(QWidget::rect());
            p.setRenderHint(QPainter::SmoothPixmapTransform, true);
            picture->paint(p, rect);
            p.restore();
        }
        p.setPen(QColor(0x80, 0x80, 0x80));
        p.drawRect(QWidget::rect().adjusted(0, 0, -1, -1));
    }
};

PrintDialog::PrintDialog(SettingsStore& settings, Interaction& ui, NumberLocale locale,
                         std::unique_ptr<PrintManager> manager)
    : QWidget(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint), settings_(settings), ui_(ui),
      locale_(locale), manager_(manager ? std::move(manager) : std::make_unique<PrintManager>()) {
    setObjectName(QStringLiteral("frmPrint"));
    setWindowTitle(QString::fromUtf8(kAppTitle) + print_text::kTitleSuffix);
    // Laid out in fixed pixels for the usual 9-point sans-serif face of a Debian desktop (DejaVu Sans), named
    // here: where the desktop's sans-serif is another face (Noto Sans, taller), the captions would be
    // clipped.
    QFont face(QStringLiteral("DejaVu Sans"));
    face.setStyleHint(QFont::SansSerif);
    face.setPointSizeF(9);
    setFont(face);

    image1_ = new QLabel(this);
    image1_->setObjectName(QStringLiteral("Image1"));
    image1_->setGeometry(6, 4, 32, 32);
    labPrinter_ = new QLabel(print_text::kPrintTo, this);
    labPrinter_->setObjectName(QStringLiteral("labPrinter"));
    labPrinter_->setGeometry(44, 4, 180, 32);
    labPrinter_->setWordWrap(true);

    auto* modeBox = new QWidget(this);
    modeBox->setGeometry(4, 38, 220, 24);
    optPlot_ = new QRadioButton(print_text::kPrintPlot, modeBox);
    optPlot_->setObjectName(QStringLiteral("optPlot"));
    optPlot_->setToolTip(print_text::kPrintPlotTip);
    optPlot_->setGeometry(4, 2, 100, 20);
    optPlot_->setChecked(true);
    optWindow_ = new QRadioButton(print_text::kPrintWindow, modeBox);
    optWindow_->setObjectName(QStringLiteral("optWindow"));
    optWindow_->setToolTip(print_text::kPrintWindowTip);
    optWindow_->setGeometry(108, 2, 112, 20);

    fraOrientation_ = new QFrame(this);
    fraOrientation_->setObjectName(QStringLiteral("fraOrientation"));
    fraOrientation_->setFrameShape(QFrame::StyledPanel);
    fraOrientation_->setToolTip(print_text::kOrientationTip);
    fraOrientation_->setGeometry(4, 64, 220, 28);
    optPort_ = new QRadioButton(print_text::kPortrait, fraOrientation_);
    optPort_->setObjectName(QStringLiteral("optPort"));
    optPort_->setGeometry(4, 4, 100, 20);
    optPort_->setChecked(true);
    optLand_ = new QRadioButton(print_text::kLandscape, fraOrientation_);
    optLand_->setObjectName(QStringLiteral("optLand"));
    optLand_->setGeometry(108, 4, 108, 20);

    fraScale_ = new QGroupBox(print_text::kScaleFrame, this);
    fraScale_->setObjectName(QStringLiteral("fraScale"));
    fraScale_->setToolTip(print_text::kScaleTip);
    fraScale_->setGeometry(4, 96, 93, 104);
    txtScale_ = new QLineEdit(QStringLiteral("100"), fraScale_);
    txtScale_->setObjectName(QStringLiteral("txtScale"));
    txtScale_->setGeometry(8, 26, 50, 24);
    vScroll1_ = new QScrollBar(Qt::Vertical, fraScale_);
    vScroll1_->setObjectName(QStringLiteral("VScroll1"));
    vScroll1_->setRange(-1, 1);
    vScroll1_->setValue(0);
    vScroll1_->setGeometry(62, 22, 16, 32);
    chkFit_ = new QCheckBox(print_text::kFitToPage, fraScale_);
    chkFit_->setObjectName(QStringLiteral("chkFit"));
    chkFit_->setChecked(true);
    chkFit_->setGeometry(4, 66, 88, 22);

    fraMargins_ = new QGroupBox(print_text::kMarginsFrame, this);
    fraMargins_->setObjectName(QStringLiteral("fraMargins"));
    fraMargins_->setToolTip(print_text::kMarginsTip);
    fraMargins_->setGeometry(99, 96, 125, 104);
    auto* labTop = new QLabel(print_text::kTop, fraMargins_);
    labTop->setGeometry(6, 22, 34, 22);
    txtTop_ = new QLineEdit(fraMargins_);
    txtTop_->setObjectName(QStringLiteral("txtTop"));
    txtTop_->setGeometry(40, 20, 52, 24);
    auto* labLeft = new QLabel(print_text::kLeft, fraMargins_);
    labLeft->setGeometry(6, 48, 34, 22);
    txtLeft_ = new QLineEdit(fraMargins_);
    txtLeft_->setObjectName(QStringLiteral("txtLeft"));
    txtLeft_->setGeometry(40, 46, 52, 24);
    vScroll2_ = new QScrollBar(Qt::Vertical, fraMargins_);
    vScroll2_->setObjectName(QStringLiteral("VScroll2"));
    vScroll2_->setRange(-1, 1);
    vScroll2_->setValue(0);
    vScroll2_->setGeometry(98, 28, 16, 34);
    chkCenter_ = new QCheckBox(print_text::kCenterOnPage, fraMargins_);
    chkCenter_->setObjectName(QStringLiteral("chkCenter"));
    chkCenter_->setGeometry(6, 76, 118, 22);

    cmdPrinter_ = new QPushButton(print_text::kPrintSetup, this);
    cmdPrinter_->setObjectName(QStringLiteral("cmdPrinter"));
    cmdPrinter_->setToolTip(print_text::kPrintSetupTip);
    cmdPrinter_->setGeometry(4, 204, 86, 26);
    cmdPrint_ = new QPushButton(this);
    cmdPrint_->setObjectName(QStringLiteral("cmdPrint"));
    cmdPrint_->setToolTip(print_text::kPrintTip);
    cmdPrint_->setIcon(printerIcon());
    cmdPrint_->setIconSize(QSize(24, 24));
    cmdPrint_->setGeometry(94, 202, 44, 30);
    cmdPrint_->setDefault(true);
    cmdCancel_ = new QPushButton(print_text::kDone, this);
    cmdCancel_->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel_->setToolTip(print_text::kDoneTip);
    cmdCancel_->setGeometry(142, 204, 82, 26);

    label3_ = new QLabel(print_text::kPreview, this);
    label3_->setObjectName(QStringLiteral("Label3"));
    label3_->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    label4_ = new QLabel(print_text::kDragCorner, this);
    label4_->setObjectName(QStringLiteral("Label4"));
    label4_->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    picture1_ = new QFrame(this);
    picture1_->setObjectName(QStringLiteral("Picture1"));
    picture1_->setFrameShape(QFrame::Panel);
    picture1_->setFrameShadow(QFrame::Sunken);
    picture1_->setAutoFillBackground(true);
    QPalette pal = picture1_->palette();
    pal.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
    picture1_->setPalette(pal);
    picPreview_ = new PrintPreview(picture1_);
    sizeGrip_ = new QSizeGrip(this);
    sizeGrip_->resize(sizeGrip_->sizeHint());
    picPreview_->picture = &picture_;

    timer1_ = new QTimer(this);
    timer1_->setObjectName(QStringLiteral("Timer1"));
    timer1_->setInterval(1000);
    timer1_->setSingleShot(false);

    connect(optPlot_, &QRadioButton::clicked, this, [this] { pageSetup(); });
    connect(optWindow_, &QRadioButton::clicked, this, [this] { pageSetup(); });
    connect(optPort_, &QRadioButton::clicked, this, [this] {
        manager_->setOrientation(1);
        pageSetup();
    });
    connect(optLand_, &QRadioButton::clicked, this, [this] {
        manager_->setOrientation(2);
        pageSetup();
    });
    connect(chkFit_, &QCheckBox::toggled, this, [this] { armTimer(); });
    connect(chkCenter_, &QCheckBox::toggled, this, [this] { centerClick(); });
    for (QLineEdit* field : {txtScale_, txtTop_, txtLeft_}) {
        connect(field, &QLineEdit::textChanged, this, [this] {
            if (layoutReady_) armTimer();
        });
        field->installEventFilter(this);
    }
    connect(vScroll1_, &QScrollBar::valueChanged, this, [this](int v) { scaleSpin(v); });
    connect(vScroll2_, &QScrollBar::valueChanged, this, [this](int v) { marginSpin(v); });
    connect(cmdPrinter_, &QPushButton::clicked, this, [this] { cmdPrinterClick(); });
    connect(cmdPrint_, &QPushButton::clicked, this, [this] { cmdPrintClick(); });
    connect(cmdCancel_, &QPushButton::clicked, this, [this] { doneClick(); });
    connect(timer1_, &QTimer::timeout, this, [this] {
        timer1_->stop();
        printScale();
    });
}

PrintDialog::~PrintDialog() = default;

bool PrintDialog::plotMode() const { return optPlot_->isChecked(); }

std::string PrintDialog::text(QLineEdit* field) const { return field->text().toStdString(); }

void PrintDialog::setTextQuiet(QLineEdit* field, const QString& t) {
    if (field->text() != t) field->setText(t);
}

LayoutFields PrintDialog::fields() const {
    LayoutFields f;
    f.scale = text(txtScale_);
    f.left = text(txtLeft_);
    f.top = text(txtTop_);
    f.fitToPage = chkFit_->isChecked();
    f.centerOnPage = chkCenter_->isChecked();
    return f;
}

// Sizes are kept in twips as set while the window still has the pixel size they gave, so that a width of 3425
// twips reads back as 3425 and not as 228 pixels of 15.
double PrintDialog::widthTwips() const {
    return px(requestedWidth_) == width() ? requestedWidth_ : width() * kTwipsPerPixel;
}
double PrintDialog::heightTwips() const {
    return px(requestedHeight_) == height() ? requestedHeight_ : height() * kTwipsPerPixel;
}
void PrintDialog::resizeTwips(double w, double h) {
    requestedWidth_ = w;
    requestedHeight_ = h;
    resize(px(w), px(h));
}

// The stored width is a number as typed in the preferences or in the settings file. Taken as it is, a huge
// one sized the dialog beyond any screen (gigabytes of backing store, or a crash in painting) and one beyond
// the pixel range gave a 0 x 0 dialog. It is bounded as resizing the dialog would bound it: at least the
// smallest width, at most what the available screen area shows in both directions (the height follows the
// width).
float PrintDialog::boundedPreviewWidth(double stored) const {
    double most = kMinWidth;
    const QScreen* screen = owner_ ? owner_->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        most = std::min(area.width() * kTwipsPerPixel, area.height() * kTwipsPerPixel + kHeightLess);
    }
    if (!(stored >= kMinWidth)) return static_cast<float>(kMinWidth);  // also a value that is no number
    return static_cast<float>(std::max(kMinWidth, std::min(stored, most)));
}

void PrintDialog::load() {
    loaded_ = true;
    dialogWidth_ = boundedPreviewWidth(
        NumberFromText(settings_.read(key::PrintPreviewSize, QStringLiteral("6060")).toStdString(), locale_));
    const double w = dialogWidth_;
    const double h = static_cast<double>(dialogWidth_) - kHeightLess;
    resizeTwips(w, h);
    if (owner_) {
        const QRect o = owner_->frameGeometry();
        move(o.left() + (o.width() - px(w)) / 2, o.top() + (o.height() - px(h)) / 2);
    }
}

void PrintDialog::printSetup(QWidget* owner, PrintPicture picture) {
    // A window that opened the dialog before and was never given "Done" would otherwise stay disabled for good.
    if (owner_ && owner_ != owner && isVisible()) owner_->setEnabled(true);
    owner_ = owner;
    picture_ = std::move(picture);
    if (!loaded_) load();
    setWindowTitle(QString::fromUtf8(kAppTitle) + print_text::kTitleSuffix);
    if (owner) {
        setWindowIcon(owner->windowIcon());
        image1_->setPixmap(owner->windowIcon().pixmap(32, 32));
    }
    if (ui_.waveOutputDevices() > 0) ui_.playSound("Maximize");
    pageSetup();
    show();
    // Kept above the window it prints, without being its child (the dialog outlives any one owner).
    if (owner && windowHandle() && owner->window()->windowHandle())
        windowHandle()->setTransientParent(owner->window()->windowHandle());
    raise();
    activateWindow();
    QApplication::processEvents();
    if (owner) owner->setEnabled(false);
}

void PrintDialog::pageSetup() {
    labPrinter_->setText(print_text::kPrintTo + manager_->printerName());
    page_ = manager_->metrics();
    const bool wasReady = layoutReady_;
    layoutReady_ = false;
    const LayoutFields f = clampMarginsForPage(page_, fields(), locale_);
    setTextQuiet(txtLeft_, qs(f.left));
    setTextQuiet(txtTop_, qs(f.top));
    layoutReady_ = wasReady;
    const bool portrait = manager_->orientation() == 1;
    optPort_->setChecked(portrait);
    optLand_->setChecked(!portrait);

    const bool plot = plotMode();
    for (QWidget* w : std::initializer_list<QWidget*>{fraOrientation_, fraScale_, fraMargins_, optPort_, optLand_,
                                                      txtScale_, vScroll1_, chkFit_, txtTop_, txtLeft_, vScroll2_,
                                                      chkCenter_})
        w->setEnabled(plot);
    picture1_->setVisible(plot);
    sizeGrip_->setVisible(plot);
    label3_->setVisible(plot);
    label4_->setVisible(plot);
    picPreview_->showPicture = plot;
    if (plot) {
        resizeTwips(dialogWidth_, static_cast<double>(dialogWidth_) - kHeightLess);
        resizeStep();
        printScale();
    } else {
        resizeTwips(kWindowModeWidth, kWindowModeHeight);
    }
}

void PrintDialog::placePreviewBox() {
    const double frame = widthTwips() - kControlsWidth;
    const double pageW = page_.pageWidthIn();
    const double pageH = page_.pageHeightIn();
    if (pageW <= 0 || pageH <= 0) return;
    double w, h, left, top;
    if (manager_->orientation() == 2) {
        w = frame - 200;
        h = w * pageH / pageW;
        left = (frame - w) / 2 - 20;
        top = (frame - h) / 2;
    } else {
        h = frame - 200;
        w = h * pageW / pageH;
        left = (frame - w) / 2;
        top = (frame - h) / 2 - 20;
    }
    picPreview_->setGeometry(px(left), px(top), std::max(1, px(w)), std::max(1, px(h)));
}

void PrintDialog::resizeStep() {
    if (picture1_->isHidden()) return;
    double w = std::max(widthTwips(), kMinWidth);
    double h = std::max(heightTwips(), kMinHeight);
    h = w - kHeightLess;
    if (px(w) != width() || px(h) != height()) {
        const bool was = resizing_;
        resizing_ = true;
        resizeTwips(w, h);
        resizing_ = was;
    }
    const int frame = px(w - kControlsWidth);
    picture1_->setGeometry(kFrameLeftPx, kFrameTopPx, frame, frame);
    label3_->setGeometry(kFrameLeftPx, 4, frame, 16);
    label4_->setGeometry(kFrameLeftPx, 20, frame, 16);
    placePreviewBox();
    sizeGrip_->move(width() - sizeGrip_->width(), height() - sizeGrip_->height());
    printScale();
    dialogWidth_ = static_cast<float>(widthTwips());
}

void PrintDialog::printScale() {
    layoutReady_ = false;
    page_ = manager_->metrics();
    const std::optional<PrintLayout> result =
        PrintScale(page_, picture_.size.width(), picture_.size.height(), fields(), locale_);
    if (result && page_.printableWidth > 0 && page_.printableHeight > 0 && !picture_.isNull()) {
        layout_ = *result;
        setTextQuiet(txtLeft_, qs(layout_.fields.left));
        setTextQuiet(txtTop_, qs(layout_.fields.top));
        setTextQuiet(txtScale_, qs(layout_.fields.scale));
        if (plotMode()) {
            txtScale_->setEnabled(layout_.scaleEnabled);
            vScroll1_->setEnabled(layout_.scaleEnabled);
            txtLeft_->setEnabled(layout_.leftEnabled);
            txtTop_->setEnabled(layout_.topEnabled);
        }
    }
    QApplication::processEvents();
    if (plotMode()) drawPreview();
    layoutReady_ = true;
}

void PrintDialog::drawPreview() {
    const double paperW = page_.paperWidth;
    const double paperH = page_.paperHeight;
    if (paperW <= 0 || paperH <= 0) return;
    const double pw = picPreview_->width();
    const double ph = picPreview_->height();
    const double left = NumberFromText(text(txtLeft_), locale_);
    const double top = NumberFromText(text(txtTop_), locale_);
    previewRect_ = QRectF(left * 1440 * pw / paperW, top * 1440 * ph / paperH, pw * layout_.imageWidth / paperW,
                          ph * layout_.imageHeight / paperH);
    picPreview_->rect = previewRect_;
    picPreview_->update();
    QApplication::processEvents();
}

void PrintDialog::armTimer() { timer1_->start(); }

void PrintDialog::centerClick() {
    if (chkCenter_->isChecked()) {
        txtLeft_->setEnabled(false);
        txtTop_->setEnabled(false);
    } else if (!chkFit_->isChecked()) {
        txtLeft_->setEnabled(true);
        txtTop_->setEnabled(true);
    }
    armTimer();
}

void PrintDialog::scaleSpin(int position) {
    double scale = NumberFromText(text(txtScale_), locale_) - position;
    if (scale < 10) scale = 10;
    txtScale_->setText(qs(format(scale, Fmt::Whole, locale_)));
    QApplication::processEvents();
    if (position != 0) QTimer::singleShot(100, this, [this] { vScroll1_->setValue(0); });
}

void PrintDialog::marginSpin(int position) {
    QLineEdit* field = spinTargetTop_ ? txtTop_ : txtLeft_;
    const double value = NumberFromText(text(field), locale_) - position / 100.0;
    field->setText(qs(format(value, Fmt::Fixed2, locale_)));
    QApplication::processEvents();
    if (position != 0) QTimer::singleShot(100, this, [this] { vScroll2_->setValue(0); });
}

bool PrintDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        if (watched == txtTop_) spinTargetTop_ = true;
        if (watched == txtLeft_) spinTargetTop_ = false;
        if (auto* field = qobject_cast<QLineEdit*>(watched))
            QTimer::singleShot(0, field, [field] { field->selectAll(); });
    }
    return QWidget::eventFilter(watched, event);
}

void PrintDialog::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (resizing_) return;
    resizing_ = true;
    resizeStep();
    resizing_ = false;
}

void PrintDialog::cmdPrinterClick() {
    manager_->showDialog(QStringLiteral("Setup"), this);
    pageSetup();
}

void PrintDialog::cmdPrintClick() {
    const auto fail = [this](const QString& why) {
        ui_.tell(std::string(print_text::kPrintingError) + why.toStdString(), MsgIcon::Exclamation);
    };
    manager_->setFastPrinting(readFlag(settings_.read(key::FastPrint, QStringLiteral("True"))));
    manager_->showDialog(QString(), this);
    if (!manager_->accepted()) return;
    pageSetup();
    settings_.writeFlag(key::FastPrint, manager_->fastPrinting());
    const QString title = QString::fromUtf8(kAppTitle) + print_text::kDocumentSuffix;

    if (!plotMode()) {
        if (!manager_->printWindow(owner_, title)) fail(manager_->lastError());
        return;
    }
    QString fileName;
    if (manager_->printToFile()) {
        const QString suggested = manager_->dialogFileName();
        if (chooseFile) {
            fileName = chooseFile(this, suggested);
        } else {
            QString selected = print_text::kPdfFilter;
            fileName = QFileDialog::getSaveFileName(this, print_text::kPrintToFileTitle, suggested,
                                                    print_text::kPdfFilter + QStringLiteral(";;") +
                                                        print_text::kPrnFilter,
                                                    &selected);
            if (!fileName.isEmpty() && QFileInfo(fileName).suffix().isEmpty())
                fileName += selected == print_text::kPrnFilter ? QStringLiteral(".prn") : QStringLiteral(".pdf");
        }
        if (fileName.isEmpty()) return;
    }
    const int copies = fileName.isEmpty() ? manager_->copies() : 1;
    bool ok = manager_->startDocument(title, fileName);
    for (int c = 1; ok && c <= copies; ++c) {
        ok = manager_->startPage() &&
             manager_->printPicture(picture_, layout_.imageLeft, layout_.imageTop, layout_.imageWidth,
                                    layout_.imageHeight) &&
             manager_->endPage();
    }
    const bool ended = manager_->endDocument();
    if (!ok || !ended) fail(manager_->lastError());
}

void PrintDialog::doneClick() {
    if (ui_.waveOutputDevices() > 0) ui_.playSound("Minimize");
    settings_.writeNumber(key::PrintPreviewSize, static_cast<float>(widthTwips()));
    timer1_->stop();
    hide();
    if (owner_) {
        owner_->setEnabled(true);
        owner_->activateWindow();
        owner_->setFocus();
    }
    if (onDone) onDone();
}

}  // namespace velmora
