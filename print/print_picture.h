// The one picture the print dialog prints: its size as it stands on screen and a way to draw it into any
// rectangle of any painter (a window image, or a diagram redrawn at the printer's resolution).
#pragma once

#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QSizeF>
#include <functional>

namespace velmora {

struct PrintPicture {
    QSizeF size;  // pixels; only the ratio of width to height decides the layout
    std::function<void(QPainter&, const QRectF&)> paint;

    bool isNull() const { return !paint || size.width() <= 0 || size.height() <= 0; }

    static PrintPicture fromImage(const QImage& image) {
        PrintPicture p;
        p.size = image.size() / (image.devicePixelRatio() > 0 ? image.devicePixelRatio() : 1.0);
        // Smoothing follows the painter's SmoothPixmapTransform hint (off for draft printing).
        p.paint = [image](QPainter& painter, const QRectF& rect) { painter.drawImage(rect, image); };
        return p;
    }
};

}  // namespace velmora
