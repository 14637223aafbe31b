// velmora-plot: a data set on a TAS diagram as a figure file (SVG, PDF or PNG), without a display.
#include <QByteArray>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QBuffer>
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
#include "csv_reader.h"
#include "examples.h"
#include "help_text.h"
#include "oxides.h"
#include "tas_dataset.h"
#include "tas_layer.h"
#include "velmora_plot_help.h"

namespace {

using namespace velmora;

enum class Format { Svg, Pdf, Png };

struct Options {
    TasDataSetOptions data;
    TasLayout layout = TasLayout::LeBas;
    std::string input;
    bool examples = false;
    std::string output;
    Format format = Format::Png;
    double widthMm = 160;
    double dpi = 300;
    double markerPt = 0;  // 0: by the number of points
    bool verbose = false;
};

struct UsageError {
    std::string what;
};

double numberIn(const std::string& option, const std::string& v, double lo, double hi) {
    char* end = nullptr;
    errno = 0;
    const double x = std::strtod(v.c_str(), &end);
    if (v.empty() || *end != '\0' || errno != 0 || !(x >= lo && x <= hi)) {
        char range[96];
        std::snprintf(range, sizeof range, " must be a number from %g to %g, not '", lo, hi);
        throw UsageError{option + range + v + "'"};
    }
    return x;
}

std::string lowerSuffix(const std::string& file) {
    return QFileInfo(QString::fromLocal8Bit(file)).suffix().toLower().toStdString();
}

Options parseArgs(int argc, char** argv) {
    Options o;
    bool inputSeen = false;
    cli::ArgumentReader args(argc, argv);
    try {
        while (args.next()) {
            const std::string_view a = args.argument();
            const auto value = [&] { return args.value(); };
            const bool taken = cli::takeCalculationOption(a, value, o.data.run);
            if (taken) {
            } else if (a == "-o" || a == "--output") {
                o.output = value();
            } else if (a == "--diagram") {
                const std::string v = value();
                if (v == "le-bas")
                    o.layout = TasLayout::LeBas;
                else if (v == "cox")
                    o.layout = TasLayout::Cox;
                else
                    throw UsageError{"--diagram must be le-bas or cox, not '" + v + "'"};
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
            } else if (a == "--verbose") {
                o.verbose = true;
            } else if (a == "--examples") {
                o.examples = true;
            } else if (a == "-h" || a == "--help") {
                std::exit(help::print(help::velmora_plot));
            } else if (a == "--version") {
                std::exit(help::printVersion("velmora-plot"));
            } else if (a.size() > 1 && a[0] == '-') {
                throw UsageError{"unknown option " + std::string(a)};
            } else {
                if (inputSeen) throw UsageError{"more than one input file"};
                o.input = a;
                inputSeen = true;
            }
        }
    } catch (const cli::OptionError& e) {
        throw UsageError{e.what()};
    }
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
        throw UsageError{"the output file must end in .svg, .pdf or .png, not '" + o.output + "'"};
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

// Draws the figure in memory, then replaces the target in one step once every byte is written and flushed (a full
// disk leaves the old file as it was, and says so).
bool writeFigure(const Options& o, const TasDataSet& set, QString& error) {
    QBuffer file;
    file.open(QIODevice::WriteOnly);
    TasLayerOptions layer;
    layer.labels = o.data.keepLabels;
    const QSizeF mm = figureSizeMm(o);
    // Picture pixels per point: the figure is kTasFigureWidth pixels across.
    if (o.markerPt > 0) layer.markerSize = o.markerPt * 25.4 / 72.0 * kTasFigureWidth / mm.width();
    const QString title = o.layout == TasLayout::Cox
                              ? QStringLiteral("Total alkali-silica diagram (Cox et al. 1979)")
                              : QStringLiteral("Total alkali-silica diagram (Le Bas et al. 1986)");
    bool painted = false;
    switch (o.format) {
        case Format::Svg: {
            QSvgGenerator svg;
            svg.setOutputDevice(&file);
            svg.setResolution(96);
            svg.setSize(QSize(qRound(mm.width() / 25.4 * 96), qRound(mm.height() / 25.4 * 96)));
            svg.setViewBox(QRectF(0, 0, kTasFigureWidth, kTasFigureHeight));
            svg.setTitle(title);
            // Qt writes the description unescaped: no ampersand in it.
            svg.setDescription(tasCitation(o.layout).replace(QStringLiteral(" & "), QStringLiteral(" and ")));
            QPainter painter;
            if (!painter.begin(&svg)) break;
            drawFigure(painter, QRectF(0, 0, kTasFigureWidth, kTasFigureHeight), o.layout, set, layer);
            painted = painter.end();
            break;
        }
        case Format::Pdf: {
            QPdfWriter pdf(&file);
            pdf.setTitle(title);
            pdf.setCreator(QStringLiteral("velmora-plot"));
            pdf.setResolution(1200);
            pdf.setPageSize(QPageSize(mm, QPageSize::Millimeter));
            pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
            QPainter painter;
            if (!painter.begin(&pdf)) break;
            drawFigure(painter, QRectF(0, 0, pdf.width(), pdf.height()), o.layout, set, layer);
            painted = painter.end();
            break;
        }
        case Format::Png: {
            const QSize px(qRound(mm.width() / 25.4 * o.dpi), qRound(mm.height() / 25.4 * o.dpi));
            QImage image(px, QImage::Format_RGB32);
            if (image.isNull()) {
                error = QStringLiteral("not enough memory for an image of %1 x %2 pixels")
                            .arg(px.width())
                            .arg(px.height());
                return false;
            }
            image.setDotsPerMeterX(qRound(o.dpi / 0.0254));
            image.setDotsPerMeterY(qRound(o.dpi / 0.0254));
            image.fill(Qt::white);
            QPainter painter(&image);
            drawFigure(painter, QRectF(0, 0, px.width(), px.height()), o.layout, set, layer);
            painter.end();
            painted = image.save(&file, "PNG");
            break;
        }
    }
    if (!painted) {
        error = QStringLiteral("the figure could not be drawn");
        return false;
    }
    error = writeFileAtomically(QString::fromLocal8Bit(o.output), file.data());
    return error.isEmpty();
}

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
    // No display is needed: fonts and painting work on the offscreen platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qtHandler = qInstallMessageHandler(messageHandler);
    int qtArgc = 1;
    char name[] = "velmora-plot";
    char* qtArgv[] = {name, nullptr};
    QGuiApplication app(qtArgc, qtArgv);
    // Qt takes the environment's locale for the C library; numbers are read with its separators only through
    // NumberLocale.
    o.data.run.locale = cli::environmentLocale();

    std::string examples;
    std::FILE* in = stdin;
    if (o.examples) {
        examples = examplesCsv(o.data.run.setting);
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
    TasDataSet set;
    try {
        set = readTasDataSet(in, o.data);
    } catch (const cli::CsvError& e) {
        std::fprintf(stderr, "velmora-plot: %s: line %ld: %s\n", inputName.c_str(), e.line, e.what());
        return 2;
    }
    if (in != stdin) std::fclose(in);

    if (set.stopped + set.failed > 0)
        std::fprintf(stderr, "velmora-plot: %ld of %ld rows left out: %ld stopped, %ld failed\n",
                     set.stopped + set.failed, set.rows, set.stopped, set.failed);
    std::size_t inside = 0;
    for (const TasDataGroup& g : set.groups) inside += pointsInsideFrame(o.layout, g);
    if (inside < set.pointCount())
        std::fprintf(stderr, "velmora-plot: %zu of %zu points outside the diagram's frame, not drawn\n",
                     set.pointCount() - inside, set.pointCount());

    const double readSeconds = secondsSince(start);
    const auto drawStart = std::chrono::steady_clock::now();
    QString error;
    if (!writeFigure(o, set, error)) {
        std::fprintf(stderr, "velmora-plot: cannot write %s: %s\n", o.output.c_str(),
                     error.toLocal8Bit().constData());
        return 3;
    }
    if (o.verbose)
        std::fprintf(
            stderr,
            "velmora-plot: %ld rows, %zu points in %zu groups, %zu drawn; read and calculated in %.2f s, "
            "drawn and written in %.2f s\n",
            set.rows, set.pointCount(), set.groups.size(), inside, readSeconds, secondsSince(drawStart));
    return 0;
}
