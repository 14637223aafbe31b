#include "diagram_painter.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QStringList>
#include <QTransform>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "tas_diagram.h"

namespace velmora {

namespace {

// The layout on the 560 x 432 picture: room on the left for the numbers and the turned title, below for the
// numbers and the title; a triangle as large as the height allows, room above its top apex and below its
// corners for their labels.
const QRectF kCartesianFrame(66, 14, kTasPictureWidth - 66 - 18, kTasPictureHeight - 14 - 54);
constexpr double kTernaryTop = 30;
constexpr double kTernaryBottom = kTasPictureHeight - 40;
constexpr double kSqrt3Half = 0.86602540378443865;

struct Triangle {
    QPointF top, left, right;
};

Triangle triangle() {
    const double height = kTernaryBottom - kTernaryTop;
    const double half = height / kSqrt3Half / 2;
    const double cx = kTasPictureWidth / 2.0;
    return {{cx, kTernaryTop}, {cx - half, kTernaryBottom}, {cx + half, kTernaryBottom}};
}

// The same colours and sizes as the Le Bas et al. figure, so that the diagrams look like one set.
const QColor kFrameColour(0x10, 0x10, 0x10);
const QColor kBoundaryColour(0x1a, 0x23, 0x7e);
const QColor kNameColour(0x10, 0x1c, 0x5a);
const QColor kGridColour(0xd8, 0xd8, 0xd8);
constexpr double kBoundaryWidth = 1.5;
constexpr double kNameFontPx = 9.3;
constexpr double kTickFontPx = 11.0;
constexpr double kTitleFontPx = 12.0;

// Pale fills told apart side by side, in the field order of the description.
constexpr std::array<QRgb, 10> kFills = {0xdcedc8, 0xcfe3f7, 0xffe8c6, 0xe6dcf3, 0xfff3c4,
                                         0xfbd9df, 0xd7f0ec, 0xf0f4c3, 0xdde2fb, 0xffd9a8};

double axisFraction(const DiagramAxis& a, double v) {
    return a.max == a.min ? 0 : (v - a.min) / (a.max - a.min);
}

// A path of the description on the picture, its polynomial segments followed closely enough that no corner
// shows at any size a figure is printed.
QPolygonF pathOnPicture(const Diagram& d, const DiagramPath& path) {
    QPolygonF poly;
    for (std::size_t i = 0; i < path.points.size(); ++i) {
        const DiagramXY& p = path.points[i];
        if (i > 0 && i - 1 < path.curves.size() && !path.curves[i - 1].straight()) {
            const DiagramXY& a = path.points[i - 1];
            const auto& c = path.curves[i - 1].c;
            constexpr int kSteps = 96;
            for (int k = 1; k < kSteps; ++k) {
                const double x = a.x + (p.x - a.x) * k / kSteps;
                poly << diagramToPicture(d, {x, c[0] + x * (c[1] + x * (c[2] + x * c[3]))});
            }
        }
        poly << diagramToPicture(d, p);
    }
    return poly;
}

QString number(double v) {
    // Tick values are round numbers; %g keeps 0.5 and 1.5 as they are and drops a binary tail.
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return QString::fromLatin1(text);
}

void drawCartesianAxes(QPainter& painter, const Diagram& d, double detail) {
    const QRectF frame = kCartesianFrame;
    painter.setPen(QPen(kFrameColour, 1.0 * detail));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(frame);
    const QFont tickFont = tasPictureFont(painter, kTickFontPx * detail, false);
    const QFontMetricsF fm(tickFont, painter.device());
    const double tick = 5 * detail;
    for (double v : d.x.ticks) {
        const double x = frame.left() + axisFraction(d.x, v) * frame.width();
        painter.setPen(QPen(kFrameColour, 1.0 * detail));
        painter.drawLine(QPointF(x, frame.bottom()), QPointF(x, frame.bottom() - tick));
        painter.drawLine(QPointF(x, frame.top()), QPointF(x, frame.top() + tick));
        painter.setPen(kFrameColour);
        drawPictureText(painter, QPointF(x, frame.bottom() + 10), 0, {number(v)}, tickFont);
    }
    double widest = 0;
    for (double v : d.y.ticks) {
        const double y = frame.bottom() - axisFraction(d.y, v) * frame.height();
        painter.setPen(QPen(kFrameColour, 1.0 * detail));
        painter.drawLine(QPointF(frame.left(), y), QPointF(frame.left() + tick, y));
        painter.drawLine(QPointF(frame.right(), y), QPointF(frame.right() - tick, y));
        painter.setPen(kFrameColour);
        const QString text = number(v);
        const double w = fm.horizontalAdvance(text);
        widest = std::max(widest, w);
        drawPictureText(painter, QPointF(frame.left() - 4 - w / 2, y), 0, {text}, tickFont);
    }
    const QFont titleFont = tasPictureFont(painter, kTitleFontPx * detail, true);
    drawPictureText(painter, QPointF(frame.center().x(), frame.bottom() + 30), 0,
                    {QString::fromUtf8(d.x.title)}, titleFont, true);
    drawPictureText(painter, QPointF(frame.left() - 12 - widest, frame.center().y()), 90,
                    {QString::fromUtf8(d.y.title)}, titleFont, true);
}

void drawTernaryFrame(QPainter& painter, const Diagram& d, double detail) {
    // A light grid every 10 % of each apex, under the fields' boundaries.
    painter.setPen(QPen(kGridColour, 0.6 * detail));
    for (int c = 10; c < 100; c += 10) {
        painter.drawLine(diagramToPicture(d, {0, double(c)}), diagramToPicture(d, {100.0 - c, double(c)}));
        painter.drawLine(diagramToPicture(d, {double(c), 0}), diagramToPicture(d, {double(c), 100.0 - c}));
        painter.drawLine(diagramToPicture(d, {100.0 - c, 0}), diagramToPicture(d, {0, 100.0 - c}));
    }
}

void drawTernaryLabels(QPainter& painter, const Diagram& d, double detail) {
    const Triangle t = triangle();
    painter.setPen(QPen(kFrameColour, 1.0 * detail));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolygon(QPolygonF{t.top, t.left, t.right});
    const QFont font = tasPictureFont(painter, kTitleFontPx * 1.15 * detail, true);
    const double gap = 14 * detail;
    painter.setPen(kFrameColour);
    drawPictureText(painter, t.top - QPointF(0, gap), 0, {QString::fromUtf8(d.apex[0].label)}, font, true);
    drawPictureText(painter, t.left + QPointF(-gap * 0.6, gap), 0, {QString::fromUtf8(d.apex[1].label)}, font,
                    true);
    drawPictureText(painter, t.right + QPointF(gap * 0.6, gap), 0, {QString::fromUtf8(d.apex[2].label)}, font,
                    true);
}

}  // namespace

QPointF diagramToPicture(const Diagram& d, DiagramXY p) {
    if (d.frame == DiagramFrame::Ternary) {
        const Triangle t = triangle();
        return t.left + (t.right - t.left) * (p.x / 100) + (t.top - t.left) * (p.y / 100);
    }
    const QRectF f = kCartesianFrame;
    return {f.left() + axisFraction(d.x, p.x) * f.width(), f.bottom() - axisFraction(d.y, p.y) * f.height()};
}

QPolygonF diagramFrameOutline(const Diagram& d) {
    if (d.frame == DiagramFrame::Ternary) {
        const Triangle t = triangle();
        return {t.top, t.left, t.right, t.top};
    }
    const QRectF f = kCartesianFrame;
    return {f.topLeft(), f.topRight(), f.bottomRight(), f.bottomLeft(), f.topLeft()};
}

QRectF diagramFrameRect(const Diagram& d) {
    return diagramFrameOutline(d).boundingRect();
}

bool insideDiagramFrame(const Diagram& d, const TasXY& p) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    if (d.frame == DiagramFrame::Ternary) {
        // Shares brought to 100 may miss it by a rounding: a point on an edge is inside.
        constexpr double kRounding = 1e-9;
        return p.x >= -kRounding && p.y >= -kRounding && p.x + p.y <= 100 + kRounding;
    }
    auto within = [](const DiagramAxis& a, double v) {
        return v >= std::min(a.min, a.max) && v <= std::max(a.min, a.max);
    };
    return within(d.x, p.x) && within(d.y, p.y);
}

std::string diagramPointText(const Diagram& d, const TasXY& p) {
    char text[192];
    if (d.frame == DiagramFrame::Ternary)
        std::snprintf(text, sizeof text, "%s %.4g %%, %s %.4g %%, %s %.4g %%", d.apex[0].label, p.y,
                      d.apex[1].label, 100 - p.x - p.y, d.apex[2].label, p.x);
    else
        std::snprintf(text, sizeof text, "%s %.4g, %s %.4g", d.x.title, p.x, d.y.title, p.y);
    return text;
}

std::vector<QPolygonF> diagramFieldNameAreas(const QPainter& painter, const Diagram& d) {
    const QFont font = tasPictureFont(painter, kNameFontPx, true);
    const QFontMetricsF fm(font, painter.device());
    std::vector<QPolygonF> areas;
    for (const DiagramField& f : d.fields) {
        // As drawPictureText sets them: lines of 0.92 of the font's height, each centred.
        const QStringList lines = fieldNameLines(f);
        qreal width = 0;
        for (const QString& l : lines) width = std::max(width, fm.horizontalAdvance(l));
        const qreal height = fm.height() * 0.92 * (lines.size() - 1) + fm.height();
        const QPointF at = diagramToPicture(d, f.label);
        QTransform t;
        t.translate(at.x(), at.y());
        t.rotate(-f.angle);
        areas.push_back(t.map(QPolygonF(QRectF(-width / 2, -height / 2, width, height))));
    }
    return areas;
}

void drawDiagram(QPainter& painter, const QRectF& rect, const Diagram& d, double detail) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.fillRect(rect, Qt::white);
    pictureTransform(painter, rect);
    const bool ternary = d.frame == DiagramFrame::Ternary;

    // Fields and boundaries stay inside the frame; lines drawn to its edge meet it.
    painter.save();
    QPainterPath clip;
    clip.addPolygon(diagramFrameOutline(d));
    painter.setClipPath(clip);
    for (std::size_t i = 0; i < d.fields.size(); ++i) {
        if (d.fields[i].region.points.size() < 3) continue;
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(kFills[i % kFills.size()]));
        painter.drawPolygon(pathOnPicture(d, d.fields[i].region));
    }
    if (ternary) drawTernaryFrame(painter, d, detail);
    painter.setBrush(Qt::NoBrush);
    for (const DiagramLine& line : d.lines) {
        QPen pen(kBoundaryColour, kBoundaryWidth * detail);
        pen.setJoinStyle(Qt::RoundJoin);
        pen.setCapStyle(Qt::FlatCap);
        if (line.dashed) pen.setDashPattern({5.0, 3.0});
        painter.setPen(pen);
        painter.drawPolyline(pathOnPicture(d, line.path));
    }
    painter.restore();

    if (ternary)
        drawTernaryLabels(painter, d, detail);
    else
        drawCartesianAxes(painter, d, detail);

    const QFont nameFont = tasPictureFont(painter, kNameFontPx * detail, true);
    painter.setPen(kNameColour);
    for (const DiagramField& f : d.fields)
        drawPictureText(painter, diagramToPicture(d, f.label), f.angle, fieldNameLines(f), nameFont);
    painter.restore();
}

void drawPictureCitation(QPainter& painter, const QRectF& rect, const QString& citation) {
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    pictureTransform(painter, rect);
    const QFont font = tasPictureFont(painter, 7.5, false);
    const QFontMetricsF fm(font, painter.device());
    painter.setFont(font);
    painter.setPen(QColor(0x30, 0x30, 0x30));
    painter.drawText(
        QPointF(kTasPictureWidth - 8 - fm.horizontalAdvance(citation), kTasPictureHeight - 6 - fm.descent()),
        citation);
    painter.restore();
}

QString diagramCitation(const Diagram& d) {
    return QStringLiteral("After ") + QString::fromUtf8(d.citation);
}

LayerFrame diagramLayerFrame(const Diagram& diagram) {
    const Diagram* d = &diagram;  // the descriptions live as long as the program
    LayerFrame f;
    f.toPicture = [d](const TasXY& p) { return diagramToPicture(*d, {p.x, p.y}); };
    f.inside = [d](const TasXY& p) { return insideDiagramFrame(*d, p); };
    f.frame = diagramFrameRect(*d);
    f.nameBoxes = [d](const QPainter& painter) {
        std::vector<QRectF> boxes;
        for (const QPolygonF& area : diagramFieldNameAreas(painter, *d)) boxes.push_back(area.boundingRect());
        return boxes;
    };
    f.drawDiagram = [d](QPainter& painter, const QRectF& rect, double detail) {
        drawDiagram(painter, rect, *d, detail);
    };
    f.citation = diagramCitation(*d);
    f.note = [](const TasDataSet&, std::size_t beyond) {
        return beyond > 0 ? QStringLiteral("%1 beyond the frame").arg(beyond) : QString();
    };
    return f;
}

}  // namespace velmora
