#include "tas_diagram.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QTransform>
#include <algorithm>
#include <cstring>

namespace velmora {

namespace {

// Fonts are sized in pixels of the 560 x 432 picture, whatever the device's resolution, so that the picture
// scales as one piece onto a printer or an image.
QFont pictureFont(const QPainter& painter, qreal pixels, bool bold) {
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setBold(bold);
    const int dpi = painter.device() ? painter.device()->logicalDpiY() : 96;
    font.setPointSizeF(pixels * 72.0 / (dpi > 0 ? dpi : 96));
    return font;
}

struct TextPiece {
    QString text;
    bool subscript = false;
};

// Chemical formulas: a digit that follows a letter is a subscript (SiO2, Na2O).
std::vector<TextPiece> chemicalPieces(const QString& text) {
    std::vector<TextPiece> pieces;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const bool sub = c.isDigit() && i > 0 && (text[i - 1].isLetter() || (text[i - 1].isDigit() && !pieces.empty() &&
                                                                             pieces.back().subscript));
        if (pieces.empty() || pieces.back().subscript != sub) pieces.push_back({QString(), sub});
        pieces.back().text += c;
    }
    return pieces;
}

// One line of text centred on the origin of the painter's current transform.
void drawCentredLine(QPainter& painter, const QString& text, const QFont& font, qreal dy, bool chemical) {
    const std::vector<TextPiece> pieces = chemical ? chemicalPieces(text) : std::vector<TextPiece>{{text, false}};
    QFont subFont = font;
    subFont.setPointSizeF(font.pointSizeF() * 0.72);
    const QFontMetricsF fm(font, painter.device());
    const QFontMetricsF sfm(subFont, painter.device());
    qreal width = 0;
    for (const TextPiece& p : pieces) width += p.subscript ? sfm.horizontalAdvance(p.text) : fm.horizontalAdvance(p.text);
    qreal x = -width / 2;
    const qreal baseline = dy + (fm.ascent() - fm.descent()) / 2;
    for (const TextPiece& p : pieces) {
        painter.setFont(p.subscript ? subFont : font);
        const qreal y = p.subscript ? baseline + fm.ascent() * 0.28 : baseline;
        painter.drawText(QPointF(x, y), p.text);
        x += p.subscript ? sfm.horizontalAdvance(p.text) : fm.horizontalAdvance(p.text);
    }
}

// Several lines centred on `centre`, turned counter-clockwise by angle degrees as seen on the picture.
void drawCentredText(QPainter& painter, const QPointF& centre, double angle, const QStringList& lines,
                     const QFont& font, bool chemical = false) {
    painter.save();
    painter.translate(centre);
    painter.rotate(-angle);
    const qreal lineHeight = QFontMetricsF(font, painter.device()).height() * 0.92;
    const qreal top = -lineHeight * (lines.size() - 1) / 2;
    for (int k = 0; k < lines.size(); ++k) drawCentredLine(painter, lines[k], font, top + k * lineHeight, chemical);
    painter.restore();
}

struct Style {
    QColor frame;
    QColor boundary;
    QColor fieldName;
    QColor axisText;
    qreal boundaryWidth;
    qreal fieldFontPx;
};

// Le Bas et al. is shown in colour: the subalkaline series in greens and sands, the trachytic series in
// oranges, the tephritic series in blues, foidite in lilac, rhyolite in rose.
QColor leBasFill(const char* id) {
    struct Entry {
        const char* id;
        QRgb rgb;
    };
    static constexpr Entry kFills[] = {
        {"Pc", 0xd9ecc4}, {"B", 0xc8e6c9}, {"O1", 0xdcedc8}, {"O2", 0xf0f4c3}, {"O3", 0xfff3c4},
        {"R", 0xfbd9df}, {"S1", 0xffe0b2}, {"S2", 0xffe8c6}, {"S3", 0xffd9a8}, {"T", 0xffecd2},
        {"U1", 0xcfe3f7}, {"U2", 0xd7e6f8}, {"U3", 0xc9dbf5}, {"Ph", 0xdde2fb}, {"F", 0xe6dcf3},
    };
    for (const Entry& e : kFills)
        if (std::strcmp(e.id, id) == 0) return QColor(e.rgb);
    return Qt::white;
}

Style styleFor(TasLayout layout) {
    if (layout == TasLayout::Cox) return {QColor(0x30, 0x30, 0x30), QColor(0x50, 0x50, 0x50), QColor(0x38, 0x38, 0x38),
                                          QColor(0x20, 0x20, 0x20), 1.3, 9.0};
    return {QColor(0x10, 0x10, 0x10), QColor(0x1a, 0x23, 0x7e), QColor(0x10, 0x1c, 0x5a), QColor(0x10, 0x10, 0x10), 1.5,
            9.3};
}

QPolygonF toPixels(TasLayout layout, const std::vector<TasXY>& pts) {
    QPolygonF poly;
    for (const TasXY& p : pts) poly << tasToPixel(layout, p.x, p.y, kTasPictureWidth, kTasPictureHeight);
    return poly;
}

}  // namespace

QFont tasPictureFont(const QPainter& painter, qreal pixels, bool bold) { return pictureFont(painter, pixels, bold); }

void pictureTransform(QPainter& painter, const QRectF& rect) {
    painter.translate(rect.topLeft());
    painter.scale(rect.width() / kTasPictureWidth, rect.height() / kTasPictureHeight);
}

void drawPictureText(QPainter& painter, const QPointF& centre, double angle, const QStringList& lines,
                     const QFont& font, bool chemical) {
    drawCentredText(painter, centre, angle, lines, font, chemical);
}

QPointF tasToPixel(TasLayout layout, double silica, double totalAlkali, double W, double H) {
    if (layout == TasLayout::Cox)
        return {W * ((silica - 34) * 0.019639 + 0.115), H * (0.891 - totalAlkali * 0.050635)};
    return {W * ((silica - 37) * 0.019325 + 0.125), H * (0.842 - (totalAlkali - 1) * 0.050143)};
}

QPointF PlacePoint(TasLayout layout, float silica, float totalAlkali, float W, float H) {
    const QPointF p = tasToPixel(layout, silica, totalAlkali, W, H);
    float x = static_cast<float>(p.x());
    float y = static_cast<float>(p.y());
    // Lower bound first, then upper, so a surface too small for both ends at the upper one.
    if (x < 0.05 * W) x = static_cast<float>(0.05 * W);
    if (x > 0.99 * W) x = static_cast<float>(0.99 * W);
    if (y < 0.01 * H) y = static_cast<float>(0.01 * H);
    if (y > 0.99 * H) y = static_cast<float>(0.99 * H);
    return {x, y};
}

QRgb rgbFromPointColor(std::uint32_t c) { return qRgb(c & 0xff, (c >> 8) & 0xff, (c >> 16) & 0xff); }

std::uint32_t pointColorFromRgb(QRgb rgb) {
    return static_cast<std::uint32_t>(qRed(rgb)) | static_cast<std::uint32_t>(qGreen(rgb)) << 8 |
           static_cast<std::uint32_t>(qBlue(rgb)) << 16;
}

void inheritPointColor(TasPointList& points, int i) {
    if (i >= 1 && i <= TasPointList::kCapacity && points.pointColor[i] == 0) points.pointColor[i] = points.pointColor[i - 1];
}

TasMark markFor(TasLayout layout, const TasPointList& points, int i) {
    TasMark m;
    m.pos = PlacePoint(layout, points.silica[i], points.totalAlkali[i], kTasPictureWidth, kTasPictureHeight);
    m.color = rgbFromPointColor(points.pointColor[i]);
    m.label = QString::number(i >= 100 ? i - 100 : i);
    m.labelDx = i >= 10 ? 7 : 4;
    return m;
}

std::vector<TasMark> marksFor(TasLayout layout, const TasPointList& points) {
    TasPointList copy = points;
    std::vector<TasMark> marks;
    const int n = std::clamp<int>(points.count, 0, TasPointList::kCapacity);
    for (int i = 1; i <= n; ++i) {
        inheritPointColor(copy, i);
        marks.push_back(markFor(layout, copy, i));
    }
    return marks;
}

QColor tasFieldColor(TasLayout layout, const char* fieldId) {
    return layout == TasLayout::Cox ? QColor(0xf1, 0xf1, 0xf1) : leBasFill(fieldId);
}

std::vector<QPolygonF> tasFieldNameAreas(const QPainter& painter, TasLayout layout) {
    const TasLayoutData& data = tasLayoutData(layout);
    const Style style = styleFor(layout);
    const QFont font = pictureFont(painter, style.fieldFontPx, layout == TasLayout::LeBas);
    const QFontMetricsF fm(font, painter.device());
    std::vector<QPolygonF> areas;
    for (const TasField& f : data.fields) {
        // As drawCentredText sets them: lines of 0.92 of the font's height, each centred.
        const QStringList lines = fieldNameLines(f);
        const qreal lineHeight = fm.height() * 0.92;
        qreal width = 0;
        for (const QString& l : lines) width = std::max(width, fm.horizontalAdvance(l));
        const qreal height = lineHeight * (lines.size() - 1) + fm.height();
        QTransform t;
        t.translate(tasToPixel(layout, f.label.x, f.label.y, kTasPictureWidth, kTasPictureHeight).x(),
                    tasToPixel(layout, f.label.x, f.label.y, kTasPictureWidth, kTasPictureHeight).y());
        t.rotate(-f.angle);
        areas.push_back(t.map(QPolygonF(QRectF(-width / 2, -height / 2, width, height))));
    }
    return areas;
}

void drawDiagram(QPainter& painter, const QRectF& rect, TasLayout layout, double detail) {
    const TasLayoutData& data = tasLayoutData(layout);
    const Style style = styleFor(layout);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.fillRect(rect, Qt::white);
    pictureTransform(painter, rect);

    const QPointF topLeft = tasToPixel(layout, data.sio2.min, data.alkali.max, kTasPictureWidth, kTasPictureHeight);
    const QPointF bottomRight = tasToPixel(layout, data.sio2.max, data.alkali.min, kTasPictureWidth, kTasPictureHeight);
    const QRectF frame(topLeft, bottomRight);

    // Fields and boundaries stay inside the frame; the open upper ends of the Le Bas lines meet it.
    painter.save();
    painter.setClipRect(frame);
    for (const TasField& f : data.fields) {
        if (f.polygon.empty()) continue;
        painter.setPen(Qt::NoPen);
        painter.setBrush(tasFieldColor(layout, f.id));
        painter.drawPolygon(toPixels(layout, f.polygon));
    }
    painter.setBrush(Qt::NoBrush);
    for (const TasLine& line : data.lines) {
        QPen pen(style.boundary, style.boundaryWidth * detail);
        pen.setJoinStyle(Qt::RoundJoin);
        pen.setCapStyle(Qt::FlatCap);
        if (line.dashed) pen.setDashPattern({5.0, 3.0});
        painter.setPen(pen);
        painter.drawPolyline(toPixels(layout, line.points));
    }
    painter.restore();

    // Frame with ticks inside, numbers outside.
    painter.setPen(QPen(style.frame, 1.0 * detail));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(frame);
    const QFont tickFont = pictureFont(painter, 11.0 * detail, false);
    painter.setPen(style.axisText);
    const qreal tick = 5 * detail;
    for (double v : data.sio2.labels) {
        const qreal x = tasToPixel(layout, v, 0, kTasPictureWidth, kTasPictureHeight).x();
        painter.setPen(QPen(style.frame, 1.0 * detail));
        painter.drawLine(QPointF(x, frame.bottom()), QPointF(x, frame.bottom() - tick));
        painter.drawLine(QPointF(x, frame.top()), QPointF(x, frame.top() + tick));
        painter.setPen(style.axisText);
        drawCentredText(painter, QPointF(x, frame.bottom() + 10), 0, {QString::number(v)}, tickFont);
    }
    for (double v : data.alkali.labels) {
        const qreal y = tasToPixel(layout, 0, v, kTasPictureWidth, kTasPictureHeight).y();
        painter.setPen(QPen(style.frame, 1.0 * detail));
        painter.drawLine(QPointF(frame.left(), y), QPointF(frame.left() + tick, y));
        painter.drawLine(QPointF(frame.right(), y), QPointF(frame.right() - tick, y));
        painter.setPen(style.axisText);
        const QString text = QString::number(v);
        const qreal w = QFontMetricsF(tickFont, painter.device()).horizontalAdvance(text);
        drawCentredText(painter, QPointF(frame.left() - 4 - w / 2, y), 0, {text}, tickFont);
    }
    const QFont titleFont = pictureFont(painter, 12.0 * detail, true);
    drawCentredText(painter, QPointF(frame.center().x(), frame.bottom() + 28), 0,
                    {QString::fromUtf8(data.sio2.title)}, titleFont, true);
    drawCentredText(painter, QPointF(frame.left() - 30, frame.center().y()), 90,
                    {QString::fromUtf8(data.alkali.title)}, titleFont, true);

    const QFont nameFont = pictureFont(painter, style.fieldFontPx * detail, layout == TasLayout::LeBas);
    painter.setPen(style.fieldName);
    for (const TasField& f : data.fields) {
        const QPointF at = tasToPixel(layout, f.label.x, f.label.y, kTasPictureWidth, kTasPictureHeight);
        drawCentredText(painter, at, f.angle, fieldNameLines(f), nameFont);
    }
    painter.restore();
}

void drawMarks(QPainter& painter, const QRectF& rect, const std::vector<TasMark>& marks) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    pictureTransform(painter, rect);
    const QFont font = pictureFont(painter, 8.0 * 96.0 / 72.0, true);
    const QFontMetricsF fm(font, painter.device());
    painter.setFont(font);
    for (const TasMark& m : marks) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(m.color));
        painter.drawEllipse(m.pos, 8.0, 8.0);
        painter.setPen(Qt::white);
        // The label's cell starts 5 pixels above the centre; its baseline is one ascent lower.
        painter.drawText(QPointF(m.pos.x() - m.labelDx, m.pos.y() - 5 + fm.ascent()), m.label);
    }
    painter.restore();
}

void draw(QPainter& painter, const QRectF& rect, TasLayout layout, const std::vector<TasMark>& marks) {
    drawDiagram(painter, rect, layout);
    drawMarks(painter, rect, marks);
}

void draw(QPainter& painter, const QRectF& rect, TasLayout layout, const TasPointList& points) {
    draw(painter, rect, layout, marksFor(layout, points));
}

}  // namespace velmora
