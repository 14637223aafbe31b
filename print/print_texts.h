// The print dialog's own texts, character for character as they appear.
#pragma once

#include <QString>

namespace velmora::print_text {

// Holds the wording of the print dialog as shared constants, each a single object for all files
// that include it, with the spaces needed for joining kept inside the texts themselves.
inline const QString kTitleSuffix = QStringLiteral(" Print");
// The leading space is part of the text, so it can be appended to a name without a separator.
inline const QString kDocumentSuffix = QStringLiteral(" Page");
// Ends in a space so that a printer or file name can follow directly.
inline const QString kPrintTo = QStringLiteral("Print to: ");
inline const QString kPrintPlot = QStringLiteral("Print Plot");
inline const QString kPrintPlotTip = QStringLiteral("Precise print of the graph or plot");
inline const QString kPrintWindow = QStringLiteral("Print Window");
inline const QString kPrintWindowTip = QStringLiteral("Quick print of application window: Preview unavailabe");
inline const QString kPortrait = QStringLiteral("Portrait");
inline const QString kLandscape = QStringLiteral("Landscape");
inline const QString kOrientationTip = QStringLiteral("Select orientation");
inline const QString kScaleFrame = QStringLiteral("Scale (%)");
inline const QString kScaleTip = QStringLiteral("Adjust the printed size");
inline const QString kFitToPage = QStringLiteral("Fit to Page");
inline const QString kMarginsFrame = QStringLiteral("Margins (in.)");
inline const QString kMarginsTip = QStringLiteral("Adjust the page margins");
inline const QString kTop = QStringLiteral("Top:");
inline const QString kLeft = QStringLiteral("Left:");
inline const QString kCenterOnPage = QStringLiteral("Center on Page");
inline const QString kPrintSetup = QStringLiteral("Print Setup");
inline const QString kPrintSetupTip = QStringLiteral("Select the printer to use");
inline const QString kPrintTip = QStringLiteral("Start printing");
inline const QString kDone = QStringLiteral("Done");
inline const QString kDoneTip = QStringLiteral("Close this window");
inline const QString kPreview = QStringLiteral("Preview");
inline const QString kDragCorner = QStringLiteral("(Drag corner to resize)");
inline const QString kPrintToFileTitle = QStringLiteral("Print To File");
// Qt's file dialog takes the pattern in parentheses as the filter, so changing it changes which
// files are listed, not just the label.
inline const QString kPdfFilter = QStringLiteral("PDF Files (*.pdf)");
inline const QString kPrnFilter = QStringLiteral("Printer Files (*.prn)");
// These two are C strings, unlike the QString texts above, and end in a colon and a space so that
// the reason can follow.
inline constexpr const char* kPrintingError = "Printing error: ";
inline constexpr const char* kPrintSetupError = "Print setup error: ";

}  // namespace velmora::print_text
