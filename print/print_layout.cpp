/*
 * Turns the margin and scale texts of the print dialog into a picture rectangle in whole twips,
 * and the rectangle back into texts. PrintScale does the full pass: it bounds the margins, finds
 * which side of the picture limits its size, sizes and places it, then rewrites the fields from
 * the outcome. clampMarginsForPage bounds the margins alone. Bounded values are written back as
 * text and read again, so the arithmetic starts from the two decimals shown in the field. No state
 * is kept between calls.
 */
#include "print_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "display_format.h"

namespace velmora {

namespace {

// An empty field counts as too small, so it gets filled in even when the minimum is 0.
bool belowOrEmpty(const std::string& text, float minimum, const NumberLocale& locale) {
    return text.empty() || NumberFromText(text, locale) < minimum;
}

struct Overflow {};

// Throwing lets the nested arithmetic in PrintScale give up from any depth; the exception is
// caught there and does not leave this file. NaN ends here too, for instance from a picture of 0
// by 0.
std::int32_t toInt(double v) {
    const auto r = roundToInt32(v);
    if (!r) throw Overflow{};
    return *r;
}

}  // namespace

// 2.5 gives 2 and 3.5 gives 4. The range is tested after rounding, because converting an
// out-of-range double to an integer is undefined behaviour.
std::optional<std::int32_t> roundToInt32(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    const double r = std::nearbyint(value);  // the default rounding mode: halves to even
    if (r < std::numeric_limits<std::int32_t>::min() || r > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
    return static_cast<std::int32_t>(r);
}

// On paper 12240 twips wide with an offset of 360, the left margin ends up between 0.25 and 8.25.
// The upper bound is applied last, so it wins if the two conflict.
LayoutFields clampMarginsForPage(const PageMetrics& page, LayoutFields f, const NumberLocale& locale) {
    const float minLeft = page.minLeftIn();
    const float minTop = page.minTopIn();
    if (belowOrEmpty(f.left, minLeft, locale)) f.left = format(minLeft, Fmt::Fixed2, locale);
    if (NumberFromText(f.left, locale) > page.pageWidthIn() - minLeft)
        f.left = format(page.pageWidthIn() - minLeft, Fmt::Fixed2, locale);
    if (belowOrEmpty(f.top, minTop, locale)) f.top = format(minTop, Fmt::Fixed2, locale);
    if (NumberFromText(f.top, locale) > page.pageHeightIn() - minTop)
        f.top = format(page.pageHeightIn() - minTop, Fmt::Fixed2, locale);
    return f;
}

std::optional<PrintLayout> PrintScale(const PageMetrics& page, double pictureWidth, double pictureHeight,
                                      const LayoutFields& fields, const NumberLocale& locale) {
    try {
        PrintLayout out;
        LayoutFields f = fields;
        const float minLeft = page.minLeftIn();
        const float minTop = page.minTopIn();
        const double pw = page.printableWidth;
        const double ph = page.printableHeight;

        if (belowOrEmpty(f.left, minLeft, locale)) f.left = format(minLeft, Fmt::Fixed2, locale);
        // The ceiling here is the paper size less one inch, not less the offset as in
        // clampMarginsForPage: 7.50 on paper 8.5 inches wide.
        if (NumberFromText(f.left, locale) > page.pageWidthIn() - 1)
            f.left = format(page.pageWidthIn() - 1, Fmt::Fixed2, locale);
        if (belowOrEmpty(f.top, minTop, locale)) f.top = format(minTop, Fmt::Fixed2, locale);
        if (NumberFromText(f.top, locale) > page.pageHeightIn() - 1)
            f.top = format(page.pageHeightIn() - 1, Fmt::Fixed2, locale);

        const double left = NumberFromText(f.left, locale);
        const double top = NumberFromText(f.top, locale);
        const double scale = NumberFromText(f.scale, locale);
        // True when the width reaches the printable edge first. 800 by 600 on 11520 by 15120 gives
        // 0.069 against 0.040, so the width sets the scale and the height follows from the ratio.
        out.wide = pictureWidth / pw >= pictureHeight / ph;

        if (f.fitToPage) {
            out.scaleEnabled = false;
            if (out.wide) {
                out.imageWidth = page.printableWidth;
                out.imageHeight = toInt(pictureHeight * out.imageWidth / pictureWidth);
                out.imageLeft = 0;
                if (f.centerOnPage) {
                    // With the same picture the height is 600 * 11520 / 800 = 8640, and the top is
                    // (15120 - 8640) / 2 = 3240.
                    out.imageTop = toInt((ph - out.imageHeight) / 2);
                } else {
                    out.topEnabled = true;
                    out.imageTop = toInt((top - minTop) * 1440);
                }
            } else {
                out.imageHeight = page.printableHeight;
                out.imageWidth = toInt(pictureWidth * out.imageHeight / pictureHeight);
                out.imageTop = 0;
                if (f.centerOnPage) {
                    out.imageLeft = toInt((pw - out.imageWidth) / 2);
                } else {
                    out.leftEnabled = true;
                    out.imageLeft = toInt((left - minLeft) * 1440);
                }
            }
        } else {
            out.scaleEnabled = true;
            if (out.wide) {
                // The percentage refers to the printable width, not to the picture's own size: 50
                // gives 5760 of 11520. Rounding comes before the cap, so an enormous scale yields
                // nullopt rather than a full-width picture.
                out.imageWidth = std::min(toInt(scale * pw / 100), page.printableWidth);
                out.imageHeight = toInt(pictureHeight * out.imageWidth / pictureWidth);
            } else {
                out.imageHeight = std::min(toInt(scale * ph / 100), page.printableHeight);
                out.imageWidth = toInt(pictureWidth * out.imageHeight / pictureHeight);
            }
            if (f.centerOnPage) {
                out.imageLeft = toInt((pw - out.imageWidth) / 2);
                out.imageTop = toInt((ph - out.imageHeight) / 2);
            } else {
                out.leftEnabled = out.topEnabled = true;
                out.imageLeft = toInt((left - minLeft) * 1440);
                // Pulls the picture back inside the right edge. A left margin of 5.00 with an
                // offset of 0.25 gives 6840; with a width of 5760 that passes 11520, so left
                // becomes 5760. The sum is taken in double because two 32-bit values could
                // overflow.
                if (static_cast<double>(out.imageLeft) + out.imageWidth > pw)
                    out.imageLeft = page.printableWidth - out.imageWidth;
                out.imageTop = toInt((top - minTop) * 1440);
                if (static_cast<double>(out.imageTop) + out.imageHeight > ph)
                    out.imageTop = page.printableHeight - out.imageHeight;
            }
        }

        // The fields now show what was really laid out: the margin pulled back above reads 4.25,
        // and a scale typed as 150 returns as 100.
        f.left = format(static_cast<double>(minLeft) + out.imageLeft / 1440.0, Fmt::Fixed2, locale);
        f.top = format(static_cast<double>(minTop) + out.imageTop / 1440.0, Fmt::Fixed2, locale);
        f.scale = format(out.wide ? out.imageWidth * 100.0 / pw : out.imageHeight * 100.0 / ph, Fmt::Whole, locale);
        out.fields = f;
        return out;
    } catch (const Overflow&) {
        return std::nullopt;
    }
}

}  // namespace velmora
