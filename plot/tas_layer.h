// A data set drawn on the TAS diagrams: one marker and colour per group, an optional name beside each point,
// a legend of the groups with their counts, and, for a figure of its own, the diagram's citation below it.
// One paint function serves the window's layer, its printout and image files, and velmora-plot.
#pragma once

#include <QColor>
#include <QMarginsF>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "layer_frame.h"
#include "tas_dataset.h"
#include "tas_diagram.h"
#include "tas_layout_data.h"

class QPainter;

namespace velmora {

enum class MarkerShape { Circle, Square, TriangleUp, Diamond, TriangleDown, Cross };

struct GroupStyle {
    QColor color;
    MarkerShape shape = MarkerShape::Circle;
};

// The style of the i-th group: the colours of Okabe & Ito (2008), told apart in every common colour-vision
// deficiency, each with its own marker shape, so that 24 groups differ in colour or shape. The groups beyond
// kTasMaxGroups share one grey circle.
GroupStyle groupStyle(std::size_t i);

struct TasLayerOptions {
    double markerSize = 0;  // marker diameter in pixels of the 560 x 432 picture; 0: by the number of points
    bool labels = false;    // each point's name beside it (when the set kept them)
    bool legend = true;     // only a grouped set has one, unless it carries the basis note
    // The basis of the points and the number beyond the frame as the legend's last line (the window's layer,
    // which has no caption of its own).
    bool basisNote = false;
    // Scales the markers' thinnest outline: a zoomed view gives the inverse of its zoom, with markerSize
    // divided by it, so that markers keep their look on screen.
    double detail = 1.0;
};

// The window's data-set layer: it has no caption of its own, so its legend carries the basis note.
inline constexpr TasLayerOptions kWindowLayer = {0, false, true, true};

// The marker size a set of this many points gets by default: large for a few analyses, smaller for thousands.
double defaultMarkerSize(std::size_t points);

// A text of the data set (a name, a group, the group column's name) as the figure draws it: bytes that are
// not UTF-8 taken as Latin-1, and the characters XML 1.0 does not allow (control characters but tab and line
// breaks, U+FFFE and U+FFFF) left out, so that an SVG file stays well-formed and every format shows the same
// text.
QString figureText(std::string_view text);

// The TAS diagram of that layout as a layer's frame: the figure and the window's layer on it.
LayerFrame tasLayerFrame(TasLayout layout);
// The frame a set's points lie on: its described diagram when it was read for one (TasDataSet::diagram), else
// the TAS diagram of that layout.
LayerFrame layerFrame(TasLayout layout, const TasDataSet& set);

// One line of the legend: a group's name and the number of its points inside the frame.
struct TasLegendEntry {
    QString text;
    GroupStyle style;
    bool marker = true;  // false for the closing "... more groups" line
};
// The legend of a grouped set; empty for an ungrouped one. Beyond maxGroups, the rest is summed up in one
// line; names beyond 32 characters are cut short with an ellipsis (the legend's title too). A set with groups
// beyond kTasMaxGroups shows its largest groups first, and the line of the rest counts those too.
std::vector<TasLegendEntry> legendEntries(TasLayout layout, const TasDataSet& set, std::size_t maxGroups);
// The same with each group's count of points inside the frame given (a set read without keeping its points).
std::vector<TasLegendEntry> legendEntries(const TasDataSet& set, const std::vector<std::size_t>& inside,
                                          std::size_t maxGroups);

// A data set drawn while it is read, a point at a time, over a diagram drawn in rect. Memory does not grow
// with the points on an image: each marker is copied to the image as it comes (once its size is known:
// without one given, the first 30 000 points are held back to choose it). In an SVG or PDF file a group keeps
// one marker per position of the file's 96-dpi grid, where later ones would lie under it, and its markers are
// written at the end in paths of at most 1000 markers each (an attribute common XML readers take). finish()
// draws what is left, the labels (kept until then) and the legend, whose counts are of every point inside the
// frame.
class TasPointLayer {
public:
    TasPointLayer(QPainter& painter, const QRectF& rect, TasLayout layout, const TasLayerOptions& options);
    // The same over any diagram: points in its coordinates, mapped by the frame.
    TasPointLayer(QPainter& painter, const QRectF& rect, LayerFrame frame, const TasLayerOptions& options);
    ~TasPointLayer();
    TasPointLayer(const TasPointLayer&) = delete;
    TasPointLayer& operator=(const TasPointLayer&) = delete;

    // A point of the group-th group of the set; points outside the frame are left out.
    void add(std::size_t group, const TasXY& point, std::string_view label = {});
    // The set gives the legend its groups' names and the column's name.
    void finish(const TasDataSet& set);
    std::size_t inside() const;  // points inside the frame so far
    std::size_t beyond() const;  // points beyond it so far

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

// The points of the set inside the diagram's frame (others are left out), scaled into rect like the diagram,
// over whatever the painter shows; then the legend, in the corner of the frame that covers fewest points.
void drawDataSet(QPainter& painter, const QRectF& rect, TasLayout layout, const TasDataSet& set,
                 const TasLayerOptions& options);
void drawDataSet(QPainter& painter, const QRectF& rect, const LayerFrame& frame, const TasDataSet& set,
                 const TasLayerOptions& options);

// The window's picture: the diagram, the data set (none when null) under the numbered dots, the dots, and the
// layer's legend over them. A set read for a described diagram shows that diagram, without the dots.
void draw(QPainter& painter, const QRectF& rect, TasLayout layout, const TasDataSet* set,
          const std::vector<TasMark>& marks);

// The window layer's legend (with its basis note) over a view of the picture: `view` is the part of the
// 560 x 432 picture shown in rect (the whole of it when not zoomed); the legend keeps its size on screen. It is
// placed where it covers the fewest points shown, field names and the numbered dots (centres in picture
// pixels), and is drawn over everything.
// `margins` (in pixels of the 560 x 432 picture over rect) are kept free along rect's edges: a zoomed view's
// own scales stand there.
void drawLayerLegend(QPainter& painter, const QRectF& rect, const QRectF& view, TasLayout layout,
                     const TasDataSet& set, const std::vector<QPointF>& dots, const QMarginsF& margins = {});
void drawLayerLegend(QPainter& painter, const QRectF& rect, const QRectF& view, const LayerFrame& frame,
                     const TasDataSet& set, const std::vector<QPointF>& dots, const QMarginsF& margins = {});

// A figure: the diagram, the data set, and a caption with the diagram's citation and the number of points.
inline constexpr int kTasCaptionHeight = 22;
inline constexpr int kTasFigureWidth = kTasPictureWidth;
inline constexpr int kTasFigureHeight = kTasPictureHeight + kTasCaptionHeight;
QString tasCitation(TasLayout layout);
// "Points volatile-free" (or "Points as analysed"), with the number of points beyond the frame when there are
// any.
QString tasBasisNote(TasLayout layout, const TasDataSet& set);
// The same with the number of points beyond the frame given (a set read without keeping its points).
QString tasBasisNote(const TasDataSet& set, std::size_t beyond);
void drawFigure(QPainter& painter, const QRectF& rect, TasLayout layout, const TasDataSet& set,
                const TasLayerOptions& options);
// The same figure drawn while its data set is read: the diagram at once, the points as they come, the legend
// and caption at finish().
class TasFigurePainter {
public:
    TasFigurePainter(QPainter& painter, const QRectF& rect, TasLayout layout, const TasLayerOptions& options);
    // Any diagram: its frame draws it and gives the caption its citation and note.
    TasFigurePainter(QPainter& painter, const QRectF& rect, LayerFrame frame, const TasLayerOptions& options);
    ~TasFigurePainter();
    TasFigurePainter(const TasFigurePainter&) = delete;
    TasFigurePainter& operator=(const TasFigurePainter&) = delete;

    void add(std::size_t group, const TasXY& point, std::string_view label = {}) {
        layer_->add(group, point, label);
    }
    std::size_t inside() const { return layer_->inside(); }
    void finish(const TasDataSet& set);

private:
    QPainter& painter_;
    QRectF rect_;
    LayerFrame frame_;
    std::unique_ptr<TasPointLayer> layer_;
};

}  // namespace velmora
