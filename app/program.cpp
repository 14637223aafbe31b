#include "program.h"

#include "about_box.h"
#include "main_window.h"
#include "preferences_dialog.h"
#include "print_dialog.h"
#include "software_notice.h"
#include "tas_plot.h"
#include "window_procs.h"

namespace velmora {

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
    window.setHooks(std::move(hooks));
}

Program::~Program() {
    plot_->unloadAll();
    window_.setHooks({});
}

}  // namespace velmora
