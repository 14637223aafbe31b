// The table of a loaded data set beside the diagrams: every row's results as velmora-cli's values format gives
// them, sorted and filtered in place, its selection marked on the diagrams, exported as the command's CSV or as
// a workbook, and any row opened in the main window.
#pragma once

#include <QAbstractTableModel>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tas_dataset.h"
#include "values_table.h"

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;
class QToolButton;
class QAction;

namespace velmora {

class TasPlot;

// The rows of a ValuesTable, held once: the model keeps only the order of the rows shown. Sorting and the
// filter work on the table's own numbers and texts (a million rows sort without a QVariant per comparison).
class DataSetTableModel : public QAbstractTableModel {
public:
    // The row's own columns, before the user's and the values record's.
    enum Fixed { ColRow, ColName, ColStatus, ColReason, ColMessages, kFixedColumns };

    explicit DataSetTableModel(QObject* parent = nullptr);
    void setTable(std::shared_ptr<const ValuesTable> table);
    const ValuesTable* table() const { return table_.get(); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // Rows whose name, status or group (`groupColumn`, a user's column or "name"; empty: none) holds the text,
    // in any case; the empty text shows every row.
    void setFilter(const QString& text, const std::string& groupColumn = {});
    // The table's row (its index) at a row of the model, and back (-1: filtered out).
    std::size_t tableRow(int modelRow) const { return shown_[static_cast<std::size_t>(modelRow)]; }
    int modelRow(std::size_t tableRow) const;

    // A column's stable key for the settings: "row", "name", "status", "reason", "messages", "user:<name>",
    // or the values column's name; and back (-1: none).
    QString columnKey(int column) const;
    int columnOfKey(const QString& key) const;
    // The values format's column of a model column (-1: the reason, which the format has not).
    int exportColumn(int column) const;
    bool numeric(int column) const;
    // A cell as text (the display role's text).
    QString cellText(std::size_t tableRow, int column) const;

private:
    std::size_t users() const { return table_ ? table_->userNames().size() : 0; }
    std::string_view userCell(std::size_t row, const std::string& groupColumn) const;

    std::shared_ptr<const ValuesTable> table_;
    std::vector<std::size_t> sorted_;  // every row, in the sort order
    std::vector<std::size_t> shown_;   // the rows passing the filter, in the sort order
    mutable std::vector<int> position_;  // shown_ inverted, built on demand
    QString filter_;
    std::string filterGroup_;
};

// What the table needs from the program around it.
struct DataSetTableHooks {
    // Fills the main window with a row's analysis and conditions and calculates it.
    std::function<void(const ValuesTable& table, std::size_t row)> openInMainWindow;
    // The file to export to ("" when cancelled); the default is QFileDialog.
    std::function<QString(QWidget* parent, const QString& filter, const QString& suggestedName)> chooseExportFile;
    // Settings (the columns shown and the size), optional.
    std::function<QString(const QString& key)> readSetting;
    std::function<void(const QString& key, const QString& value)> writeSetting;
    // Tells the user something (a failed export); the default is a message box.
    std::function<void(QWidget* parent, const QString& text)> tell;
};

class DataSetTableWindow : public QWidget {
public:
    DataSetTableWindow(TasPlot& plot, DataSetTableHooks hooks);
    ~DataSetTableWindow() override;

    DataSetTableModel* model() const { return model_; }
    QTableView* view() const { return view_; }
    QLineEdit* filterBox() const { return filter_; }

    // Shows the set TasPlot holds now (or empties the table).
    void refresh();
    // The table rows selected, in file order.
    std::vector<std::size_t> selectedRows() const;
    // Selects the table's row (clearing the filter when it hides it) and shows it.
    void selectTableRow(std::size_t row);
    // The row under a click on a diagram's picture (widget point), the nearest drawn point within a few pixels.
    std::optional<std::size_t> rowAtPicturePoint(const class TasPicture& picture, const QPointF& widgetPoint) const;
    // The columns shown, in the order shown.
    std::vector<int> shownColumns() const;
    void showColumn(int column, bool shown);
    // Exports: every row or the selection, the shown columns or all. Returns the empty text or why not.
    QString exportCsv(const QString& fileName, bool selectionOnly, bool shownOnly) const;
    QString exportXlsx(const QString& fileName, bool selectionOnly, bool shownOnly) const;
    // The selection as tab-separated text (a header of the shown columns, then the selected rows), as Ctrl+C
    // copies it.
    QString selectionText() const;
    void copySelection() const;
    void openCurrentRow();

    bool selectionOnly() const;
    bool shownColumnsOnly() const;

protected:
    void keyPressEvent(class QKeyEvent* event) override;
    void closeEvent(class QCloseEvent* event) override;
    void showEvent(class QShowEvent* event) override;

private:
    void applyColumns();
    void saveColumns() const;
    void fillColumnMenu();
    void selectionChanged();
    void updateCount();
    void exportClick(bool xlsx);
    std::vector<std::size_t> exportRows(bool selectionOnly) const;
    std::vector<bool> exportKeep(bool shownOnly) const;

    TasPlot& plot_;
    DataSetTableHooks hooks_;
    DataSetTableModel* model_;
    QTableView* view_;
    QLineEdit* filter_;
    QLabel* count_;
    QToolButton* columns_;
    QMenu* columnMenu_;
    QToolButton* export_;
    QAction* selectionOnly_;
    QAction* shownOnly_;
    QPushButton* open_;
    std::shared_ptr<const TasDataSet> set_;
    bool sized_ = false;
};

// The columns shown first: the row's own, the group, the TAS point and its names, and a few results.
std::vector<QString> defaultTableColumns(const std::string& groupColumn);

}  // namespace velmora
