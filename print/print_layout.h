// Page layout of the print dialog: where the picture goes on the sheet, in twips (1440 per inch) inside the
// printer's printable area, from the scale and margin fields as typed. Pure arithmetic, so it is tested as a table.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "number_text.h"

namespace velmora {

// Sheet metrics as the printer reports them, in twips.
struct PageMetrics {
    std::int32_t paperWidth = 0;
    std::int32_t paperHeight = 0;
    std::int32_t leftOffset = 0;  // unprintable margins
    std::int32_t topOffset = 0;
    std::int32_t printableWidth = 0;
    std::int32_t printableHeight = 0;

    double pageWidthIn() const { return paperWidth / 1440.0; }
    double pageHeightIn() const { return paperHeight / 1440.0; }
    float minLeftIn() const { return static_cast<float>(leftOffset / 1440.0); }
    float minTopIn() const { return static_cast<float>(topOffset / 1440.0); }
};

// The dialog's fields as they stand.
struct LayoutFields {
    std::string scale = "100";
    std::string left;
    std::string top;
    bool fitToPage = true;
    bool centerOnPage = false;
};

struct PrintLayout {
    std::int32_t imageLeft = 0;  // inside the printable area
    std::int32_t imageTop = 0;
    std::int32_t imageWidth = 0;
    std::int32_t imageHeight = 0;
    bool wide = false;
    LayoutFields fields;  // rewritten from the result
    bool scaleEnabled = false;
    bool leftEnabled = false;
    bool topEnabled = false;
};

// Rounds to the nearest whole number, halves to even, as every 32-bit integer of the layout is stored; nullopt
// when the value does not fit.
std::optional<std::int32_t> roundToInt32(double value);

// Margin fields when the dialog opens or the printer changes: raised to the unprintable offset, then lowered to
// the paper size less that offset, each written as "0.00".
LayoutFields clampMarginsForPage(const PageMetrics& page, LayoutFields fields, const NumberLocale& locale = {});

// The layout pass: fit or scale, centre or margins. pictureWidth and pictureHeight are the picture as it stands
// (any unit; only their ratio counts). nullopt when a value overflows; the caller then keeps its previous layout.
std::optional<PrintLayout> PrintScale(const PageMetrics& page, double pictureWidth, double pictureHeight,
                                      const LayoutFields& fields, const NumberLocale& locale = {});

}  // namespace velmora
