#include "program.h"

#include <QFile>
#include <cstdio>

#include "about_box.h"
#include "dataset_table.h"
#include "main_window.h"
#include "preferences_dialog.h"
#include "print_dialog.h"
#include "qt_interaction.h"
#include "software_notice.h"
#include "tas_dataset.h"
#include "tas_plot.h"
#include "utf8_text.h"
#include "window_procs.h"

namespace velmora {

namespace {

constexpr const char* kDataSetOffer =
    "This is a data set (a CSV file of analyses), not a results file. Show it on the TAS diagram as its data "
    "set?";

// A CSV file whose header names at least one oxide column.
// A data set as the data-set reader finds one: a header naming analysis columns, below a title or a line of
// commas, in UTF-8, an 8-bit code page or UTF-16.
bool isDataSetFile(const QString& path) {
    std::FILE* in = std::fopen(QFile::encodeName(path).constData(), "rb");
    if (!in) return false;
    const bool found = isDataSet(in);
    std::fclose(in);
    return found;
}

// A data-set row in the main window: its analysis and conditions as the reader gave them to the calculation
// (the iron as the reader split it), the row's setting, the options the data set was calculated with, and
// the window's own Calculate, so that every label shows what the row's values record holds.
void openRowInWindow(MainWindow& window, const ValuesTable& table, std::size_t row) {
    window.syncToModel();
    Calculator& c = window.calc();
    c.ClearAll();
    const WindowModel startUp;
    const auto fields = table.fields(row);
    for (std::size_t k = 0; k < kFieldCount; ++k) {
        if (!fields[k]) {
            c.model[ctlAt(k)] = startUp[ctlAt(k)];
            continue;
        }
        std::string t = utf8OrLatin1(*fields[k]);
        // The reader's texts are plain numbers with a point; the window reads its own decimal mark.
        if (c.locale.decimal != '.' && t.find_first_not_of("0123456789.-+eE ") == std::string::npos)
            for (char& ch : t)
                if (ch == '.') ch = c.locale.decimal;
        c.model[ctlAt(k)] = std::move(t);
    }
    c.model.chkAdd = false;
    c.model.chkSat = false;
    c.model.chkFE = false;
    c.selectSetting(table.setting(row).value_or(Setting::Plutonic));
    window.syncFromModel();
    window.cmdCalculateClick();
    window.show();
    window.raise();
    window.activateWindow();
}

}  // namespace

Program::Program(MainWindow& window) : window_(window) {
    Calculator& calc = window.calc();
    print_ = std::make_unique<PrintDialog>(window.settings(), window.interaction(), calc.locale);

    TasPlotHooks plotHooks;
    plotHooks.setPlotButtonEnabled = [&window](bool enabled) { window.setPlotButtonEnabled(enabled); };
    plotHooks.showAnalysesCount = [&window](int count) {
        window.calc().model[Ctl::labRes] = "Analyses: " + std::to_string(count);
        window.syncFromModel();
    };
    plotHooks.dataFolder = [&window] { return window.dataFolder(); };
    plotHooks.openPrint = [this](QWidget* owner, PrintPicture picture) {
        print_->printSetup(owner, std::move(picture));
    };
    // A diagram window's boxes belong to it: the main window does not come up over the diagram.
    plotHooks.dialogOwner = [&window](QWidget* owner) {
        if (auto* qt = dynamic_cast<QtInteraction*>(&window.interaction()))
            qt->setParentWidget(owner ? owner : &window);
    };
    plotHooks.readPlace = [&window] { return window.settings().read(key::TasPlotPlace); };
    plotHooks.writePlace = [&window](const QString& place) { window.settings().write(key::TasPlotPlace, place); };
    plotHooks.showTable = [this, &window] {
        if (!table_) {
            DataSetTableHooks hooks;
            hooks.openInMainWindow = [&window](const ValuesTable& t, std::size_t row) {
                openRowInWindow(window, t, row);
            };
            hooks.readSetting = [&window](const QString& key) { return window.settings().read(key); };
            hooks.writeSetting = [&window](const QString& key, const QString& value) {
                window.settings().write(key, value);
            };
            table_ = std::make_unique<DataSetTableWindow>(*plot_, std::move(hooks));
        }
        table_->refresh();
        table_->show();
        table_->raise();
        table_->activateWindow();
    };
    plotHooks.dataSetChanged = [this] {
        if (table_) table_->refresh();
    };
    plotHooks.pointClicked = [this](TasPicture& picture, const QPointF& at) {
        if (!table_ || !table_->isVisible()) return;
        if (const std::optional<std::size_t> row = table_->rowAtPicturePoint(picture, at)) table_->selectTableRow(*row);
    };
    plot_ = std::make_unique<TasPlot>(calc.tas, window.tasCoxLayout(), window.interaction(), &window,
                                      std::move(plotHooks), calc.locale);

    MainWindowHooks hooks;
    hooks.openPlot = [this](MainWindow&) { plot_->cmdPlotClick(); };
    hooks.openPrint = [this](MainWindow& w, const QImage& image) {
        print_->printSetup(&w, PrintPicture::fromImage(image));
    };
    hooks.openPreferences = [](MainWindow& w) {
        PreferencesDialog dialog(w.settings(), w.dataFolder(), w.interaction(), &w);
        dialog.exec();
    };
    hooks.showAbout = [](MainWindow& w, bool splash) {
        AboutHooks about;
        about.showSystemInfo = [&w] { ShowSystemInfo(w.interaction()); };
        if (splash)
            AboutBox::showSplash(w.settings(), w.interaction(), &w, about);
        else
            AboutBox::showModal(&w, w.settings(), w.interaction(), about);
    };
    hooks.showNotice = [](MainWindow& w) { SoftwareNotice::showModal(w.interaction(), &w); };
    hooks.offerDataSet = [this](MainWindow& w, const QString& path) {
        if (!isDataSetFile(path)) return false;
        const std::string question = path.toStdString() + "\r\n\r\n" + kDataSetOffer;
        if (w.interaction().message(question, MsgIcon::Question, MsgButtons::YesNo, kAppTitle) ==
            MsgResult::Yes)
            plot_->loadDataSetFile(path);
        return true;
    };
    window.setHooks(std::move(hooks));
}

Program::~Program() {
    plot_->unloadAll();
    window_.setHooks({});
}

}  // namespace velmora
