// The captions and messages of the data-set table.
#pragma once

#include <QString>

namespace velmora::text_table {
// The diagram windows' way in.
inline const QString kShowTable = QStringLiteral("Show Table");
inline const QString kTable = QStringLiteral("Table");
// The table window.
inline const QString kTitle = QStringLiteral("Data Set Table");
inline const QString kFilterTip = QStringLiteral("Filter by name, status or group");
inline const QString kColumns = QStringLiteral("Columns");
inline const QString kExport = QStringLiteral("Export");
inline const QString kExportCsv = QStringLiteral("Export CSV...");
inline const QString kExportXlsx = QStringLiteral("Export Excel Workbook...");
inline const QString kSelectedOnly = QStringLiteral("Selected Rows Only");
inline const QString kShownOnly = QStringLiteral("Shown Columns Only");
inline const QString kOpen = QStringLiteral("Open in Main Window");
inline const QString kCount = QStringLiteral("%1 of %2 rows");
inline const QString kCsvFilter = QStringLiteral("Values CSV (*.csv)");
inline const QString kXlsxFilter = QStringLiteral("Excel workbook (*.xlsx)");
inline const QString kExportFailed = QStringLiteral("The table could not be exported.");
inline const QString kNoTable = QStringLiteral("No data set is loaded.");
}  // namespace velmora::text_table
