// The TAS windows' own texts, character for character as they appear.
#pragma once

#include <QString>

namespace velmora::tas_text {

inline const QString kCaptionLeBas = QStringLiteral("Total Alkali-Silica Classification (Le Bas, Le Maitre)");
inline const QString kCaptionCox = QStringLiteral("Total Alkali-Silica Classification (Cox et al)");
inline const QString kCoxBox = QStringLiteral("Cox et al plot");
inline const QString kClearPlot = QStringLiteral("Clear Plot");
inline const QString kColor = QStringLiteral("Color");
inline const QString kPrint = QStringLiteral("Print");
inline const QString kClose = QStringLiteral("Close");
inline const QString kDataSet = QStringLiteral("Data Set");
inline const QString kLoadDataSet = QStringLiteral("Load Data Set...");
inline const QString kClearDataSet = QStringLiteral("Clear Data Set");
inline const QString kDataSetFilter = QStringLiteral("Data sets (*.csv *.tsv *.txt);;All files (*)");
inline const QString kGroupBy = QStringLiteral("Group by");
inline const QString kGroupNone = QStringLiteral("none");
inline const QString kOtherColumns = QStringLiteral("Other Columns");
inline const QString kRowsLeftOut = QStringLiteral("Rows Left Out...");
inline const QString kRowsLeftOutTitle = QStringLiteral("Rows Left Out");
inline const QString kWholeDiagram = QStringLiteral("Whole Diagram");
inline const QString kDiagram = QStringLiteral("Diagram");
inline const QString kDiagramTas = QStringLiteral("Total Alkali-Silica");
inline const QString kZoomTip =
    QStringLiteral("Wheel or drag a rectangle to zoom; double-click or Esc shows the whole diagram");
inline const QString kSilicaAxis = QStringLiteral("SiO2 wt%");
inline const QString kAlkaliAxis = QStringLiteral("Na2O + K2O wt%");
inline const QString kColumnRow = QStringLiteral("Row");
inline const QString kColumnLine = QStringLiteral("Line");
inline const QString kColumnName = QStringLiteral("Name");
inline const QString kColumnReason = QStringLiteral("Reason");
inline const QString kCopy = QStringLiteral("Copy");
inline const QString kLeftOutMore = QStringLiteral("The first 10000 rows left out are listed; %1 more are not.");
inline constexpr const char* kShowLeftOut = "Show the whole list?";
inline constexpr const char* kDataSetError = "Data Set error: ";
inline const QString kDataSetProgressTitle = QStringLiteral("Load Data Set");
inline const QString kDataSetProgress = QStringLiteral("Reading %1\n%2 rows read");
inline const QString kDataSetCancel = QStringLiteral("Cancel");
inline const QString kDataSetBusy =
    QStringLiteral("Another data set is still being read: wait for it or cancel it, then load this one.");
inline constexpr const char* kDataSetEmpty = "This file is empty.";
inline constexpr const char* kDataSetNoRows = "This file has no rows of analyses under its header.";
inline constexpr const char* kDataSetNoPoint = "None of its rows gave a point: ";
inline const QString kSaveImage = QStringLiteral("Save Image...");
inline constexpr const char* kInputTitle = "Velmora";
inline constexpr const char* kClearPrompt1 = "Clear which result <1 to ";
inline constexpr const char* kClearPrompt2 = ">, 'All' for all results";
inline constexpr const char* kClearDefault = "All";
inline constexpr const char* kColorPrompt = "Specify range of points for color change <1-";
inline constexpr const char* kIncorrectValues = "Incorrect values entered";
inline constexpr const char* kPlotError = "cmdPlot error: ";
inline constexpr const char* kSaveImageError = "Save Image error: ";
inline const QString kAnalyses = QStringLiteral("Analyses: ");
inline const QString kSaveImageTitle = QStringLiteral("Save Image");
inline const QString kPngFilter = QStringLiteral("PNG image (*.png)");
inline const QString kSvgFilter = QStringLiteral("SVG image (*.svg)");
inline const QString kPdfFilter = QStringLiteral("PDF document (*.pdf)");

}  // namespace velmora::tas_text
