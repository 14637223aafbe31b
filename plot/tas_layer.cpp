#include "tas_layer.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <array>
#include <cmath>

namespace velmora {

namespace {

// Okabe & Ito (2008), yellow last: it is the one that fades on the diagram's pale fills.
constexpr std::array<QRgb, 8> kPalette = {0x0072b2, 0xe69f00, 0x009e73, 0xcc79a7,
                                          0x56b4e9, 0xd55e00, 0x000000, 0xf0e442};
constexpr std::array<MarkerShape, 6> kShapes = {MarkerShape::Circle,       MarkerShape::Square,
                                                MarkerShape::TriangleUp,   MarkerShape::Diamond,
                                                MarkerShape::TriangleDown, MarkerShape::Cross};

const QColor kLegendFrame(0x60, 0x60, 0x60);
const QColor kCaptionText(0x30, 0x30, 0x30);
constexpr double kLegendFontPx = 9.0;
constexpr double kLabelFontPx = 7.0;
constexpr double kCaptionFontPx = 8.0;
constexpr qsizetype kLegendNameLength = 32;

QRectF pictureFrame(TasLayout layout) {
    const TasLayoutData& d = tasLayoutData(layout);
    return QRectF(tasToPixel(layout, d.sio2.min, d.alkali.max, kTasPictureWidth, kTasPictureHeight),
                  tasToPixel(layout, d.sio2.max, d.alkali.min, kTasPictureWidth, kTasPictureHeight));
}

// One marker of diameter size centred on c, added to path; the shapes are balanced to about the same area,
// and every shape runs the same way round, so overlapping markers of one path fill without holes.
void addMarker(QPainterPath& path, MarkerShape shape, const QPointF& c, double size) {
    const double r = size / 2;
    auto polygon = [&](std::initializer_list<QPointF> pts) {
        QPolygonF poly;
        for (const QPointF& p : pts) poly << c + p;
        poly << poly.front();
        path.addPolygon(poly);
        path.closeSubpath();
    };
    switch (shape) {
        case MarkerShape::Circle:
            path.addEllipse(c, r, r);
            break;
        case MarkerShape::Square: {
            const double h = r * 0.886;
            polygon({{-h, -h}, {h, -h}, {h, h}, {-h, h}});
            break;
        }
        case MarkerShape::TriangleUp: {
            const double R = r * 1.3;
            polygon({{0, -R * 0.75}, {R * 0.866, R * 0.75}, {-R * 0.866, R * 0.75}});
            break;
        }
        case MarkerShape::Diamond: {
            const double R = r * 1.2;
            polygon({{0, -R}, {R, 0}, {0, R}, {-R, 0}});
            break;
        }
        case MarkerShape::TriangleDown: {
            const double R = r * 1.3;
            polygon({{-R * 0.866, -R * 0.75}, {R * 0.866, -R * 0.75}, {0, R * 0.75}});
            break;
        }
        case MarkerShape::Cross: {
            const double a = r * 1.15, b = r * 0.4;
            polygon({{-b, -a},
                     {b, -a},
                     {b, -b},
                     {a, -b},
                     {a, b},
                     {b, b},
                     {b, a},
                     {-b, a},
                     {-b, b},
                     {-a, b},
                     {-a, -b},
                     {-b, -b}});
            break;
        }
    }
}

// Map the 560 x 432 picture onto rect.
void pictureTransform(QPainter& painter, const QRectF& rect) {
    painter.translate(rect.topLeft());
    painter.scale(rect.width() / kTasPictureWidth, rect.height() / kTasPictureHeight);
}

QPen outlinePen(const QColor& fill, double size) {
    QPen pen(fill.lightness() < 60 ? QColor(0x80, 0x80, 0x80) : fill.darker(170), std::max(0.35, size * 0.1));
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

// On an image, one marker drawn once and copied to every point: a path of a hundred thousand outlined shapes
// would take the rasteriser a minute. The copies sit on whole device pixels, a shift of at most half a pixel.
bool drawGroupSprites(QPainter& painter, const std::vector<QPointF>& at, const GroupStyle& style,
                      double size) {
    const QTransform t = painter.combinedTransform();
    if (!painter.paintEngine() || painter.paintEngine()->type() != QPaintEngine::Raster ||
        t.type() > QTransform::TxScale)
        return false;
    const double scale = std::max(std::fabs(t.m11()), std::fabs(t.m22()));
    const int side = static_cast<int>(std::ceil(size * 1.6 * scale)) + 4;
    QImage sprite(side, side, QImage::Format_ARGB32_Premultiplied);
    sprite.fill(Qt::transparent);
    {
        QPainter sp(&sprite);
        sp.setRenderHint(QPainter::Antialiasing, true);
        sp.translate(side / 2.0, side / 2.0);
        sp.scale(t.m11(), t.m22());
        QPainterPath path;
        addMarker(path, style.shape, QPointF(0, 0), size);
        sp.setPen(outlinePen(style.color, size));
        sp.setBrush(style.color);
        sp.drawPath(path);
    }
    painter.save();
    painter.resetTransform();
    // What is left is the device's own scale (a high-dpi pixmap); undone, positions are device pixels.
    painter.setWorldTransform(painter.combinedTransform().inverted());
    for (const QPointF& p : at) {
        const QPointF d = t.map(p);
        painter.drawImage(QPoint(static_cast<int>(std::lround(d.x() - side / 2.0)),
                                 static_cast<int>(std::lround(d.y() - side / 2.0))),
                          sprite);
    }
    painter.restore();
    return true;
}

// Every point of one group as one path in an SVG or PDF file: one element per group, whatever its size.
// Positions are kept to a hundredth of a picture pixel (a few micrometres on paper), which keeps the file's
// numbers short. Elsewhere (a print preview, say) the paths are short: a rasteriser given one path of many
// thousand shapes takes minutes over it.
void drawGroupMarkers(QPainter& painter, const std::vector<QPointF>& at, const GroupStyle& style,
                      double size) {
    if (at.empty() || drawGroupSprites(painter, at, style, size)) return;
    const QPaintEngine* engine = painter.paintEngine();
    const bool vectorFile =
        engine && (engine->type() == QPaintEngine::SVG || engine->type() == QPaintEngine::Pdf);
    const std::size_t perPath = vectorFile ? at.size() : 256;
    auto hundredths = [](double v) { return std::round(v * 100) / 100; };
    size = hundredths(size);
    painter.setPen(outlinePen(style.color, size));
    painter.setBrush(style.color);
    for (std::size_t first = 0; first < at.size(); first += perPath) {
        QPainterPath path;
        path.setFillRule(Qt::WindingFill);
        for (std::size_t i = first; i < std::min(at.size(), first + perPath); ++i)
            addMarker(path, style.shape, QPointF(hundredths(at[i].x()), hundredths(at[i].y())), size);
        painter.drawPath(path);
    }
}

struct Legend {
    std::vector<TasLegendEntry> entries;
    QString title;
    QSizeF size;
    double lineHeight = 0;
    double markerSize = 0;
};

Legend layOutLegend(const QPainter& painter, TasLayout layout, const TasDataSet& set, double frameHeight,
                    const QString& note) {
    Legend legend;
    const QFont font = tasPictureFont(painter, kLegendFontPx, false);
    const QFont bold = tasPictureFont(painter, kLegendFontPx, true);
    const QFontMetricsF fm(font, painter.device());
    const QFontMetricsF bfm(bold, painter.device());
    legend.lineHeight = kLegendFontPx * 1.35;
    legend.markerSize = 6.5;
    // At most half the frame's height, so that a legend never hides most of the diagram.
    const std::size_t lines =
        std::max<std::size_t>(2, static_cast<std::size_t>(frameHeight * 0.5 / legend.lineHeight));
    legend.entries = legendEntries(layout, set, note.isEmpty() ? lines - 1 : lines - 2);
    if (!note.isEmpty()) legend.entries.push_back({note, {}, false});
    legend.title = QString::fromStdString(set.groupColumn);
    const double pad = 4;
    double width = bfm.horizontalAdvance(legend.title);
    for (const TasLegendEntry& e : legend.entries)
        width = std::max(width, (e.marker ? legend.markerSize + 5 : 0) + fm.horizontalAdvance(e.text));
    const std::size_t titleLines = legend.title.isEmpty() ? 0 : 1;
    legend.size =
        QSizeF(width + 2 * pad, (legend.entries.size() + titleLines) * legend.lineHeight + 2 * pad - 2);
    return legend;
}

void drawLegend(QPainter& painter, const Legend& legend, const QRectF& box) {
    const double pad = 4;
    painter.setPen(QPen(kLegendFrame, 0.6));
    painter.setBrush(QColor(255, 255, 255, 235));
    painter.drawRect(box);
    const QFont font = tasPictureFont(painter, kLegendFontPx, false);
    const QFont bold = tasPictureFont(painter, kLegendFontPx, true);
    const QFontMetricsF fm(font, painter.device());
    double y = box.top() + pad;
    auto baseline = [&](double top) { return top + (legend.lineHeight + fm.ascent() - fm.descent()) / 2; };
    painter.setPen(Qt::black);
    if (!legend.title.isEmpty()) {
        painter.setFont(bold);
        painter.drawText(QPointF(box.left() + pad, baseline(y)), legend.title);
        y += legend.lineHeight;
    }
    for (const TasLegendEntry& e : legend.entries) {
        const double textLeft = box.left() + pad + legend.markerSize + 5;
        if (e.marker) {
            QPainterPath glyph;
            glyph.setFillRule(Qt::WindingFill);
            addMarker(glyph, e.style.shape,
                      QPointF(box.left() + pad + legend.markerSize / 2, y + legend.lineHeight / 2),
                      legend.markerSize);
            painter.setPen(outlinePen(e.style.color, legend.markerSize));
            painter.setBrush(e.style.color);
            painter.drawPath(glyph);
        }
        painter.setPen(Qt::black);
        painter.setFont(font);
        painter.drawText(QPointF(e.marker ? textLeft : box.left() + pad, baseline(y)), e.text);
        y += legend.lineHeight;
    }
}

// The corner of the frame where the legend covers fewest points; ties go top left, top right, bottom right,
// bottom left.
QRectF legendBox(const QRectF& frame, const QSizeF& size, const std::vector<std::vector<QPointF>>& at) {
    const double inset = 6;
    const std::array<QRectF, 4> corners = {
        QRectF(QPointF(frame.left() + inset, frame.top() + inset), size),
        QRectF(QPointF(frame.right() - inset - size.width(), frame.top() + inset), size),
        QRectF(QPointF(frame.right() - inset - size.width(), frame.bottom() - inset - size.height()), size),
        QRectF(QPointF(frame.left() + inset, frame.bottom() - inset - size.height()), size)};
    std::size_t best = 0, bestCount = SIZE_MAX;
    for (std::size_t c = 0; c < corners.size(); ++c) {
        const QRectF r = corners[c].adjusted(-4, -4, 4, 4);
        std::size_t n = 0;
        for (const auto& group : at)
            for (const QPointF& p : group) n += r.contains(p) ? 1 : 0;
        if (n < bestCount) {
            best = c;
            bestCount = n;
        }
    }
    return corners[best];
}

}  // namespace

GroupStyle groupStyle(std::size_t i) {
    return {QColor(kPalette[i % kPalette.size()]), kShapes[i % kShapes.size()]};
}

double defaultMarkerSize(std::size_t points) {
    if (points <= 300) return 6.5;
    if (points <= 3000) return 5.0;
    if (points <= 30000) return 3.5;
    return 2.5;
}

std::vector<TasLegendEntry> legendEntries(TasLayout layout, const TasDataSet& set, std::size_t maxGroups) {
    std::vector<TasLegendEntry> entries;
    if (!set.grouped()) return entries;
    const std::size_t n = set.groups.size();
    const std::size_t shown = n <= maxGroups ? n : (maxGroups > 0 ? maxGroups - 1 : 0);
    std::size_t restGroups = 0, restPoints = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t inside = pointsInsideFrame(layout, set.groups[i]);
        if (i < shown) {
            QString name = set.groups[i].name.empty() ? QStringLiteral("(blank)")
                                                      : QString::fromStdString(set.groups[i].name);
            // A long name (a reference, say) would widen the legend over the diagram.
            if (name.size() > kLegendNameLength) name = name.left(kLegendNameLength - 1) + QChar(0x2026);
            entries.push_back({name + QStringLiteral(" (%1)").arg(inside), groupStyle(i), true});
        } else {
            ++restGroups;
            restPoints += inside;
        }
    }
    if (restGroups > 0)
        entries.push_back({QStringLiteral("%1 more groups (%2)").arg(restGroups).arg(restPoints), {}, false});
    return entries;
}

void drawDataSet(QPainter& painter, const QRectF& rect, TasLayout layout, const TasDataSet& set,
                 const TasLayerOptions& options) {
    if (set.groups.empty()) return;
    const QRectF frame = pictureFrame(layout);
    std::vector<std::vector<QPointF>> at(set.groups.size());
    std::size_t inside = 0;
    for (std::size_t g = 0; g < set.groups.size(); ++g) {
        at[g].reserve(set.groups[g].points.size());
        for (const TasXY& p : set.groups[g].points)
            if (insideTasFrame(layout, p))
                at[g].push_back(tasToPixel(layout, p.x, p.y, kTasPictureWidth, kTasPictureHeight));
        inside += at[g].size();
    }
    const double size = options.markerSize > 0 ? options.markerSize : defaultMarkerSize(inside);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    pictureTransform(painter, rect);
    // No clip: a marker on the frame is drawn whole.
    for (std::size_t g = 0; g < set.groups.size(); ++g) drawGroupMarkers(painter, at[g], groupStyle(g), size);

    if (options.labels) {
        const QFont font = tasPictureFont(painter, kLabelFontPx, false);
        const QFontMetricsF fm(font, painter.device());
        painter.setFont(font);
        painter.setPen(QColor(0x20, 0x20, 0x20));
        for (std::size_t g = 0; g < set.groups.size(); ++g) {
            const TasDataGroup& group = set.groups[g];
            if (group.labels.size() != group.points.size()) continue;
            for (std::size_t i = 0; i < group.points.size(); ++i) {
                const TasXY& p = group.points[i];
                if (!insideTasFrame(layout, p) || group.labels[i].empty()) continue;
                const QPointF c = tasToPixel(layout, p.x, p.y, kTasPictureWidth, kTasPictureHeight);
                painter.drawText(QPointF(c.x() + size / 2 + 1.5, c.y() + (fm.ascent() - fm.descent()) / 2),
                                 QString::fromStdString(group.labels[i]));
            }
        }
    }

    if (options.legend && (set.grouped() || options.basisNote)) {
        const Legend legend = layOutLegend(painter, layout, set, frame.height(),
                                           options.basisNote ? tasBasisNote(layout, set) : QString());
        drawLegend(painter, legend, legendBox(frame, legend.size, at));
    }
    painter.restore();
}

QString tasBasisNote(TasLayout layout, const TasDataSet& set) {
    QString note = set.basis == TasBasis::AsAnalysed ? QStringLiteral("Points as analysed")
                                                     : QStringLiteral("Points volatile-free");
    const std::size_t beyond = pointsBeyondFrame(layout, set);
    if (beyond > 0) note += QStringLiteral(", %1 beyond the frame").arg(beyond);
    return note;
}

void draw(QPainter& painter, const QRectF& rect, TasLayout layout, const TasDataSet* set,
          const std::vector<TasMark>& marks) {
    drawDiagram(painter, rect, layout);
    if (set) drawDataSet(painter, rect, layout, *set, kWindowLayer);
    drawMarks(painter, rect, marks);
}

QString tasCitation(TasLayout layout) {
    if (layout == TasLayout::Cox)
        return QStringLiteral(
            "Fields after Cox, Bell & Pankhurst (1979), The Interpretation of Igneous Rocks, "
            "Allen & Unwin, London");
    return QStringLiteral(
        "Fields after Le Bas, Le Maitre, Streckeisen & Zanettin (1986), J. Petrol. 27, 745\u2013750");
}

void drawFigure(QPainter& painter, const QRectF& rect, TasLayout layout, const TasDataSet& set,
                const TasLayerOptions& options) {
    painter.save();
    painter.fillRect(rect, Qt::white);
    const double scaleY = rect.height() / kTasFigureHeight;
    const QRectF picture(rect.topLeft(), QSizeF(rect.width(), kTasPictureHeight * scaleY));
    drawDiagram(painter, picture, layout);
    drawDataSet(painter, picture, layout, set, options);

    std::size_t inside = 0;
    for (const TasDataGroup& g : set.groups) inside += pointsInsideFrame(layout, g);
    painter.translate(rect.topLeft());
    painter.scale(rect.width() / kTasFigureWidth, scaleY);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    const QString caption = tasCitation(layout) + QStringLiteral(". ") + tasBasisNote(layout, set) +
                            QStringLiteral(". n = %1").arg(inside);
    // A long caption (points beyond the frame) is set a little smaller rather than cut at the figure's edges.
    QFont font = tasPictureFont(painter, kCaptionFontPx, false);
    for (double px = kCaptionFontPx; px > 5; px -= 0.5) {
        font = tasPictureFont(painter, px, false);
        if (QFontMetricsF(font, painter.device()).horizontalAdvance(caption) <= kTasFigureWidth - 8) break;
    }
    const QFontMetricsF fm(font, painter.device());
    painter.setFont(font);
    painter.setPen(kCaptionText);
    painter.drawText(QPointF((kTasFigureWidth - fm.horizontalAdvance(caption)) / 2,
                             kTasPictureHeight + kTasCaptionHeight / 2.0 + (fm.ascent() - fm.descent()) / 2),
                     caption);
    painter.restore();
}

}  // namespace velmora
