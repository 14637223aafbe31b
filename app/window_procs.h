// Procedures every window of the program shares: focus selection, the help viewer, the printer test, closing
// all windows, the window image for printing, and the system-information tool.
#pragma once

#include <QImage>
#include <QString>

#include "interaction.h"

class QTextBrowser;
class QWidget;

namespace velmora {

// Selects the whole text of the focused text field (the focused widget of the application when none is
// given). Anything else is left alone.
void SelectAllText(QWidget* focused = nullptr);

// Help commands understood by ShowHelp.
inline constexpr int kHelpQuit = 2;
inline constexpr int kHelpContents = 3;

// The help document ShowHelp shows; the program sets it at start-up (a file path or a qrc: URL).
void setHelpFile(const QString& file);
QString helpFile();
// The built-in help document.
QString builtInHelpFile();

// kHelpContents opens (or raises) the help window on the document's contents; kHelpQuit closes it. Failures
// are reported through `ui`.
void ShowHelp(QWidget* window, int command, int data, Interaction& ui);
// The open help window, or null.
QTextBrowser* helpViewer();

// True when the system (CUPS) lists at least one local or network printer.
bool PrinterInstalled();

// Closes every top-level window of the program still open, except `except`.
void UnloadAllForms(QWidget* except = nullptr);

// Takes the image of `window` into its hidden picture label "picPrint" and onto the clipboard, and returns
// it. The image starts at the offsets x, y, which are first scaled in place by 15 / twips per pixel
// (unchanged at 96 dots per inch). A null image after a failure, which is reported through `ui`.
QImage ClipWindow(QWidget* window, int& x, int& y, Interaction& ui);

// There is no system-information tool to start on this platform; says so.
void ShowSystemInfo(Interaction& ui);

}  // namespace velmora
