// The diagram a data-set layer lies on, as the layer needs it: where a point falls on the 560 x 432 picture,
// whether the frame holds it, where the frame is (the legend stands inside it), what the legend should not
// cover, how the diagram itself is drawn and what the figure's caption says of it. The TAS diagrams and every
// described diagram (diagram_painter.h) give one, so one layer serves them all.
#pragma once

#include <QPointF>
#include <QRectF>
#include <QString>
#include <cstddef>
#include <functional>
#include <vector>

#include "tas_layout_data.h"

class QPainter;

namespace velmora {

struct TasDataSet;

struct LayerFrame {
    // A point in the diagram's own coordinates to pixels of the 560 x 432 picture.
    std::function<QPointF(const TasXY&)> toPicture;
    // Whether the frame holds the point (edges included); others are left out of the figure and counted.
    std::function<bool(const TasXY&)> inside;
    QRectF frame;  // the frame's bounds in picture pixels
    // The places of the field names in picture pixels, for the painter's device (its resolution sets the
    // fonts' metrics).
    std::function<std::vector<QRectF>(const QPainter&)> nameBoxes;
    // The diagram alone scaled into rect; `detail` scales lines and texts, not the geometry (a zoomed view).
    std::function<void(QPainter&, const QRectF& rect, double detail)> drawDiagram;
    QString citation;  // the caption's first sentence
    // The legend's last line in the window and the caption's second sentence: the basis of the points and
    // the number beyond the frame; may be empty.
    std::function<QString(const TasDataSet& set, std::size_t beyond)> note;
};

}  // namespace velmora
