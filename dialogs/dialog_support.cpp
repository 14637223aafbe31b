#include "dialog_support.h"

#include "interaction.h"
#include "number_text.h"
#include "velmora_version.h"

#include <algorithm>
#include <cmath>

namespace velmora {

QPoint centredOver(const QRect& owner, const QSize& box, const QRect& screen) {
    int left = owner.left() + (owner.width() - box.width()) / 2;
    int top = owner.top() + (owner.height() - box.height()) / 2;
    left = std::min(left, screen.left() + screen.width() - box.width());
    top = std::min(top, screen.top() + screen.height() - box.height());
    left = std::max(left, screen.left());
    top = std::max(top, screen.top());
    return {left, top};
}

bool checkValueFromText(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    // A check box takes a whole value; the number rounds half to even on the way in.
    const double value = std::nearbyint(static_cast<double>(NumberFromText(std::string_view(utf8.constData(),
                                                                                           static_cast<size_t>(utf8.size())))));
    return value == 1.0 || value == 2.0;
}

void playIfAudible(Interaction& ui, const char* name) {
    if (ui.waveOutputDevices() > 0) ui.playSound(name);
}

QString versionText() {
    return QStringLiteral("%1.%2.%3")
        .arg(VELMORA_VERSION_MAJOR)
        .arg(VELMORA_VERSION_MINOR, 2, 10, QLatin1Char('0'))
        .arg(VELMORA_VERSION_PATCH, 4, 10, QLatin1Char('0'));
}

QString releaseText() {
    return QStringLiteral("%1.%2.%3").arg(VELMORA_VERSION_MAJOR).arg(VELMORA_VERSION_MINOR).arg(VELMORA_VERSION_PATCH);
}

QString buildText() { return QStringLiteral(VELMORA_VERSION); }

}  // namespace velmora
