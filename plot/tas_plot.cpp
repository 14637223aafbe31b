#include "tas_plot.h"

#include <cctype>

#include <QBuffer>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QCoreApplication>
#include <QDir>
#include <QFontMetricsF>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLocale>
#include <QMenu>
#include <QKeySequence>
#include <QPainter>
#include <QPdfWriter>
#include <QProgressDialog>
#include <QRubberBand>
#include <QWheelEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QActionGroup>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QTableWidget>
#include <QClipboard>
#include <QGuiApplication>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <thread>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#ifdef VELMORA_HAVE_SVG
#include <QSvgGenerator>
#endif

#include "atomic_file.h"
#include "csv_reader.h"
#include "diagram_painter.h"
#include "svg_text.h"
#include "table_texts.h"
#include "tas_layer.h"
#include "tas_texts.h"

namespace velmora {

namespace {

int layoutIndex(TasLayout layout) {
    return layout == TasLayout::Cox ? 1 : 0;
}

// A number rounded to a whole one, halves to the even neighbour; values beyond a 16-bit count give a number
// no range accepts.
int roundHalfEven(float v) {
    const double r = std::nearbyint(static_cast<double>(v));
    if (!(std::fabs(r) <= 32767.0)) return -1;
    return static_cast<int>(r);
}

std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

void processPendingEvents() {
    QCoreApplication::processEvents();
}

// Holds the picture in the middle of whatever room the window gives it, in the picture's proportions, so that
// the diagram grows with the window and is never stretched.
class PictureFrame : public QWidget {
public:
    explicit PictureFrame(QWidget* parent) : QWidget(parent) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
    void setPicture(QWidget* picture) { picture_ = picture; }
    QSize sizeHint() const override { return {kTasPictureWidth, kTasPictureHeight}; }
    QSize minimumSizeHint() const override { return {kTasPictureWidth / 2, kTasPictureHeight / 2}; }

protected:
    void resizeEvent(QResizeEvent*) override {
        if (!picture_) return;
        const int w = std::min(width(), height() * kTasPictureWidth / kTasPictureHeight);
        const int h = w * kTasPictureHeight / kTasPictureWidth;
        picture_->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
    }

private:
    QWidget* picture_ = nullptr;
};

// A file that is not text, by the data-set reader's own rule, so that the window refuses it in the same words
// as every other front end.
bool binaryFile(std::FILE* in) {
    bool notText = false;
    try {
        dataset::CsvReader reader(in, {}, ',');
        std::vector<std::string> cells;
        reader.next(cells);
    } catch (const dataset::NotTextError&) {
        notText = true;
    } catch (const dataset::CsvError&) {
    }
    std::rewind(in);
    return notText;
}

void giveMemoryBack() {
#ifdef __GLIBC__
    // A set freed in pieces of a worker thread's arena stays with the process unless the allocator is asked.
    malloc_trim(0);
#endif
}

}  // namespace

// What the worker thread and the window share: the worker writes the counts as it goes and the result once,
// then sets `done`; the window reads the result only after that. Either may outlive the other.
struct DataSetJob {
    std::atomic<long> rows{0};
    std::atomic<long long> bytes{0};
    std::atomic<bool> cancel{false};
    std::atomic<bool> done{false};
    std::shared_ptr<TasDataSet> set;
    std::string error;       // empty: read
    bool noOxides = false;   // the file has no oxide column
    bool cancelled = false;  // stopped by Cancel
};

QString imageStartFolder(const QString& dataFolder) {
    if (!dataFolder.isEmpty() && QFileInfo(dataFolder).isDir()) return QDir::cleanPath(dataFolder);
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty() && QFileInfo(pictures).isDir()) return pictures;
    return QDir::homePath();
}

ClearRequest parseClearAnswer(const std::string& answer, int count, const NumberLocale& locale) {
    if (answer.empty()) return {};
    if (lower(answer) == "all") return {ClearRequest::All, 0};
    const float k = NumberFromText(answer, locale);
    if (k >= 1 && k <= static_cast<float>(count) && std::floor(k) == k)
        return {ClearRequest::One, static_cast<int>(k)};
    return {};
}

ColorRange parseColorRange(const std::string& answer, const NumberLocale& locale) {
    const std::string low = lower(answer);
    std::size_t cut = std::string::npos;
    std::size_t sepLength = 0;
    for (std::size_t i = 0; i < low.size(); ++i) {
        if (low[i] == '-') {
            cut = i;
            sepLength = 1;
            break;
        }
        if (low.compare(i, 2, "to") == 0) {
            cut = i;
            sepLength = 2;
            break;
        }
    }
    ColorRange r;
    if (cut == std::string::npos) {
        r.start = roundHalfEven(NumberFromText(answer, locale));
        r.end = r.start;
    } else {
        r.start = roundHalfEven(NumberFromText(answer.substr(0, cut), locale));
        r.end = roundHalfEven(NumberFromText(answer.substr(cut + sepLength), locale));
    }
    if (r.start == 0 && r.end > 0) r.start = r.end;
    return r;
}

// ---------------------------------------------------------------------------------------------------------------

TasPicture::TasPicture(TasLayout layout, QWidget* parent) : QWidget(parent), layout_(layout) {
    setObjectName(QStringLiteral("Picture1"));
    resize(kTasPictureWidth, kTasPictureHeight);
    setMinimumSize(kTasPictureWidth / 2, kTasPictureHeight / 2);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TasPicture::wipe() {
    marks_.clear();
    update();
}

void TasPicture::addMark(const TasMark& mark) {
    // A dot drawn where a dot with the same number already is covers that one whole, so the older is
    // forgotten: every reopening of the window draws all analyses again, and neither the list nor a repaint
    // may grow with that.
    std::erase_if(marks_, [&mark](const TasMark& m) {
        return m.pos == mark.pos && m.label == mark.label && m.labelDx == mark.labelDx;
    });
    marks_.push_back(mark);
    update();
}

void TasPicture::render(QPainter& painter, const QRectF& rect) const {
    draw(painter, rect, layout_, dataSet_.get(), marks_);
}

PrintPicture TasPicture::snapshot() const {
    PrintPicture p;
    p.size = QSizeF(kTasPictureWidth, kTasPictureHeight);
    p.paint = [layout = layout_, set = dataSet_, marks = marks_](QPainter& painter, const QRectF& rect) {
        draw(painter, rect, layout, set.get(), marks);
    };
    return p;
}

QImage TasPicture::toImage(qreal scale) const {
    QImage image(QSize(qRound(kTasPictureWidth * scale), qRound(kTasPictureHeight * scale)),
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    render(painter, QRectF(QPointF(0, 0), QSizeF(image.size())));
    return image;
}

LayerFrame TasPicture::layerFrame() const {
    return dataSet_ ? velmora::layerFrame(layout_, *dataSet_) : tasLayerFrame(layout_);
}

const Diagram* TasPicture::diagram() const {
    return dataSet_ ? dataSet_->diagram : nullptr;
}

QRectF TasPicture::pictureRect() const {
    const double s = width() / view_.width();
    return QRectF(-view_.topLeft() * s, QSizeF(kTasPictureWidth * s, kTasPictureHeight * s));
}

QPointF TasPicture::toWidget(const QPointF& p) const {
    const QRectF r = pictureRect();
    return r.topLeft() + p * (r.width() / kTasPictureWidth);
}

QPointF TasPicture::toPicture(const QPointF& w) const {
    const QRectF r = pictureRect();
    return (w - r.topLeft()) * (kTasPictureWidth / r.width());
}

void TasPicture::setView(const QRectF& area) {
    const QRectF whole = wholePicture();
    QRectF v = area.normalized();
    if (!dataSet_ || v.isEmpty()) v = whole;
    // The picture's proportions, at most the whole picture, at least a 64th of it.
    const double aspect = double(kTasPictureHeight) / kTasPictureWidth;
    double w = std::clamp(std::max(v.width(), v.height() / aspect), whole.width() / 64, whole.width());
    const QPointF c = v.center();
    v = QRectF(c.x() - w / 2, c.y() - w * aspect / 2, w, w * aspect);
    v.moveLeft(std::clamp(v.left(), 0.0, whole.width() - v.width()));
    v.moveTop(std::clamp(v.top(), 0.0, whole.height() - v.height()));
    if (std::fabs(v.width() - whole.width()) < 1e-9) v = whole;
    if (v == view_) return;
    view_ = v;
    diagram_ = QPixmap();
    update();
    if (viewChanged) viewChanged();
}

void TasPicture::paintEvent(QPaintEvent*) {
    const qreal dpr = devicePixelRatioF();
    const QRectF rect = pictureRect();
    const LayerFrame frame = layerFrame();
    // Markers and dots keep their size on screen when zoomed: they grow with the window, not the view.
    const double zoom = kTasPictureWidth / view_.width();
    if (diagram_.isNull() || !qFuzzyCompare(diagram_.devicePixelRatio(), dpr) ||
        diagram_.size() != QSize(qRound(width() * dpr), qRound(height() * dpr))) {
        diagram_ = QPixmap(QSize(qRound(width() * dpr), qRound(height() * dpr)));
        diagram_.setDevicePixelRatio(dpr);
        diagram_.fill(Qt::white);
        QPainter p(&diagram_);
        p.setClipRect(QRectF(0, 0, width(), height()));
        frame.drawDiagram(p, rect, 1.0 / zoom);
        if (dataSet_) {
            TasLayerOptions points = kWindowLayer;
            points.legend = false;
            std::size_t inside = 0;
            for (const TasDataGroup& g : dataSet_->groups)
                for (const TasXY& xy : g.points) inside += frame.inside(xy) ? 1 : 0;
            points.markerSize = defaultMarkerSize(inside) / zoom;
            points.detail = 1.0 / zoom;
            drawDataSet(p, rect, frame, *dataSet_, points);
        }
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, diagram_);
    const double k = width() / double(kTasPictureWidth);  // the window's own scale
    // The numbered analyses are TAS points: a data set on another diagram shows without them.
    const bool tas = diagram() == nullptr;
    if (tas) {
        std::vector<TasMark> marks = marks_;
        for (TasMark& m : marks) m.pos = toWidget(m.pos) / k;
        drawMarks(painter, QRectF(0, 0, width(), height()), marks);
    }
    if (zoomed()) drawViewScales(painter);
    // The window's picture has no caption: a described diagram's citation stands under its frame. A zoomed view
    // has its own scales there, and the window's title names the diagram.
    if (!tas && !zoomed()) drawPictureCitation(painter, QRectF(0, 0, width(), height()), frame.citation);
    if (dataSet_) {
        std::vector<QPointF> dots;
        if (tas)
            for (const TasMark& m : marks_) dots.push_back(m.pos);
        // Clear of the view's own scales when zoomed.
        drawLayerLegend(painter, QRectF(0, 0, width(), height()), view_, frame, *dataSet_, dots,
                        zoomed() ? QMarginsF(34, 22, 0, 30) : QMarginsF());
    }
    if (!highlight_.empty()) {
        // A ring around each selected point, in a colour none of the groups takes.
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(0xff, 0x00, 0xc8), 2));
        painter.setBrush(Qt::NoBrush);
        const double ring = std::max(5.0, 7.0 * k);
        for (const TasXY& p : highlight_) {
            if (!frame.inside(p)) continue;
            const QPointF at = toWidget(frame.toPicture(p));
            painter.drawEllipse(at, ring, ring);
        }
    }
}

void TasPicture::setHighlight(std::vector<TasXY> points) {
    highlight_ = std::move(points);
    update();
}

void TasPicture::drawViewScales(QPainter& painter) const {
    // A zoomed view has lost the diagram's axes: its own scales run along its lower and left edges, with
    // round steps for the range shown. A triangle has no such scales: its grid stays in view.
    const Diagram* d = diagram();
    if (d && d->frame == DiagramFrame::Ternary) return;
    const LayerFrame frame = layerFrame();
    const QPointF o = frame.toPicture({0, 0});
    const QPointF u = frame.toPicture({1, 1}) - o;
    const QPointF a = toPicture(QPointF(0, height())), b = toPicture(QPointF(width(), 0));
    const double si0 = (a.x() - o.x()) / u.x(), si1 = (b.x() - o.x()) / u.x();
    const double alk0 = (a.y() - o.y()) / u.y(), alk1 = (b.y() - o.y()) / u.y();
    auto step = [](double range) {
        for (double s : {0.05, 0.1, 0.2, 0.5, 1.0, 2.0, 4.0, 5.0, 10.0})
            if (range / s <= 8) return s;
        // The wide axes of the cation diagrams: a power of ten.
        return std::max(20.0, std::pow(10.0, std::ceil(std::log10(range / 8))));
    };
    const double k = width() / double(kTasPictureWidth);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    QFont font = tasPictureFont(painter, 10 * k, false);
    painter.setFont(font);
    const QFontMetricsF fm(font, painter.device());
    auto label = [&](const QPointF& at, const QString& text, bool centred) {
        const double w = fm.horizontalAdvance(text);
        const QRectF box(centred ? at.x() - w / 2 - 2 : at.x(), at.y() - fm.ascent() - 1, w + 4, fm.height() + 2);
        painter.fillRect(box, QColor(255, 255, 255, 220));
        painter.setPen(Qt::black);
        painter.drawText(QPointF(box.left() + 2, at.y()), text);
    };
    const double sStep = step(si1 - si0);
    for (double v = std::ceil(si0 / sStep) * sStep; v <= si1; v += sStep) {
        const double x = toWidget(o + QPointF(u.x() * v, 0)).x();
        painter.setPen(QPen(Qt::black, k));
        painter.drawLine(QPointF(x, height()), QPointF(x, height() - 6 * k));
        label(QPointF(x, height() - 8 * k), QLocale().toString(v, 'g', 4), true);
    }
    const double aStep = step(alk1 - alk0);
    for (double v = std::ceil(alk0 / aStep) * aStep; v <= alk1; v += aStep) {
        const double y = toWidget(o + QPointF(0, u.y() * v)).y();
        painter.setPen(QPen(Qt::black, k));
        painter.drawLine(QPointF(0, y), QPointF(6 * k, y));
        label(QPointF(8 * k, y + fm.ascent() / 2 - 1), QLocale().toString(v, 'g', 4), false);
    }
    const QString xTitle = d ? QString::fromUtf8(d->x.title) : tas_text::kSilicaAxis;
    const QString yTitle = d ? QString::fromUtf8(d->y.title) : tas_text::kAlkaliAxis;
    label(QPointF(width() - fm.horizontalAdvance(xTitle) - 8 * k, height() - 8 * k - fm.height() - 2), xTitle,
          false);
    label(QPointF(8 * k, fm.ascent() + 4 * k), yTitle, false);
    painter.restore();
}

void TasPicture::wheelEvent(QWheelEvent* event) {
    if (!dataSet_ || event->angleDelta().y() == 0) return QWidget::wheelEvent(event);
    // A notch forward shows a fifth less of the picture, around the point under the pointer.
    const double f = std::pow(0.8, event->angleDelta().y() / 120.0);
    const QPointF at = toPicture(event->position());
    setView(QRectF(at - (at - view_.topLeft()) * f, view_.size() * f));
    event->accept();
}

void TasPicture::mousePressEvent(QMouseEvent* event) {
    if (!dataSet_ || event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    bandFrom_ = event->position().toPoint();
    if (!band_) band_ = new QRubberBand(QRubberBand::Rectangle, this);
    band_->setGeometry(QRect(bandFrom_, QSize()));
    band_->show();
}

void TasPicture::mouseMoveEvent(QMouseEvent* event) {
    if (!band_ || !band_->isVisible()) return QWidget::mouseMoveEvent(event);
    band_->setGeometry(QRect(bandFrom_, event->position().toPoint()).normalized());
}

void TasPicture::mouseReleaseEvent(QMouseEvent* event) {
    if (!band_ || !band_->isVisible() || event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    band_->hide();
    const QRect r = QRect(bandFrom_, event->position().toPoint()).normalized();
    // A click, or a drag of a few pixels, is no rectangle.
    if (r.width() < 6 || r.height() < 6) {
        if (pointClicked) pointClicked(event->position());
        return;
    }
    setView(QRectF(toPicture(r.topLeft()), toPicture(r.bottomRight())));
}

void TasPicture::mouseDoubleClickEvent(QMouseEvent* event) {
    if (!dataSet_) return QWidget::mouseDoubleClickEvent(event);
    setView(wholePicture());
}

void TasPicture::setDataSet(std::shared_ptr<const TasDataSet> set) {
    const bool same = set == dataSet_;
    dataSet_ = std::move(set);
    diagram_ = QPixmap();  // the layer is part of the cached picture
    // Another set is looked at as a whole first.
    if (!same && view_ != wholePicture()) {
        view_ = wholePicture();
        if (viewChanged) viewChanged();
    }
    update();
}

// ---------------------------------------------------------------------------------------------------------------

TasPlotWindow::TasPlotWindow(TasPlot& plot, TasLayout layout) : QWidget(nullptr, Qt::Window), plot_(plot) {
    const bool cox = layout == TasLayout::Cox;
    setObjectName(cox ? QStringLiteral("frmPlotCox") : QStringLiteral("frmPlot"));
    setWindowTitle(cox ? tas_text::kCaptionCox : tas_text::kCaptionLeBas);
    setAttribute(Qt::WA_DeleteOnClose, false);

    auto* frame = new PictureFrame(this);
    picture_ = new TasPicture(layout, frame);
    frame->setPicture(picture_);
    chkCox_ = new QCheckBox(tas_text::kCoxBox, this);
    chkCox_->setObjectName(QStringLiteral("chkCox"));
    chkCox_->setChecked(cox);
    cmdClear_ = new QPushButton(tas_text::kClearPlot, this);
    cmdClear_->setObjectName(QStringLiteral("Command2"));
    cmdClear_->setEnabled(false);
    cmdColor_ = new QPushButton(tas_text::kColor, this);
    cmdColor_->setObjectName(QStringLiteral("cmdColor"));
    cmdSaveImage_ = new QPushButton(tas_text::kSaveImage, this);
    cmdSaveImage_->setObjectName(QStringLiteral("cmdSaveImage"));
    cmdPrint_ = new QPushButton(tas_text::kPrint, this);
    cmdPrint_->setObjectName(QStringLiteral("Command3"));
    cmdClose_ = new QPushButton(tas_text::kClose, this);
    cmdClose_->setObjectName(QStringLiteral("Command1"));
    // Enter presses the focused button, as Space does.
    for (QPushButton* b : {cmdClear_, cmdColor_, cmdSaveImage_, cmdPrint_, cmdClose_})
        b->setAutoDefault(true);

    auto* row = new QHBoxLayout;
    row->addWidget(chkCox_);
    row->addStretch(1);
    for (QPushButton* b : {cmdClear_, cmdColor_, cmdSaveImage_, cmdPrint_, cmdClose_}) row->addWidget(b);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 6, 6, 6);
    column->setSpacing(6);
    column->addWidget(frame, 1);
    column->addLayout(row);
    addDataSetControls(row);

    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("Timer1"));
    timer_->setInterval(500);

    QObject::connect(chkCox_, &QCheckBox::clicked, this, [this] { chkCoxClick(); });
    QObject::connect(cmdClear_, &QPushButton::clicked, this, [this] { clearPlotClick(); });
    QObject::connect(cmdColor_, &QPushButton::clicked, this, [this] { colorClick(); });
    QObject::connect(cmdSaveImage_, &QPushButton::clicked, this, [this] { saveImageClick(); });
    QObject::connect(cmdPrint_, &QPushButton::clicked, this, [this] { printClick(); });
    QObject::connect(cmdClose_, &QPushButton::clicked, this, [this] { closeClick(); });
    QObject::connect(timer_, &QTimer::timeout, this, [this] { timerTick(); });
    timer_->start();

    // Tab goes along the row as it stands on screen.
    QWidget* order[] = {chkCox_, cmdClear_, cmdColor_, cmdDataSet_, cmdSaveImage_, cmdPrint_, cmdClose_};
    for (std::size_t i = 1; i < std::size(order); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

TasPlotWindow::~TasPlotWindow() {
    if (!job_) return;
    // The worker stops at its next row; it is waited for (a few seconds at most: a file that blocks its
    // reader is left to it) so that nothing of it runs on while the program ends.
    job_->cancel = true;
    for (int i = 0; i < 600 && !job_->done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

void TasPlotWindow::tell(const std::string& text, MsgIcon icon) {
    plot_.withDialogOwner(this, [&] { plot_.ui().tell(text, icon); });
}

void TasPlotWindow::playSound(const char* name) const {
    Interaction& ui = plot_.ui();
    if (ui.waveOutputDevices() > 0) ui.playSound(name);
}

void TasPlotWindow::drawPoint(int i) {
    TasPointList& points = plot_.points();
    if (i < 1 || i > TasPointList::kCapacity) return;
    inheritPointColor(points, i);
    picture_->addMark(markFor(layout(), points, i));
}

void TasPlotWindow::chkCoxClick() {
    plot_.rememberPlace(this);
    plot_.coxLayout() = layout() == TasLayout::LeBas;
    plot_.cmdPlotClick();
    plot_.discard(this);
}

void TasPlotWindow::clearPlotClick() {
    playSound("SystemQuestion");
    TasPointList& points = plot_.points();
    const std::string prompt =
        tas_text::kClearPrompt1 + std::to_string(points.count) + tas_text::kClearPrompt2;
    std::string answer;
    plot_.withDialogOwner(
        this, [&] { answer = plot_.ui().inputBox(prompt, tas_text::kInputTitle, tas_text::kClearDefault); });
    const ClearRequest request = parseClearAnswer(answer, points.count, plot_.locale());
    if (request.kind == ClearRequest::Nothing) return;
    if (request.kind == ClearRequest::All) {
        for (int i = 1; i <= points.count; ++i) points.silica[i] = points.totalAlkali[i] = 0;
        points.count = 0;
    } else {
        // Later analyses move down one position; colours stay with their positions.
        for (int i = request.position; i < points.count; ++i) {
            points.silica[i] = points.silica[i + 1];
            points.totalAlkali[i] = points.totalAlkali[i + 1];
        }
        points.silica[points.count] = points.totalAlkali[points.count] = 0;
        --points.count;
    }
    picture_->wipe();
    if (plot_.hooks().showAnalysesCount) plot_.hooks().showAnalysesCount(points.count);
    if (points.count == 0) {
        cmdClear_->setEnabled(false);
        return;
    }
    QPointer<TasPlotWindow> alive(this);
    for (int i = 1; alive && i <= plot_.points().count; ++i) {
        drawPoint(i);
        processPendingEvents();
    }
}

void TasPlotWindow::colorClick() {
    playSound("SystemQuestion");
    TasPointList& points = plot_.points();
    const std::string count = std::to_string(points.count);
    std::string answer;
    plot_.withDialogOwner(this, [&] {
        answer =
            plot_.ui().inputBox(tas_text::kColorPrompt + count + ">", tas_text::kInputTitle, "1-" + count);
    });
    if (answer.empty()) return;
    const ColorRange range = parseColorRange(answer, plot_.locale());
    if (!range.validFor(points.count)) {
        tell(tas_text::kIncorrectValues, MsgIcon::Information);
        return;
    }
    std::optional<QColor> chosen;
    if (plot_.hooks().chooseColor) {
        chosen = plot_.hooks().chooseColor(plot_.chooserColor(), this);
    } else {
        const QColor c = QColorDialog::getColor(plot_.chooserColor(), this);
        if (c.isValid()) chosen = c;
    }
    // A cancelled chooser changes nothing.
    if (!chosen || !chosen->isValid()) return;
    plot_.chooserColor() = *chosen;
    const std::uint32_t color = pointColorFromRgb(chosen->rgb());
    for (int i = range.start; i <= range.end; ++i) points.pointColor[i] = color;
    QPointer<TasPlotWindow> alive(this);
    for (int i = range.start; alive && i <= range.end; ++i) {
        picture_->addMark(markFor(layout(), plot_.points(), i));
        processPendingEvents();
    }
}

void TasPlotWindow::printClick() {
    if (!plot_.hooks().openPrint) return;
    plot_.hooks().openPrint(this, picture_->snapshot());
    setEnabled(false);
}

void TasPlotWindow::saveImageClick() {
    const Diagram* d = picture_->diagram();
    const QString suggested = d ? QString::fromUtf8(d->name) + QStringLiteral(".png")
                              : layout() == TasLayout::Cox ? QStringLiteral("tas-cox.png")
                                                           : QStringLiteral("tas-lebas.png");
    QString fileName;
    if (plot_.hooks().chooseImageFile) {
        fileName = plot_.hooks().chooseImageFile(this, suggested);
    } else {
        QString filters = tas_text::kPngFilter;
#ifdef VELMORA_HAVE_SVG
        filters += QStringLiteral(";;") + tas_text::kSvgFilter;
#endif
        filters += QStringLiteral(";;") + tas_text::kPdfFilter;
        const QString dir =
            imageStartFolder(plot_.hooks().dataFolder ? plot_.hooks().dataFolder() : QString());
        QString selected = tas_text::kPngFilter;
        fileName = QFileDialog::getSaveFileName(this, tas_text::kSaveImageTitle,
                                                dir + QLatin1Char('/') + suggested, filters, &selected);
        if (!fileName.isEmpty() && QFileInfo(fileName).suffix().isEmpty()) {
            if (selected == tas_text::kSvgFilter)
                fileName += QStringLiteral(".svg");
            else if (selected == tas_text::kPdfFilter)
                fileName += QStringLiteral(".pdf");
            else
                fileName += QStringLiteral(".png");
        }
    }
    if (fileName.isEmpty()) return;
    if (const QString why = saveImage(fileName); !why.isEmpty()) {
        tell(std::string(tas_text::kSaveImageError) + "\r\n\r\n" + "Could not write " +
                 fileName.toStdString() + "\r\n" + why.toStdString(),
             MsgIcon::Exclamation);
    }
}

QString TasPlotWindow::saveImage(const QString& fileName) const {
    // Drawn in memory first and then written through an atomic replace: a full disk must neither cut the old
    // image short nor pass unreported, whatever the format.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    const QRectF rect(0, 0, kTasPictureWidth, kTasPictureHeight);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (suffix == QLatin1String("svg")) {
#ifdef VELMORA_HAVE_SVG
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setSize(QSize(kTasPictureWidth, kTasPictureHeight));
        svg.setViewBox(rect);
        svg.setResolution(96);
        svg.setTitle(windowTitle());
        const SvgWholeTexts wholeTexts(&svg);
        QPainter painter;
        if (!painter.begin(&svg)) return QStringLiteral("The SVG image could not be drawn.");
        picture_->render(painter, rect);
        if (!painter.end()) return QStringLiteral("The SVG image could not be drawn.");
        buffer.close();  // an open buffer keeps its data
        buffer.setData(wholeTexts.apply(buffer.data()));
#else
        return QStringLiteral("SVG images are not supported by this build.");
#endif
    } else if (suffix == QLatin1String("pdf")) {
        QPdfWriter pdf(&buffer);
        pdf.setTitle(windowTitle());
        pdf.setResolution(96);
        // A page the size of the picture, in points (72 per inch at 96 pixels per inch).
        pdf.setPageSize(
            QPageSize(QSizeF(kTasPictureWidth * 0.75, kTasPictureHeight * 0.75), QPageSize::Point));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter;
        if (!painter.begin(&pdf)) return QStringLiteral("The PDF document could not be drawn.");
        const QRectF page(0, 0, pdf.width(), pdf.height());
        picture_->render(painter, page);
        if (!painter.end()) return QStringLiteral("The PDF document could not be drawn.");
    } else {
        // Twice the screen size: sharp enough for a figure.
        if (!picture_->toImage(2.0).save(&buffer, "PNG"))
            return QStringLiteral("The PNG image could not be encoded.");
    }
    buffer.close();
    return writeFileAtomically(fileName, buffer.data());
}

void TasPlotWindow::addDataSetControls(QHBoxLayout* row) {
    cmdDataSet_ = new QPushButton(tas_text::kDataSet, this);
    cmdDataSet_->setObjectName(QStringLiteral("cmdDataSet"));
    cmdDataSet_->setAutoDefault(false);
    auto* menu = new QMenu(cmdDataSet_);
    QAction* load = menu->addAction(tas_text::kLoadDataSet);
    load->setObjectName(QStringLiteral("actLoadDataSet"));
    clearDataSetAction_ = menu->addAction(tas_text::kClearDataSet);
    clearDataSetAction_->setObjectName(QStringLiteral("actClearDataSet"));
    cmdDataSet_->setMenu(menu);
    // Beside "Save Image...", the other button that works on the whole picture.
    row->insertWidget(row->indexOf(cmdSaveImage_), cmdDataSet_);
    menu->addSeparator();
    diagramMenu_ = menu->addMenu(tas_text::kDiagram);
    diagramMenu_->setObjectName(QStringLiteral("mnuDiagram"));
    groupMenu_ = menu->addMenu(tas_text::kGroupBy);
    groupMenu_->setObjectName(QStringLiteral("mnuGroupBy"));
    leftOutAction_ = menu->addAction(tas_text::kRowsLeftOut);
    leftOutAction_->setObjectName(QStringLiteral("actRowsLeftOut"));
    wholeAction_ = menu->addAction(tas_text::kWholeDiagram);
    wholeAction_->setObjectName(QStringLiteral("actWholeDiagram"));
    wholeAction_->setShortcut(QKeySequence(Qt::Key_Escape));
    if (plot_.hooks().showTable) {
        tableAction_ = menu->addAction(text_table::kShowTable);
        tableAction_->setObjectName(QStringLiteral("actShowTable"));
        cmdTable_ = new QPushButton(text_table::kTable, this);
        cmdTable_->setObjectName(QStringLiteral("cmdTable"));
        cmdTable_->setAutoDefault(false);
        row->insertWidget(row->indexOf(cmdDataSet_) + 1, cmdTable_);
        QObject::connect(tableAction_, &QAction::triggered, this, [this] { plot_.hooks().showTable(); });
        QObject::connect(cmdTable_, &QPushButton::clicked, this, [this] { plot_.hooks().showTable(); });
        picture_->pointClicked = [this](const QPointF& at) {
            if (plot_.hooks().pointClicked) plot_.hooks().pointClicked(*picture_, at);
        };
    }
    wholeAction_->setShortcutContext(Qt::WindowShortcut);
    addAction(wholeAction_);
    QObject::connect(load, &QAction::triggered, this, [this] { loadDataSetClick(); });
    QObject::connect(clearDataSetAction_, &QAction::triggered, this, [this] { clearDataSetClick(); });
    QObject::connect(leftOutAction_, &QAction::triggered, this, [this] { showLeftOutClick(); });
    QObject::connect(wholeAction_, &QAction::triggered, this, [this] { wholeDiagramClick(); });
    picture_->viewChanged = [this] { wholeAction_->setEnabled(picture_->zoomed()); };
    showDataSet();
}

void TasPlotWindow::showDataSet() {
    picture_->setDataSet(plot_.dataSet());
    const bool any = plot_.dataSet() != nullptr;
    if (clearDataSetAction_) clearDataSetAction_->setEnabled(any);
    if (tableAction_) tableAction_->setEnabled(any);
    if (cmdTable_) cmdTable_->setVisible(any);
    picture_->setToolTip(any ? tas_text::kZoomTip : QString());
    if (wholeAction_) wholeAction_->setEnabled(picture_->zoomed());
    fillGroupMenu();
    fillDiagramMenu();
    showTitle();
    if (leftOutAction_) {
        const TasDataSet* set = plot_.dataSet().get();
        leftOutAction_->setEnabled(set && std::any_of(set->leftOut.begin(), set->leftOut.end(),
                                                      [this](const TasLeftOutRow& r) { return r.leftOutOf(layout()); }));
    }
}

void TasPlotWindow::fillGroupMenu() {
    if (!groupMenu_) return;
    groupMenu_->clear();
    const TasDataSet* set = plot_.dataSet().get();
    groupMenu_->setEnabled(set != nullptr);
    if (!set) return;
    auto* choices = new QActionGroup(groupMenu_);
    auto add = [&](const QString& text, const std::string& column, QMenu* into = nullptr) {
        QAction* a = (into ? into : groupMenu_)->addAction(text);
        a->setCheckable(true);
        a->setChecked(set->groupColumn == column);
        choices->addAction(a);
        QObject::connect(a, &QAction::triggered, this, [this, column] { groupBy(column); });
    };
    add(tas_text::kGroupNone, std::string());
    groupMenu_->addSeparator();
    // A compilation has hundreds of columns: those whose texts make a grouping come first, the rest (all of
    // them, when there are few) in a menu of their own.
    constexpr std::size_t kFlat = 20;
    QMenu* others = nullptr;
    for (std::size_t i = 0; i < set->columns.size(); ++i) {
        const std::string& c = set->columns[i];
        const bool grouping = i < set->columnGroups.size() && set->columnGroups[i] > 0;
        // An ampersand in a column's name is shown, not taken as the key of the item.
        const QString text = figureText(c).replace(QLatin1Char('&'), QStringLiteral("&&"));
        if (grouping || set->columns.size() <= kFlat || c == set->groupColumn) {
            add(text, c, groupMenu_);
            continue;
        }
        if (!others) {
            others = new QMenu(tas_text::kOtherColumns, groupMenu_);
            others->setObjectName(QStringLiteral("mnuOtherColumns"));
        }
        add(text, c, others);
    }
    if (others) {
        groupMenu_->addSeparator();
        groupMenu_->addMenu(others);
    }
}

void TasPlotWindow::fillDiagramMenu() {
    if (!diagramMenu_) return;
    diagramMenu_->clear();
    const TasDataSet* set = plot_.dataSet().get();
    diagramMenu_->setEnabled(set != nullptr);
    if (!set) return;
    auto* choices = new QActionGroup(diagramMenu_);
    auto add = [&](const QString& text, const Diagram* d, const char* name) {
        QAction* a = diagramMenu_->addAction(text);
        a->setObjectName(QStringLiteral("actDiagram-") + QString::fromLatin1(name));
        a->setCheckable(true);
        a->setChecked(set->diagram == d);
        choices->addAction(a);
        QObject::connect(a, &QAction::triggered, this, [this, d] { showOnDiagram(d); });
    };
    add(tas_text::kDiagramTas, nullptr, "tas");
    diagramMenu_->addSeparator();
    for (const Diagram* d : diagrams())
        add(QString::fromUtf8(d->title).replace(QLatin1Char('&'), QStringLiteral("&&")), d, d->name);
}

void TasPlotWindow::showTitle() {
    const Diagram* d = picture_->diagram();
    if (d)
        setWindowTitle(QString::fromUtf8(d->title));
    else
        setWindowTitle(layout() == TasLayout::Cox ? tas_text::kCaptionCox : tas_text::kCaptionLeBas);
}

void TasPlotWindow::showOnDiagram(const Diagram* diagram) {
    const QString file = plot_.dataSetFile();
    if (file.isEmpty() || job_) return;
    plot_.setDiagramChoice(diagram);
    loadDataSet(file);
}

void TasPlotWindow::groupBy(const std::string& column) {
    const QString file = plot_.dataSetFile();
    if (file.isEmpty() || job_) return;
    plot_.setGroupChoice(file, column);
    loadDataSet(file);
}

void TasPlotWindow::wholeDiagramClick() {
    picture_->setView(TasPicture::wholePicture());
}

void TasPlotWindow::showLeftOutClick() {
    const TasDataSet* set = plot_.dataSet().get();
    if (!set) return;
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("dataSetLeftOut"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(tas_text::kRowsLeftOutTitle);
    auto* table = new QTableWidget(dialog);
    table->setObjectName(QStringLiteral("leftOutTable"));
    table->setColumnCount(4);
    table->setHorizontalHeaderLabels({tas_text::kColumnRow, tas_text::kColumnLine, tas_text::kColumnName,
                                      tas_text::kColumnReason});
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    int n = 0;
    for (const TasLeftOutRow& r : set->leftOut) n += r.leftOutOf(layout()) ? 1 : 0;
    table->setRowCount(n);
    int i = 0;
    for (const TasLeftOutRow& r : set->leftOut) {
        if (!r.leftOutOf(layout())) continue;
        auto* row = new QTableWidgetItem;
        row->setData(Qt::DisplayRole, qlonglong(r.row));
        auto* line = new QTableWidgetItem;
        line->setData(Qt::DisplayRole, qlonglong(r.line));
        table->setItem(i, 0, row);
        table->setItem(i, 1, line);
        table->setItem(i, 2, new QTableWidgetItem(figureText(r.name)));
        table->setItem(i, 3, new QTableWidgetItem(figureText(r.reason)));
        ++i;
    }
    table->resizeColumnsToContents();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
    QPushButton* copy = buttons->addButton(tas_text::kCopy, QDialogButtonBox::ActionRole);
    copy->setObjectName(QStringLiteral("cmdCopyLeftOut"));
    const QString text = leftOutText(*set, layout());
    QObject::connect(copy, &QPushButton::clicked, dialog, [text] { QGuiApplication::clipboard()->setText(text); });
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    auto* box = new QVBoxLayout(dialog);
    if (set->leftOutMore > 0)
        box->addWidget(new QLabel(tas_text::kLeftOutMore.arg(set->leftOutMore), dialog));
    box->addWidget(table);
    box->addWidget(buttons);
    // Within the screen's free area, at most two thirds of it.
    const QScreen* screen = this->screen();
    const QSize room = screen ? screen->availableGeometry().size() * 2 / 3 : QSize(800, 500);
    dialog->resize(QSize(720, 420).boundedTo(room));
    dialog->show();
}

void TasPlotWindow::loadDataSetClick() {
    QString fileName;
    if (plot_.hooks().chooseDataSetFile) {
        fileName = plot_.hooks().chooseDataSetFile(this);
    } else {
        QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        fileName = QFileDialog::getOpenFileName(this, tas_text::kLoadDataSet.chopped(3), dir,
                                                tas_text::kDataSetFilter);
    }
    if (!fileName.isEmpty()) loadDataSet(fileName);
}

bool TasPlotWindow::loadDataSet(const QString& fileName) {
    auto fail = [&](const std::string& why) {
        tell(std::string(tas_text::kDataSetError) + "\r\n\r\n" + why, MsgIcon::Exclamation);
        return false;
    };
    // One file at a time: the progress dialog keeps this window from asking again, but Open in the main
    // window may.
    if (job_) return fail(tas_text::kDataSetBusy.toStdString() + "\r\n\r\n" + fileName.toStdString());
    std::FILE* in = std::fopen(QFile::encodeName(fileName).constData(), "rb");
    if (!in) return fail("Could not open " + fileName.toStdString() + ": " + std::strerror(errno));
    const qint64 size = QFileInfo(fileName).size();
    if (size == 0 && QFileInfo(fileName).isFile()) {
        std::fclose(in);
        return fail(std::string(tas_text::kDataSetEmpty) + "\r\n\r\n" + fileName.toStdString());
    }
    if (QFileInfo(fileName).isFile() && binaryFile(in)) {
        std::fclose(in);
        std::string text = dataset::notTextMessage();
        text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
        return fail(text + ".\r\n\r\n" + fileName.toStdString());
    }
    TasDataSetOptions options;
    options.run.locale = plot_.locale();
    options.keepTable = static_cast<bool>(plot_.hooks().showTable);
    options.diagram = plot_.diagramChoice();
    // The column the user chose for this file, else one whose texts repeat (a rock type, a suite).
    if (const std::optional<std::string> chosen = plot_.groupChoice(fileName))
        options.groupColumn = *chosen;
    else
        options.groupByRepeats = true;

    // The whole file is read and calculated away from the window's thread, so every window goes on
    // repainting; the layer on screen stays until the new one is complete.
    auto job = std::make_shared<DataSetJob>();
    std::thread([job, in, options] {
        DataSetJob& j = *job;
        try {
            j.set = std::make_shared<TasDataSet>(readTasDataSet(
                in, options,
                [&j, in](long rows) {
                    j.rows = rows;
                    j.bytes = std::ftell(in);
                },
                &j.cancel));
        } catch (const TasReadCancelled&) {
            j.cancelled = true;
        } catch (const TasNoOxideColumns& e) {
            j.noOxides = true;
            j.error = e.what();
        } catch (const dataset::CsvError& e) {
            j.error = "line " + std::to_string(e.line) + ": " + e.what();
        } catch (const std::exception& e) {
            j.error = e.what();
            if (j.error.empty()) j.error = "unknown error";
        }
        std::fclose(in);
        if (!j.set) giveMemoryBack();
        j.done = true;
    }).detach();
    job_ = job;
    jobFile_ = fileName;

    progress_ = new QProgressDialog(this);
    progress_->setObjectName(QStringLiteral("dataSetProgress"));
    progress_->setWindowTitle(tas_text::kDataSetProgressTitle);
    progress_->setWindowModality(Qt::WindowModal);
    progress_->setCancelButtonText(tas_text::kDataSetCancel);
    progress_->setAutoClose(false);
    progress_->setAutoReset(false);
    // The bar follows the bytes read; a file of unknown size (a pipe) shows a busy bar.
    progress_->setRange(0, size > 0 ? 1000 : 0);
    progress_->setLabelText(
        tas_text::kDataSetProgress.arg(QFileInfo(fileName).fileName(), QStringLiteral("0")));
    // A small file is read before the dialog would show. The delay is a timer of this load's own, stopped
    // when the load ends: a timer left running would show the dialog after its load, inside whatever box
    // came up meanwhile (a message box runs an event loop of its own, where the dialog's deletion waits).
    progress_->setMinimumDuration(std::numeric_limits<int>::max());
    progressDelay_ = new QTimer(progress_);
    progressDelay_->setObjectName(QStringLiteral("dataSetProgressDelay"));
    progressDelay_->setSingleShot(true);
    progressDelay_->setInterval(300);
    QObject::connect(progressDelay_, &QTimer::timeout, progress_, [this] {
        if (job_ && progress_) progress_->show();
    });
    progressDelay_->start();
    QObject::connect(progress_, &QProgressDialog::canceled, this, [this] { cancelDataSetLoad(); });
    jobTimer_ = new QTimer(this);
    jobTimer_->setInterval(50);
    QObject::connect(jobTimer_, &QTimer::timeout, this, [this, size] {
        if (!job_) return;
        if (job_->done) {
            finishDataSetLoad();
            return;
        }
        progress_->setLabelText(tas_text::kDataSetProgress.arg(
            QFileInfo(jobFile_).fileName(), QLocale().toString(qlonglong(job_->rows.load()))));
        // Last: a modal progress dialog lets events run here, a click on Cancel among them.
        if (size > 0)
            progress_->setValue(
                static_cast<int>(std::min<long long>(1000, job_->bytes.load() * 1000 / size)));
    });
    jobTimer_->start();
    return true;
}

void TasPlotWindow::cancelDataSetLoad() {
    if (!job_) return;
    // The worker stops at its next row and its result is never looked at: the layer stays as it was.
    job_->cancel = true;
    if (plot_.dataSet()) plot_.setDiagramChoice(plot_.dataSet()->diagram);
    fillDiagramMenu();
    job_.reset();
    jobTimer_->deleteLater();
    jobTimer_ = nullptr;
    progressDelay_->stop();
    progressDelay_ = nullptr;
    progress_->hide();
    progress_->deleteLater();
    progress_ = nullptr;
}

void TasPlotWindow::finishDataSetLoad() {
    const std::shared_ptr<DataSetJob> job = std::move(job_);
    const QString fileName = jobFile_;
    jobTimer_->deleteLater();
    jobTimer_ = nullptr;
    progressDelay_->stop();
    progressDelay_ = nullptr;
    progress_->hide();
    progress_->deleteLater();
    progress_ = nullptr;
    // A reading that gives no layer leaves the diagram as the layer on screen has it.
    auto keepDiagram = [this] {
        if (plot_.dataSet()) plot_.setDiagramChoice(plot_.dataSet()->diagram);
        fillDiagramMenu();
    };
    if (job->cancelled) return keepDiagram();
    auto fail = [&](const std::string& why) {
        keepDiagram();
        tell(std::string(tas_text::kDataSetError) + "\r\n\r\n" + why, MsgIcon::Exclamation);
    };
    if (job->noOxides) return fail(job->error + "\r\n\r\n" + fileName.toStdString());
    if (!job->error.empty()) return fail(fileName.toStdString() + ": " + job->error);
    const TasDataSet& set = *job->set;
    if (set.rows == 0)
        return fail(std::string(tas_text::kDataSetNoRows) + "\r\n\r\n" + fileName.toStdString());
    if (set.pointCount() == 0)
        return fail(
            tas_text::kDataSetNoPoint + std::to_string(set.stopped) + " stopped, " +
            std::to_string(set.failed) + " failed" +
            (set.diagram ? ", " + std::to_string(set.noPoint) + " without a point on the diagram" : "") +
            ".\r\n\r\n" + fileName.toStdString());
    plot_.setDataSet(job->set, fileName);
    // The grouping stays with the file from now on, whether picked or chosen.
    plot_.setGroupChoice(fileName, set.groupColumn);
    std::string text;
    if (set.groupPicked)
        text = "Grouped by " + set.groupColumn + " (" + std::to_string(set.groups.size()) +
               " groups), picked from the file's columns: Data Set > Group by picks another.";
    const std::string summary = leftOutSummary(set, layout());
    if (summary.empty()) {
        if (!text.empty()) tell(text, MsgIcon::Information);
        return;
    }
    text += (text.empty() ? "" : "\r\n\r\n") + summary + "\r\n\r\n" + tas_text::kShowLeftOut;
    QPointer<TasPlotWindow> alive(this);
    MsgResult answer = MsgResult::No;
    plot_.withDialogOwner(this, [&] {
        answer = plot_.ui().message(text, MsgIcon::Information, MsgButtons::YesNo, kAppTitle);
    });
    if (alive && answer == MsgResult::Yes) showLeftOutClick();
}

std::string leftOutSummary(const TasDataSet& set, TasLayout layout) {
    const LayerFrame frame = layerFrame(layout, set);
    std::size_t inside = 0;
    for (const TasDataGroup& g : set.groups)
        for (const TasXY& p : g.points) inside += frame.inside(p) ? 1 : 0;
    const long beyond = static_cast<long>(set.pointCount() - inside);
    const long left = set.stopped + set.failed + set.noPoint + beyond;
    if (left <= 0) return {};
    std::string text =
        std::to_string(left) + " of " + std::to_string(set.rows) +
        " rows left out: " + std::to_string(set.stopped) + " stopped, " + std::to_string(set.failed) +
        " failed, " + (set.diagram ? std::to_string(set.noPoint) + " without a point on the diagram, " : "") +
        std::to_string(beyond) + " beyond the frame";
    // The first few by name and reason, failures before stops before points beyond the frame: what the user
    // can mend comes first.
    constexpr std::size_t kNamed = 3;
    std::size_t named = 0;
    for (TasLeftOutRow::Kind kind :
         {TasLeftOutRow::Failed, TasLeftOutRow::Stopped, TasLeftOutRow::NoPoint, TasLeftOutRow::Beyond})
        for (const TasLeftOutRow& r : set.leftOut) {
            if (named == kNamed) break;
            if (r.kind != kind || !r.leftOutOf(layout)) continue;
            text += (named == 0 ? "\r\n\r\n" : "\r\n") + std::string("row ") + std::to_string(r.row) +
                    (r.name.empty() ? std::string() : " (" + r.name + ")") + ": " + r.reason;
            ++named;
        }
    if (static_cast<long>(named) < left) text += "\r\nand " + std::to_string(left - static_cast<long>(named)) + " more";
    return text;
}

QString leftOutText(const TasDataSet& set, TasLayout layout) {
    QString text = tas_text::kColumnRow + QLatin1Char('\t') + tas_text::kColumnLine + QLatin1Char('\t') +
                   tas_text::kColumnName + QLatin1Char('\t') + tas_text::kColumnReason + QLatin1Char('\n');
    for (const TasLeftOutRow& r : set.leftOut) {
        if (!r.leftOutOf(layout)) continue;
        // A tab or line break inside a name would split the pasted row.
        QString name = figureText(r.name);
        name.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        name.remove(QLatin1Char('\r'));
        text += QString::number(r.row) + QLatin1Char('\t') + QString::number(r.line) + QLatin1Char('\t') + name +
                QLatin1Char('\t') + figureText(r.reason) + QLatin1Char('\n');
    }
    return text;
}

void TasPlotWindow::clearDataSetClick() {
    plot_.setDataSet(nullptr);
}

void TasPlotWindow::closeClick() {
    if (plot_.hooks().setPlotButtonEnabled) plot_.hooks().setPlotButtonEnabled(plot_.points().count > 0);
    playSound("Minimize");
    plot_.rememberPlace(this);
    hide();
}

void TasPlotWindow::closeEvent(QCloseEvent* event) {
    // The title bar's close hides the window like "Close", so "TAS Plot" comes back.
    event->ignore();
    if (isVisible()) closeClick();
}

void TasPlotWindow::timerTick() {
    cmdClear_->setEnabled(plot_.points().count > 0);
}

// ---------------------------------------------------------------------------------------------------------------

TasPlot::TasPlot(TasPointList& points, bool& coxLayout, Interaction& ui, QWidget* mainWindow,
                 TasPlotHooks hooks, NumberLocale locale)
    : points_(points),
      coxLayout_(coxLayout),
      ui_(ui),
      mainWindow_(mainWindow),
      hooks_(std::move(hooks)),
      locale_(locale) {
    if (!hooks_.readPlace) return;
    // "x,y,width,height"; anything else is no place.
    const QStringList parts = hooks_.readPlace().split(QLatin1Char(','));
    if (parts.size() != 4) return;
    int v[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        v[i] = parts[i].trimmed().toInt(&ok);
        if (!ok) return;
    }
    if (v[2] <= 0 || v[3] <= 0 || v[2] > 100000 || v[3] > 100000) return;
    lastPlace_ = QPoint(v[0], v[1]);
    lastSize_ = QSize(v[2], v[3]);
}

TasPlot::~TasPlot() {
    unloadAll();
}

TasPlotWindow* TasPlot::window(TasLayout layout) const {
    return windows_[layoutIndex(layout)].data();
}

void TasPlot::unloadAll() {
    for (auto& w : windows_) {
        rememberPlace(w.data());
        delete w.data();
        w.clear();
    }
}

void TasPlot::discard(TasPlotWindow* w) {
    for (auto& slot : windows_)
        if (slot == w) slot.clear();
    w->hide();
    w->deleteLater();
}

void TasPlot::setDataSet(std::shared_ptr<const TasDataSet> set, const QString& fileName) {
    dataSet_ = std::move(set);
    dataSetFile_ = dataSet_ ? QFileInfo(fileName).absoluteFilePath() : QString();
    for (auto& w : windows_)
        if (w) w->showDataSet();
    if (hooks_.dataSetChanged) hooks_.dataSetChanged();
    // The set replaced was freed in pieces of a worker thread's arena: a smaller set loaded after a large
    // one gives the memory back.
    giveMemoryBack();
}

std::optional<std::string> TasPlot::groupChoice(const QString& fileName) const {
    const auto it = groupChoices_.find(QFileInfo(fileName).absoluteFilePath());
    if (it == groupChoices_.end()) return std::nullopt;
    return it->second;
}

void TasPlot::setGroupChoice(const QString& fileName, const std::string& column) {
    groupChoices_[QFileInfo(fileName).absoluteFilePath()] = column;
}

void TasPlot::withDialogOwner(QWidget* owner, const std::function<void()>& fn) {
    struct Restore {
        const TasPlotHooks& hooks;
        ~Restore() {
            if (hooks.dialogOwner) hooks.dialogOwner(nullptr);
        }
    } restore{hooks_};
    if (hooks_.dialogOwner) hooks_.dialogOwner(owner);
    fn();
}

void TasPlot::rememberPlace(const TasPlotWindow* w) {
    if (!w || !w->isVisible()) return;
    lastPlace_ = w->frameGeometry().topLeft();
    // A maximised window's size is the screen's: the size to come back to is the one it had before.
    if (!w->isMaximized() && !w->isFullScreen()) lastSize_ = w->size();
    if (hooks_.writePlace && lastSize_)
        hooks_.writePlace(QStringLiteral("%1,%2,%3,%4")
                              .arg(lastPlace_->x())
                              .arg(lastPlace_->y())
                              .arg(lastSize_->width())
                              .arg(lastSize_->height()));
}

void TasPlot::loadDataSetFile(const QString& fileName) {
    const TasLayout layout = coxLayout_ ? TasLayout::Cox : TasLayout::LeBas;
    if (points_.count > 0)
        cmdPlotClick();
    else
        showWindow(load(layout));
    if (TasPlotWindow* shown = window(layout)) shown->loadDataSet(fileName);
}

void TasPlot::showWindow(TasPlotWindow* w) {
    if (hooks_.setPlotButtonEnabled) hooks_.setPlotButtonEnabled(false);
    w->show();
    w->raise();
    w->activateWindow();
}

TasPlotWindow* TasPlot::load(TasLayout layout) {
    QPointer<TasPlotWindow>& slot = windows_[layoutIndex(layout)];
    if (slot) return slot;
    auto* w = new TasPlotWindow(*this, layout);
    // Its designed size (adjustSize would cut it to two thirds of a small screen), or the one the user left.
    w->resize(w->sizeHint());
    const QScreen* shownOn = mainWindow_ && mainWindow_->screen() ? mainWindow_->screen() : w->screen();
    const QRect free = shownOn ? shownOn->availableGeometry() : QRect();
    // The size the user left it at, within the screen's free area (a frame's width taken off).
    if (lastSize_) w->resize(lastSize_->expandedTo(w->minimumSizeHint()));
    if (free.isValid()) {
        const QSize frame = mainWindow_ ? mainWindow_->frameGeometry().size() - mainWindow_->size() : QSize();
        const QSize room = (free.size() - frame.expandedTo(QSize(0, 0))).expandedTo(w->minimumSizeHint());
        if (w->width() > room.width() || w->height() > room.height()) w->resize(w->size().boundedTo(room));
    }
    if (mainWindow_) {
        // Wholly on the screen that shows the main window: where the user last left a diagram window when
        // that is on it, else centred over the main window and moved in from any edge it would cross (the
        // diagram is wider than the main window, which may stand at the screen's edge). The frame is taken to
        // be as wide around it as the main window's.
        const QRect main = mainWindow_->frameGeometry();
        const QSize own = w->size() + (main.size() - mainWindow_->size());
        const QScreen* screen = mainWindow_->screen();
        const QRect room = screen ? screen->availableGeometry() : QRect();
        QPoint at(main.left() + (main.width() - own.width()) / 2,
                  main.top() + (main.height() - own.height()) / 2);
        if (lastPlace_ && room.contains(QRect(*lastPlace_, own))) at = *lastPlace_;
        if (room.isValid()) {
            at.setX(std::max(room.left(), std::min(at.x(), room.right() + 1 - own.width())));
            at.setY(std::max(room.top(), std::min(at.y(), room.bottom() + 1 - own.height())));
        }
        w->move(at);
    }
    if (!ui_.printerInstalled()) w->findChild<QPushButton*>(QStringLiteral("Command3"))->setEnabled(false);
    slot = w;
    return w;
}

void TasPlot::cmdPlotClick() {
    if (points_.count < 1) return;
    try {
        if (hooks_.setPlotButtonEnabled) hooks_.setPlotButtonEnabled(false);
        QPointer<TasPlotWindow> w = load(coxLayout_ ? TasLayout::Cox : TasLayout::LeBas);
        w->show();
        w->raise();
        w->activateWindow();
        if (ui_.waveOutputDevices() > 0) ui_.playSound("Maximize");
        for (int i = 1; w && i <= points_.count; ++i) {
            w->drawPoint(i);
            processPendingEvents();
        }
    } catch (const std::exception& e) {
        ui_.message(std::string(tas_text::kPlotError) + "\r\n\r\n" + e.what(), MsgIcon::Information,
                    MsgButtons::Ok, kAppTitle);
    }
}

}  // namespace velmora
