// velmora-plot run as a program with no display in its environment: where the points land in the SVG and PNG
// files, the groups and legend counts, the PDF's embedded fonts, and the exit statuses.
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTransform>
#include <QXmlStreamReader>
#include <QtTest>
#include <cmath>
#include <map>

#include "diagram.h"
#include "small_disk.h"

namespace {

const QString kProgram = QStringLiteral(VELMORA_PLOT);
const QString kSuites = QStringLiteral(PLOTCLI_DATA "/suites.csv");

struct Run {
    int status = -1;
    QString err;
};

// The program without a display, a platform or a runtime folder: it must choose offscreen itself. `platform`
// names one that needs a display, as a desktop's environment may.
Run run(const QStringList& args, const QString& program = kProgram, const QString& platform = {}) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR"}) env.remove(v);
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    if (!platform.isEmpty()) env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForFinished(-1)) return {};  // a hang is ended by the test's time limit
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromLocal8Bit(p.readAllStandardError())};
}

// The published axes: where SiO2 and Na2O + K2O fall on the 560 x 432 picture (Le Bas: SiO2 37 at 12.5 % of
// the width, alkali 1 at 84.2 % of the height; Cox: SiO2 34 at 11.5 %, alkali 0 at 89.1 %).
QPointF expected(bool cox, double si, double alk) {
    if (cox) return {560 * ((si - 34) * 0.019639 + 0.115), 432 * (0.891 - alk * 0.050635)};
    return {560 * ((si - 37) * 0.019325 + 0.125), 432 * (0.842 - (alk - 1) * 0.050143)};
}

struct SvgPath {
    QString fill;
    std::vector<QPointF> centres;  // of each subpath's points, through the group's transform
};

struct Svg {
    std::vector<SvgPath> paths;
    QStringList texts;
    QString title;        // the file's <title>
    QString description;  // and its <desc>
    bool wellFormed = false;
};

QTransform parseMatrix(const QString& attr) {
    static const QRegularExpression re(QStringLiteral("matrix\\(([^)]*)\\)"));
    const auto m = re.match(attr);
    if (!m.hasMatch()) return {};
    const QStringList v = m.captured(1).split(QLatin1Char(','));
    if (v.size() != 6) return {};
    return QTransform(v[0].toDouble(), v[1].toDouble(), v[2].toDouble(), v[3].toDouble(), v[4].toDouble(),
                      v[5].toDouble());
}

// The centre of each subpath: the middle of its points' bounding box (the control points of a circle
// included, which lie symmetrically about its centre).
std::vector<QPointF> subpathCentres(const QString& d, const QTransform& t) {
    std::vector<QPointF> centres;
    static const QRegularExpression number(QStringLiteral("-?[0-9.]+(?:e-?[0-9]+)?"));
    for (const QString& sub : d.split(QLatin1Char('M'), Qt::SkipEmptyParts)) {
        std::vector<double> v;
        for (auto it = number.globalMatch(sub); it.hasNext();) v.push_back(it.next().captured().toDouble());
        if (v.size() < 2) continue;
        double left = v[0], right = v[0], top = v[1], bottom = v[1];
        for (std::size_t i = 0; i + 1 < v.size(); i += 2) {
            left = std::min(left, v[i]);
            right = std::max(right, v[i]);
            top = std::min(top, v[i + 1]);
            bottom = std::max(bottom, v[i + 1]);
        }
        centres.push_back(t.map(QPointF((left + right) / 2, (top + bottom) / 2)));
    }
    return centres;
}

Svg readSvg(const QString& file) {
    Svg svg;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return svg;
    QXmlStreamReader xml(&f);
    QString fill;
    QTransform transform;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) continue;
        if (xml.name() == QLatin1String("g")) {
            fill = xml.attributes().value(QLatin1String("fill")).toString();
            transform = parseMatrix(xml.attributes().value(QLatin1String("transform")).toString());
        } else if (xml.name() == QLatin1String("path")) {
            svg.paths.push_back(
                {fill, subpathCentres(xml.attributes().value(QLatin1String("d")).toString(), transform)});
        } else if (xml.name() == QLatin1String("text")) {
            svg.texts << xml.readElementText();
        } else if (xml.name() == QLatin1String("title")) {
            svg.title = xml.readElementText();
        } else if (xml.name() == QLatin1String("desc")) {
            svg.description = xml.readElementText();
        }
    }
    svg.wellFormed = !xml.hasError();
    return svg;
}

// The first path in a colour: markers come before the legend's sample of the same colour.
const SvgPath* firstPath(const Svg& svg, const QString& fill) {
    for (const SvgPath& p : svg.paths)
        if (p.fill == fill) return &p;
    return nullptr;
}

}  // namespace

class PlotCommandTest : public QObject {
    Q_OBJECT

private slots:
    void pointsLandWhereTheAxesSay_data();
    void pointsLandWhereTheAxesSay();
    void pngPixelsAtThePoints();
    void pdfKeepsTextAsTextWithFontsEmbedded();
    void examplesLegendCountsMatchTheCaption();
    void labelsBesideThePoints();
    void rowsOutsideAModelsRangeMarkedOrLeftOut();
    void latin1NamesShowAsWritten();
    void markersOncePerPositionInPathsOfAThousand();
    void uniqueValuesAsGroupsSaySo();
    void hostileTextsGiveWellFormedFigures_data();
    void hostileTextsGiveWellFormedFigures();
    void textsWholeWhateverTheFonts();
    void describedDiagramsDrawTheExamples_data();
    void describedDiagramsDrawTheExamples();
    void describedDiagramsAsPngAndPdf();
    void exitStatuses_data();
    void exitStatuses();
    void platformOfTheEnvironmentLeftAside();
    void closedStandardInput();
    void unwritableOutputLeavesNoFile();
    void fullDiskKeepsTheOldFigure_data();
    void fullDiskKeepsTheOldFigure();
};

void PlotCommandTest::pointsLandWhereTheAxesSay_data() {
    QTest::addColumn<QString>("diagram");
    QTest::newRow("le-bas") << "le-bas";
    QTest::newRow("cox") << "cox";
}

// Four analyses of three suites calculate to exactly known points; one stops, one fails, one lies beyond the
// frame. Each suite is one path of its own colour with one subpath per point.
void PlotCommandTest::pointsLandWhereTheAxesSay() {
    QFETCH(QString, diagram);
    const bool cox = diagram == QLatin1String("cox");
    QTemporaryDir dir;
    const QString out = dir.filePath("suites.svg");
    const Run r = run({kSuites, "--group", "suite", "--diagram", diagram, "-o", out});
    QCOMPARE(r.status, 0);
    QVERIFY2(r.err.contains("2 of 7 rows left out: 1 stopped, 1 failed"), qPrintable(r.err));
    QVERIFY2(r.err.contains("1 of 5 points outside the diagram's frame"), qPrintable(r.err));

    const Svg svg = readSvg(out);
    QVERIFY(svg.wellFormed);
    struct Group {
        const char* fill;
        std::vector<QPointF> points;  // SiO2, alkali
        const char* legend;
    };
    // Colour order of the palette: blue, orange, bluish green.
    const std::vector<Group> groups = {{"#0072b2", {{50, 5}, {70, 10}}, "Alpha (2)"},
                                       {"#e69f00", {{60, 8}}, "Beta (1)"},
                                       {"#009e73", {{45, 2}}, "Gamma & <co> (1)"}};
    for (const Group& g : groups) {
        const SvgPath* path = firstPath(svg, g.fill);
        QVERIFY2(path, g.fill);
        QCOMPARE(path->centres.size(), g.points.size());
        for (std::size_t i = 0; i < g.points.size(); ++i) {
            const QPointF want = expected(cox, g.points[i].x(), g.points[i].y());
            const QPointF got = path->centres[i];
            QVERIFY2(std::abs(got.x() - want.x()) < 0.02 && std::abs(got.y() - want.y()) < 0.02,
                     qPrintable(QStringLiteral("%1 point %2: (%3, %4), want (%5, %6)")
                                    .arg(g.fill)
                                    .arg(i)
                                    .arg(got.x())
                                    .arg(got.y())
                                    .arg(want.x())
                                    .arg(want.y())));
        }
        QVERIFY2(svg.texts.contains(QString::fromUtf8(g.legend)), g.legend);
    }
    QVERIFY(svg.texts.contains("suite"));
    QVERIFY(svg.texts.contains("SiO") && !svg.texts.filter("wt%").isEmpty());  // the axis titles, with units
    const QString caption = svg.texts.filter("n = ").value(0);
    QVERIFY2(caption.endsWith("Points volatile-free, 1 beyond the frame. n = 4"), qPrintable(caption));
    QVERIFY(caption.contains(cox ? "Cox, Bell & Pankhurst (1979)"
                                 : "Le Bas, Le Maitre, Streckeisen & Zanettin (1986)"));
}

// At 96 dpi and 148.17 mm the image is the 560-pixel picture itself: each marker's centre shows its colour.
void PlotCommandTest::pngPixelsAtThePoints() {
    QTemporaryDir dir;
    const QString out = dir.filePath("suites.png");
    const Run r = run({kSuites, "--group", "suite", "--width", "148.1667", "--dpi", "96", "-o", out});
    QCOMPARE(r.status, 0);
    const QImage png(out);
    QCOMPARE(png.size(), QSize(560, 454));
    QCOMPARE(qRound(png.dotsPerMeterX() * 0.0254), 96);
    const struct {
        QPointF at;
        QRgb color;
    } points[] = {{{50, 5}, 0x0072b2}, {{70, 10}, 0x0072b2}, {{60, 8}, 0xe69f00}, {{45, 2}, 0x009e73}};
    for (const auto& p : points) {
        const QPointF c = expected(false, p.at.x(), p.at.y());
        const QColor got = png.pixelColor(int(c.x()), int(c.y()));
        QVERIFY2(got.rgb() == QColor(p.color).rgb(),
                 qPrintable(QStringLiteral("(%1, %2): %3").arg(p.at.x()).arg(p.at.y()).arg(got.name())));
    }
    // No marker between them: the field's own fill.
    const QPointF empty = expected(false, 66, 3);
    QVERIFY(png.pixelColor(int(empty.x()), int(empty.y())).rgb() != QColor(0x0072b2).rgb());
}

void PlotCommandTest::pdfKeepsTextAsTextWithFontsEmbedded() {
    QTemporaryDir dir;
    const QString out = dir.filePath("suites.pdf");
    QCOMPARE(run({kSuites, "--group", "suite", "--width", "85", "-o", out}).status, 0);
    QFile f(out);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray pdf = f.readAll();
    QVERIFY(pdf.startsWith("%PDF-"));
    QVERIFY(pdf.contains("/FontFile2"));  // the TrueType fonts travel inside the file
    // The page is the figure: 85 mm wide (240.9 pt), its height in the figure's proportions.
    static const QRegularExpression box(QStringLiteral("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]"));
    const auto m = box.match(QString::fromLatin1(pdf));
    QVERIFY(m.hasMatch());
    QVERIFY(std::abs(m.captured(1).toDouble() - 85 / 25.4 * 72) < 0.5);
    QVERIFY(std::abs(m.captured(2).toDouble() - 85 / 25.4 * 72 * 454 / 560) < 0.5);
}

// The example rocks grouped by setting: the legend's counts add up to the caption's number of points.
void PlotCommandTest::examplesLegendCountsMatchTheCaption() {
    QTemporaryDir dir;
    const QString out = dir.filePath("examples.svg");
    const Run r = run({"--examples", "--group", "setting", "-o", out});
    QCOMPARE(r.status, 0);
    const Svg svg = readSvg(out);
    QVERIFY(svg.wellFormed);
    static const QRegularExpression entry(QStringLiteral("^(volcanic|plutonic) \\((\\d+)\\)$"));
    int sum = 0, entries = 0;
    for (const QString& t : svg.texts)
        if (const auto m = entry.match(t); m.hasMatch()) {
            sum += m.captured(2).toInt();
            ++entries;
        }
    QCOMPARE(entries, 2);
    const QString caption = svg.texts.filter("n = ").value(0);
    QCOMPARE(caption.section("n = ", 1).toInt(), sum);
    QVERIFY(sum >= 26 && sum <= 28);
    // Every drawn point is one subpath of the two group paths.
    const SvgPath* volcanic = firstPath(svg, "#0072b2");
    const SvgPath* plutonic = firstPath(svg, "#e69f00");
    QVERIFY(volcanic && plutonic);
    QCOMPARE(int(volcanic->centres.size() + plutonic->centres.size()), sum);
}

void PlotCommandTest::labelsBesideThePoints() {
    QTemporaryDir dir;
    const QString out = dir.filePath("labels.svg");
    QCOMPARE(run({kSuites, "--group", "suite", "--labels", "-o", out}).status, 0);
    const Svg svg = readSvg(out);
    QVERIFY(svg.wellFormed);
    for (const char* name : {"b1", "b2", "b3", "b4"}) QVERIFY2(svg.texts.contains(name), name);
    QVERIFY(!svg.texts.contains("quartzose"));  // beyond the frame, not drawn
    // Without --group: one path of one colour, and no legend.
    QCOMPARE(run({"--examples", "-o", out}).status, 0);
    const Svg all = readSvg(out);
    QVERIFY(all.wellFormed);
    const SvgPath* path = firstPath(all, "#0072b2");
    QVERIFY(path);
    QCOMPARE(int(path->centres.size()), all.texts.filter("n = ").value(0).section("n = ", 1).toInt());
    QVERIFY(!firstPath(all, "#e69f00"));
    QVERIFY(all.texts.filter(QRegularExpression("\\(\\d+\\)$")).isEmpty());
}

// --range marks the rows whose result leaves a model's calibration range apart, a legend line of their own;
// --range-omit leaves the same rows out. The example rocks with water or CO2 are outside Bottinga & Weill's.
void PlotCommandTest::rowsOutsideAModelsRangeMarkedOrLeftOut() {
    QTemporaryDir dir;
    const QString marked = dir.filePath("marked.svg"), omitted = dir.filePath("omitted.svg");
    const auto caption = [](const Svg& svg) { return svg.texts.filter("n = ").value(0).section("n = ", 1).toInt(); };
    const auto legend = [](const Svg& svg, const char* entry) {
        const QRegularExpression re(QStringLiteral("^%1 \\((\\d+)\\)$").arg(QLatin1String(entry)));
        for (const QString& t : svg.texts)
            if (const auto m = re.match(t); m.hasMatch()) return m.captured(1).toInt();
        return -1;
    };
    static const QRegularExpression said(
        QStringLiteral("(\\d+) of (\\d+) points outside the Bottinga-Weill range, (marked apart|left out)"));

    const Run mark = run({"--examples", "--range", "bottinga_weill", "-o", marked});
    QCOMPARE(mark.status, 0);
    const auto m = said.match(mark.err);
    QVERIFY2(m.hasMatch(), qPrintable(mark.err));
    QCOMPARE(m.captured(3), QStringLiteral("marked apart"));
    const int outside = m.captured(1).toInt();
    QVERIFY(outside > 0 && outside < m.captured(2).toInt());
    const Svg svg = readSvg(marked);
    QVERIFY(svg.wellFormed);
    QVERIFY(svg.texts.contains(QStringLiteral("Bottinga-Weill range")));
    const int within = legend(svg, "within"), beyond = legend(svg, "outside");
    QVERIFY(within > 0 && beyond > 0);
    QCOMPARE(within + beyond, caption(svg));
    // Two marker colours: each row's group and its rows outside.
    const SvgPath* first = firstPath(svg, "#0072b2");
    const SvgPath* second = firstPath(svg, "#e69f00");
    QVERIFY(first && second);
    QCOMPARE(int(first->centres.size()), within);
    QCOMPARE(int(second->centres.size()), beyond);

    const Run omit = run({"--examples", "--range-omit", "bottinga_weill", "-o", omitted});
    QCOMPARE(omit.status, 0);
    const auto o = said.match(omit.err);
    QVERIFY2(o.hasMatch(), qPrintable(omit.err));
    QCOMPARE(o.captured(3), QStringLiteral("left out"));
    QCOMPARE(o.captured(1).toInt(), outside);
    const Svg left = readSvg(omitted);
    QVERIFY(left.wellFormed);
    QCOMPARE(caption(left), within);
    QCOMPARE(legend(left, "within"), -1);  // nothing marked, no legend

    // Grouped: each group's rows outside beside it.
    const Run grouped = run({"--examples", "--group", "setting", "--range", "bottinga_weill", "-o", marked});
    QCOMPARE(grouped.status, 0);
    const Svg groups = readSvg(marked);
    QVERIFY(legend(groups, "volcanic") >= 0 && legend(groups, "volcanic, outside") >= 0);
    QCOMPARE(legend(groups, "volcanic") + legend(groups, "volcanic, outside") + legend(groups, "plutonic") +
                 legend(groups, "plutonic, outside"),
             caption(groups));

    QCOMPARE(run({"--examples", "--range", "viscosity", "-o", marked}).status, 2);
    QCOMPARE(run({"--examples", "--range", "shaw", "--range-omit", "shaw", "-o", marked}).status, 2);
}

// Names in Latin-1 (an older program's file) read as velmora-cli reads them, in the legend and the labels.
void PlotCommandTest::latin1NamesShowAsWritten() {
    QTemporaryDir dir;
    const QString in = dir.filePath("latin1.csv");
    QFile f(in);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(
        "name,volcano,SiO2,Al2O3,FeO,MgO,CaO,Na2O,K2O\n"
        "\xC4tna 1,\xC4tna,50,15,10,10,10,3,2\n"
        "Hekla 1,Hekla,60,16,6,4,6,5,3\n");
    f.close();
    const QString out = dir.filePath("latin1.svg");
    QCOMPARE(run({in, "--group", "volcano", "--labels", "-o", out}).status, 0);
    const Svg svg = readSvg(out);
    const QString atna = QString::fromUtf8("\xC3\x84tna");
    QVERIFY2(svg.texts.contains(atna + " (1)"), qPrintable(svg.texts.join(" | ")));
    QVERIFY(svg.texts.contains(atna + " 1"));
    QVERIFY(svg.texts.filter(QChar(0xFFFD)).isEmpty());
}

// 3000 rows of one analysis and 1500 of a grid of distinct points: the SVG file draws the repeated marker
// once and the grid's markers in paths of at most 1000, while the legend and the caption count every point.
// The PNG of the same rows shows the grid's colour at each of its points.
void PlotCommandTest::markersOncePerPositionInPathsOfAThousand() {
    QTemporaryDir dir;
    QFile in(dir.filePath("many.csv"));
    QVERIFY(in.open(QIODevice::WriteOnly));
    in.write("name,suite,SiO2,Al2O3,FeO,MgO,CaO,Na2O,K2O\n");
    for (int i = 0; i < 3000; ++i) in.write("a,Same,50,15,10,10,10,3,2\n");
    for (int i = 0; i < 1500; ++i)
        in.write(QStringLiteral("g,Grid,%1,15,10,10,10,%2,1\n")
                     .arg(45 + (i % 50) * 0.5)
                     .arg(1 + (i / 50) * 0.25)
                     .toUtf8());
    in.close();
    const QString out = dir.filePath("many.svg");
    QCOMPARE(run({in.fileName(), "--group", "suite", "-o", out}).status, 0);
    const Svg svg = readSvg(out);
    QVERIFY(svg.wellFormed);
    QVERIFY2(svg.texts.contains("Same (3000)") && svg.texts.contains("Grid (1500)"),
             qPrintable(svg.texts.join('|')));
    QVERIFY(svg.texts.filter("n = ").value(0).endsWith("n = 4500"));
    std::map<QString, std::vector<std::size_t>>
        subpaths;  // per colour, of each path (the legend's sample last)
    for (const SvgPath& p : svg.paths) subpaths[p.fill].push_back(p.centres.size());
    QCOMPARE(subpaths["#0072b2"], (std::vector<std::size_t>{1, 1}));
    QCOMPARE(subpaths["#e69f00"], (std::vector<std::size_t>{1000, 500, 1}));

    const QString png = dir.filePath("many.png");
    QCOMPARE(run({in.fileName(), "--group", "suite", "--width", "148.1667", "--dpi", "96", "--marker-size",
                  "4", "-o", png})
                 .status,
             0);
    const QImage image(png);
    std::size_t seen = 0;
    for (const SvgPath& p : svg.paths) {
        // The grid's markers (the legend's sample comes last).
        if (p.fill != "#e69f00" || ++seen > 2) continue;
        for (const QPointF& c : p.centres) {
            // The marker's colour (its fill or its darker outline: a copy sits on whole pixels).
            const QColor got = image.pixelColor(int(c.x()), int(c.y())), want(0xe69f00);
            QVERIFY2(std::abs(got.hsvHue() - want.hsvHue()) < 8 && got.hsvSaturation() > 220,
                     qPrintable(got.name()));
        }
    }
    QCOMPARE(seen, std::size_t(3));
}

// Grouped by a column of unique values: the run says so, the groups beyond the limit are drawn alike in grey,
// and the legend sums them up with the kept groups it has no room for.
void PlotCommandTest::uniqueValuesAsGroupsSaySo() {
    QTemporaryDir dir;
    QFile in(dir.filePath("unique.csv"));
    QVERIFY(in.open(QIODevice::WriteOnly));
    in.write("name,SiO2,Al2O3,FeO,MgO,CaO,Na2O,K2O\n");
    for (int i = 0; i < 300; ++i)
        in.write(QStringLiteral("s%1,%2,15,10,10,10,%3,2\n")
                     .arg(i)
                     .arg(45 + i % 30)
                     .arg(1 + i / 30 * 0.8)
                     .toUtf8());
    in.close();
    const QString out = dir.filePath("unique.svg");
    const Run r = run({in.fileName(), "--group", "name", "-o", out});
    QVERIFY2(r.status == 0, qPrintable(r.err));
    QVERIFY2(
        r.err.contains("--group 'name': 300 different values in 300 points, nearly one a point; the figure "
                       "draws the groups beyond the first 256 alike, and the legend shows the largest"),
        qPrintable(r.err));
    const Svg svg = readSvg(out);
    QVERIFY(svg.wellFormed);
    const QStringList more = svg.texts.filter(QRegularExpression("^\\d+ more groups \\(\\d+\\)$"));
    QCOMPARE(more.size(), 1);
    const QString first = svg.texts.filter(QRegularExpression("^s\\d+ \\(1\\)$")).value(0);
    QCOMPARE(first, QString("s0 (1)"));
    const SvgPath* grey = firstPath(svg, "#999999");
    QVERIFY(grey);
    QCOMPARE(grey->centres.size(), std::size_t(44));
    // Named groups up to the limit keep their own markers: no message.
    QCOMPARE(run({kSuites, "--group", "suite", "-o", out}).err.contains("different values"), false);
}

void PlotCommandTest::hostileTextsGiveWellFormedFigures_data() {
    QTest::addColumn<QString>("name");
    for (const char* name : {"fig.svg", "fig.pdf", "fig.png"}) QTest::newRow(name) << name;
}

// Control characters, U+FFFE and U+FFFF, and bytes that only look like UTF-8 in a name, a group and the group
// column's name: left out of the figure (XML 1.0 has no place for them), the rest drawn; a long column name
// is cut short like a group's.
void PlotCommandTest::hostileTextsGiveWellFormedFigures() {
    QFETCH(QString, name);
    QTemporaryDir dir;
    QFile in(dir.filePath("hostile.csv"));
    QVERIFY(in.open(QIODevice::WriteOnly));
    const QByteArray column = "Suite\x01\x1b[31m\xef\xbf\xbe of a very long reference (2020) p. 1-20";
    in.write("name," + column + ",SiO2,TiO2,Al2O3,Fe2O3,FeO,MnO,MgO,CaO,Na2O,K2O,P2O5\n");
    in.write("b\x01one\xef\xbf\xbf,Al\x02pha\x07,50,0,15,0,10,0,10,10,3,2,0\n");
    in.write("b\x0btwo,Be\xed\xa0\x80ta,60,0,16,0,6,0,4,6,5,3,0\n");
    in.close();
    const QString out = dir.filePath(name);
    const Run r = run({in.fileName(), "--group", QString::fromUtf8(column), "--labels", "-o", out});
    QVERIFY2(r.status == 0, qPrintable(r.err));
    QVERIFY(QFileInfo(out).size() > 0);
    if (!name.endsWith(".svg")) return;
    const Svg svg = readSvg(out);
    QVERIFY(svg.wellFormed);
    for (const char* text :
         {"bone", "btwo", "Alpha (1)", "Be\u00ed\u00a0\u0080ta (1)", "Suite[31m of a very long refere\u2026"})
        QVERIFY2(svg.texts.contains(QString::fromUtf8(text)), text);
}

// Each text of the figure is one <text> element, whatever fonts the machine has: a name that mixes scripts
// (Latin, Greek, Han) or holds characters the figure's font lacks is still one element, in a label, a group's
// legend line and the legend's title.
void PlotCommandTest::textsWholeWhateverTheFonts() {
    QTemporaryDir dir;
    QFile in(dir.filePath("scripts.csv"));
    QVERIFY(in.open(QIODevice::WriteOnly));
    const QString group = QString::fromUtf8("\xc3\x84tna \xe2\x80\x93 \xce\xb1-suite \xe6\x9d\xb1");
    const QString name = QString::fromUtf8(
        "\xd0\x9a\xd0\xb0\xd0\xbc\xd1\x87\xd0\xb0\xd1\x82\xd0\xba\xd0\xb0 "
        "\xd7\xa9 \xe0\xa4\x95 \xf0\x9f\x8c\x8b 1 < 2 & \"q\"");
    const QString column = QString::fromUtf8("\xce\xbb\xce\xbf\xcf\x86 suite");
    in.write(("name," + column + ",SiO2,Al2O3,FeO,MgO,CaO,Na2O,K2O\n").toUtf8());
    in.write(("\"" + QString(name).replace("\"", "\"\"") + "\"," + group + ",50,15,10,10,10,3,2\n").toUtf8());
    in.close();
    const QString out = dir.filePath("scripts.svg");
    const Run r = run({in.fileName(), "--group", column, "--labels", "-o", out});
    QVERIFY2(r.status == 0, qPrintable(r.err));
    const Svg svg = readSvg(out);
    QVERIFY(svg.wellFormed);
    for (const QString& text : {name, group + " (1)", column})
        QVERIFY2(svg.texts.contains(text), qPrintable(text + " in: " + svg.texts.join(" | ")));
    QVERIFY2(svg.texts.filter("n = 1").size() == 1, qPrintable(svg.texts.join(" | ")));
    // No placeholder is left behind.
    QFile f(out);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(!f.readAll().contains("vlmtxt"));
}

void PlotCommandTest::describedDiagramsDrawTheExamples_data() {
    QTest::addColumn<QString>("name");
    for (const velmora::Diagram* d : velmora::diagrams())
        QTest::newRow(d->name) << QString::fromUtf8(d->name);
}

// Every described diagram as a figure of the example rocks: its title, citation, axis titles or apex labels
// and field names written, and every row accounted for: drawn (one subpath of its group's path, counted by
// the caption and the legend), without a point on the diagram, or beyond its frame.
void PlotCommandTest::describedDiagramsDrawTheExamples() {
    QFETCH(QString, name);
    const velmora::Diagram* d = velmora::diagramNamed(name.toStdString());
    QVERIFY(d);
    QTemporaryDir dir;
    const QString out = dir.filePath(name + ".svg");
    const Run r = run({"--examples", "--group", "setting", "--diagram", name, "-o", out});
    QVERIFY2(r.status == 0, qPrintable(r.err));
    const Svg svg = readSvg(out);
    QVERIFY(svg.wellFormed);
    QCOMPARE(svg.title, QString::fromUtf8(d->title));
    // The file's description: the citation and the rule for points on a boundary.
    QVERIFY2(svg.description.startsWith("After " + QString::fromUtf8(d->citation) + "."),
             qPrintable(svg.description));
    QVERIFY2(svg.description.endsWith(QString::fromUtf8(d->boundaryRule)), qPrintable(svg.description));
    // A formula's subscripts are texts of their own: the texts in drawing order, joined, hold each title.
    const QString all = svg.texts.join(QString());
    QStringList wanted;
    if (d->frame == velmora::DiagramFrame::Ternary) {
        for (const velmora::DiagramApex& a : d->apex) wanted << QString::fromUtf8(a.label);
    } else {
        wanted << QString::fromUtf8(d->x.title) << QString::fromUtf8(d->y.title);
        // Each tick's number, as the axis writes it.
        for (const auto* axis : {&d->x, &d->y})
            for (double v : axis->ticks)
                QVERIFY2(svg.texts.contains(QString::number(v, 'g', 6)), qPrintable(QString::number(v)));
    }
    for (const velmora::DiagramField& f : d->fields) {
        if (f.wrap.empty()) wanted << QString::fromUtf8(f.name);
        for (const char* line : f.wrap) wanted << QString::fromUtf8(line);
    }
    for (const QString& w : wanted) QVERIFY2(all.contains(w), qPrintable(w));
    const QString caption = svg.texts.filter("n = ").value(0);
    QVERIFY2(caption.startsWith("After " + QString::fromUtf8(d->citation) + ". "), qPrintable(caption));
    const int drawn = caption.section("n = ", 1).toInt();

    // The rows: 28 example rocks, each calculated; those without a point and beyond the frame are said.
    static const QRegularExpression noPoint(QStringLiteral("(\\d+) without a point on the diagram"));
    static const QRegularExpression beyond(
        QStringLiteral("(\\d+) of (\\d+) points outside the diagram's frame"));
    const auto np = noPoint.match(r.err);
    const auto out_ = beyond.match(r.err);
    const int without = np.hasMatch() ? np.captured(1).toInt() : 0;
    const int outside = out_.hasMatch() ? out_.captured(1).toInt() : 0;
    QCOMPARE(drawn + without + outside, 28);
    if (outside > 0)
        QVERIFY2(caption.contains(QStringLiteral("%1 beyond the frame").arg(outside)), qPrintable(caption));
    QVERIFY2(drawn > 0, qPrintable(r.err));

    int markers = 0, legend = 0;
    for (const char* fill : {"#0072b2", "#e69f00"})
        if (const SvgPath* path = firstPath(svg, fill)) markers += int(path->centres.size());
    static const QRegularExpression entry(QStringLiteral("^(volcanic|plutonic) \\((\\d+)\\)$"));
    for (const QString& t : svg.texts)
        if (const auto m = entry.match(t); m.hasMatch()) legend += m.captured(2).toInt();
    QCOMPARE(markers, drawn);
    QCOMPARE(legend, drawn);
}

// The same figures as an image and a PDF file: written, the size asked for, the diagram's title in the PDF.
void PlotCommandTest::describedDiagramsAsPngAndPdf() {
    QTemporaryDir dir;
    for (const velmora::Diagram* d : velmora::diagrams()) {
        const QString name = QString::fromUtf8(d->name);
        const QString png = dir.filePath(name + ".png"), pdf = dir.filePath(name + ".pdf");
        const Run a = run({"--examples", "--diagram", name, "--width", "148.1667", "--dpi", "96", "-o", png});
        QVERIFY2(a.status == 0, qPrintable(name + ": " + a.err));
        const QImage image(png);
        QCOMPARE(image.size(), QSize(560, 454));
        // Not a blank page: the frame, texts and markers in the group's blue.
        int drawn = 0, blue = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                drawn += qGray(image.pixel(x, y)) < 160 ? 1 : 0;
                blue += image.pixel(x, y) == QColor(0x0072b2).rgb() ? 1 : 0;
            }
        QVERIFY2(drawn > 2000 && blue > 100,
                 qPrintable(QStringLiteral("%1: %2 drawn, %3 blue").arg(name).arg(drawn).arg(blue)));
        const Run b = run({"--examples", "--diagram", name, "--labels", "-o", pdf});
        QVERIFY2(b.status == 0, qPrintable(name + ": " + b.err));
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QVERIFY(bytes.startsWith("%PDF-"));
        QVERIFY(bytes.contains("/FontFile2"));
    }
}

void PlotCommandTest::exitStatuses_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::newRow("no output") << QStringList{kSuites} << 2 << "no output file";
    QTest::newRow("unknown format") << QStringList{kSuites, "-o", "x.gif"} << 2
                                    << "must end in .svg, .pdf or .png";
    QTest::newRow("unknown diagram") << QStringList{kSuites, "--diagram", "irvine", "-o", "x.svg"} << 2
                                     << "--diagram must be one of le-bas, cox, afm, k2o-sio2";
    QTest::newRow("missing group column") << QStringList{kSuites, "--group", "locality", "-o", "x.svg"} << 2
                                          << "line 1: no column 'locality' to group by";
    QTest::newRow("missing input") << QStringList{"does-not-exist.csv", "-o", "x.svg"} << 2 << "cannot open";
    QTest::newRow("malformed input") << QStringList{PLOTCLI_CASES "/bad_cells.csv", "-o", "x.svg"} << 2
                                     << "line 3: row has 3 cells";
    QTest::newRow("bad width") << QStringList{kSuites, "--width", "0", "-o", "x.svg"} << 2
                               << "--width must be a number from 20 to 2000";
    QTest::newRow("image too large") << QStringList{kSuites, "--width", "2000", "--dpi",
                                                    "2400",  "-o",      "x.png"}
                                     << 2 << "over 20000 pixels";
    // Option values in messages as cells are: escaped, at most 40 characters.
    QTest::newRow("escaped option value")
        << QStringList{kSuites, "--diagram", "\x1b]0;title\x07" + QString(100, 'x'), "-o", "x.svg"} << 2
        << "not '\\x1b]0;title\\x07" + QString(30, 'x') + "\u2026'";
    QTest::newRow("escaped group column")
        << QStringList{kSuites, "--group", "\x1b[2J" + QString(100, 'y'), "-o", "x.svg"} << 2
        << "no column '\\x1b[2J" + QString(36, 'y') + "\u2026' to group by";
    QTest::newRow("calculation option")
        << QStringList{kSuites, "--fe-scheme", "bogus", "-o", "x.svg"} << 2 << "--fe-scheme must be";
    // Nothing to draw: an empty diagram would pass for a figure of the data.
    QTest::newRow("every row refused") << QStringList{PLOTCLI_CASES "/all_refused.csv", "-o", "x.svg"} << 4
                                       << "none of the 2 rows could be calculated; no figure written";
    QTest::newRow("header only") << QStringList{"header.csv", "-o", "x.png"} << 4
                                 << "header.csv has no rows to draw; no figure written";
    QTest::newRow("empty input") << QStringList{"/dev/null", "-o", "x.pdf"} << 4
                                 << "/dev/null has no rows to draw; no figure written";
}

// Nothing is written when the command is refused.
void PlotCommandTest::exitStatuses() {
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, message);
    QTemporaryDir dir;
    QFile header(dir.filePath("header.csv"));
    QVERIFY(header.open(QIODevice::WriteOnly));
    header.write("name,SiO2,Al2O3,FeO,MgO,CaO,Na2O,K2O\n");
    header.close();
    for (QString& a : args)
        if (a.startsWith("x.") || a == "header.csv") a = dir.filePath(a);
    const Run r = run(args);
    QCOMPARE(r.status, status);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    QVERIFY2(!r.err.contains("QPainter"), qPrintable(r.err));  // a figure begun is ended cleanly
    QVERIFY(QDir(dir.path()).entryList(QDir::Files) == QStringList{"header.csv"});
}

// A platform named by the environment that needs a display (there is none) is not taken: the figure is made
// offscreen all the same.
void PlotCommandTest::platformOfTheEnvironmentLeftAside() {
    QTemporaryDir dir;
    for (const char* platform : {"xcb", "wayland"}) {
        const QString out = dir.filePath(QStringLiteral("%1.svg").arg(platform));
        const Run r = run({kSuites, "-o", out}, kProgram, platform);
        QVERIFY2(r.status == 0, qPrintable(r.err));
        QVERIFY(QFileInfo(out).size() > 0);
    }
}

// A closed standard input is reported as such (Qt's own descriptors must not stand in for it).
void PlotCommandTest::closedStandardInput() {
    QTemporaryDir dir;
    const Run r = run({"-c", "exec \"$0\" - -o \"$1\" <&-", kProgram, dir.filePath("x.svg")}, "/bin/sh");
    QCOMPARE(r.status, 2);
    QVERIFY2(r.err.contains("cannot read the input: Bad file descriptor"), qPrintable(r.err));
    QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

void PlotCommandTest::unwritableOutputLeavesNoFile() {
    QTemporaryDir dir;
    const Run r = run({kSuites, "--group", "suite", "-o", dir.filePath("missing/folder/x.pdf")});
    QCOMPARE(r.status, 3);
    QVERIFY2(r.err.contains("cannot write"), qPrintable(r.err));
    // An existing figure stays whole when the new one cannot be made.
    const QString kept = dir.filePath("kept.png");
    QFile f(kept);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("old");
    f.close();
    QCOMPARE(run({PLOTCLI_CASES "/bad_cells.csv", "-o", kept}).status, 2);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("old"));
}

void PlotCommandTest::fullDiskKeepsTheOldFigure_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("fill");
    for (const char* name : {"fig.svg", "fig.pdf", "fig.png"}) {
        QTest::addRow("%s, no room left", name) << name << true;
        // The write starts and fails part way: the reason must still be the system's, not "Unknown error".
        QTest::addRow("%s, too little room", name) << name << false;
    }
}

// A figure that does not fit the disk is reported with the system's reason, and the figure already there
// stays as it was.
void PlotCommandTest::fullDiskKeepsTheOldFigure() {
    QFETCH(QString, name);
    QFETCH(bool, fill);
    velmora::test::SmallDisk disk(fill ? 64 : 32);
    if (!disk.mounted()) QSKIP("mounting a small tmpfs needs root");
    const QByteArray old(20000, 'o');
    QVERIFY(disk.put(name, old));
    if (fill) disk.fill();
    const Run r = run({kSuites, "--group", "suite", "--labels", "-o", disk.filePath(name)});
    QCOMPARE(r.status, 3);
    QVERIFY2(r.err.contains("No space left on device"), qPrintable(r.err));
    QFile f(disk.filePath(name));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), old);
    QCOMPARE(QDir(disk.filePath(".")).entryList(QDir::Files).size(),
             fill ? 2 : 1);  // the figure (and filler)
}

QTEST_GUILESS_MAIN(PlotCommandTest)
#include "plot_command_test.moc"
