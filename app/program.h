// The whole program around one main window: the TAS diagram windows, the print dialog, the preferences
// dialog, the about box (also the start-up splash) and the software notice, joined to the window's hooks.
#pragma once

#include <memory>

namespace velmora {

class DataSetTableWindow;
class MainWindow;
class PrintDialog;
class TasPlot;

class Program {
public:
    // Fills the window's hooks; call before MainWindow::startUp().
    explicit Program(MainWindow& window);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    TasPlot& tasPlot() { return *plot_; }
    PrintDialog& printDialog() { return *print_; }
    // The data-set table, once shown (null before).
    DataSetTableWindow* dataSetTable() { return table_.get(); }

private:
    MainWindow& window_;
    std::unique_ptr<PrintDialog> print_;
    std::unique_ptr<TasPlot> plot_;
    std::unique_ptr<DataSetTableWindow> table_;
};

}  // namespace velmora
