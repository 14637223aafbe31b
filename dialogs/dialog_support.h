// Small helpers shared by the dialogs: placement, check values read from settings, sounds, version text.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <string>

namespace velmora {

class Interaction;

// Window geometry is designed in twips; the desktop runs at 96 dpi, 15 twips to the pixel.
constexpr int twipsToPixels(int twips) { return (twips + 7) / 15; }

// Top-left corner for a window of size `box` centred over `owner`, then kept on `screen`: moved back when it
// would pass the right or bottom edge, and never left of or above the screen (that wins when the window is
// larger than the screen, so that its title bar stays reachable).
QPoint centredOver(const QRect& owner, const QSize& box, const QRect& screen);

// The check value of a setting read leniently (NumberFromText, "True" gives 1): a value that rounds to 1 or 2
// sets the box, 0 clears it; anything else cannot be a check value and leaves the box clear.
bool checkValueFromText(const QString& text);

// Plays a named desktop sound only when the machine has an audio output device.
void playIfAudible(Interaction& ui, const char* name);

// The release as the about box shows it: major "." minor in two digits "." revision in four digits (1.00.0000).
QString versionText();
// The release as the notice shows it (1.0.0).
QString releaseText();
// The build's whole version, with the commit it was built from between releases (1.0.0+git20261218094512.79626d0),
// as --version gives it.
QString buildText();

inline std::string toStd(const QString& s) { return s.toStdString(); }
inline QString fromStd(const std::string& s) { return QString::fromStdString(s); }

}  // namespace velmora
