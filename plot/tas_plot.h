// The TAS diagram windows (frmPlot: Le Bas et al. 1986; frmPlotCox: Cox, Bell & Pankhurst 1979) and the main
// window's "TAS Plot" action that opens them. Every calculated analysis of the TasPointList is a coloured,
// numbered dot over the diagram; the windows remove results, recolour ranges, print and save the picture.
#pragma once

#include <QColor>
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "diagram.h"
#include "interaction.h"
#include "layer_frame.h"
#include "number_text.h"
#include "print_picture.h"
#include "state.h"
#include "tas_dataset.h"
#include "tas_diagram.h"

class QAction;
class QMenu;
class QCheckBox;
class QHBoxLayout;
class QProgressDialog;
class QMouseEvent;
class QRubberBand;
class QWheelEvent;
class QPushButton;
class QTimer;

namespace velmora {

// What an answer to "Clear which result" asks for: nothing, everything, or one position.
struct ClearRequest {
    enum Kind { Nothing, All, One } kind = Nothing;
    int position = 0;
};
ClearRequest parseClearAnswer(const std::string& answer, int count, const NumberLocale& locale = {});

// The range typed for "Color": "2-4", "2 to 4", "2TO4", "3", "-5" (= 5). The numbers are rounded halves to
// even.
struct ColorRange {
    int start = 0;
    int end = 0;
    bool validFor(int count) const { return 1 <= start && start <= count && start <= end && end <= count; }
};
ColorRange parseColorRange(const std::string& answer, const NumberLocale& locale = {});

// Picture1 of a diagram window: a surface that keeps what is drawn on it. It holds the diagram (the wiping
// copy, Picture2, is the diagram alone) and the dots drawn over it since the last wipe, in drawing order, so
// it can be redrawn at any size for printing or saving exactly as it stands. Its drawing is laid out on the
// 560 x 432 picture and scaled to the widget's size (the window keeps the widget in that proportion). With a
// data set it can be zoomed: the view is the part of the picture shown, the dots and markers keep their
// size on screen and the legend its place in the view.
class TasPicture : public QWidget {
public:
    TasPicture(TasLayout layout, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {kTasPictureWidth, kTasPictureHeight}; }
    // The part of the 560 x 432 picture shown (the whole picture when not zoomed).
    QRectF view() const { return view_; }
    bool zoomed() const { return view_ != wholePicture(); }
    static QRectF wholePicture() { return QRectF(0, 0, kTasPictureWidth, kTasPictureHeight); }
    // Shows `area` of the picture (widened to the picture's proportions, kept within it); the whole picture
    // again with wholePicture(). Only a picture with a data set zooms.
    void setView(const QRectF& area);
    // Picture pixels to the widget's and back, under the view.
    QPointF toWidget(const QPointF& picturePoint) const;
    QPointF toPicture(const QPointF& widgetPoint) const;
    // Told each time the view changes.
    std::function<void()> viewChanged;
    TasLayout layout() const { return layout_; }
    // The diagram the picture shows its data set on (null: the TAS diagram of its layout), and that diagram
    // as the layer's frame: where a point of the set falls on the picture.
    const Diagram* diagram() const;
    LayerFrame layerFrame() const;
    // Restores the picture from the wiping copy: every dot vanishes.
    void wipe();
    // Draws a dot over the picture; it replaces a dot of the same number at the same place, which it covers.
    void addMark(const TasMark& mark);
    const std::vector<TasMark>& marks() const { return marks_; }
    // The picture as it stands, drawn into any painter and rectangle.
    void render(QPainter& painter, const QRectF& rect) const;
    // The picture as it stands, frozen: later dots do not change it.
    PrintPicture snapshot() const;
    QImage toImage(qreal scale = 1.0) const;
    // A data set drawn under the dots (null: none); the picture keeps it until it is replaced.
    void setDataSet(std::shared_ptr<const TasDataSet> set);
    const TasDataSet* dataSet() const { return dataSet_.get(); }
    // Points of the data set marked with a ring (the rows selected in its table).
    void setHighlight(std::vector<TasXY> points);
    const std::vector<TasXY>& highlight() const { return highlight_; }
    // Told of a click (no drag) on a picture with a data set, at the widget's point.
    std::function<void(const QPointF& widgetPoint)> pointClicked;

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // The whole picture's place on the widget under the view.
    QRectF pictureRect() const;
    void drawViewScales(QPainter& painter) const;

    TasLayout layout_;
    std::vector<TasMark> marks_;
    std::shared_ptr<const TasDataSet> dataSet_;
    QPixmap diagram_;  // cached at the widget's size and the screen's pixel ratio
    QRectF view_ = wholePicture();
    QRubberBand* band_ = nullptr;
    QPoint bandFrom_;
    std::vector<TasXY> highlight_;
};

// What the diagram windows need from the main window and the print dialog.
struct TasPlotHooks {
    std::function<void(bool enabled)> setPlotButtonEnabled;  // the main window's "TAS Plot" (cmdPlot)
    std::function<void(int count)> showAnalysesCount;        // the main window's labRes
    std::function<void(QWidget* owner, PrintPicture picture)> openPrint;  // the print dialog's PrintSetup
    // Optional (tests script them). The colour chooser returns nullopt when cancelled; the default is
    // QColorDialog. The image chooser returns the file name or "" when cancelled; the default is QFileDialog.
    std::function<std::optional<QColor>(const QColor& initial, QWidget* parent)> chooseColor;
    std::function<QString(QWidget* parent, const QString& suggestedName)> chooseImageFile;
    // The main window's data folder, where "Save Image..." starts (optional).
    std::function<QString()> dataFolder;
    // Optional: Data Set > Show Table (and the window's "Table" button once a layer is loaded); with it, a
    // layer keeps every row's values for the table. Told when the layer changes, and of a click on a point.
    std::function<void()> showTable;
    std::function<void()> dataSetChanged;
    std::function<void(TasPicture& picture, const QPointF& widgetPoint)> pointClicked;
    // Optional: the data-set chooser returns the CSV file's name or "" when cancelled; the default is
    // QFileDialog.
    std::function<QString(QWidget* parent)> chooseDataSetFile;
    // Optional: the window the message and input boxes belong to from now on (a diagram window while it asks;
    // null: the main window again).
    std::function<void(QWidget* owner)> dialogOwner;
    // Optional: where the diagram windows were last left, kept from one run to the next ("x,y,width,height":
    // the frame's top left and the window's size), read once and written each time a window is left.
    std::function<QString()> readPlace;
    std::function<void(const QString& place)> writePlace;
};

// The rows of a data set left out of a diagram as one text, a line per row ("row\tline\tname\treason"
// under a line of these headings), as the list dialog copies it.
QString leftOutText(const TasDataSet& set, TasLayout layout);
// The summary of a loaded set's rows left out, with the first few named and their reasons; empty when every
// row gave a point inside the frame.
std::string leftOutSummary(const TasDataSet& set, TasLayout layout);

// A data-set file read on a worker thread, shared between it and the window that waits for it.
struct DataSetJob;

// The folder "Save Image..." opens in: the data folder when it exists, else the Pictures folder when it
// exists, else the home folder.
QString imageStartFolder(const QString& dataFolder);

class TasPlot;

// frmPlot / frmPlotCox.
class TasPlotWindow : public QWidget {
public:
    TasPlotWindow(TasPlot& plot, TasLayout layout);
    ~TasPlotWindow() override;

    TasLayout layout() const { return picture_->layout(); }
    TasPicture* picture() const { return picture_; }
    // Draws position i over the picture; a position without a colour takes the colour before it, for good.
    void drawPoint(int i);

    // The handlers of the window's controls.
    void chkCoxClick();
    void clearPlotClick();
    void colorClick();
    void printClick();
    void saveImageClick();
    void closeClick();
    void timerTick();

    // Writes the picture as it stands: PNG (twice the screen size), SVG or PDF by the file's suffix,
    // replacing an old file only once the new one is complete. Returns the empty text, or why it could not be
    // written.
    QString saveImage(const QString& fileName) const;

    // The data-set layer: a CSV file of analyses (as velmora-cli reads them) calculated row by row and drawn
    // under the numbered dots, grouped by its first column that is no input column. Both windows show it.
    void loadDataSetClick();
    void clearDataSetClick();
    // Starts reading the file as the layer on a worker thread, with a progress dialog whose Cancel leaves
    // the layer as it was; the layer changes once the whole file is read. False (after telling why) when it
    // cannot be opened. A file that gives no point leaves the layer as it was and says why.
    bool loadDataSet(const QString& fileName);
    bool dataSetLoading() const { return job_ != nullptr; }
    void cancelDataSetLoad();
    // Shows the layer TasPlot holds now.
    void showDataSet();
    // Data Set > Group by: the points grouped by one of the file's own columns (empty: none); the file is read
    // again, and the choice is kept for the file while the program runs.
    void groupBy(const std::string& column);
    // Data Set > Diagram: the data set on a described diagram (null: this window's TAS diagram, with the
    // numbered analyses); the file is read again, and the choice is kept for every set while the program
    // runs.
    void showOnDiagram(const Diagram* diagram);
    // Data Set > Rows Left Out...: every row of the layer without a point on this diagram, and why.
    void showLeftOutClick();
    // The whole diagram again after a zoom.
    void wholeDiagramClick();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void playSound(const char* name) const;
    void addDataSetControls(QHBoxLayout* row);
    void pollDataSetLoad();
    void finishDataSetLoad();
    void tell(const std::string& text, MsgIcon icon);
    void fillGroupMenu();
    void fillDiagramMenu();
    void showTitle();

    TasPlot& plot_;
    TasPicture* picture_;
    QCheckBox* chkCox_;
    QPushButton* cmdClear_;
    QPushButton* cmdColor_;
    QPushButton* cmdSaveImage_;
    QPushButton* cmdPrint_;
    QPushButton* cmdClose_;
    QTimer* timer_;
    QPushButton* cmdDataSet_ = nullptr;
    QAction* clearDataSetAction_ = nullptr;
    QMenu* groupMenu_ = nullptr;
    QMenu* diagramMenu_ = nullptr;
    QAction* leftOutAction_ = nullptr;
    QAction* wholeAction_ = nullptr;
    QAction* tableAction_ = nullptr;
    QPushButton* cmdTable_ = nullptr;
    std::shared_ptr<DataSetJob> job_;
    QString jobFile_;
    QProgressDialog* progress_ = nullptr;
    QTimer* progressDelay_ = nullptr;  // shows the progress dialog once a load has taken a moment
    QTimer* jobTimer_ = nullptr;
};

// Owns the two diagram windows and runs the main window's "TAS Plot" (cmdPlot_Click).
class TasPlot {
public:
    // points and coxLayout belong to the main window and outlive this object. mainWindow (may be null) is the
    // window the diagram windows centre over when they load.
    TasPlot(TasPointList& points, bool& coxLayout, Interaction& ui, QWidget* mainWindow, TasPlotHooks hooks,
            NumberLocale locale = {});
    ~TasPlot();
    TasPlot(const TasPlot&) = delete;
    TasPlot& operator=(const TasPlot&) = delete;

    // Shows the window of the current layout and draws every stored analysis over what it shows.
    void cmdPlotClick();
    // The loaded window of a layout (visible or hidden), or null.
    TasPlotWindow* window(TasLayout layout) const;
    // Closes and discards both windows (program end).
    void unloadAll();
    // Shows the window of the current layout (with the stored analyses, if any) and starts loading the file
    // as its data set.
    void loadDataSetFile(const QString& fileName);
    // Runs `fn` with the message and input boxes owned by `owner`.
    void withDialogOwner(QWidget* owner, const std::function<void()>& fn);

    TasPointList& points() { return points_; }
    bool& coxLayout() { return coxLayout_; }
    Interaction& ui() { return ui_; }
    const TasPlotHooks& hooks() const { return hooks_; }
    const NumberLocale& locale() const { return locale_; }
    QColor& chooserColor() { return chooserColor_; }
    // Discards a window after a layout switch.
    void discard(TasPlotWindow* window);
    // Where the user last left a diagram window (its frame's top left), kept for the next one to open.
    void rememberPlace(const TasPlotWindow* window);
    // The data-set layer of both windows (null: none).
    const std::shared_ptr<const TasDataSet>& dataSet() const { return dataSet_; }
    void setDataSet(std::shared_ptr<const TasDataSet> set, const QString& fileName = {});
    // The file the layer was read from.
    const QString& dataSetFile() const { return dataSetFile_; }
    // The grouping chosen for a file while the program runs (by its absolute name); nullopt: not chosen yet.
    std::optional<std::string> groupChoice(const QString& fileName) const;
    // The diagram data sets are read for (null: TAS), chosen in Data Set > Diagram.
    const Diagram* diagramChoice() const { return diagramChoice_; }
    void setDiagramChoice(const Diagram* diagram) { diagramChoice_ = diagram; }
    void setGroupChoice(const QString& fileName, const std::string& column);

private:
    TasPlotWindow* load(TasLayout layout);
    void showWindow(TasPlotWindow* w);

    TasPointList& points_;
    bool& coxLayout_;
    Interaction& ui_;
    QPointer<QWidget> mainWindow_;
    TasPlotHooks hooks_;
    NumberLocale locale_;
    QColor chooserColor_ = Qt::black;  // the chooser remembers its last colour
    QPointer<TasPlotWindow> windows_[2];
    std::shared_ptr<const TasDataSet> dataSet_;
    QString dataSetFile_;
    std::map<QString, std::string> groupChoices_;
    const Diagram* diagramChoice_ = nullptr;
    std::optional<QPoint> lastPlace_;
    std::optional<QSize> lastSize_;
};

}  // namespace velmora
