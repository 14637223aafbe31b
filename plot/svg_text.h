// Texts of an SVG figure, each written as one <text> element whatever the fonts. Qt's SVG writer writes a
// text as one element per run of its layout: a run ends where the script changes (Latin, Greek, Han) and
// where a character falls back to another font, so "Ätna – α-suite" could become three elements on one
// machine and five on another. A text drawn with drawWholeText on a registered SVG device is drawn as a
// placeholder of plain letters (one run in any font) and put back whole once the file is written; font
// fallback is then the viewer's, as in any SVG with text.
#pragma once

#include <QByteArray>
#include <QPointF>
#include <QString>
#include <cstdint>
#include <vector>

class QPainter;
class QPaintDevice;

namespace velmora {

// Registers an SVG device (a QSvgGenerator) for whole texts while it lives.
class SvgWholeTexts {
public:
    explicit SvgWholeTexts(const QPaintDevice* device);
    ~SvgWholeTexts();
    SvgWholeTexts(const SvgWholeTexts&) = delete;
    SvgWholeTexts& operator=(const SvgWholeTexts&) = delete;

    // The SVG file as the device wrote it, each placeholder element given its text back.
    QByteArray apply(const QByteArray& svg) const;

    // The placeholder a text is drawn as (used by drawWholeText).
    QString placeholder(const QString& text);

private:
    QByteArray nonce_;  // a per-figure mark no text of a file can forge
    std::vector<QString> texts_;
};

// Draws text with its left end of baseline at p, like QPainter::drawText; on an SVG device registered with
// SvgWholeTexts, as one <text> element.
void drawWholeText(QPainter& painter, const QPointF& p, const QString& text);

}  // namespace velmora
