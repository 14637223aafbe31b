// frmPrint: prints one picture (an image of the main window, or a TAS diagram) with a live preview of the sheet,
// orientation, a scale in percent or "Fit to Page", margins in inches or "Center on Page"; or, in "Print Window"
// mode, the calling window as it is on screen. One dialog serves the whole program run: "Done" hides it, so mode,
// orientation, scale and margins carry over from one use to the next.
#pragma once

#include <QPointer>
#include <QRectF>
#include <QWidget>
#include <functional>
#include <memory>

#include "interaction.h"
#include "number_text.h"
#include "print_layout.h"
#include "print_manager.h"
#include "print_picture.h"
#include "settings_store.h"

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QSizeGrip;
class QTimer;

namespace velmora {

class PrintPreview;

class PrintDialog : public QWidget {
public:
    // manager: the print component; the default is the system's printers.
    PrintDialog(SettingsStore& settings, Interaction& ui, NumberLocale locale = {},
                std::unique_ptr<PrintManager> manager = nullptr);
    ~PrintDialog() override;

    // PrintSetup: opens the dialog over owner with the picture to print and disables owner until "Done".
    void printSetup(QWidget* owner, PrintPicture picture);

    // Called by "Done" after the owner is enabled again.
    std::function<void()> onDone;
    // Asks for the print-to-file name; returns "" when cancelled. The default is a QFileDialog titled
    // "Print To File" offering PDF (the default) and "Printer Files (*.prn)".
    std::function<QString(QWidget* parent, const QString& suggested)> chooseFile;

    PrintManager& manager() { return *manager_; }
    const PrintLayout& currentLayout() const { return layout_; }
    bool layoutReady() const { return layoutReady_; }
    float dialogWidth() const { return dialogWidth_; }
    // Where the preview draws the picture, in the preview box's pixels.
    QRectF previewPictureRect() const { return previewRect_; }

    // The steps behind the controls, callable from tests.
    void pageSetup();
    void printScale();
    void resizeStep();
    void cmdPrintClick();
    void cmdPrinterClick();
    void doneClick();
    void scaleSpin(int position);
    void marginSpin(int position);
    void centerClick();
    // Dialog sizes in twips (15 to a pixel).
    void resizeTwips(double width, double height);
    double widthTwips() const;
    double heightTwips() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void load();
    float boundedPreviewWidth(double stored) const;
    void placePreviewBox();
    void drawPreview();
    void armTimer();
    bool plotMode() const;
    void setTextQuiet(QLineEdit* field, const QString& text);
    std::string text(QLineEdit* field) const;
    LayoutFields fields() const;

    SettingsStore& settings_;
    Interaction& ui_;
    NumberLocale locale_;
    std::unique_ptr<PrintManager> manager_;
    QPointer<QWidget> owner_;
    PrintPicture picture_;
    bool loaded_ = false;

    PageMetrics page_;
    PrintLayout layout_;
    float dialogWidth_ = 6060;
    bool layoutReady_ = false;
    bool spinTargetTop_ = false;
    bool resizing_ = false;
    double requestedWidth_ = 0;  // twips, kept exactly while the window has that size
    double requestedHeight_ = 0;
    QRectF previewRect_;

    QRadioButton* optPlot_;
    QRadioButton* optWindow_;
    QFrame* fraOrientation_;
    QRadioButton* optPort_;
    QRadioButton* optLand_;
    QGroupBox* fraScale_;
    QLineEdit* txtScale_;
    QScrollBar* vScroll1_;
    QCheckBox* chkFit_;
    QGroupBox* fraMargins_;
    QLineEdit* txtTop_;
    QLineEdit* txtLeft_;
    QScrollBar* vScroll2_;
    QCheckBox* chkCenter_;
    QPushButton* cmdPrinter_;
    QPushButton* cmdPrint_;
    QPushButton* cmdCancel_;
    QLabel* labPrinter_;
    QLabel* image1_;
    QLabel* label3_;
    QLabel* label4_;
    QFrame* picture1_;
    PrintPreview* picPreview_;
    QSizeGrip* sizeGrip_;
    QTimer* timer1_;
};

}  // namespace velmora
