#include "dataset_table.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <numeric>
#include <type_traits>

#include "atomic_file.h"
#include "records.h"
#include "settings_store.h"
#include "shortest_text.h"
#include "table_export.h"
#include "table_texts.h"
#include "tas_diagram.h"
#include "tas_layer.h"
#include "tas_plot.h"
#include "utf8_text.h"

namespace velmora {


namespace {

const char* const kFixedCaption[] = {"Row", "Name", "Status", "Reason", "Messages"};
const char* const kFixedKey[] = {"row", "name", "status", "reason", "messages"};

// A number as the table shows it: six significant digits in the C locale, as the values' files write numbers.
QString numberText(double v, ValueType type) {
    if (!std::isfinite(v)) return {};
    if (type == ValueType::Flag) return v != 0 ? QStringLiteral("true") : QStringLiteral("false");
    if (type == ValueType::Single && std::fabs(v) < 1e6) {
        char buf[40];
        char* end = writeShortest(buf, static_cast<float>(v));
        if (end - buf <= 8) return QString::fromLatin1(buf, static_cast<int>(end - buf));
    }
    return QString::number(v, 'g', 6);
}

bool containsFolded(std::string_view hay, const std::string& needle) {
    if (needle.empty()) return true;
    if (hay.size() < needle.size()) return false;
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return std::search(hay.begin(), hay.end(), needle.begin(), needle.end(),
                       [&](char a, char b) { return lower(a) == b; }) != hay.end();
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------

DataSetTableModel::DataSetTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void DataSetTableModel::setTable(std::shared_ptr<const ValuesTable> table) {
    beginResetModel();
    table_ = std::move(table);
    sorted_.resize(table_ ? table_->size() : 0);
    std::iota(sorted_.begin(), sorted_.end(), std::size_t{0});
    shown_ = sorted_;
    position_.clear();
    filter_.clear();
    filterGroup_.clear();
    endResetModel();
}

int DataSetTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

int DataSetTableModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid() || !table_) return 0;
    return static_cast<int>(kFixedColumns + users() + kValueCount);
}

int DataSetTableModel::exportColumn(int column) const {
    if (column < ColReason) return column;
    if (column == ColReason) return -1;
    return column - 1;
}

bool DataSetTableModel::numeric(int column) const {
    if (column == ColRow) return true;
    const std::size_t v = static_cast<std::size_t>(column) - kFixedColumns - users();
    return column >= static_cast<int>(kFixedColumns + users()) && kValueColumns[v].type != ValueType::Text;
}

QString DataSetTableModel::cellText(std::size_t r, int column) const {
    const ValuesTable& t = *table_;
    switch (column) {
        case ColRow: return QString::number(t.rowNumber(r));
        case ColName: return figureText(t.name(r));
        case ColStatus: {
            const std::string_view s = statusText(t.outcome(r));
            return QString::fromLatin1(s.data(), static_cast<int>(s.size()));
        }
        case ColReason:
            return t.outcome(r) == Outcome::Ok ? QString() : figureText(leftOutReason(t.messages(r)));
        case ColMessages: return figureText(cli::joinMessages(t.messages(r)));
        default: break;
    }
    const std::size_t c = static_cast<std::size_t>(column) - kFixedColumns;
    if (c < users()) return figureText(t.user(r, c));
    const std::size_t v = c - users();
    if (kValueColumns[v].type == ValueType::Text) return figureText(t.text(r, v));
    return numberText(t.number(r, v), kValueColumns[v].type);
}

QVariant DataSetTableModel::data(const QModelIndex& index, int role) const {
    if (!table_ || !index.isValid() || index.row() >= rowCount()) return {};
    const std::size_t r = tableRow(index.row());
    switch (role) {
        case Qt::DisplayRole: return cellText(r, index.column());
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(numeric(index.column()) ? Qt::AlignRight | Qt::AlignVCenter
                                                               : Qt::AlignLeft | Qt::AlignVCenter);
        case Qt::ForegroundRole:
            if (table_->outcome(r) != Outcome::Ok) return QColor(0xa0, 0x10, 0x10);
            return {};
        case Qt::ToolTipRole:
            if (index.column() == ColReason || index.column() == ColMessages) return cellText(r, index.column());
            return {};
        default: return {};
    }
}

QVariant DataSetTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (!table_ || orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
    const std::size_t c = static_cast<std::size_t>(section);
    if (role == Qt::DisplayRole) {
        if (c < kFixedColumns) return QString::fromLatin1(kFixedCaption[c]);
        if (c - kFixedColumns < users()) return figureText(table_->userNames()[c - kFixedColumns]);
        return QString::fromStdString(valueCaption(kValueColumns[c - kFixedColumns - users()].name));
    }
    if (role == Qt::ToolTipRole && c >= kFixedColumns + users()) {
        const ValueColumn& v = kValueColumns[c - kFixedColumns - users()];
        return QString::fromUtf8(v.name.data(), static_cast<int>(v.name.size())) + QStringLiteral(": ") +
               QString::fromUtf8(v.meaning.data(), static_cast<int>(v.meaning.size()));
    }
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(numeric(section) ? Qt::AlignRight | Qt::AlignVCenter
                                                    : Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

void DataSetTableModel::sort(int column, Qt::SortOrder order) {
    if (!table_ || column < 0 || column >= columnCount()) return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<std::size_t> rowsBefore;
    for (const QModelIndex& i : before) rowsBefore.push_back(tableRow(i.row()));
    const ValuesTable& t = *table_;
    const bool down = order == Qt::DescendingOrder;
    // Rows without a value go last either way; ties keep the file's order.
    auto byKey = [&](auto key) {
        std::vector<decltype(key(std::size_t{0}))> keys(t.size());
        for (std::size_t r = 0; r < t.size(); ++r) keys[r] = key(r);
        std::iota(sorted_.begin(), sorted_.end(), std::size_t{0});
        auto end = sorted_.end();
        if constexpr (std::is_floating_point_v<typename decltype(keys)::value_type>)
            end = std::stable_partition(sorted_.begin(), sorted_.end(),
                                        [&](std::size_t r) { return !std::isnan(keys[r]); });
        std::stable_sort(sorted_.begin(), end, [&](std::size_t a, std::size_t b) {
            const auto& ka = keys[a];
            const auto& kb = keys[b];
            return down ? kb < ka : ka < kb;
        });
    };
    const std::size_t c = static_cast<std::size_t>(column);
    if (column == ColRow) {
        byKey([&](std::size_t r) { return t.rowNumber(r); });
    } else if (numeric(column)) {
        const std::size_t v = c - kFixedColumns - users();
        byKey([&](std::size_t r) { return t.number(r, v); });
    } else if (column == ColStatus) {
        byKey([&](std::size_t r) { return static_cast<int>(t.outcome(r)); });
    } else if (column == ColName || (c >= kFixedColumns && c < kFixedColumns + users())) {
        byKey([&](std::size_t r) { return column == ColName ? t.name(r) : t.user(r, c - kFixedColumns); });
    } else if (c >= kFixedColumns + users()) {
        const std::size_t v = c - kFixedColumns - users();
        byKey([&](std::size_t r) { return t.text(r, v); });
    } else {
        // The reason and the messages: their texts, made once per row.
        std::vector<QString> keys(t.size());
        for (std::size_t r = 0; r < t.size(); ++r) keys[r] = cellText(r, column);
        std::iota(sorted_.begin(), sorted_.end(), std::size_t{0});
        std::stable_sort(sorted_.begin(), sorted_.end(), [&](std::size_t a, std::size_t b) {
            return down ? keys[b] < keys[a] : keys[a] < keys[b];
        });
    }
    // Filtering keeps the new order.
    if (filter_.isEmpty()) {
        shown_ = sorted_;
    } else {
        std::vector<char> pass(t.size(), 0);
        for (std::size_t r : shown_) pass[r] = 1;
        shown_.clear();
        for (std::size_t r : sorted_)
            if (pass[r]) shown_.push_back(r);
    }
    position_.clear();
    QModelIndexList after;
    for (qsizetype i = 0; i < before.size(); ++i) {
        const int row = modelRow(rowsBefore[static_cast<std::size_t>(i)]);
        after.push_back(row < 0 ? QModelIndex() : index(row, before[i].column()));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

std::string_view DataSetTableModel::userCell(std::size_t row, const std::string& groupColumn) const {
    if (groupColumn.empty()) return {};
    if (groupColumn == "name") return table_->name(row);
    const auto& names = table_->userNames();
    for (std::size_t k = 0; k < names.size(); ++k)
        if (utf8OrLatin1(names[k]) == groupColumn) return table_->user(row, k);
    return {};
}

void DataSetTableModel::setFilter(const QString& text, const std::string& groupColumn) {
    if (!table_) return;
    beginResetModel();
    filter_ = text.trimmed();
    filterGroup_ = groupColumn;
    std::string needle = filter_.toLower().toStdString();
    long group = -1;
    const auto& names = table_->userNames();
    for (std::size_t k = 0; k < names.size(); ++k)
        if (utf8OrLatin1(names[k]) == groupColumn) group = static_cast<long>(k);
    shown_.clear();
    for (std::size_t r : sorted_) {
        // Texts are compared as the file gives them: ASCII letters in any case.
        if (needle.empty() || containsFolded(table_->name(r), needle) ||
            containsFolded(statusText(table_->outcome(r)), needle) ||
            (group >= 0 && containsFolded(table_->user(r, static_cast<std::size_t>(group)), needle)))
            shown_.push_back(r);
    }
    position_.clear();
    endResetModel();
}

int DataSetTableModel::modelRow(std::size_t tableRow) const {
    if (!table_ || tableRow >= table_->size()) return -1;
    if (position_.empty()) {
        position_.assign(table_->size(), -1);
        for (std::size_t i = 0; i < shown_.size(); ++i) position_[shown_[i]] = static_cast<int>(i);
    }
    return position_[tableRow];
}

QString DataSetTableModel::columnKey(int column) const {
    if (column < 0 || column >= columnCount()) return {};
    const std::size_t c = static_cast<std::size_t>(column);
    if (c < kFixedColumns) return QString::fromLatin1(kFixedKey[c]);
    if (c - kFixedColumns < users()) return QStringLiteral("user:") + figureText(table_->userNames()[c - kFixedColumns]);
    const std::string_view n = kValueColumns[c - kFixedColumns - users()].name;
    return QString::fromLatin1(n.data(), static_cast<int>(n.size()));
}

int DataSetTableModel::columnOfKey(const QString& key) const {
    for (int c = 0; c < columnCount(); ++c)
        if (columnKey(c) == key) return c;
    return -1;
}

// ---------------------------------------------------------------------------------------------------------------

std::vector<QString> defaultTableColumns(const std::string& groupColumn) {
    std::vector<QString> keys = {QStringLiteral("row"), QStringLiteral("name")};
    if (!groupColumn.empty() && groupColumn != "name")
        keys.push_back(QStringLiteral("user:") + QString::fromStdString(groupColumn));
    for (const char* k : {"status", "reason", "tas_field_le_bas", "iugs_name", "rock_name", "SiO2_wt_pct",
                          "tas_SiO2_wt_pct", "tas_alkali_wt_pct", "silica_saturation", "norm_quartz_wt_pct",
                          "norm_nepheline_wt_pct", "melt_density_kg_m3", "liquidus_C",
                          "log10_viscosity_bw_glass_Pa_s"})
        keys.push_back(QString::fromLatin1(k));
    return keys;
}

DataSetTableWindow::DataSetTableWindow(TasPlot& plot, DataSetTableHooks hooks)
    : QWidget(nullptr, Qt::Window), plot_(plot), hooks_(std::move(hooks)) {
    setObjectName(QStringLiteral("frmTable"));
    setWindowTitle(text_table::kTitle);
    model_ = new DataSetTableModel(this);

    filter_ = new QLineEdit(this);
    filter_->setObjectName(QStringLiteral("txtFilter"));
    filter_->setPlaceholderText(text_table::kFilterTip);
    filter_->setToolTip(text_table::kFilterTip);
    filter_->setClearButtonEnabled(true);
    count_ = new QLabel(this);
    count_->setObjectName(QStringLiteral("labCount"));

    columns_ = new QToolButton(this);
    columns_->setObjectName(QStringLiteral("cmdColumns"));
    columns_->setText(text_table::kColumns);
    columns_->setPopupMode(QToolButton::InstantPopup);
    columnMenu_ = new QMenu(columns_);
    columns_->setMenu(columnMenu_);

    export_ = new QToolButton(this);
    export_->setObjectName(QStringLiteral("cmdExport"));
    export_->setText(text_table::kExport);
    export_->setPopupMode(QToolButton::InstantPopup);
    auto* exportMenu = new QMenu(export_);
    QAction* csv = exportMenu->addAction(text_table::kExportCsv);
    csv->setObjectName(QStringLiteral("actExportCsv"));
    QAction* xlsx = exportMenu->addAction(text_table::kExportXlsx);
    xlsx->setObjectName(QStringLiteral("actExportXlsx"));
    exportMenu->addSeparator();
    selectionOnly_ = exportMenu->addAction(text_table::kSelectedOnly);
    selectionOnly_->setObjectName(QStringLiteral("actSelectedOnly"));
    selectionOnly_->setCheckable(true);
    shownOnly_ = exportMenu->addAction(text_table::kShownOnly);
    shownOnly_->setObjectName(QStringLiteral("actShownOnly"));
    shownOnly_->setCheckable(true);
    export_->setMenu(exportMenu);

    open_ = new QPushButton(text_table::kOpen, this);
    open_->setObjectName(QStringLiteral("cmdOpenRow"));
    open_->setAutoDefault(false);

    view_ = new QTableView(this);
    view_->setObjectName(QStringLiteral("tblRows"));
    view_->setModel(model_);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view_->setSortingEnabled(true);
    view_->sortByColumn(DataSetTableModel::ColRow, Qt::AscendingOrder);
    view_->setWordWrap(false);
    view_->setAlternatingRowColors(true);
    view_->verticalHeader()->hide();
    // Every row the same height, taken from the font once: a million rows scroll without measuring any.
    view_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    view_->horizontalHeader()->setSectionsMovable(true);
    view_->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    view_->horizontalHeader()->setDefaultSectionSize(fontMetrics().horizontalAdvance(QStringLiteral("0")) * 11);

    auto* top = new QHBoxLayout;
    top->addWidget(filter_, 1);
    top->addWidget(count_);
    top->addWidget(columns_);
    top->addWidget(export_);
    top->addWidget(open_);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 6, 6, 6);
    column->addLayout(top);
    column->addWidget(view_, 1);

    QObject::connect(filter_, &QLineEdit::textChanged, this, [this](const QString& t) {
        model_->setFilter(t, set_ ? set_->groupColumn : std::string());
        updateCount();
        selectionChanged();
    });
    QObject::connect(csv, &QAction::triggered, this, [this] { exportClick(false); });
    QObject::connect(xlsx, &QAction::triggered, this, [this] { exportClick(true); });
    QObject::connect(open_, &QPushButton::clicked, this, [this] { openCurrentRow(); });
    // A double click or Enter (the view's activation, as the style has it).
    QObject::connect(view_, &QTableView::activated, this, [this](const QModelIndex&) { openCurrentRow(); });
    QObject::connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                     [this] { selectionChanged(); });
    QObject::connect(view_->horizontalHeader(), &QHeaderView::customContextMenuRequested, this,
                     [this](const QPoint& p) { columnMenu_->popup(view_->horizontalHeader()->mapToGlobal(p)); });
    QObject::connect(view_->horizontalHeader(), &QHeaderView::sectionMoved, this, [this] { saveColumns(); });
    refresh();
}

DataSetTableWindow::~DataSetTableWindow() = default;

void DataSetTableWindow::refresh() {
    set_ = plot_.dataSet();
    const std::shared_ptr<const ValuesTable> table = set_ ? set_->table : nullptr;
    if (table.get() == model_->table()) return;
    QSignalBlocker block(filter_);
    filter_->clear();
    model_->setTable(table);
    const QString file = QFileInfo(plot_.dataSetFile()).fileName();
    setWindowTitle(file.isEmpty() ? text_table::kTitle : text_table::kTitle + QStringLiteral(" - ") + file);
    applyColumns();
    view_->horizontalHeader()->setSortIndicator(DataSetTableModel::ColRow, Qt::AscendingOrder);
    updateCount();
    selectionChanged();
}

void DataSetTableWindow::applyColumns() {
    QHeaderView* h = view_->horizontalHeader();
    const int n = model_->columnCount();
    std::vector<QString> keys;
    const QString stored = hooks_.readSetting ? hooks_.readSetting(key::TableColumns) : QString();
    if (!stored.isEmpty())
        for (const QString& k : stored.split(QLatin1Char('\t'), Qt::SkipEmptyParts)) keys.push_back(k);
    std::vector<int> wanted;
    for (const QString& k : keys)
        if (const int c = model_->columnOfKey(k); c >= 0) wanted.push_back(c);
    // A stored choice that names none of this file's columns gives way to the defaults.
    if (wanted.empty())
        for (const QString& k : defaultTableColumns(set_ ? set_->groupColumn : std::string()))
            if (const int c = model_->columnOfKey(k); c >= 0) wanted.push_back(c);
    QSignalBlocker block(h);
    for (int c = 0; c < n; ++c) h->setSectionHidden(c, true);
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        h->setSectionHidden(wanted[i], false);
        h->moveSection(h->visualIndex(wanted[i]), static_cast<int>(i));
    }
    h->resizeSection(DataSetTableModel::ColRow, fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + 12);
    h->resizeSection(DataSetTableModel::ColReason, fontMetrics().horizontalAdvance(QLatin1Char('x')) * 28);
    fillColumnMenu();
}

void DataSetTableWindow::fillColumnMenu() {
    columnMenu_->clear();
    for (int c = 0; c < model_->columnCount(); ++c) {
        QAction* a = columnMenu_->addAction(model_->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString()
                                                .replace(QLatin1Char('&'), QStringLiteral("&&")));
        a->setCheckable(true);
        a->setChecked(!view_->horizontalHeader()->isSectionHidden(c));
        QObject::connect(a, &QAction::toggled, this, [this, c](bool on) { showColumn(c, on); });
    }
}

std::vector<int> DataSetTableWindow::shownColumns() const {
    std::vector<int> out;
    const QHeaderView* h = view_->horizontalHeader();
    for (int v = 0; v < h->count(); ++v) {
        const int c = h->logicalIndex(v);
        if (!h->isSectionHidden(c)) out.push_back(c);
    }
    return out;
}

void DataSetTableWindow::showColumn(int column, bool shown) {
    QHeaderView* h = view_->horizontalHeader();
    if (column < 0 || column >= model_->columnCount()) return;
    h->setSectionHidden(column, !shown);
    if (shown && h->sectionSize(column) == 0) h->resizeSection(column, h->defaultSectionSize());
    const auto actions = columnMenu_->actions();
    if (column < actions.size()) {
        QSignalBlocker block(actions[column]);
        actions[column]->setChecked(shown);
    }
    saveColumns();
}

void DataSetTableWindow::saveColumns() const {
    if (!hooks_.writeSetting || !model_->table()) return;
    QStringList keys;
    for (int c : shownColumns()) keys << model_->columnKey(c);
    hooks_.writeSetting(key::TableColumns, keys.join(QLatin1Char('\t')));
}

void DataSetTableWindow::updateCount() {
    const std::size_t all = model_->table() ? model_->table()->size() : 0;
    count_->setText(text_table::kCount.arg(QLocale().toString(model_->rowCount()), QLocale().toString(qulonglong(all))));
}

std::vector<std::size_t> DataSetTableWindow::selectedRows() const {
    std::vector<std::size_t> rows;
    if (!model_->table()) return rows;
    for (const QItemSelectionRange& range : view_->selectionModel()->selection())
        for (int r = range.top(); r <= range.bottom(); ++r) rows.push_back(model_->tableRow(r));
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

void DataSetTableWindow::selectionChanged() {
    std::vector<TasXY> points;
    // Rings mark a few rows among the rest; a selection of most of a large set (Ctrl+A) would only cover the
    // diagram, so the rings stop at a number a screen can show.
    constexpr std::size_t kMaxRings = 20000;
    // The points on the diagram the layer shows.
    const Diagram* diagram = plot_.dataSet() ? plot_.dataSet()->diagram : nullptr;
    if (const ValuesTable* t = model_->table())
        for (std::size_t r : selectedRows()) {
            if (points.size() == kMaxRings) break;
            if (const auto p = tablePoint(*t, r, diagram)) points.push_back(*p);
        }
    for (TasLayout l : {TasLayout::LeBas, TasLayout::Cox})
        if (TasPlotWindow* w = plot_.window(l)) w->picture()->setHighlight(points);
    open_->setEnabled(view_->currentIndex().isValid());
}

void DataSetTableWindow::selectTableRow(std::size_t row) {
    if (!model_->table() || row >= model_->table()->size()) return;
    if (model_->modelRow(row) < 0) filter_->clear();
    const int r = model_->modelRow(row);
    if (r < 0) return;
    const QModelIndex at = model_->index(r, view_->horizontalHeader()->logicalIndex(0));
    view_->selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    view_->scrollTo(at);
}

std::optional<std::size_t> DataSetTableWindow::rowAtPicturePoint(const TasPicture& picture,
                                                                 const QPointF& widgetPoint) const {
    const ValuesTable* t = model_->table();
    if (!t) return std::nullopt;
    constexpr double kReach = 6;  // pixels on screen
    double best = kReach * kReach;
    std::optional<std::size_t> found;
    const LayerFrame frame = picture.layerFrame();
    const Diagram* diagram = picture.diagram();
    for (std::size_t r = 0; r < t->size(); ++r) {
        const auto p = tablePoint(*t, r, diagram);
        if (!p || !frame.inside(*p)) continue;
        const QPointF at = picture.toWidget(frame.toPicture(*p));
        const double dx = at.x() - widgetPoint.x(), dy = at.y() - widgetPoint.y();
        if (dx * dx + dy * dy < best) {
            best = dx * dx + dy * dy;
            found = r;
        }
    }
    return found;
}

std::vector<std::size_t> DataSetTableWindow::exportRows(bool selectionOnly) const {
    if (selectionOnly) return selectedRows();
    std::vector<std::size_t> rows(model_->table() ? model_->table()->size() : 0);
    std::iota(rows.begin(), rows.end(), std::size_t{0});
    return rows;
}

std::vector<bool> DataSetTableWindow::exportKeep(bool shownOnly) const {
    if (!shownOnly || !model_->table()) return {};
    std::vector<bool> keep(exportColumnCount(*model_->table()), false);
    for (int c : shownColumns())
        if (const int e = model_->exportColumn(c); e >= 0) keep[static_cast<std::size_t>(e)] = true;
    return keep;
}

QString DataSetTableWindow::exportCsv(const QString& fileName, bool selectionOnly, bool shownOnly) const {
    if (!model_->table()) return text_table::kNoTable;
    const std::vector<std::size_t> rows = exportRows(selectionOnly);
    const std::string csv = valuesCsv(*model_->table(), rows, exportKeep(shownOnly));
    return writeFileAtomically(fileName, QByteArray::fromRawData(csv.data(), static_cast<qsizetype>(csv.size())));
}

QString DataSetTableWindow::exportXlsx(const QString& fileName, bool selectionOnly, bool shownOnly) const {
    if (!model_->table()) return text_table::kNoTable;
    const std::vector<std::size_t> rows = exportRows(selectionOnly);
    return QString::fromStdString(writeValuesXlsx(QFile::encodeName(fileName).toStdString(), *model_->table(), rows,
                                                  exportKeep(shownOnly)));
}

bool DataSetTableWindow::selectionOnly() const { return selectionOnly_->isChecked(); }
bool DataSetTableWindow::shownColumnsOnly() const { return shownOnly_->isChecked(); }

void DataSetTableWindow::exportClick(bool xlsx) {
    if (!model_->table()) return;
    const QString filter = xlsx ? text_table::kXlsxFilter : text_table::kCsvFilter;
    const QString base = QFileInfo(plot_.dataSetFile()).completeBaseName();
    const QString suggested = QFileInfo(plot_.dataSetFile()).absolutePath() + QLatin1Char('/') +
                              (base.isEmpty() ? QStringLiteral("values") : base + QStringLiteral("-values")) +
                              (xlsx ? QStringLiteral(".xlsx") : QStringLiteral(".csv"));
    const QString file = hooks_.chooseExportFile
                             ? hooks_.chooseExportFile(this, filter, suggested)
                             : QFileDialog::getSaveFileName(this, xlsx ? text_table::kExportXlsx : text_table::kExportCsv,
                                                            suggested, filter);
    if (file.isEmpty()) return;
    const QString error = xlsx ? exportXlsx(file, selectionOnly(), shownColumnsOnly())
                               : exportCsv(file, selectionOnly(), shownColumnsOnly());
    if (error.isEmpty()) return;
    const QString text = text_table::kExportFailed + QStringLiteral("\r\n\r\n") + file + QStringLiteral("\r\n") + error;
    if (hooks_.tell)
        hooks_.tell(this, text);
    else
        QMessageBox::warning(this, text_table::kTitle, text);
}

QString DataSetTableWindow::selectionText() const {
    QString out;
    const std::vector<int> columns = shownColumns();
    QStringList cells;
    for (int c : columns) cells << model_->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    out += cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
    // In the order the table shows them.
    std::vector<int> rows;
    for (const QItemSelectionRange& range : view_->selectionModel()->selection())
        for (int r = range.top(); r <= range.bottom(); ++r) rows.push_back(r);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (int r : rows) {
        cells.clear();
        for (int c : columns) {
            QString t = model_->cellText(model_->tableRow(r), c);
            t.replace(QLatin1Char('\t'), QLatin1Char(' '));
            cells << t;
        }
        out += cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    return out;
}

void DataSetTableWindow::copySelection() const {
    if (view_->selectionModel()->hasSelection()) QApplication::clipboard()->setText(selectionText());
}

void DataSetTableWindow::openCurrentRow() {
    const QModelIndex at = view_->currentIndex();
    if (!at.isValid() || !model_->table() || !hooks_.openInMainWindow) return;
    // The shared table stays alive while the main window calculates, whatever the user loads meanwhile.
    const std::shared_ptr<const TasDataSet> keep = set_;
    hooks_.openInMainWindow(*model_->table(), model_->tableRow(at.row()));
}

void DataSetTableWindow::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        copySelection();
        return;
    }
    QWidget::keyPressEvent(event);
}

void DataSetTableWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (sized_) return;
    sized_ = true;
    // The kept size, else a size that shows the default columns; never more than the screen offers.
    QSize size(920, 560);
    if (hooks_.readSetting) {
        const QStringList wh = hooks_.readSetting(key::TableSize).split(QLatin1Char(','));
        bool okW = false, okH = false;
        if (wh.size() == 2) {
            const int w = wh[0].toInt(&okW), h = wh[1].toInt(&okH);
            if (okW && okH && w > 100 && h > 100) size = QSize(w, h);
        }
    }
    if (const QScreen* s = screen()) {
        const QRect room = s->availableGeometry();
        // Room for a window manager's frame around it.
        const QSize frame(16, 48);
        size = size.boundedTo(room.size() - frame);
        QPoint at(room.left() + (room.width() - size.width()) / 2, room.top() + (room.height() - size.height()) / 2);
        // Beside a diagram window, on its wider side, when a table of some width fits there.
        for (TasLayout l : {TasLayout::LeBas, TasLayout::Cox}) {
            const TasPlotWindow* d = plot_.window(l);
            if (!d || !d->isVisible()) continue;
            const QRect f = d->frameGeometry();
            const int right = room.right() - f.right() - frame.width(), left = f.left() - room.left() - frame.width();
            constexpr int kNarrowest = 480;
            if (std::max(right, left) >= kNarrowest) {
                size.setWidth(std::min(size.width(), std::max(right, left)));
                at = QPoint(right >= left ? f.right() + 1 : f.left() - size.width() - frame.width(), f.top());
                at.setY(std::clamp(at.y(), room.top(), room.bottom() - size.height() - frame.height()));
            }
            break;
        }
        resize(size);
        move(at);
    } else {
        resize(size);
    }
}

void DataSetTableWindow::closeEvent(QCloseEvent* event) {
    if (hooks_.writeSetting)
        hooks_.writeSetting(key::TableSize, QStringLiteral("%1,%2").arg(width()).arg(height()));
    saveColumns();
    QWidget::closeEvent(event);
}

}  // namespace velmora
