// The window manager's frame around a top-level window, as the X server has it.
#pragma once

#include <QMargins>
#include <QPoint>
#include <optional>

class QWidget;

namespace velmora {

struct WmFrame {
    QMargins margins;  // the frame's borders around the contents, in the widget's (device-independent) pixels
    QPoint contentsAt;  // where the contents stand on the screen, in the same pixels
};

// The frame a window manager that follows the EWMH (_NET_FRAME_EXTENTS) says it gave the window, and where
// the window's contents stand; nothing when the program is not on X11 or no manager has framed the window. Qt
// rereads a frame only when the server reports a move or resize, so a manager that frames a window where it
// stands (a late one, on a busy machine) leaves Qt with no frame at all: this asks the server itself.
std::optional<WmFrame> windowManagerFrame(const QWidget& window);

}  // namespace velmora
