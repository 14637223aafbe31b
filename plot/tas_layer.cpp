#include "tas_layer.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>

#include "diagram_painter.h"
#include "svg_text.h"
#include "utf8_text.h"

namespace velmora {

namespace {

// Okabe & Ito (2008), yellow last: it is the one that fades on the diagram's pale fills.
constexpr std::array<QRgb, 8> kPalette = {0x0072b2, 0xe69f00, 0x009e73, 0xcc79a7,
                                          0x56b4e9, 0xd55e00, 0x000000, 0xf0e442};
constexpr std::array<MarkerShape, 6> kShapes = {MarkerShape::Circle,       MarkerShape::Square,
                                                MarkerShape::TriangleUp,   MarkerShape::Diamond,
                                                MarkerShape::TriangleDown, MarkerShape::Cross};

const QColor kLegendFrame(0x60, 0x60, 0x60);
const QColor kCaptionText(0x30, 0x30, 0x30);
constexpr double kLegendFontPx = 9.0;
constexpr double kLabelFontPx = 7.0;
constexpr double kCaptionFontPx = 8.0;
constexpr qsizetype kLegendNameLength = 32;

// A long name (a reference, say) would widen the legend over the diagram.
QString shortened(QString name) {
    if (name.size() > kLegendNameLength) name = name.left(kLegendNameLength - 1) + QChar(0x2026);
    return name;
}

QRectF pictureFrame(TasLayout layout) {
    const TasLayoutData& d = tasLayoutData(layout);
    return QRectF(tasToPixel(layout, d.sio2.min, d.alkali.max, kTasPictureWidth, kTasPictureHeight),
                  tasToPixel(layout, d.sio2.max, d.alkali.min, kTasPictureWidth, kTasPictureHeight));
}

std::size_t insideFrame(const LayerFrame& frame, const TasDataGroup& group) {
    std::size_t n = 0;
    for (const TasXY& p : group.points) n += frame.inside(p) ? 1 : 0;
    return n;
}

// One marker of diameter size centred on c, added to path; the shapes are balanced to about the same area,
// and every shape runs the same way round, so overlapping markers of one path fill without holes.
void addMarker(QPainterPath& path, MarkerShape shape, const QPointF& c, double size) {
    const double r = size / 2;
    auto polygon = [&](std::initializer_list<QPointF> pts) {
        QPolygonF poly;
        for (const QPointF& p : pts) poly << c + p;
        poly << poly.front();
        path.addPolygon(poly);
        path.closeSubpath();
    };
    switch (shape) {
        case MarkerShape::Circle:
            path.addEllipse(c, r, r);
            break;
        case MarkerShape::Square: {
            const double h = r * 0.886;
            polygon({{-h, -h}, {h, -h}, {h, h}, {-h, h}});
            break;
        }
        case MarkerShape::TriangleUp: {
            const double R = r * 1.3;
            polygon({{0, -R * 0.75}, {R * 0.866, R * 0.75}, {-R * 0.866, R * 0.75}});
            break;
        }
        case MarkerShape::Diamond: {
            const double R = r * 1.2;
            polygon({{0, -R}, {R, 0}, {0, R}, {-R, 0}});
            break;
        }
        case MarkerShape::TriangleDown: {
            const double R = r * 1.3;
            polygon({{-R * 0.866, -R * 0.75}, {R * 0.866, -R * 0.75}, {0, R * 0.75}});
            break;
        }
        case MarkerShape::Cross: {
            const double a = r * 1.15, b = r * 0.4;
            polygon({{-b, -a},
                     {b, -a},
                     {b, -b},
                     {a, -b},
                     {a, b},
                     {b, b},
                     {b, a},
                     {-b, a},
                     {-b, b},
                     {-a, b},
                     {-a, -b},
                     {-b, -b}});
            break;
        }
    }
}

// `detail` scales the thinnest outline with the marker in a zoomed view, where the size given is the
// picture's size divided by the zoom.
QPen outlinePen(const QColor& fill, double size, double detail = 1.0) {
    QPen pen(fill.lightness() < 60 ? QColor(0x80, 0x80, 0x80) : fill.darker(170),
             std::max(0.35 * detail, size * 0.1));
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

// On an image, one marker drawn once and copied to every point: a path of a hundred thousand outlined shapes
// would take the rasteriser a minute. The copies sit on whole device pixels, a shift of at most half a pixel.
// The sprite of a marker of diameter `size` under the device transform t (a scale), its centre at side / 2.
QImage markerSprite(const QTransform& t, const GroupStyle& style, double size, double detail) {
    const double scale = std::max(std::fabs(t.m11()), std::fabs(t.m22()));
    const int side = static_cast<int>(std::ceil(size * 1.6 * scale)) + 4;
    QImage sprite(side, side, QImage::Format_ARGB32_Premultiplied);
    sprite.fill(Qt::transparent);
    QPainter sp(&sprite);
    sp.setRenderHint(QPainter::Antialiasing, true);
    sp.translate(side / 2.0, side / 2.0);
    sp.scale(t.m11(), t.m22());
    QPainterPath path;
    addMarker(path, style.shape, QPointF(0, 0), size);
    sp.setPen(outlinePen(style.color, size, detail));
    sp.setBrush(style.color);
    sp.drawPath(path);
    sp.end();
    return sprite;
}

// Markers of one group as paths of at most perPath markers each. Positions are kept to a hundredth of a
// picture pixel (a few micrometres on paper), which keeps the numbers of an SVG or PDF file short.
void drawGroupMarkers(QPainter& painter, const std::vector<QPointF>& at, const GroupStyle& style, double size,
                      std::size_t perPath, double detail) {
    if (at.empty()) return;
    auto hundredths = [](double v) { return std::round(v * 100) / 100; };
    size = hundredths(size);
    painter.setPen(outlinePen(style.color, size, detail));
    painter.setBrush(style.color);
    for (std::size_t first = 0; first < at.size(); first += perPath) {
        QPainterPath path;
        path.setFillRule(Qt::WindingFill);
        for (std::size_t i = first; i < std::min(at.size(), first + perPath); ++i)
            addMarker(path, style.shape, QPointF(hundredths(at[i].x()), hundredths(at[i].y())), size);
        painter.drawPath(path);
    }
}

struct Legend {
    std::vector<TasLegendEntry> entries;
    QString title;
    QSizeF size;
    double lineHeight = 0;
    double markerSize = 0;
};

Legend layOutLegend(const QPainter& painter, const TasDataSet& set, const std::vector<std::size_t>& inside,
                    double frameHeight, const QString& note) {
    Legend legend;
    const QFont font = tasPictureFont(painter, kLegendFontPx, false);
    const QFont bold = tasPictureFont(painter, kLegendFontPx, true);
    const QFontMetricsF fm(font, painter.device());
    const QFontMetricsF bfm(bold, painter.device());
    legend.lineHeight = kLegendFontPx * 1.35;
    legend.markerSize = 6.5;
    // At most half the frame's height, so that a legend never hides most of the diagram.
    const std::size_t lines =
        std::max<std::size_t>(2, static_cast<std::size_t>(frameHeight * 0.5 / legend.lineHeight));
    legend.entries = legendEntries(set, inside, note.isEmpty() ? lines - 1 : lines - 2);
    if (!note.isEmpty()) legend.entries.push_back({note, {}, false});
    legend.title = shortened(figureText(set.groupColumn));
    const double pad = 4;
    double width = bfm.horizontalAdvance(legend.title);
    for (const TasLegendEntry& e : legend.entries)
        width = std::max(width, (e.marker ? legend.markerSize + 5 : 0) + fm.horizontalAdvance(e.text));
    const std::size_t titleLines = legend.title.isEmpty() ? 0 : 1;
    legend.size =
        QSizeF(width + 2 * pad, (legend.entries.size() + titleLines) * legend.lineHeight + 2 * pad - 2);
    return legend;
}

void drawLegend(QPainter& painter, const Legend& legend, const QRectF& box) {
    const double pad = 4;
    painter.setPen(QPen(kLegendFrame, 0.6));
    painter.setBrush(QColor(255, 255, 255, 235));
    painter.drawRect(box);
    const QFont font = tasPictureFont(painter, kLegendFontPx, false);
    const QFont bold = tasPictureFont(painter, kLegendFontPx, true);
    const QFontMetricsF fm(font, painter.device());
    double y = box.top() + pad;
    auto baseline = [&](double top) { return top + (legend.lineHeight + fm.ascent() - fm.descent()) / 2; };
    painter.setPen(Qt::black);
    if (!legend.title.isEmpty()) {
        painter.setFont(bold);
        drawWholeText(painter, QPointF(box.left() + pad, baseline(y)), legend.title);
        y += legend.lineHeight;
    }
    for (const TasLegendEntry& e : legend.entries) {
        const double textLeft = box.left() + pad + legend.markerSize + 5;
        if (e.marker) {
            QPainterPath glyph;
            glyph.setFillRule(Qt::WindingFill);
            addMarker(glyph, e.style.shape,
                      QPointF(box.left() + pad + legend.markerSize / 2, y + legend.lineHeight / 2),
                      legend.markerSize);
            painter.setPen(outlinePen(e.style.color, legend.markerSize));
            painter.setBrush(e.style.color);
            painter.drawPath(glyph);
        }
        painter.setPen(Qt::black);
        painter.setFont(font);
        drawWholeText(painter, QPointF(e.marker ? textLeft : box.left() + pad, baseline(y)), e.text);
        y += legend.lineHeight;
    }
}

// Points per picture pixel, for the legend's place: its size does not grow with the points.
class Density {
public:
    Density() : count_(static_cast<std::size_t>(kTasPictureWidth) * kTasPictureHeight) {}
    void add(const QPointF& p) {
        const int x = std::clamp(static_cast<int>(p.x()), 0, kTasPictureWidth - 1);
        const int y = std::clamp(static_cast<int>(p.y()), 0, kTasPictureHeight - 1);
        ++count_[static_cast<std::size_t>(y) * kTasPictureWidth + static_cast<std::size_t>(x)];
    }
    // The points in r, counted by the pixels whose centre it holds.
    std::size_t within(const QRectF& r) const {
        const int x0 = std::max(0, static_cast<int>(std::ceil(r.left() - 0.5)));
        const int x1 = std::min(kTasPictureWidth - 1, static_cast<int>(std::floor(r.right() - 0.5)));
        const int y0 = std::max(0, static_cast<int>(std::ceil(r.top() - 0.5)));
        const int y1 = std::min(kTasPictureHeight - 1, static_cast<int>(std::floor(r.bottom() - 0.5)));
        std::size_t n = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                n += count_[static_cast<std::size_t>(y) * kTasPictureWidth + static_cast<std::size_t>(x)];
        return n;
    }

private:
    std::vector<std::uint32_t> count_;
};

// Where the legend covers fewest points, field names and other marks inside the frame: the corners first
// (top left, top right, bottom right, bottom left), then places along the frame's edges. A name or a mark
// covered counts as much as a twentieth of the points, and at least as one point.
QRectF legendBox(const QRectF& frame, const QSizeF& size, const Density& density, const std::vector<QRectF>& avoid,
                 std::size_t points) {
    const double inset = 6;
    const double left = frame.left() + inset, right = frame.right() - inset - size.width();
    const double top = frame.top() + inset, bottom = frame.bottom() - inset - size.height();
    std::vector<QRectF> places = {QRectF(QPointF(left, top), size), QRectF(QPointF(right, top), size),
                                  QRectF(QPointF(right, bottom), size), QRectF(QPointF(left, bottom), size)};
    constexpr double kStep = 12;
    for (double x = left + kStep; x < right; x += kStep) {
        places.emplace_back(QPointF(x, top), size);
        places.emplace_back(QPointF(x, bottom), size);
    }
    for (double y = top + kStep; y < bottom; y += kStep) {
        places.emplace_back(QPointF(left, y), size);
        places.emplace_back(QPointF(right, y), size);
    }
    const std::size_t weight = 1 + points / 20;
    std::size_t best = 0, bestCost = SIZE_MAX;
    for (std::size_t c = 0; c < places.size(); ++c) {
        const QRectF box = places[c].adjusted(-4, -4, 4, 4);
        std::size_t cost = density.within(box);
        for (const QRectF& a : avoid)
            if (a.intersects(box)) cost += weight;
        if (cost < bestCost) {
            best = c;
            bestCost = cost;
        }
    }
    return places[best];
}

}  // namespace

LayerFrame tasLayerFrame(TasLayout layout) {
    LayerFrame f;
    f.toPicture = [layout](const TasXY& p) {
        return tasToPixel(layout, p.x, p.y, kTasPictureWidth, kTasPictureHeight);
    };
    f.inside = [layout](const TasXY& p) { return insideTasFrame(layout, p); };
    f.frame = pictureFrame(layout);
    f.nameBoxes = [layout](const QPainter& painter) {
        std::vector<QRectF> boxes;
        for (const QPolygonF& area : tasFieldNameAreas(painter, layout)) boxes.push_back(area.boundingRect());
        return boxes;
    };
    f.drawDiagram = [layout](QPainter& painter, const QRectF& rect, double detail) {
        drawDiagram(painter, rect, layout, detail);
    };
    f.citation = tasCitation(layout);
    f.note = [](const TasDataSet& set, std::size_t beyond) { return tasBasisNote(set, beyond); };
    return f;
}

LayerFrame layerFrame(TasLayout layout, const TasDataSet& set) {
    return set.diagram ? diagramLayerFrame(*set.diagram) : tasLayerFrame(layout);
}

QString figureText(std::string_view text) {
    QString s = QString::fromUtf8(utf8OrLatin1(text));
    s.removeIf([](QChar c) {
        const char16_t u = c.unicode();
        return (u < 0x20 && u != '\t' && u != '\n' && u != '\r') || u == 0xFFFE || u == 0xFFFF;
    });
    return s;
}

GroupStyle groupStyle(std::size_t i) {
    if (i >= kTasMaxGroups) return {QColor(0x99, 0x99, 0x99), MarkerShape::Circle};
    return {QColor(kPalette[i % kPalette.size()]), kShapes[i % kShapes.size()]};
}

double defaultMarkerSize(std::size_t points) {
    if (points <= 300) return 6.5;
    if (points <= 3000) return 5.0;
    if (points <= 30000) return 3.5;
    return 2.5;
}

std::vector<TasLegendEntry> legendEntries(TasLayout layout, const TasDataSet& set, std::size_t maxGroups) {
    const LayerFrame frame = layerFrame(layout, set);
    std::vector<std::size_t> inside;
    for (const TasDataGroup& g : set.groups) inside.push_back(insideFrame(frame, g));
    return legendEntries(set, inside, maxGroups);
}

namespace {

// The legend of a set with groups beyond the limit: the largest kept groups (ties in the order they came),
// then the rest, the groups drawn alike among them, in one line.
std::vector<TasLegendEntry> largestGroupsLegend(const TasDataSet& set, const std::vector<std::size_t>& inside,
                                                std::size_t maxGroups) {
    const auto count = [&](std::size_t i) { return i < inside.size() ? inside[i] : 0; };
    const std::size_t kept = set.groups.size() - 1;  // the last holds the others
    std::vector<std::size_t> order(kept);
    for (std::size_t i = 0; i < kept; ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return count(a) > count(b); });
    const std::size_t shown = std::min(kept, maxGroups > 0 ? maxGroups - 1 : 0);
    std::vector<TasLegendEntry> entries;
    std::size_t restPoints = count(kept), restGroups = set.otherGroups;
    for (std::size_t k = 0; k < kept; ++k) {
        const std::size_t i = order[k];
        if (count(i) == 0) continue;  // no point drawn: no line (they sort last)
        if (k < shown) {
            const QString name = set.groups[i].name.empty() ? QStringLiteral("(blank)")
                                                            : shortened(figureText(set.groups[i].name));
            entries.push_back({name + QStringLiteral(" (%1)").arg(count(i)), groupStyle(i), true});
        } else {
            ++restGroups;
            restPoints += count(i);
        }
    }
    entries.push_back(
        {QStringLiteral("%1 more groups (%2)").arg(restGroups).arg(restPoints),
         {},
         false});
    return entries;
}

}  // namespace

std::vector<TasLegendEntry> legendEntries(const TasDataSet& set, const std::vector<std::size_t>& inside,
                                          std::size_t maxGroups) {
    std::vector<TasLegendEntry> entries;
    if (!set.grouped()) return entries;
    if (set.otherGroups > 0 && !set.groups.empty()) return largestGroupsLegend(set, inside, maxGroups);
    // A group none of whose points is drawn has no line: the legend is a key to what the picture shows.
    std::size_t n = 0;
    for (std::size_t i = 0; i < set.groups.size(); ++i) n += i < inside.size() && inside[i] > 0 ? 1 : 0;
    const std::size_t shown = n <= maxGroups ? n : (maxGroups > 0 ? maxGroups - 1 : 0);
    std::size_t restGroups = 0, restPoints = 0, listed = 0;
    for (std::size_t i = 0; i < set.groups.size(); ++i) {
        const std::size_t count = i < inside.size() ? inside[i] : 0;
        if (count == 0) continue;
        if (listed++ < shown) {
            const QString name = set.groups[i].name.empty() ? QStringLiteral("(blank)")
                                                            : shortened(figureText(set.groups[i].name));
            entries.push_back({name + QStringLiteral(" (%1)").arg(count), groupStyle(i), true});
        } else {
            ++restGroups;
            restPoints += count;
        }
    }
    if (restGroups > 0)
        entries.push_back({QStringLiteral("%1 more groups (%2)").arg(restGroups).arg(restPoints), {}, false});
    return entries;
}

struct TasPointLayer::Impl {
    // How the markers reach the device: copies of one drawn sprite on an image, paths of distinct positions
    // in an SVG or PDF file, short paths elsewhere (a print preview: a rasteriser given one path of many
    // thousand shapes takes minutes over it).
    enum class Mode { Sprites, VectorFile, Paths };
    // Without a marker size given, an image holds back this many points: beyond them the size is the
    // smallest.
    static constexpr std::size_t kHold = 30000;
    // Markers per path in an SVG or PDF file: an attribute of about 100 kB, well within what XML readers
    // take.
    static constexpr std::size_t kVectorPerPath = 1000;
    static constexpr std::size_t kPreviewPerPath = 256;

    Impl(QPainter& p, LayerFrame f, const TasLayerOptions& o) : painter(p), frame(std::move(f)), options(o) {}

    QPainter& painter;
    LayerFrame frame;
    TasLayerOptions options;
    bool open = true;  // the painter's state saved, until finish()
    Mode mode = Mode::Paths;
    double size = 0;  // the marker size, once known
    std::vector<std::size_t> insideOf;
    std::size_t inside = 0, beyond = 0;
    Density density;
    QTransform toDevice;  // picture pixels to device pixels
    // Sprites: the world transforms of the picture and of the device's own pixels, and which is set.
    QTransform pictureWorld, deviceWorld;
    bool deviceSet = false;
    // By style: 8 colours and 6 shapes repeat every 24 groups; the last for the groups beyond the limit.
    std::array<QImage, 25> sprites;
    std::vector<std::pair<std::size_t, QPointF>> held;
    // VectorFile and Paths: the markers to draw; in a file, one per group and 96-dpi grid position.
    std::vector<std::vector<QPointF>> kept;
    std::unordered_set<std::uint64_t> seen;
    double gridPerDeviceUnit = 1;
    struct Label {
        QPointF at;
        std::string text;
    };
    std::vector<Label> labels;

    // Rows come in any order of their groups, but a later group's markers lie over an earlier group's, as
    // when each group is drawn whole in turn: each pixel of an image keeps the highest group whose marker
    // covers it, and a marker of a lower group is left out where it would cover one of a higher group.
    QImage* image = nullptr;         // the device, when markers can be put straight into its pixels
    std::vector<std::uint32_t> top;  // per pixel: 1 + the highest group drawn there (0: none above group 0)

    void sprite(std::size_t group, const QPointF& p) {
        QImage& s = sprites[group >= kTasMaxGroups ? sprites.size() - 1 : group % (sprites.size() - 1)];
        if (s.isNull()) s = markerSprite(toDevice, groupStyle(group), size, options.detail);
        if (!deviceSet) {
            painter.setWorldTransform(deviceWorld);
            deviceSet = true;
        }
        const QPointF d = toDevice.map(p);
        const QPoint at(static_cast<int>(std::lround(d.x() - s.width() / 2.0)),
                        static_cast<int>(std::lround(d.y() - s.height() / 2.0)));
        if (image && !top.empty() && underHigherGroup(s, at, group)) {
            blendUnder(s, at, group);
            return;
        }
        painter.drawImage(at, s);
        if (image && group > 0) markTop(s, at, group);
    }
    template <class F>
    void eachPixel(const QImage& s, const QPoint& at, F&& f) {
        const int x0 = std::max(0, -at.x()), x1 = std::min(s.width(), image->width() - at.x());
        const int y0 = std::max(0, -at.y()), y1 = std::min(s.height(), image->height() - at.y());
        for (int y = y0; y < y1; ++y) {
            const auto* src = reinterpret_cast<const QRgb*>(s.constScanLine(y));
            const std::size_t row =
                static_cast<std::size_t>(at.y() + y) * static_cast<std::size_t>(image->width());
            for (int x = x0; x < x1; ++x)
                if (qAlpha(src[x]) != 0)
                    if (!f(row + static_cast<std::size_t>(at.x() + x), at.x() + x, at.y() + y, src[x]))
                        return;
        }
    }
    bool underHigherGroup(const QImage& s, const QPoint& at, std::size_t group) {
        bool under = false;
        eachPixel(s, at, [&](std::size_t i, int, int, QRgb) { return !(under = top[i] > group + 1); });
        return under;
    }
    void markTop(const QImage& s, const QPoint& at, std::size_t group) {
        if (top.empty()) top.assign(static_cast<std::size_t>(image->width()) * image->height(), 0);
        const auto mark = static_cast<std::uint32_t>(std::min<std::size_t>(group + 1, UINT32_MAX));
        eachPixel(s, at, [&](std::size_t i, int, int, QRgb) {
            top[i] = std::max(top[i], mark);
            return true;
        });
    }
    // The sprite over the image (source over, premultiplied) where no higher group's marker is.
    void blendUnder(const QImage& s, const QPoint& at, std::size_t group) {
        const auto mark = static_cast<std::uint32_t>(std::min<std::size_t>(group + 1, UINT32_MAX));
        eachPixel(s, at, [&](std::size_t i, int x, int y, QRgb src) {
            if (top[i] > mark) return true;
            QRgb& dst = reinterpret_cast<QRgb*>(image->scanLine(y))[x];
            const int keep = 255 - qAlpha(src);
            const auto mix = [&](int sc, int dc) { return std::min(255, sc + (dc * keep + 127) / 255); };
            dst = qRgb(mix(qRed(src), qRed(dst)), mix(qGreen(src), qGreen(dst)), mix(qBlue(src), qBlue(dst)));
            top[i] = std::max(top[i], mark);
            return true;
        });
    }
    void drawHeld() {
        for (const auto& [g, p] : held) sprite(g, p);
        held.clear();
        held.shrink_to_fit();
    }
    void keep(std::size_t group, const QPointF& p) {
        if (group >= kept.size()) kept.resize(group + 1);
        if (mode == Mode::VectorFile) {
            // A later marker on the same 96-dpi grid position of the file would be covered by the first.
            const QPointF d = toDevice.map(p) * gridPerDeviceUnit;
            const auto cell = [](double v) {
                return static_cast<std::uint64_t>(std::clamp(v, 0.0, 65535.0));
            };
            const std::uint64_t key =
                static_cast<std::uint64_t>(group) << 32 | cell(d.x()) << 16 | cell(d.y());
            if (!seen.insert(key).second) return;
        }
        kept[group].push_back(p);
    }
};

TasPointLayer::TasPointLayer(QPainter& painter, const QRectF& rect, TasLayout layout,
                             const TasLayerOptions& options)
    : TasPointLayer(painter, rect, tasLayerFrame(layout), options) {}

TasPointLayer::TasPointLayer(QPainter& painter, const QRectF& rect, LayerFrame frame,
                             const TasLayerOptions& options)
    : d_(std::make_unique<Impl>(painter, std::move(frame), options)) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    pictureTransform(painter, rect);
    Impl& d = *d_;
    d.toDevice = painter.combinedTransform();
    d.pictureWorld = painter.worldTransform();
    const QPaintEngine* engine = painter.paintEngine();
    if (engine && engine->type() == QPaintEngine::Raster && d.toDevice.type() <= QTransform::TxScale) {
        d.mode = Impl::Mode::Sprites;
        // The world transform under which positions are device pixels: it undoes what lies beyond the world
        // transform (a window, a viewport, the device's own scale on a high-dpi pixmap).
        d.deviceWorld = d.toDevice.inverted() * d.pictureWorld;
        // An opaque image painted plainly: markers of a lower group can be put under a higher group's.
        if (painter.device() && painter.device()->devType() == QInternal::Image) {
            auto* image = static_cast<QImage*>(painter.device());
            if (image->format() == QImage::Format_RGB32 && !painter.hasClipping() &&
                painter.opacity() == 1.0 && painter.compositionMode() == QPainter::CompositionMode_SourceOver)
                d.image = image;
        }
    } else if (engine && (engine->type() == QPaintEngine::SVG || engine->type() == QPaintEngine::Pdf)) {
        d.mode = Impl::Mode::VectorFile;
        const int dpi = painter.device() ? painter.device()->logicalDpiX() : 96;
        d.gridPerDeviceUnit = dpi > 0 ? 96.0 / dpi : 1.0;
    }
    if (options.markerSize > 0) d.size = options.markerSize;
}

TasPointLayer::~TasPointLayer() {
    if (d_->open) d_->painter.restore();  // left unfinished (no points, or a read that failed)
}

std::size_t TasPointLayer::inside() const { return d_->inside; }

std::size_t TasPointLayer::beyond() const { return d_->beyond; }

void TasPointLayer::add(std::size_t group, const TasXY& point, std::string_view label) {
    Impl& d = *d_;
    if (!d.frame.inside(point)) {
        ++d.beyond;
        return;
    }
    const QPointF p = d.frame.toPicture(point);
    if (group >= d.insideOf.size()) d.insideOf.resize(group + 1);
    ++d.insideOf[group];
    ++d.inside;
    d.density.add(p);
    if (d.options.labels && !label.empty()) d.labels.push_back({p, std::string(label)});
    if (d.mode != Impl::Mode::Sprites) {
        d.keep(group, p);
    } else if (d.size > 0) {
        d.sprite(group, p);
    } else {
        d.held.emplace_back(group, p);
        if (d.held.size() > Impl::kHold) {
            d.size = defaultMarkerSize(d.held.size());
            d.drawHeld();
        }
    }
}

void TasPointLayer::finish(const TasDataSet& set) {
    Impl& d = *d_;
    QPainter& painter = d.painter;
    if (d.size <= 0) d.size = defaultMarkerSize(d.inside);
    if (d.mode == Impl::Mode::Sprites) d.drawHeld();
    painter.setWorldTransform(d.pictureWorld);
    // No clip: a marker on the frame is drawn whole.
    const std::size_t perPath =
        d.mode == Impl::Mode::VectorFile ? Impl::kVectorPerPath : Impl::kPreviewPerPath;
    for (std::size_t g = 0; g < d.kept.size(); ++g)
        drawGroupMarkers(painter, d.kept[g], groupStyle(g), d.size, perPath, d.options.detail);

    if (!d.labels.empty()) {
        const QFont font = tasPictureFont(painter, kLabelFontPx, false);
        const QFontMetricsF fm(font, painter.device());
        painter.setFont(font);
        painter.setPen(QColor(0x20, 0x20, 0x20));
        for (const Impl::Label& l : d.labels)
            drawWholeText(painter,
                          QPointF(l.at.x() + d.size / 2 + 1.5, l.at.y() + (fm.ascent() - fm.descent()) / 2),
                          figureText(l.text));
    }

    const QString note = d.options.basisNote ? d.frame.note(set, d.beyond) : QString();
    if (d.options.legend && (set.grouped() || !note.isEmpty())) {
        const QRectF frame = d.frame.frame;
        const Legend legend = layOutLegend(painter, set, d.insideOf, frame.height(), note);
        drawLegend(painter, legend,
                   legendBox(frame, legend.size, d.density, d.frame.nameBoxes(painter), d.inside));
    }
    painter.restore();
    d.open = false;
}

void drawDataSet(QPainter& painter, const QRectF& rect, TasLayout layout, const TasDataSet& set,
                 const TasLayerOptions& options) {
    drawDataSet(painter, rect, layerFrame(layout, set), set, options);
}

void drawDataSet(QPainter& painter, const QRectF& rect, const LayerFrame& frame, const TasDataSet& set,
                 const TasLayerOptions& options) {
    if (set.groups.empty()) return;
    TasLayerOptions o = options;
    if (o.markerSize <= 0) {
        std::size_t inside = 0;
        for (const TasDataGroup& g : set.groups) inside += insideFrame(frame, g);
        o.markerSize = defaultMarkerSize(inside);
    }
    TasPointLayer layer(painter, rect, frame, o);
    for (std::size_t g = 0; g < set.groups.size(); ++g) {
        const TasDataGroup& group = set.groups[g];
        const bool labelled = options.labels && group.labels.size() == group.points.size();
        for (std::size_t i = 0; i < group.points.size(); ++i)
            layer.add(g, group.points[i], labelled ? std::string_view(group.labels[i]) : std::string_view());
    }
    layer.finish(set);
}

QString tasBasisNote(TasLayout layout, const TasDataSet& set) {
    return tasBasisNote(set, pointsBeyondFrame(layout, set));
}

QString tasBasisNote(const TasDataSet& set, std::size_t beyond) {
    QString note = set.basis == TasBasis::AsAnalysed ? QStringLiteral("Points as analysed")
                                                     : QStringLiteral("Points volatile-free");
    if (beyond > 0) note += QStringLiteral(", %1 beyond the frame").arg(beyond);
    return note;
}

void draw(QPainter& painter, const QRectF& rect, TasLayout layout, const TasDataSet* set,
          const std::vector<TasMark>& marks) {
    // A set on another diagram than TAS shows that diagram; the numbered analyses belong to TAS alone.
    const bool tas = !set || !set->diagram;
    const LayerFrame frame = set ? layerFrame(layout, *set) : tasLayerFrame(layout);
    frame.drawDiagram(painter, rect, 1.0);
    TasLayerOptions points = kWindowLayer;
    points.legend = false;
    if (set) drawDataSet(painter, rect, frame, *set, points);
    if (tas) drawMarks(painter, rect, marks);
    if (!tas) drawPictureCitation(painter, rect, frame.citation);
    // Last: nothing covers the legend.
    if (set) {
        std::vector<QPointF> dots;
        if (tas)
            for (const TasMark& m : marks) dots.push_back(m.pos);
        drawLayerLegend(painter, rect, QRectF(0, 0, kTasPictureWidth, kTasPictureHeight), frame, *set, dots);
    }
}

void drawLayerLegend(QPainter& painter, const QRectF& rect, const QRectF& view, TasLayout layout,
                     const TasDataSet& set, const std::vector<QPointF>& dots, const QMarginsF& margins) {
    drawLayerLegend(painter, rect, view, layerFrame(layout, set), set, dots, margins);
}

void drawLayerLegend(QPainter& painter, const QRectF& rect, const QRectF& view, const LayerFrame& layer,
                     const TasDataSet& set, const std::vector<QPointF>& dots, const QMarginsF& margins) {
    if (set.groups.empty() || view.isEmpty()) return;
    // The legend is laid out on a 560 x 432 picture over rect, whatever part of the diagram the view shows:
    // it keeps its size on screen while the view zooms.
    const double s = kTasPictureWidth / view.width();
    auto onScreen = [&](const QPointF& p) { return (p - view.topLeft()) * s; };
    const QRectF screen = QRectF(0, 0, kTasPictureWidth, kTasPictureHeight) - margins;
    const QRectF wholeFrame = layer.frame;
    const QRectF frame = QRectF(onScreen(wholeFrame.topLeft()), onScreen(wholeFrame.bottomRight())) & screen;
    if (frame.width() < 40 || frame.height() < 30) return;
    Density density;
    std::vector<std::size_t> inside(set.groups.size(), 0);
    std::size_t beyond = 0, shown = 0;
    for (std::size_t g = 0; g < set.groups.size(); ++g)
        for (const TasXY& p : set.groups[g].points) {
            if (!layer.inside(p)) {
                ++beyond;
                continue;
            }
            ++inside[g];
            const QPointF at = onScreen(layer.toPicture(p));
            if (screen.contains(at)) {
                density.add(at);
                ++shown;
            }
        }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    pictureTransform(painter, rect);
    std::vector<QRectF> avoid;
    for (const QRectF& b : layer.nameBoxes(painter))
        avoid.emplace_back(onScreen(b.topLeft()), onScreen(b.bottomRight()));
    // A numbered dot is 16 pixels wide, its number a little beyond it.
    for (const QPointF& d : dots) avoid.push_back(QRectF(onScreen(d) - QPointF(10, 10), QSizeF(20, 20)));
    const QString note = layer.note(set, beyond);
    if (!set.grouped() && note.isEmpty()) {
        painter.restore();
        return;
    }
    const Legend legend = layOutLegend(painter, set, inside, frame.height(), note);
    drawLegend(painter, legend, legendBox(frame, legend.size, density, avoid, shown));
    painter.restore();
}

QString tasCitation(TasLayout layout) {
    if (layout == TasLayout::Cox)
        return QStringLiteral(
            "Fields after Cox, Bell & Pankhurst (1979), The Interpretation of Igneous Rocks, "
            "Allen & Unwin, London");
    return QStringLiteral(
        "Fields after Le Bas, Le Maitre, Streckeisen & Zanettin (1986), J. Petrol. 27, 745\u2013750");
}

TasFigurePainter::TasFigurePainter(QPainter& painter, const QRectF& rect, TasLayout layout,
                                   const TasLayerOptions& options)
    : TasFigurePainter(painter, rect, tasLayerFrame(layout), options) {}

TasFigurePainter::TasFigurePainter(QPainter& painter, const QRectF& rect, LayerFrame frame,
                                   const TasLayerOptions& options)
    : painter_(painter), rect_(rect), frame_(std::move(frame)) {
    painter.save();
    painter.fillRect(rect, Qt::white);
    const QRectF picture(rect.topLeft(),
                         QSizeF(rect.width(), kTasPictureHeight * rect.height() / kTasFigureHeight));
    frame_.drawDiagram(painter, picture, 1.0);
    layer_ = std::make_unique<TasPointLayer>(painter, picture, frame_, options);
}

TasFigurePainter::~TasFigurePainter() {
    if (!layer_) return;
    layer_.reset();  // left unfinished (a read that failed): the painter as it was
    painter_.restore();
}

void TasFigurePainter::finish(const TasDataSet& set) {
    QPainter& painter = painter_;
    const std::size_t inside = layer_->inside(), beyond = layer_->beyond();
    if (!set.groups.empty()) layer_->finish(set);
    layer_.reset();
    painter.translate(rect_.topLeft());
    painter.scale(rect_.width() / kTasFigureWidth, rect_.height() / kTasFigureHeight);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    const QString note = frame_.note(set, beyond);
    const QString caption = frame_.citation + QStringLiteral(". ") +
                            (note.isEmpty() ? QString() : note + QStringLiteral(". ")) +
                            QStringLiteral("n = %1").arg(inside);
    // A long caption (points beyond the frame) is set a little smaller rather than cut at the figure's edges.
    QFont font = tasPictureFont(painter, kCaptionFontPx, false);
    for (double px = kCaptionFontPx; px > 5; px -= 0.5) {
        font = tasPictureFont(painter, px, false);
        if (QFontMetricsF(font, painter.device()).horizontalAdvance(caption) <= kTasFigureWidth - 8) break;
    }
    const QFontMetricsF fm(font, painter.device());
    painter.setFont(font);
    painter.setPen(kCaptionText);
    drawWholeText(painter,
                  QPointF((kTasFigureWidth - fm.horizontalAdvance(caption)) / 2,
                          kTasPictureHeight + kTasCaptionHeight / 2.0 + (fm.ascent() - fm.descent()) / 2),
                  caption);
    painter.restore();
}

void drawFigure(QPainter& painter, const QRectF& rect, TasLayout layout, const TasDataSet& set,
                const TasLayerOptions& options) {
    TasFigurePainter figure(painter, rect, layerFrame(layout, set), options);
    for (std::size_t g = 0; g < set.groups.size(); ++g) {
        const TasDataGroup& group = set.groups[g];
        const bool labelled = options.labels && group.labels.size() == group.points.size();
        for (std::size_t i = 0; i < group.points.size(); ++i)
            figure.add(g, group.points[i], labelled ? std::string_view(group.labels[i]) : std::string_view());
    }
    figure.finish(set);
}

}  // namespace velmora
