// velmora-plot: a data set on a TAS diagram or a described classification diagram as a figure file (SVG, PDF
// or PNG), without a display.
#include <fcntl.h>
#include <unistd.h>

#include <QBuffer>
#include <QByteArray>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "atomic_file.h"
#include "calc_options.h"
#include "calibration.h"
#include "csv_reader.h"
#include "diagram.h"
#include "diagram_painter.h"
#include "examples.h"
#include "help_text.h"
#include "oxides.h"
#include "quote.h"
#include "svg_text.h"
#include "tas_dataset.h"
#include "tas_layer.h"
#include "velmora_plot_help.h"

namespace {

using namespace velmora;

enum class Format { Svg, Pdf, Png };

struct Options {
    TasDataSetOptions data;
    TasLayout layout = TasLayout::LeBas;
    const Diagram* diagram = nullptr;  // a described diagram instead of TAS
    std::string input;
    bool examples = false;
    std::string output;
    Format format = Format::Png;
    double widthMm = 160;
    double dpi = 300;
    double markerPt = 0;  // 0: by the number of points
    bool verbose = false;
    // Rows outside a model's calibration range (a key of kModelRanges, or "any"): marked apart, or left out.
    std::string range;
    bool rangeOmit = false;
};

std::string rangeChoices() {
    std::string out;
    for (const ModelRange& m : kModelRanges) (out += std::string(m.key)) += ", ";
    return out + "any";
}

// Whether the row just calculated on this thread is outside the chosen model's range (any model's, for "any").
bool outsideRange(const std::string& range) {
    const RangeCheck* r = lastRangeCheck();
    if (!r) return false;
    if (range == "any") {
        for (InRange i : r->in)
            if (i == InRange::No) return true;
        return false;
    }
    const ModelRange* m = findModelRange(range);
    return m && r->in[static_cast<std::size_t>(m - kModelRanges.data())] == InRange::No;
}

// The groups the legend shows when the rows outside the range are marked: each group of the set, then the same
// group's rows outside, whose points were drawn as group 2g + 1.
TasDataSet markedGroups(const TasDataSet& set, const std::string& range) {
    TasDataSet shown = set;
    shown.groups.clear();
    const std::string model = range == "any" ? std::string("a model's") : std::string(findModelRange(range)->name);
    for (const TasDataGroup& g : set.groups) {
        if (set.grouped()) {
            shown.groups.push_back({g.name, {}, {}});
            shown.groups.push_back({g.name + ", outside", {}, {}});
        } else {
            shown.groups.push_back({"within", {}, {}});
            shown.groups.push_back({"outside", {}, {}});
        }
    }
    if (!set.grouped()) shown.groupColumn = model + " range";
    return shown;
}

std::string diagramChoices() {
    std::string out = "le-bas, cox";
    for (const Diagram* d : diagrams()) (out += ", ") += d->name;
    return out;
}

struct UsageError {
    std::string what;
};

double numberIn(const std::string& option, const std::string& v, double lo, double hi) {
    char* end = nullptr;
    errno = 0;
    const double x = std::strtod(v.c_str(), &end);
    if (v.empty() || *end != '\0' || errno != 0 || !(x >= lo && x <= hi)) {
        char range[96];
        std::snprintf(range, sizeof range, " must be a number from %g to %g, not ", lo, hi);
        throw UsageError{option + range + dataset::quoteCell(v)};
    }
    return x;
}

std::string lowerSuffix(const std::string& file) {
    return QFileInfo(QString::fromLocal8Bit(file)).suffix().toLower().toStdString();
}

Options parseArgs(int argc, char** argv) {
    Options o;
    bool inputSeen = false;
    dataset::ArgumentReader args(argc, argv);
    try {
        while (args.next()) {
            const std::string_view a = args.argument();
            const auto value = [&] { return args.value(); };
            const bool taken = dataset::takeCalculationOption(a, value, o.data.run) ||
                               dataset::takeDatasetOption(a, value, o.data.dataset);
            if (taken) {
            } else if (a == "-o" || a == "--output") {
                o.output = value();
            } else if (a == "--diagram") {
                const std::string v = value();
                o.diagram = nullptr;
                if (v == "le-bas")
                    o.layout = TasLayout::LeBas;
                else if (v == "cox")
                    o.layout = TasLayout::Cox;
                else if (const Diagram* d = diagramNamed(v))
                    o.diagram = d;
                else
                    throw UsageError{"--diagram must be one of " + diagramChoices() + ", not " +
                                     dataset::quoteCell(v)};
            } else if (a == "--group") {
                o.data.groupColumn = value();
                if (o.data.groupColumn.empty()) throw UsageError{"--group needs a column name"};
            } else if (a == "--labels") {
                o.data.keepLabels = true;
            } else if (a == "--width") {
                o.widthMm = numberIn("--width", value(), 20, 2000);
            } else if (a == "--dpi") {
                o.dpi = numberIn("--dpi", value(), 30, 2400);
            } else if (a == "--marker-size") {
                o.markerPt = numberIn("--marker-size", value(), 0.5, 50);
            } else if (a == "--range" || a == "--range-omit") {
                const bool omit = a == "--range-omit";
                if (!o.range.empty() && omit != o.rangeOmit)
                    throw UsageError{"--range and --range-omit exclude each other"};
                o.range = value();
                o.rangeOmit = omit;
                if (o.range != "any" && !findModelRange(o.range))
                    throw UsageError{std::string(a) + " must be one of " + rangeChoices() + ", not " +
                                     dataset::quoteCell(o.range)};
            } else if (a == "--verbose") {
                o.verbose = true;
            } else if (a == "--examples") {
                o.examples = true;
            } else if (a == "-h" || a == "--help") {
                std::exit(help::print(help::velmora_plot));
            } else if (a == "--version") {
                std::exit(help::printVersion("velmora-plot"));
            } else if (a.size() > 1 && a[0] == '-') {
                throw UsageError{"unknown option " + dataset::quoteCell(a)};
            } else {
                if (inputSeen) throw UsageError{"more than one input file"};
                o.input = a;
                inputSeen = true;
            }
        }
    } catch (const dataset::OptionError& e) {
        throw UsageError{e.what()};
    }
    o.data.diagram = o.diagram;
    if (o.examples && inputSeen) throw UsageError{"--examples takes no input file"};
    if (!o.examples && !inputSeen) throw UsageError{"no input file (use - for standard input)"};
    if (o.output.empty()) throw UsageError{"no output file (-o OUT.svg, OUT.pdf or OUT.png)"};
    const std::string suffix = lowerSuffix(o.output);
    if (suffix == "svg")
        o.format = Format::Svg;
    else if (suffix == "pdf")
        o.format = Format::Pdf;
    else if (suffix == "png")
        o.format = Format::Png;
    else
        throw UsageError{"the output file must end in .svg, .pdf or .png, not " + dataset::quoteCell(o.output)};
    if (o.format == Format::Png) {
        // A page of A0 at 600 dpi is about 20 000 pixels wide; beyond that a figure is a mistake.
        const double px = o.widthMm / 25.4 * o.dpi;
        if (px > 20000) throw UsageError{"--width and --dpi give an image over 20000 pixels wide"};
    }
    return o;
}

// The built-in example rocks as the input CSV: their names, settings and oxides as the example list loads
// them.
std::string examplesCsv(Setting runSetting) {
    std::string csv = "name,setting";
    for (std::string_view oxide :
         {"SiO2", "TiO2", "Al2O3", "Fe2O3", "FeO", "MnO", "MgO", "CaO", "Na2O", "K2O", "P2O5", "H2O", "CO2"})
        (csv += ',') += oxide;
    csv += '\n';
    for (const ExampleRock& rock : exampleRocks()) {
        csv += '"';
        for (char c : rock.name) csv += c == '"' ? std::string("\"\"") : std::string(1, c);
        csv += "\",";
        // A rock without a setting of its own is calculated in the run's.
        csv += settingName(rock.setting.value_or(runSetting));
        for (std::size_t i = 0; i < kOxideCount; ++i) (csv += ',') += rock.oxideText[i];
        csv += '\n';
    }
    return csv;
}

QSizeF figureSizeMm(const Options& o) {
    return {o.widthMm, o.widthMm * kTasFigureHeight / kTasFigureWidth};
}

// The figure drawn while the data set is read (a point as its row is calculated), then written over the
// target in one step once every byte is written and flushed (a full disk leaves the old file as it was, and
// says so). An image's memory does not grow with the rows; an SVG or PDF file's grows with the distinct
// marker positions.
class Figure {
public:
    explicit Figure(const Options& o) : o_(o) {
        buffer_.open(QIODevice::WriteOnly);
        layer_.labels = o.data.keepLabels;
        const QSizeF mm = figureSizeMm(o);
        // Picture pixels per point: the figure is kTasFigureWidth pixels across.
        if (o.markerPt > 0) layer_.markerSize = o.markerPt * 25.4 / 72.0 * kTasFigureWidth / mm.width();
        const QString title = o.diagram ? QString::fromUtf8(o.diagram->title)
                              : o.layout == TasLayout::Cox
                                  ? QStringLiteral("Total alkali-silica diagram (Cox et al. 1979)")
                                  : QStringLiteral("Total alkali-silica diagram (Le Bas et al. 1986)");
        const LayerFrame frame = o.diagram ? diagramLayerFrame(*o.diagram) : tasLayerFrame(o.layout);
        QRectF rect;
        switch (o.format) {
            case Format::Svg: {
                svg_.emplace();
                svg_->setOutputDevice(&buffer_);
                svg_->setResolution(96);
                svg_->setSize(QSize(qRound(mm.width() / 25.4 * 96), qRound(mm.height() / 25.4 * 96)));
                svg_->setViewBox(QRectF(0, 0, kTasFigureWidth, kTasFigureHeight));
                // Written as given, as the description is.
                svg_->setTitle(o.diagram ? title.toHtmlEscaped() : title);
                if (o.diagram) {
                    // Qt writes the description as it is given: escaped here. The rule for points on a
                    // boundary goes with the citation.
                    QString description = frame.citation + QStringLiteral(".");
                    if (*o.diagram->boundaryRule)
                        description += QStringLiteral(" ") + QString::fromUtf8(o.diagram->boundaryRule);
                    svg_->setDescription(description.toHtmlEscaped());
                } else {
                    // Qt writes the description unescaped: no ampersand in it.
                    svg_->setDescription(
                        QString(frame.citation).replace(QStringLiteral(" & "), QStringLiteral(" and ")));
                }
                wholeTexts_.emplace(&*svg_);
                if (!painter_.begin(&*svg_)) return;
                rect = QRectF(0, 0, kTasFigureWidth, kTasFigureHeight);
                break;
            }
            case Format::Pdf: {
                pdf_.emplace(&buffer_);
                pdf_->setTitle(title);
                pdf_->setCreator(QStringLiteral("velmora-plot"));
                pdf_->setResolution(1200);
                pdf_->setPageSize(QPageSize(mm, QPageSize::Millimeter));
                pdf_->setPageMargins(QMarginsF(0, 0, 0, 0));
                if (!painter_.begin(&*pdf_)) return;
                rect = QRectF(0, 0, pdf_->width(), pdf_->height());
                break;
            }
            case Format::Png: {
                const QSize px(qRound(mm.width() / 25.4 * o.dpi), qRound(mm.height() / 25.4 * o.dpi));
                image_ = QImage(px, QImage::Format_RGB32);
                if (image_.isNull()) {
                    error_ = QStringLiteral("not enough memory for an image of %1 x %2 pixels")
                                 .arg(px.width())
                                 .arg(px.height());
                    return;
                }
                image_.setDotsPerMeterX(qRound(o.dpi / 0.0254));
                image_.setDotsPerMeterY(qRound(o.dpi / 0.0254));
                image_.fill(Qt::white);
                if (!painter_.begin(&image_)) return;
                rect = QRectF(0, 0, px.width(), px.height());
                break;
            }
        }
        figure_.emplace(painter_, rect, frame, layer_);
    }
    ~Figure() {
        figure_.reset();
        if (painter_.isActive()) painter_.end();
    }
    Figure(const Figure&) = delete;
    Figure& operator=(const Figure&) = delete;

    // False, with the reason, when the figure cannot be drawn at all.
    bool ready(QString& error) const {
        error = error_.isEmpty() && !figure_ ? QStringLiteral("the figure could not be drawn") : error_;
        return error.isEmpty();
    }
    void add(std::size_t group, const TasXY& p, std::string_view label) { figure_->add(group, p, label); }
    std::size_t inside() const { return figure_->inside(); }

    // The legend and caption, then the file.
    bool write(const TasDataSet& set, QString& error) {
        figure_->finish(set);
        figure_.reset();
        bool painted = painter_.end();
        if (painted && o_.format == Format::Png) painted = image_.save(&buffer_, "PNG");
        if (!painted) {
            error = QStringLiteral("the figure could not be drawn");
            return false;
        }
        error = writeFileAtomically(QString::fromLocal8Bit(o_.output),
                                    wholeTexts_ ? wholeTexts_->apply(buffer_.data()) : buffer_.data());
        return error.isEmpty();
    }

private:
    const Options& o_;
    TasLayerOptions layer_;
    QBuffer buffer_;
    std::optional<QSvgGenerator> svg_;
    std::optional<SvgWholeTexts> wholeTexts_;  // each label one <text> element of the SVG file
    std::optional<QPdfWriter> pdf_;
    QImage image_;
    QPainter painter_;
    std::optional<TasFigurePainter> figure_;
    QString error_;
};

QtMessageHandler qtHandler = nullptr;

// The offscreen platform needs no runtime folder; Qt's note that none is set is noise here.
void messageHandler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtWarningMsg && text.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR"))) return;
    if (qtHandler) qtHandler(type, context, text);
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    try {
        o = parseArgs(argc, argv);
    } catch (const UsageError& e) {
        std::fprintf(stderr, "velmora-plot: %s\n%sTry 'velmora-plot --help' for more.\n", e.what.c_str(),
                     std::string(help::usage(help::velmora_plot)).c_str());
        return 2;
    }
    // A closed standard input must be seen before Qt starts: it opens descriptors of its own, and the first
    // would take number 0 and be read as the input.
    if (!o.examples && o.input == "-" && ::fcntl(STDIN_FILENO, F_GETFD) == -1) {
        std::fprintf(stderr, "velmora-plot: -: line 1: cannot read the input: %s\n", std::strerror(errno));
        return 2;
    }
    // No display is needed: fonts and painting work on the offscreen platform, whatever the environment names
    // (a platform that needs a display would abort the program where there is none, as over ssh).
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qtHandler = qInstallMessageHandler(messageHandler);
    int qtArgc = 1;
    char name[] = "velmora-plot";
    char* qtArgv[] = {name, nullptr};
    QGuiApplication app(qtArgc, qtArgv);
    // Qt takes the environment's locale for the C library; numbers are read with its separators only through
    // NumberLocale.
    o.data.run.locale = dataset::environmentLocale();

    std::string examples;
    std::FILE* in = stdin;
    if (o.examples) {
        examples = examplesCsv(o.data.run.setting);
        // The built-in examples are written with ',' and '.', and are no data set: --fe-scheme re-splits them,
        // as velmora-cli --examples does.
        o.data.dataset.delimiter = ',';
        o.data.dataset.decimalComma = false;
        o.data.dataset.feResplit = true;
        in = fmemopen(examples.data(), examples.size(), "rb");
    } else if (o.input != "-") {
        in = std::fopen(o.input.c_str(), "rb");
    }
    const std::string inputName = o.examples ? "examples" : o.input;
    if (!in) {
        std::fprintf(stderr, "velmora-plot: cannot open %s: %s\n", inputName.c_str(), std::strerror(errno));
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    QString error;
    Figure figure(o);
    if (!figure.ready(error)) {
        std::fprintf(stderr, "velmora-plot: cannot write %s: %s\n", o.output.c_str(),
                     error.toLocal8Bit().constData());
        return 3;
    }
    TasDataSet set;
    std::size_t points = 0;
    std::size_t outside = 0;  // points outside the --range model's range
    const bool marking = !o.range.empty() && !o.rangeOmit;
    std::chrono::steady_clock::duration drawing{};
    try {
        set = readTasDataSet(in, o.data, [&](std::size_t g, const TasXY& p, std::string_view name) {
            const auto drawStart = std::chrono::steady_clock::now();
            // The sink runs right after its row's calculation, on the same thread.
            const bool out = !o.range.empty() && outsideRange(o.range);
            outside += out ? 1 : 0;
            if (out && o.rangeOmit) return;
            figure.add(marking ? 2 * g + (out ? 1 : 0) : g, p, name);
            ++points;
            drawing += std::chrono::steady_clock::now() - drawStart;
        });
    } catch (const dataset::CsvError& e) {
        std::fprintf(stderr, "velmora-plot: %s: line %ld: %s\n", inputName.c_str(), e.line, e.what());
        return 2;
    }
    if (in != stdin) std::fclose(in);

    // The reader's choices for the whole file, said once.
    for (const std::string& note : set.notes)
        std::fprintf(stderr, "velmora-plot: %s: %s\n", inputName.c_str(), note.c_str());
    if (o.diagram && set.stopped + set.failed + set.noPoint > 0)
        std::fprintf(
            stderr,
            "velmora-plot: %ld of %ld rows left out: %ld stopped, %ld failed, %ld without a point on the "
            "diagram (%s)\n",
            set.stopped + set.failed + set.noPoint, set.rows, set.stopped, set.failed, set.noPoint,
            set.firstProblem.c_str());
    else if (set.stopped + set.failed > 0)
        std::fprintf(stderr, "velmora-plot: %ld of %ld rows left out: %ld stopped, %ld failed (%s)\n",
                     set.stopped + set.failed, set.rows, set.stopped, set.failed, set.firstProblem.c_str());
    if (!o.range.empty()) {
        const std::string model =
            o.range == "any" ? std::string("any model's") : "the " + std::string(findModelRange(o.range)->name);
        std::fprintf(stderr, "velmora-plot: %zu of %zu points outside %s range, %s\n", outside,
                     points + (o.rangeOmit ? outside : 0), model.c_str(),
                     o.rangeOmit ? "left out" : "marked apart");
    }
    if (set.rows > 0 && points == 0 && !(o.rangeOmit && outside > 0)) {
        // A figure of empty diagrams would pass for a result.
        if (o.diagram && set.noPoint > 0)
            std::fprintf(stderr,
                         "velmora-plot: none of the %ld rows has a point on the diagram; no figure written\n",
                         set.rows);
        else
            std::fprintf(stderr,
                         "velmora-plot: none of the %ld rows could be calculated; no figure written\n",
                         set.rows);
        return 4;
    }
    if (set.rows == 0) {
        std::fprintf(stderr, "velmora-plot: %s has no rows to draw; no figure written\n", inputName.c_str());
        return 4;
    }
    if (set.otherGroups > 0) {
        // A column of nearly unique values (a sample's name) makes as many groups as rows.
        const std::size_t groups = set.groupCount();
        std::fprintf(
            stderr,
            "velmora-plot: --group %s: %zu different values in %zu points%s; the figure draws the groups "
            "beyond the first %zu alike, and the legend shows the largest\n",
            dataset::quoteCell(set.groupColumn).c_str(), groups, points,
            groups * 10 >= points * 9 ? ", nearly one a point" : "", kTasMaxGroups);
    }
    const std::size_t inside = figure.inside();
    if (inside < points)
        std::fprintf(stderr, "velmora-plot: %zu of %zu points outside the diagram's frame, not drawn\n",
                     points - inside, points);

    const double readSeconds = secondsSince(start) - std::chrono::duration<double>(drawing).count();
    const auto writeStart = std::chrono::steady_clock::now();
    if (!figure.write(marking ? markedGroups(set, o.range) : set, error)) {
        std::fprintf(stderr, "velmora-plot: cannot write %s: %s\n", o.output.c_str(),
                     error.toLocal8Bit().constData());
        return 3;
    }
    if (o.verbose)
        std::fprintf(
            stderr,
            "velmora-plot: %ld rows, %zu points in %zu groups, %zu drawn; read and calculated in %.2f s, "
            "drawn and written in %.2f s\n",
            set.rows, points, set.groupCount(), inside, readSeconds,
            std::chrono::duration<double>(drawing).count() + secondsSince(writeStart));
    return 0;
}
