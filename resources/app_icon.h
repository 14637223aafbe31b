// The program's own icon, compiled into it at every size it was drawn for.
#pragma once

#include <QIcon>

namespace velmora {

// The application icon (window icons, the about box); set it with QApplication::setWindowIcon.
QIcon applicationIcon();

}  // namespace velmora
