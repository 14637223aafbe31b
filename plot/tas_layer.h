// A data set drawn on the TAS diagrams: one marker and colour per group, an optional name beside each point,
// a legend of the groups with their counts, and, for a figure of its own, the diagram's citation below it.
// One paint function serves the window's layer, its printout and image files, and velmora-plot.
#pragma once

#include <QColor>
#include <QRectF>
#include <QString>
#include <cstddef>
#include <vector>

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
// deficiency, each with its own marker shape, so that 24 groups differ in colour or shape.
GroupStyle groupStyle(std::size_t i);

struct TasLayerOptions {
    double markerSize = 0;  // marker diameter in pixels of the 560 x 432 picture; 0: by the number of points
    bool labels = false;    // each point's name beside it (when the set kept them)
    bool legend = true;     // only a grouped set has one, unless it carries the basis note
    // The basis of the points and the number beyond the frame as the legend's last line (the window's layer,
    // which has no caption of its own).
    bool basisNote = false;
};

// The window's data-set layer: it has no caption of its own, so its legend carries the basis note.
inline constexpr TasLayerOptions kWindowLayer = {0, false, true, true};

// The marker size a set of this many points gets by default: large for a few analyses, smaller for thousands.
double defaultMarkerSize(std::size_t points);

// One line of the legend: a group's name and the number of its points inside the frame.
struct TasLegendEntry {
    QString text;
    GroupStyle style;
    bool marker = true;  // false for the closing "... more groups" line
};
// The legend of a grouped set; empty for an ungrouped one. Beyond maxGroups, the rest is summed up in one
// line; names beyond 32 characters are cut short with an ellipsis.
std::vector<TasLegendEntry> legendEntries(TasLayout layout, const TasDataSet& set, std::size_t maxGroups);

// The points of the set inside the diagram's frame (others are left out), scaled into rect like the diagram,
// over whatever the painter shows; then the legend, in the corner of the frame that covers fewest points.
void drawDataSet(QPainter& painter, const QRectF& rect, TasLayout layout, const TasDataSet& set,
                 const TasLayerOptions& options);

// The window's picture: the diagram, the data set (none when null) under the numbered dots, and the dots.
void draw(QPainter& painter, const QRectF& rect, TasLayout layout, const TasDataSet* set,
          const std::vector<TasMark>& marks);

// A figure: the diagram, the data set, and a caption with the diagram's citation and the number of points.
inline constexpr int kTasCaptionHeight = 22;
inline constexpr int kTasFigureWidth = kTasPictureWidth;
inline constexpr int kTasFigureHeight = kTasPictureHeight + kTasCaptionHeight;
QString tasCitation(TasLayout layout);
// "Points volatile-free" (or "Points as analysed"), with the number of points beyond the frame when there are
// any.
QString tasBasisNote(TasLayout layout, const TasDataSet& set);
void drawFigure(QPainter& painter, const QRectF& rect, TasLayout layout, const TasDataSet& set,
                const TasLayerOptions& options);

}  // namespace velmora
