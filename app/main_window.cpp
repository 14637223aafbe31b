#include "main_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWindow>
#include <cmath>
#include <exception>
#include <optional>

#include "atomic_file.h"
#include "examples.h"
#include "main_window_texts.h"
#include "number_text.h"
#include "presentation.h"
#include "qt_interaction.h"
#include "results_file.h"
#include "window_procs.h"
#include "wm_frame.h"

namespace velmora {

namespace {

// The window's fixed size in twips (1/1440 inch).
constexpr double kWindowWidthTwips = 7905;
constexpr double kWindowHeightTwips = 8805;

// Widths of the columns, in twips. Each holds the widest text it can be given with the window's font: the
// oxide fields and the total six whole digits and three decimals ("-99999.990" to "999999.900"), the
// condition fields "1000.000" (the size's bound) and a pressure of six whole digits, the condition captions
// "xtal/ves size (mm)", the norm values "100.00". Fixed widths keep every control in its place whatever it
// shows.
constexpr double kOxideFieldTwips = 1065;
constexpr double kConditionCaptionTwips = 1470;
constexpr double kConditionFieldTwips = 885;
constexpr double kNormCaptionTwips = 345;
constexpr double kNormValueTwips = 705;

constexpr std::array<Ctl, 13> kOxideFields = {Ctl::txtSi, Ctl::txtTi, Ctl::txtAl, Ctl::txtF3, Ctl::txtF2,
                                              Ctl::txtMn, Ctl::txtMg, Ctl::txtCa, Ctl::txtNa, Ctl::txtK,
                                              Ctl::txtPh, Ctl::txtH,  Ctl::txtCo2};
constexpr std::array<Ctl, 4> kConditionFields = {Ctl::txtTemp, Ctl::txtPres, Ctl::txtPhi, Ctl::txtDm};

// Colours of the window: result values white on red, headings dark on light green, captions light on black.
// Only role-tagged labels are styled here: a bare QLabel rule would also reach the dialogs and message boxes
// that open over this window. The window's own plain captions are tagged "caption" as they are made.
const char* const kStyleSheet = R"(
QLabel[role="caption"] { color: #f0f0f0; }
QLabel[role="result"] { background-color: #c00000; color: white; padding-left: 3px; padding-right: 3px; }
QLabel[role="heading"] { background-color: #c0ffc0; color: #002800; padding-left: 3px; padding-right: 3px; }
QLabel[role="banner"] { color: #ffff80; }
QLabel[role="rangeMark"] { color: #ffff40; background: transparent; padding: 0px; }
QFrame[role="group"] { border: 1px solid #707070; border-radius: 3px; }
QLineEdit { background-color: white; color: black; border: 1px solid #909090; padding-left: 2px; padding-right: 2px; }
QToolTip { color: black; background-color: #ffffe1; border: 1px solid black; }
)";

QString displayText(const std::string& s) {
    // A two-part name carries a carriage return between its parts; a label breaks lines at a line feed.
    QString t = QString::fromStdString(s);
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

bool isOxideField(Ctl c) {
    return idx(c) < kOxideCount;
}

Ctl nextField(Ctl c) {
    return c == Ctl::txtDm ? c : ctlAt(idx(c) + 1);
}

// The example list changes only when the user picks from it: a wheel turned over the closed box would load
// one rock after another and wipe an analysis being typed. The wheel goes on to the window (which scrolls
// when the screen is too small for it).
class ExampleBox : public QComboBox {
public:
    using QComboBox::QComboBox;

protected:
    void wheelEvent(QWheelEvent* event) override { event->ignore(); }
};

QString separatorChar(const QString& s, char fallback) {
    return s.size() == 1 && s.at(0).unicode() < 128 ? s : QString(QLatin1Char(fallback));
}

}  // namespace

bool isAlternateNormCommandLine(const QStringList& arguments) {
    return arguments.mid(1).join(QLatin1Char(' ')) == QLatin1String("/t");
}

WindowCommandLine parseWindowCommandLine(QStringList arguments) {
    WindowCommandLine line;
    for (qsizetype i = arguments.size() - 1; i >= 1; --i) {
        const QString a = arguments.at(i);
        if (a == QLatin1String("/t")) continue;
        if (a.startsWith(QLatin1Char('-')) && a != QLatin1String("-")) {
            line.error = QStringLiteral("unknown option ") + a;
        } else if (!line.file.isEmpty()) {
            line.error = QStringLiteral("more than one file");
        } else {
            line.file = a;
        }
        arguments.removeAt(i);
    }
    line.alternateNorm = isAlternateNormCommandLine(arguments);
    return line;
}

NumberLocale systemNumberLocale() {
    const QLocale locale;
    NumberLocale n;
    n.decimal = separatorChar(locale.decimalPoint(), '.').at(0).toLatin1();
    // Grouping characters outside ASCII (a narrow no-break space, for instance) show as a plain blank.
    n.group = separatorChar(locale.groupSeparator(), ' ').at(0).toLatin1();
    if (n.group == n.decimal) n.group = n.decimal == ',' ? '.' : ',';
    return n;
}

QString standardFileDialog(QWidget* parent, FileDialogKind kind, const QString& folder) {
    QFileDialog dialog(parent, kind == FileDialogKind::Save ? text::SaveTitle : text::OpenTitle, folder,
                       kind == FileDialogKind::Save ? text::FileFilter : text::OpenFilters);
    dialog.setDefaultSuffix(text::DefaultSuffix);
    if (kind == FileDialogKind::Save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

MainWindow::MainWindow(bool alternateNorm, Interaction* ui, std::unique_ptr<SettingsStore> settings,
                       QWidget* parent)
    : QWidget(parent),
      ownUi_(ui ? nullptr : std::make_unique<QtInteraction>(this)),
      ui_(ui ? ui : ownUi_.get()),
      settings_(settings ? std::move(settings) : std::make_unique<SettingsStore>()),
      calc_(*ui_, alternateNorm, systemNumberLocale()),
      fileDialog_(standardFileDialog) {
    if (ownUi_) ownUi_->beforeDialog = [this] { syncFromModel(); };
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(text::WindowTitle);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(8.25);
    font.setBold(true);
    setFont(font);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    pal.setColor(QPalette::WindowText, QColor(0xf0, 0xf0, 0xf0));
    setPalette(pal);
    setAutoFillBackground(true);
    setStyleSheet(QString::fromLatin1(kStyleSheet));
    setFixedSize(twipsToPixelsX(kWindowWidthTwips), twipsToPixelsY(kWindowHeightTwips));
    buildWidgets();
    buildRangeMarks();
    syncFromModel();
}

MainWindow::~MainWindow() {
    // The children outlive this object's members; no event of theirs may reach the handlers any more.
    if (ownUi_) ownUi_->beforeDialog = nullptr;
    for (QLineEdit* e : fields_)
        if (e) e->removeEventFilter(this);
    if (label1_) label1_->removeEventFilter(this);
    for (QLabel* mark : rangeMarks_)
        if (mark && mark->parentWidget()) mark->parentWidget()->removeEventFilter(this);
}

int MainWindow::twipsToPixelsX(double twips) const {
    return static_cast<int>(std::lround(twips * logicalDpiX() / 1440.0));
}
int MainWindow::twipsToPixelsY(double twips) const {
    return static_cast<int>(std::lround(twips * logicalDpiY() / 1440.0));
}
double MainWindow::pixelsToTwipsX(int px) const {
    return px * 1440.0 / logicalDpiX();
}
double MainWindow::pixelsToTwipsY(int px) const {
    return px * 1440.0 / logicalDpiY();
}

// ---------------------------------------------------------------------------------------------------------------
// Widgets

void MainWindow::buildWidgets() {
    const int rowH = twipsToPixelsY(285);
    const int gap = twipsToPixelsY(45);

    auto makeLabel = [this](const QString& caption, const QString& role, const QString& name = QString()) {
        auto* l = new QLabel(caption, this);
        if (!name.isEmpty()) l->setObjectName(name);
        l->setProperty("role", role.isEmpty() ? QStringLiteral("caption") : role);
        return l;
    };
    auto heading = [&](const QString& caption, const QString& name = QString()) {
        QLabel* l = makeLabel(caption, QStringLiteral("heading"), name);
        l->setAlignment(Qt::AlignCenter);
        l->setFixedHeight(rowH - 2);
        return l;
    };
    auto result = [&](Ctl c, const QString& tip, Qt::Alignment align, int lines = 1) {
        QLabel* l = makeLabel(QString(), QStringLiteral("result"),
                              QString::fromUtf8(controlName(c).data(), controlName(c).size()));
        l->setAlignment(align | Qt::AlignVCenter);
        l->setFixedHeight(lines == 1 ? rowH - 2 : 2 * (rowH - 4));
        if (!tip.isEmpty()) l->setToolTip(tip);
        controls_[idx(c)] = l;
        return l;
    };
    auto group = [this]() {
        auto* f = new QFrame(this);
        f->setProperty("role", QStringLiteral("group"));
        return f;
    };
    // The grid inside a group frame: rows `rowSpacing` apart, columns twice the gap apart.
    auto groupGrid = [gap](QFrame* box, int rowSpacing) {
        auto* g = new QGridLayout(box);
        g->setContentsMargins(gap, gap, gap, gap);
        g->setHorizontalSpacing(gap * 2);
        g->setVerticalSpacing(rowSpacing);
        return g;
    };
    auto field = [&](Ctl c, const QString& tip, Qt::Alignment align) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromUtf8(controlName(c).data(), controlName(c).size()));
        e->setToolTip(tip);
        e->setAlignment(align | Qt::AlignVCenter);
        e->setFixedHeight(rowH);
        e->installEventFilter(this);
        connect(e, &QLineEdit::textEdited, this, [this, c] { fieldEdited(c); });
        controls_[idx(c)] = e;
        fields_[idx(c)] = e;
        return e;
    };

    // The window keeps its designed size; on a screen too small for it, the contents scroll instead of
    // running off the screen (fitToScreen).
    page_ = new QWidget;
    page_->setObjectName(QStringLiteral("page"));
    page_->setPalette(palette());
    page_->setAutoFillBackground(true);
    page_->setFixedSize(twipsToPixelsX(kWindowWidthTwips), twipsToPixelsY(kWindowHeightTwips));
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("scroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(false);
    scroll_->setWidget(page_);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll_);

    auto* root = new QVBoxLayout(page_);
    root->setContentsMargins(gap * 2, gap, gap * 2, gap * 2);
    root->setSpacing(gap + 1);

    label1_ = makeLabel(text::Banner, QStringLiteral("banner"), QStringLiteral("Label1"));
    label1_->setToolTip(text::BannerTip);
    label1_->setAlignment(Qt::AlignCenter);
    label1_->setCursor(Qt::PointingHandCursor);
    label1_->installEventFilter(this);
    root->addWidget(label1_);

    auto* columns = new QHBoxLayout;
    columns->setSpacing(gap * 2);
    root->addLayout(columns);

    // Oxides and conditions
    auto* left = new QVBoxLayout;
    left->setSpacing(gap + 1);
    columns->addLayout(left);
    {
        QFrame* box = group();
        auto* g = groupGrid(box, 1);
        g->addWidget(heading(text::OxidesFrame), 0, 0, 1, 2);
        for (std::size_t i = 0; i < kOxideCount; ++i) {
            QLabel* cap = makeLabel(text::OxideCaption[i], QString());
            if (kOxideFields[i] == Ctl::txtCo2) cap->setToolTip(text::Co2CaptionTip);
            g->addWidget(cap, static_cast<int>(i) + 1, 0);
            QLineEdit* e =
                field(kOxideFields[i], kOxideFields[i] == Ctl::txtCo2 ? text::Co2Tip : text::OxideTip,
                      Qt::AlignRight);
            e->setFixedWidth(twipsToPixelsX(kOxideFieldTwips));
            g->addWidget(e, static_cast<int>(i) + 1, 1);
        }
        const int r = static_cast<int>(kOxideCount) + 1;
        g->setRowMinimumHeight(r, gap);
        g->addWidget(makeLabel(text::Total, QString()), r + 1, 0);
        g->addWidget(result(Ctl::labTotal, text::TotalTip, Qt::AlignRight), r + 1, 1);
        g->addWidget(makeLabel(text::ExcessWater, QString()), r + 2, 0);
        g->addWidget(result(Ctl::labHxs, text::ExcessWaterTip, Qt::AlignRight), r + 2, 1);
        left->addWidget(box);
    }
    {
        QFrame* box = group();
        auto* g = groupGrid(box, 1);
        g->addWidget(heading(text::ConditionsFrame), 0, 0, 1, 2);
        const std::array<QString, 4> tips = {text::TempTip, text::PresTip, text::PhiTip, text::DmTip};
        for (std::size_t i = 0; i < kConditionFields.size(); ++i) {
            QLabel* cap = makeLabel(text::ConditionCaption[i], QString());
            cap->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            cap->setToolTip(text::ConditionCaptionTip[i]);
            cap->setFixedWidth(twipsToPixelsX(kConditionCaptionTwips));
            g->addWidget(cap, static_cast<int>(i) + 1, 0);
            QLineEdit* e = field(kConditionFields[i], tips[i], Qt::AlignRight);
            e->setFixedWidth(twipsToPixelsX(kConditionFieldTwips));
            g->addWidget(e, static_cast<int>(i) + 1, 1);
        }
        g->setRowStretch(static_cast<int>(kConditionFields.size()) + 1, 1);
        left->addWidget(box, 1);
    }

    // CIPW norm
    {
        QFrame* box = group();
        auto* g = groupGrid(box, 1);
        g->setHorizontalSpacing(gap);
        g->addWidget(heading(text::NormFrame), 0, 0, 1, 2);
        for (std::size_t i = 0; i < kNormLabels.size(); ++i) {
            const auto& nc = text::NormCaptions[i];
            QLabel* cap = makeLabel(QString::fromLatin1(nc.caption), QString(), QString::fromLatin1(nc.name));
            cap->setFixedHeight(rowH - 2);
            // Wide enough for every caption the norm may put here, so the column never shifts.
            cap->setFixedWidth(twipsToPixelsX(kNormCaptionTwips));
            if (*nc.tooltip) cap->setToolTip(QString::fromLatin1(nc.tooltip));
            if (auto c = controlByName(nc.name)) controls_[idx(*c)] = cap;
            g->addWidget(cap, static_cast<int>(i) + 1, 0);
            QLabel* value = result(kNormLabels[i], QString(), Qt::AlignRight);
            value->setFixedWidth(twipsToPixelsX(kNormValueTwips));
            g->addWidget(value, static_cast<int>(i) + 1, 1);
        }
        g->setRowStretch(static_cast<int>(kNormLabels.size()) + 1, 1);
        auto* mid = new QVBoxLayout;
        mid->addWidget(box, 1);
        columns->addLayout(mid);
    }

    // Classification and physical properties
    auto* right = new QVBoxLayout;
    right->setSpacing(gap + 1);
    columns->addLayout(right, 1);
    {
        QFrame* box = group();
        auto* g = groupGrid(box, 2);
        g->setColumnStretch(0, 1);
        g->setColumnStretch(1, 1);
        int r = 0;
        g->addWidget(heading(text::Classification, QStringLiteral("labClass")), r++, 0, 1, 2);
        QLabel* felsic = heading(QString(), QStringLiteral("Label36"));
        felsic->setToolTip(text::FelsicTip);
        controls_[idx(Ctl::Label36)] = felsic;
        g->addWidget(felsic, r++, 0, 1, 2);
        // The ratios take a row each: the feldspar or pyroxene pair needs the whole width.
        g->addWidget(result(Ctl::labXq, text::FelsicTip, Qt::AlignCenter), r++, 0, 1, 2);
        g->addWidget(result(Ctl::labXp, text::FelsicTip, Qt::AlignCenter), r++, 0, 1, 2);
        g->addWidget(heading(text::Shand), r++, 0, 1, 2);
        g->addWidget(result(Ctl::labShand, QString(), Qt::AlignCenter, 2), r++, 0, 1, 2);
        g->addWidget(heading(text::Iugs), r++, 0, 1, 2);
        QLabel* iugs = result(Ctl::labIUGS, text::IugsTip, Qt::AlignCenter, 2);
        // The longest one-part names take the second line.
        iugs->setWordWrap(true);
        g->addWidget(iugs, r++, 0, 1, 2);
        right->addWidget(box);
    }
    {
        QFrame* box = group();
        auto* g = groupGrid(box, 2);
        g->setColumnStretch(0, 1);
        g->setColumnStretch(1, 1);
        int r = 0;
        {
            // The particle density's caption is the longer one; the split is fixed, so values never move it.
            auto* d = new QGridLayout;
            d->setHorizontalSpacing(gap * 2);
            d->setVerticalSpacing(2);
            d->setColumnStretch(0, 2);
            d->setColumnStretch(1, 3);
            d->addWidget(heading(text::BulkDensity), 0, 0);
            d->addWidget(heading(text::ParticleDensity), 0, 1);
            d->addWidget(result(Ctl::labBden, QString(), Qt::AlignCenter), 1, 0);
            d->addWidget(result(Ctl::labPden, QString(), Qt::AlignCenter), 1, 1);
            g->addLayout(d, r++, 0, 1, 2);
        }
        // A texture name and the vesicle text are each as long as a whole row.
        g->addWidget(heading(text::Texture), r++, 0, 1, 2);
        g->addWidget(result(Ctl::labTex, text::TextureTip, Qt::AlignCenter), r++, 0, 1, 2);
        g->addWidget(result(Ctl::labVes, text::VesicleTip, Qt::AlignCenter), r++, 0, 1, 2);
        g->addWidget(heading(text::Liquidus), r++, 0, 1, 2);
        g->addWidget(result(Ctl::labLiquid, QString(), Qt::AlignCenter), r++, 0, 1, 2);
        g->addWidget(heading(text::Shaw), r++, 0, 1, 2);
        g->addWidget(result(Ctl::labS, text::ShawTip, Qt::AlignCenter), r, 0);
        g->addWidget(result(Ctl::labSe, text::EinsteinRoscoeTip, Qt::AlignCenter), r++, 1);
        g->addWidget(heading(text::BottingaWeill), r++, 0, 1, 2);
        g->addWidget(result(Ctl::labBw, text::BottingaWeillTip, Qt::AlignCenter), r, 0);
        g->addWidget(result(Ctl::labBwe, text::EinsteinRoscoeTip, Qt::AlignCenter), r++, 1);
        g->addWidget(heading(text::Expansion), r++, 0, 1, 2);
        g->addWidget(result(Ctl::labCTE, QString(), Qt::AlignCenter), r++, 0, 1, 2);
        g->setRowStretch(r, 1);
        right->addWidget(box, 1);
    }

    // Setting and options
    {
        QFrame* box = group();
        auto* h = new QHBoxLayout(box);
        h->setContentsMargins(gap * 2, gap, gap * 2, gap);
        h->setSpacing(gap * 3);
        optPlut_ = new QRadioButton(text::Plutonic, box);
        optPlut_->setObjectName(QStringLiteral("optPlut"));
        optVolc_ = new QRadioButton(text::Volcanic, box);
        optVolc_->setObjectName(QStringLiteral("optVolc"));
        connect(optPlut_, &QRadioButton::clicked, this, [this] { settingClicked(Setting::Plutonic); });
        connect(optVolc_, &QRadioButton::clicked, this, [this] { settingClicked(Setting::Volcanic); });
        auto check = [box](const QString& caption, const QString& name, const QString& tip) {
            auto* c = new QCheckBox(caption, box);
            c->setObjectName(name);
            c->setToolTip(tip);
            return c;
        };
        chkAdd_ = check(text::AddWater, QStringLiteral("chkAdd"), text::AddWaterTip);
        chkSat_ = check(text::AutoPressure, QStringLiteral("chkSat"), text::AutoPressureTip);
        chkFE_ = check(text::AdjustFe, QStringLiteral("chkFE"), text::AdjustFeTip);
        chkFeSep_ = check(text::FeSeparation, QStringLiteral("chkFeSep"), QString());
        // Light captions on the black window, but the usual dark marks in the white indicators.
        QPalette optionPalette = palette();
        optionPalette.setColor(QPalette::WindowText, QColor(0xf0, 0xf0, 0xf0));
        optionPalette.setColor(QPalette::Text, Qt::black);
        optionPalette.setColor(QPalette::Base, Qt::white);
        for (QAbstractButton* b :
             std::initializer_list<QAbstractButton*>{optPlut_, optVolc_, chkAdd_, chkSat_, chkFE_, chkFeSep_})
            b->setPalette(optionPalette);
        h->addWidget(optPlut_);
        h->addWidget(optVolc_);
        h->addStretch(1);
        h->addWidget(chkAdd_);
        h->addWidget(chkSat_);
        h->addWidget(chkFE_);
        root->addWidget(box);
    }

    // Example list and analyses counter
    {
        auto* h = new QHBoxLayout;
        h->setSpacing(gap * 2);
        combo1_ = new ExampleBox(this);
        combo1_->setObjectName(QStringLiteral("Combo1"));
        combo1_->setEditable(true);
        combo1_->setInsertPolicy(QComboBox::NoInsert);
        combo1_->setMaxVisibleItems(31);
        combo1_->setFixedWidth(twipsToPixelsX(2400));
        connect(combo1_, &QComboBox::activated, this,
                [this](int index) { exampleChosen(combo1_->itemText(index)); });
        // Enter on the name of the example already chosen loads it again (the list itself reports only a
        // change of its choice).
        connect(combo1_->lineEdit(), &QLineEdit::returnPressed, this, [this] {
            const int i = combo1_->currentIndex();
            if (i >= 0 && combo1_->itemText(i) == combo1_->currentText())
                exampleChosen(combo1_->currentText());
        });
        controls_[idx(Ctl::Combo1)] = combo1_;
        h->addWidget(combo1_);
        h->addStretch(1);
        // Only the alternate norm shows it; the options row above has no room left.
        h->addWidget(chkFeSep_);
        h->addStretch(1);
        QLabel* res = result(Ctl::labRes, QString(), Qt::AlignCenter);
        res->setFixedWidth(twipsToPixelsX(1800));
        h->addWidget(res);
        root->addLayout(h);
    }

    // Buttons
    {
        auto* g = new QGridLayout;
        g->setHorizontalSpacing(gap * 2);
        g->setVerticalSpacing(gap * 2);
        int n = 0;
        auto button = [&](const QString& caption, const QString& name, const QString& tip) {
            auto* b = new QPushButton(caption, this);
            b->setObjectName(name);
            if (!tip.isEmpty()) b->setToolTip(tip);
            // Enter presses the focused button, as Space does.
            b->setAutoDefault(true);
            b->setFixedHeight(twipsToPixelsY(375));
            g->addWidget(b, n / 5, n % 5);
            ++n;
            return b;
        };
        QPushButton* calcButton = button(text::Calculate, QStringLiteral("cmdCalculate"), text::CalculateTip);
        cmdClear_ = button(text::New, QStringLiteral("cmdClear"), text::NewTip);
        cmdOpen_ = button(text::Open, QStringLiteral("cmdOpen"), text::OpenTip);
        QPushButton* saveButton = button(text::Save, QStringLiteral("cmdSave"), text::SaveTip);
        QPushButton* printButton = button(text::Print, QStringLiteral("cmdPrint"), text::PrintTip);
        QPushButton* plotButton = button(text::Plot, QStringLiteral("cmdPlot"), QString());
        cmdPref_ = button(text::Preferences, QStringLiteral("cmdPref"), QString());
        command1_ = button(text::Help, QStringLiteral("Command1"), text::HelpTip);
        command3_ = button(text::About, QStringLiteral("Command3"), text::AboutTip);
        exit_ = button(text::Exit, QStringLiteral("Exit"), text::ExitTip);
        actionButtons_ = {calcButton, saveButton, printButton, plotButton};
        connect(calcButton, &QPushButton::clicked, this, &MainWindow::cmdCalculateClick);
        connect(cmdClear_, &QPushButton::clicked, this, &MainWindow::cmdClearClick);
        connect(cmdOpen_, &QPushButton::clicked, this, &MainWindow::cmdOpenClick);
        connect(saveButton, &QPushButton::clicked, this, &MainWindow::cmdSaveClick);
        connect(printButton, &QPushButton::clicked, this, &MainWindow::cmdPrintClick);
        connect(plotButton, &QPushButton::clicked, this, &MainWindow::cmdPlotClick);
        connect(cmdPref_, &QPushButton::clicked, this, &MainWindow::cmdPrefClick);
        connect(command1_, &QPushButton::clicked, this, &MainWindow::helpClick);
        connect(command3_, &QPushButton::clicked, this, &MainWindow::aboutClick);
        connect(exit_, &QPushButton::clicked, this, &QWidget::close);
        root->addLayout(g);
    }

    // Some widget classes carry a font of their own from the platform theme; the window's font wins
    // everywhere.
    for (QWidget* w : findChildren<QWidget*>()) w->setFont(font());
    // A label without a width of its own takes the room its column gives it: what it shows never moves its
    // neighbours.
    for (QLabel* l : findChildren<QLabel*>())
        if (l->minimumWidth() != l->maximumWidth())
            l->setSizePolicy(QSizePolicy::Ignored, l->sizePolicy().verticalPolicy());

    // Tab reads the row of the example list from the left: the list, then "Fe Separation" beside it when
    // that is shown, then the buttons.
    QWidget::setTabOrder(chkFE_, combo1_);
    QWidget::setTabOrder(combo1_, chkFeSep_);
    QWidget::setTabOrder(chkFeSep_, actionButtons_[0]);

    picPrint_ = new QLabel(this);
    picPrint_->setObjectName(QStringLiteral("picPrint"));
    picPrint_->hide();
}

// ---------------------------------------------------------------------------------------------------------------
// Model <-> widgets

void MainWindow::syncFromModel() {
    const WindowModel& m = calc_.model;
    for (std::size_t i = 0; i < kControlCount; ++i) {
        QWidget* w = controls_[i];
        if (!w) continue;
        const Ctl c = ctlAt(i);
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            const QString t = QString::fromStdString(m[c]);
            if (e->text() != t) e->setText(t);
        } else if (auto* l = qobject_cast<QLabel*>(w)) {
            const QString t = displayText(m[c]);
            if (l->text() != t) l->setText(t);
            if (!m.tooltip[i].empty()) l->setToolTip(QString::fromStdString(m.tooltip[i]));
        } else if (auto* box = qobject_cast<QComboBox*>(w)) {
            const QString t = QString::fromStdString(m[c]);
            if (box->currentText() != t) {
                // The list's choice follows the text it shows: after New or Open no example is chosen, so
                // choosing the one shown before is a choice again.
                if (box->currentIndex() >= 0 && box->itemText(box->currentIndex()) != t)
                    box->setCurrentIndex(-1);
                box->setEditText(t);
            }
        }
    }
    optPlut_->setChecked(m.optPlut);
    optVolc_->setChecked(!m.optPlut);
    chkAdd_->setChecked(m.chkAdd);
    chkSat_->setChecked(m.chkSat);
    chkFE_->setChecked(m.chkFE);
    chkFeSep_->setChecked(m.chkFeSep);
    chkFeSep_->setVisible(m.chkFeSepVisible);
    applyButtons();
    showRangeMarks();
}

// A mark is a small label of its own over the result label, just after the value's text: the result's own text
// stays as the calculation wrote it, and nothing around it moves. It has no object name, so that it is no
// control of the window (the controls are the window model's).
void MainWindow::buildRangeMarks() {
    for (std::size_t i = 0; i < kRangeMarkLabels.size(); ++i) {
        auto* host = qobject_cast<QLabel*>(controls_[idx(kRangeMarkLabels[i])]);
        if (!host) continue;
        auto* mark = new QLabel(QString::fromUtf8(kRangeMarkSign), host);
        mark->setProperty("role", QStringLiteral("rangeMark"));
        mark->hide();
        host->installEventFilter(this);
        rangeMarks_[i] = mark;
    }
}

void MainWindow::showRangeMarks() {
    for (std::size_t i = 0; i < kRangeMarkLabels.size(); ++i) {
        QLabel* mark = rangeMarks_[i];
        if (!mark) continue;
        auto* host = static_cast<QLabel*>(mark->parentWidget());
        const std::string tip = rangeMarkTip(calc_.ranges, kRangeMarkLabels[i]);
        // The label keeps the value of the last calculation that wrote it: a mark shows only beside a value.
        const bool show = !tip.empty() && !host->text().isEmpty();
        if (show) {
            mark->setToolTip(QString::fromStdString(tip));
            placeRangeMark(mark);
        }
        mark->setVisible(show);
    }
}

void MainWindow::placeRangeMark(QLabel* mark) {
    auto* host = static_cast<QLabel*>(mark->parentWidget());
    mark->adjustSize();
    const QRect room = host->contentsRect();
    const int text = host->fontMetrics().horizontalAdvance(host->text());
    int x = room.center().x() + (text + 1) / 2 + 2;  // the value is centred
    x = std::min(x, host->width() - mark->width());
    mark->move(std::max(0, x), (host->height() - mark->height()) / 2);
}

void MainWindow::syncToModel() {
    WindowModel& m = calc_.model;
    for (std::size_t i = 0; i < kFieldCount; ++i) m.text[i] = fields_[i]->text().toStdString();
    m[Ctl::Combo1] = combo1_->currentText().toStdString();
    m.optPlut = optPlut_->isChecked();
    m.chkAdd = chkAdd_->isChecked();
    m.chkSat = chkSat_->isChecked();
    m.chkFE = chkFE_->isChecked();
    m.chkFeSep = chkFeSep_->isChecked();
}

void MainWindow::applyButtons() {
    for (std::size_t i = 0; i < actionButtons_.size(); ++i)
        actionButtons_[i]->setEnabled(calc_.model.enabled[i]);
}

void MainWindow::setPlotButtonEnabled(bool enabled) {
    calc_.model[Button::cmdPlot] = enabled;
    applyButtons();
}

QImage MainWindow::printImage() const {
    return picPrint_->pixmap().toImage();
}

void MainWindow::updateTitle() {
    setWindowTitle(text::WindowTitle + text::TitleSeparator + fileBaseName_);
}

// ---------------------------------------------------------------------------------------------------------------
// Start-up and shut-down

void MainWindow::startUp() {
    // Each step stands on its own: one that fails leaves its defaults and the next runs.
    auto step = [](auto&& fn) {
        try {
            fn();
        } catch (...) {
        }
    };
    step([] { setHelpFile(builtInHelpFile()); });
    step([this] {
        if (hooks_.showAbout) hooks_.showAbout(*this, true);
    });
    step([this] { calc_.ClearAll(); });
    step([this] { calc_.model.chkFeSepVisible = calc_.alternateNorm; });
    step([this] { loadOptions(); });
    step([this] { placeWindow(); });
    step([this] {
        syncFromModel();
        show();
        QCoreApplication::processEvents();
        settleOnScreen();
    });
    step([this] {
        dataFolder_ = resolveDataFolder(folders_, *settings_, QCoreApplication::applicationDirPath());
    });
    step([this] {
        combo1_->clear();
        for (std::string_view entry : exampleListEntries())
            combo1_->addItem(QString::fromUtf8(entry.data(), static_cast<qsizetype>(entry.size())));
        combo1_->setCurrentIndex(-1);
        combo1_->setEditText(QString::fromStdString(calc_.model[Ctl::Combo1]));
    });
    step([this] { calc_.tas.pointColor[1] = 255; });
}

void MainWindow::loadOptions() {
    // A stored check value is 0 (clear) or 1 (checked); any other text leaves the box as it is.
    auto loadCheck = [this](const QString& key, bool& value) {
        bool ok = false;
        const int v = settings_->read(key, QStringLiteral("0")).trimmed().toInt(&ok);
        if (ok && (v == 0 || v == 1)) value = v == 1;
    };
    loadCheck(key::AddWater, calc_.model.chkAdd);
    loadCheck(key::AutoSat, calc_.model.chkSat);
    loadCheck(key::AdjustFE, calc_.model.chkFE);
    tasCoxLayout_ = LeadingNumber(settings_->read(key::TasCox, QStringLiteral("0")).toStdString()) != 0;
}

void MainWindow::placeWindow() {
    QScreen* scr = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!scr) return;
    const double screenW = pixelsToTwipsX(scr->geometry().width());
    const double screenH = pixelsToTwipsY(scr->geometry().height());
    const double winW = pixelsToTwipsX(width());
    const double winH = pixelsToTwipsY(height());
    auto coordinate = [this](const QString& key, double screenSize, double windowSize) {
        const float fallback = static_cast<float>((screenSize - windowSize) / 2);
        const float v = NumberFromText(settings_->read(key, QString::number(fallback, 'g', 9)).toStdString(),
                                       calc_.locale);
        return (!std::isfinite(v) || v < 0 || v > screenSize) ? 0.0f : v;
    };
    const float left = coordinate(key::MainLeft, screenW, winW);
    const float top = coordinate(key::MainTop, screenH, winH);
    QPoint frameAt = scr->geometry().topLeft() + QPoint(twipsToPixelsX(left), twipsToPixelsY(top));
    fitToScreen();
    frameAt = keptOnScreen(QRect(frameAt, frameGeometry().size())).topLeft();
    // The position is the frame's, as shut-down stores it. The window exists already (the splash's owner),
    // so a plain move would place its contents there instead, and a window manager would ignore a move to
    // where the window stands (0,0) and place it itself.
    move(frameAt);
    if (QWindow* handle = windowHandle()) handle->setFramePosition(frameAt);
    placedFrameAt_ = frameAt;
    connect(scr, &QScreen::availableGeometryChanged, this, &MainWindow::fitToScreen, Qt::UniqueConnection);
}

QRect MainWindow::keptOnScreen(QRect outer) const {
    // Only a window cut down to the screen is moved: it goes where all of it shows.
    const QScreen* scr = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!scr || size() == page_->size()) return outer;
    const QRect area = scr->availableGeometry();
    if (outer.right() > area.right()) outer.moveRight(area.right());
    if (outer.bottom() > area.bottom()) outer.moveBottom(area.bottom());
    if (outer.left() < area.left()) outer.moveLeft(area.left());
    if (outer.top() < area.top()) outer.moveTop(area.top());
    return outer;
}

void MainWindow::fitToScreen() {
    // The window manager's frame is known once the window is on screen; until then the frame is taken as
    // nothing, and the window is fitted again when it is. While the manager is still framing it, the frame
    // can read smaller than the window: that too is taken as nothing.
    fitWithFrame((frameGeometry().size() - size()).expandedTo(QSize(0, 0)));
}

void MainWindow::fitWithFrame(QSize frame) {
    const QScreen* scr = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!scr || !page_ || fitting_) return;
    fitting_ = true;
    const QRect area = scr->availableGeometry();
    const QSize room = area.size() - frame;
    const QSize designed = page_->size();
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll_);
    bool vertical = designed.height() > room.height();
    bool horizontal = designed.width() + (vertical ? bar : 0) > room.width();
    vertical = designed.height() + (horizontal ? bar : 0) > room.height();
    const QSize wanted =
        (designed + QSize(vertical ? bar : 0, horizontal ? bar : 0)).boundedTo(room).expandedTo(QSize(1, 1));
    const QSize fitted = vertical || horizontal ? wanted : designed;
    if (fitted != size()) {
        setFixedSize(fitted);
        // Before the window is shown, placeWindow places it; a shown window moves by its frame.
        if (isVisible()) {
            const QPoint at = keptOnScreen(QRect(pos(), fitted + frame)).topLeft();
            if (at != pos()) move(at);
        }
    }
    fitting_ = false;
}

void MainWindow::settleOnScreen() {
    // A window manager frames the window a moment after it is shown; on a busy machine, or while the manager
    // itself is still starting, that moment may come seconds later, and the manager may give the window a
    // size of its own first. Each time the frame or the size changes, the window is fitted once more with its
    // frame, and put where it was placed if the manager took the place for the contents' (it does so on a
    // scaled screen). The watch ends once the frame has stood unchanged for a second; without a manager there
    // is never a frame, and the watch ends after a minute.
    auto* timer = new QTimer(this);
    timer->setInterval(50);
    QElapsedTimer watched;
    watched.start();
    QElapsedTimer unchanged;
    connect(timer, &QTimer::timeout, this,
            [this, timer, watched, unchanged, seenFrame = QSize(), seenSize = QSize(),
             nextNudge = qint64(1000)]() mutable {
                const QSize frame = frameGeometry().size() - size();
                const bool framed = frame.width() >= 0 && frame.height() >= 0 && !frame.isNull();
                const std::optional<WmFrame> wm = framed ? std::nullopt : windowManagerFrame(*this);
                if (wm) {
                    // The manager framed the window where it stood and Qt was never told: fit and place the
                    // window by the frame the server reports, putting the contents inside it; the move this
                    // makes tells Qt of the frame too.
                    const QSize wmFrame(wm->margins.left() + wm->margins.right(),
                                        wm->margins.top() + wm->margins.bottom());
                    fitWithFrame(wmFrame);
                    const QPoint at = keptOnScreen(QRect(placedFrameAt_, size() + wmFrame)).topLeft();
                    const QPoint contents = at + QPoint(wm->margins.left(), wm->margins.top());
                    if (wmFrame != seenFrame || size() != seenSize || wm->contentsAt != contents) {
                        if (wm->contentsAt != contents) windowHandle()->setPosition(contents);
                        seenFrame = wmFrame;
                        seenSize = size();
                        unchanged.start();
                    }
                } else if (framed && (frame != seenFrame || size() != seenSize)) {
                    fitToScreen();
                    const QPoint at = keptOnScreen(QRect(placedFrameAt_, frameGeometry().size())).topLeft();
                    if (pos() != at) move(at);
                    seenFrame = frame;
                    seenSize = size();
                    unchanged.start();
                } else if (!framed && pos() == placedFrameAt_ && watched.elapsed() >= nextNudge) {
                    // A manager that framed the window without moving its contents sends no word of it, and
                    // the frame stays unknown: asking for the place again brings the answer.
                    if (QWindow* handle = windowHandle()) handle->setFramePosition(placedFrameAt_);
                    nextNudge = watched.elapsed() + 1000;
                }
                if ((unchanged.isValid() && unchanged.hasExpired(1000)) || watched.hasExpired(60000)) {
                    timer->stop();
                    timer->deleteLater();
                } else if (!unchanged.isValid() && watched.hasExpired(2000)) {
                    timer->setInterval(250);  // no frame yet: look less often
                }
            });
    timer->start();
}

void MainWindow::shutDown() {
    shutDownDone_ = true;
    auto step = [](auto&& fn) {
        try {
            fn();
        } catch (...) {
        }
    };
    step([this] { ShowHelp(this, kHelpQuit, 0, *ui_); });
    step([this] {
        const QScreen* scr = screen();
        const QPoint origin = scr ? scr->geometry().topLeft() : QPoint();
        settings_->writeNumber(key::MainLeft, static_cast<float>(pixelsToTwipsX(x() - origin.x())));
        settings_->writeNumber(key::MainTop, static_cast<float>(pixelsToTwipsY(y() - origin.y())));
        settings_->writeInt(key::AddWater, chkAdd_->isChecked() ? 1 : 0);
        settings_->writeInt(key::AutoSat, chkSat_->isChecked() ? 1 : 0);
        settings_->writeInt(key::AdjustFE, chkFE_->isChecked() ? 1 : 0);
        settings_->write(key::TasCox, tasCoxLayout_ ? QStringLiteral("1") : QStringLiteral("0"));
        settings_->sync();
    });
    step([this] { UnloadAllForms(this); });
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (!shutDownDone_) shutDown();
    event->accept();
}

// ---------------------------------------------------------------------------------------------------------------
// Field entry

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize) {
        for (QLabel* mark : rangeMarks_)
            if (mark && mark->parentWidget() == watched && mark->isVisible()) placeRangeMark(mark);
    }
    if (watched == label1_) {
        if (event->type() == QEvent::MouseButtonRelease) {
            bannerClick();
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }
    auto* e = qobject_cast<QLineEdit*>(watched);
    if (!e) return QWidget::eventFilter(watched, event);
    const auto it = std::find(fields_.begin(), fields_.end(), e);
    if (it == fields_.end()) return QWidget::eventFilter(watched, event);
    const Ctl c = ctlAt(static_cast<std::size_t>(it - fields_.begin()));

    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            enterPressed(c);
            return true;  // swallowed: nothing inserted, no beep
        }
    } else if (event->type() == QEvent::FocusIn) {
        SelectAllText(e);
        // A click puts the cursor where it lands after the focus arrived; select again once it has.
        if (static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason) {
            QPointer<QLineEdit> guard(e);
            QTimer::singleShot(0, this, [guard] {
                if (guard && guard->hasFocus()) SelectAllText(guard);
            });
        }
    }
    return QWidget::eventFilter(watched, event);
}

void MainWindow::enterPressed(Ctl field) {
    syncToModel();
    if (field != Ctl::txtPhi) calc_.SumEl();
    if (isOxideField(field)) calc_.model[Ctl::Combo1] = text::Composition.toStdString();
    syncFromModel();
    if (field != Ctl::txtDm) fields_[idx(nextField(field))]->setFocus(Qt::TabFocusReason);
}

void MainWindow::fieldEdited(Ctl field) {
    // Results on screen no longer belong to the fields, so they may not be saved or printed as if they did.
    // This holds for the oxides as well as the conditions.
    calc_.model[field] = fields_[idx(field)]->text().toStdString();
    calc_.model[Button::cmdSave] = false;
    calc_.model[Button::cmdPrint] = false;
    applyButtons();
}

void MainWindow::settingClicked(Setting s) {
    syncToModel();
    calc_.selectSetting(s);
    syncFromModel();
}

// ---------------------------------------------------------------------------------------------------------------
// Buttons and the example list

void MainWindow::cmdCalculateClick() {
    syncToModel();
    calc_.Calculate();
    syncFromModel();
}

void MainWindow::cmdClearClick() {
    syncToModel();
    calc_.model[Ctl::Combo1] = text::ChooseExample.toStdString();
    calc_.ClearAll();
    syncFromModel();
}

void MainWindow::exampleChosen(const QString& name) {
    if (name.isEmpty() || name == QLatin1String("--Volcanic--") || name == QLatin1String("--Plutonic--"))
        return;
    try {
        syncToModel();
        calc_.ClearAll();
        calc_.model[Ctl::Combo1] = name.toStdString();
        syncFromModel();
        const std::string key = name.toStdString();
        if (const ExampleRock* rock = findExample(key)) {
            for (std::size_t i = 0; i < kOxideCount; ++i)
                calc_.model[oxideField(static_cast<OxideId>(i))] = std::string(rock->oxideText[i]);
            if (rock->setting) calc_.selectSetting(*rock->setting);
        }
        calc_.SumEl();
        syncFromModel();
    } catch (const std::exception& e) {
        syncFromModel();
        interaction().tell((text::ComboError + QStringLiteral("\r\n\r\n")).toStdString() + e.what(),
                           MsgIcon::Information);
    }
}

void MainWindow::cmdOpenClick() {
    const QString path = fileDialog_ ? fileDialog_(this, FileDialogKind::Open, dataFolder_) : QString();
    if (path.isEmpty()) return;
    openResultsFile(path);
}

void MainWindow::openResultsFile(const QString& path) {
    // Only a results file is read: any other file (a data set, a picture, a program) would fill the fields
    // with zeros and calculate them. A data set is offered to the TAS diagram instead; anything else is
    // refused by name, and the window stays as it was.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        interaction().tell((text::FileOpenError + QStringLiteral("\r\n\r\n") + path + QStringLiteral("\r\n") +
                            file.errorString())
                               .toStdString(),
                           MsgIcon::Information);
        return;
    }
    const QByteArray firstLine = file.readLine(4096);
    if (!isResultsFileFirstLine(std::string_view(firstLine.constData(), firstLine.size()))) {
        file.close();
        if (hooks_.offerDataSet && hooks_.offerDataSet(*this, path)) return;
        interaction().tell((text::FileOpenError + QStringLiteral("\r\n\r\n") + path +
                            QStringLiteral("\r\n\r\n") + text::NotResultsFile)
                               .toStdString(),
                           MsgIcon::Information);
        return;
    }
    file.seek(0);
    syncToModel();
    const WindowModel before = calc_.model;
    try {
        calc_.ClearAll();
        // Read only as far as the format goes: a huge or endless file is refused with "File open error: ",
        // not taken in whole. A read error ends the reading like the file's end.
        readResultsFile(
            [&file](char* buffer, std::size_t size) {
                const qint64 got = file.read(buffer, static_cast<qint64>(size));
                return got > 0 ? static_cast<std::size_t>(got) : std::size_t{0};
            },
            calc_.model);
    } catch (const std::exception& e) {
        calc_.model = before;
        syncFromModel();
        interaction().tell(text::FileOpenError.toStdString() + e.what(), MsgIcon::Information);
        return;
    }
    try {
        QString base = QFileInfo(path).fileName();
        base.chop(4);
        fileBaseName_ = base;
        updateTitle();
        calc_.model[Ctl::Combo1] = text::ChooseExample.toStdString();
        calc_.SumEl();
        calc_.Calculate();
        syncFromModel();
    } catch (const std::exception& e) {
        syncFromModel();
        interaction().tell(text::FileOpenError.toStdString() + e.what(), MsgIcon::Information);
    }
}

void MainWindow::cmdSaveClick() {
    const QString path = fileDialog_ ? fileDialog_(this, FileDialogKind::Save, dataFolder_) : QString();
    if (path.isEmpty()) return;
    syncToModel();
    QString base = QFileInfo(path).fileName();
    base.chop(4);
    const std::string content = writeResultsFile(calc_.model, base.toStdString(), calc_.locale);
    // Written beside the target and renamed over it once complete, so a failed save (a full disk) never
    // destroys the file it was about to replace.
    const QString why =
        writeFileAtomically(path, QByteArray(content.data(), static_cast<qsizetype>(content.size())));
    if (!why.isEmpty()) {
        interaction().tell(
            (text::FileSaveError + QStringLiteral("\r\n\r\n") + path + QStringLiteral("\r\n") + why)
                .toStdString(),
            MsgIcon::Exclamation);
        return;
    }
    fileBaseName_ = base;
    updateTitle();
}

void MainWindow::cmdPrintClick() {
    int x = 0;
    int y = 0;
    const QImage image = ClipWindow(this, x, y, *ui_);
    if (!image.isNull() && hooks_.openPrint) hooks_.openPrint(*this, image);
}

void MainWindow::cmdPlotClick() {
    try {
        if (hooks_.openPlot) hooks_.openPlot(*this);
    } catch (const std::exception& e) {
        interaction().tell((text::PlotError + QStringLiteral("\r\n\r\n")).toStdString() + e.what(),
                           MsgIcon::Information);
    }
}

void MainWindow::cmdPrefClick() {
    if (hooks_.openPreferences) hooks_.openPreferences(*this);
    // Stored even after a cancel: the dialog may have changed the folder before it was cancelled.
    settings_->write(key::DataPath, dataFolder_);
}

void MainWindow::helpClick() {
    ShowHelp(this, kHelpContents, 0, *ui_);
}

void MainWindow::aboutClick() {
    if (hooks_.showAbout) hooks_.showAbout(*this, false);
}

void MainWindow::bannerClick() {
    if (hooks_.showNotice) hooks_.showNotice(*this);
}

}  // namespace velmora
