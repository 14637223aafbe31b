// The one painter of the described diagrams (calc/diagram.h): Cartesian and ternary frames, axes, boundaries,
// fields and their names, laid out on the 560 x 432 picture of the TAS diagrams so that the windows,
// printing, image files and velmora-plot take any of them as they take TAS. Nothing here knows a particular
// diagram: a new one is a new description.
#pragma once

#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <string>
#include <vector>

#include "diagram.h"
#include "layer_frame.h"
#include "tas_layout_data.h"

class QPainter;

namespace velmora {

// Where a point in the diagram's coordinates falls on the 560 x 432 picture (not limited to the frame).
QPointF diagramToPicture(const Diagram& d, DiagramXY p);
// The frame's bounds on the picture: the axes' rectangle, or the triangle's bounding box.
QRectF diagramFrameRect(const Diagram& d);
// The frame's outline on the picture (closed).
QPolygonF diagramFrameOutline(const Diagram& d);
// Whether the frame holds the point, edges included: within both axes' ranges, or inside the triangle.
bool insideDiagramFrame(const Diagram& d, const TasXY& p);
// The point as the diagram's quantities, for a message: "SiO2 (wt%) 81.2, K2O (wt%) 3.1", or
// "A 20.1 %, F 40 %, M 39.9 %".
std::string diagramPointText(const Diagram& d, const TasXY& p);
// The turned rectangles the field names take on the picture, for the painter's device.
std::vector<QPolygonF> diagramFieldNameAreas(const QPainter& painter, const Diagram& d);
// The diagram alone scaled into rect: frame and grid, fields, boundaries, names, axes or apex labels.
// `detail` scales lines and texts but not the geometry (a zoomed view passes the inverse of its zoom).
void drawDiagram(QPainter& painter, const QRectF& rect, const Diagram& d, double detail = 1.0);
// "After" and the diagram's citation: the caption's first sentence.
QString diagramCitation(const Diagram& d);
// The citation in small type at the lower right corner of a 560 x 432 picture scaled into rect, below the
// frame: the windows' picture, which has no caption, prints and saves with it.
void drawPictureCitation(QPainter& painter, const QRectF& rect, const QString& citation);
// The diagram as a data-set layer's frame (points in its coordinates, from diagramPoint).
LayerFrame diagramLayerFrame(const Diagram& d);

}  // namespace velmora
