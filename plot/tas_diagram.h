// Drawing of the TAS diagrams and of the numbered analysis dots on them. One transform serves both: PlacePoint
// puts an analysis on the picture, and the same mapping without its clamps draws the published boundaries, so
// every analysis lands in the field its composition falls in.
#pragma once

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QRgb>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "state.h"
#include "tas_layout_data.h"

class QPainter;

namespace velmora {

// The drawing surface of the diagram windows, in pixels; every picture is laid out on it and scaled from it.
inline constexpr int kTasPictureWidth = 560;
inline constexpr int kTasPictureHeight = 432;

// Pixel position of an analysis on a drawing surface of W x H pixels (y grows downwards), pinned to the margins:
// x to 0.05 W .. 0.99 W and y to 0.01 H .. 0.99 H. Results are 32-bit floats.
QPointF PlacePoint(TasLayout layout, float silica, float totalAlkali, float W, float H);
// The same mapping without the pins: where the diagram's data coordinates fall on the surface.
QPointF tasToPixel(TasLayout layout, double silica, double totalAlkali, double W, double H);

// Colours of the point list are 0x00BBGGRR.
QRgb rgbFromPointColor(std::uint32_t pointColor);
std::uint32_t pointColorFromRgb(QRgb rgb);

// One numbered dot as drawn on a picture of kTasPictureWidth x kTasPictureHeight pixels.
struct TasMark {
    QPointF pos;       // centre of the dot
    QRgb color = 0;    // 0xAARRGGBB
    QString label;     // the position number, 100 shown as 0
    qreal labelDx = 4; // the label's left edge sits this far left of the centre, its top 5 pixels above it
};

// Position i of the list as a dot, in the colour stored for it now (no inheritance).
TasMark markFor(TasLayout layout, const TasPointList& points, int i);
// The dots of positions 1..count as a full plot draws them: a position without a colour takes the colour of the
// one before it. Works on a copy; see inheritPointColor for the step that stores the inherited colour.
std::vector<TasMark> marksFor(TasLayout layout, const TasPointList& points);
// A position without a colour takes (and keeps) the colour of the one before it.
void inheritPointColor(TasPointList& points, int i);

// The fill of a named field (the id of the layout data).
QColor tasFieldColor(TasLayout layout, const char* fieldId);

// The font of the picture's texts, sized in pixels of the 560 x 432 picture whatever the device's resolution.
QFont tasPictureFont(const QPainter& painter, qreal pixels, bool bold);

// Maps the 560 x 432 picture onto rect: every picture is laid out on it and drawn into any device through this.
void pictureTransform(QPainter& painter, const QRectF& rect);

// A field's name as the picture writes it: the lines it is wrapped on, or the name on one line.
template <class Field>
QStringList fieldNameLines(const Field& f) {
    QStringList lines;
    for (const char* w : f.wrap) lines << QString::fromUtf8(w);
    if (lines.isEmpty()) lines << QString::fromUtf8(f.name);
    return lines;
}

// Lines of text centred on `centre`, each line centred, turned counter-clockwise by angle degrees as seen on
// the picture; `chemical`: a digit after a letter is set as a subscript (SiO2, Na2O).
void drawPictureText(QPainter& painter, const QPointF& centre, double angle, const QStringList& lines,
                     const QFont& font, bool chemical = false);

// Where the diagram writes its field names: one turned rectangle per name, in pixels of the 560 x 432
// picture, for the painter's device (its resolution sets the font's metrics).
std::vector<QPolygonF> tasFieldNameAreas(const QPainter& painter, TasLayout layout);

// The diagram alone: fields, boundaries, field names, axes with tick labels and titles, scaled into rect.
// `detail` scales the lines' widths, the ticks and the texts (not the geometry): a zoomed view passes the
// inverse of its zoom, so that lines and names keep their size on screen.
void drawDiagram(QPainter& painter, const QRectF& rect, TasLayout layout, double detail = 1.0);
// Dots over whatever the painter already shows, scaled into rect like the diagram.
void drawMarks(QPainter& painter, const QRectF& rect, const std::vector<TasMark>& marks);
// The diagram with the given dots.
void draw(QPainter& painter, const QRectF& rect, TasLayout layout, const std::vector<TasMark>& marks);
// The diagram with every analysis of the list.
void draw(QPainter& painter, const QRectF& rect, TasLayout layout, const TasPointList& points);

}  // namespace velmora
