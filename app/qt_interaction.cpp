#include "qt_interaction.h"

#include <QInputDialog>
#include <QMessageBox>

#include "sound.h"
#include "window_procs.h"

namespace velmora {

QString boxText(const std::string& text) {
    QString s = QString::fromStdString(text);
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

namespace {

QMessageBox::Icon boxIcon(MsgIcon icon) {
    switch (icon) {
        case MsgIcon::Information:
            return QMessageBox::Information;
        case MsgIcon::Exclamation:
            return QMessageBox::Warning;
        case MsgIcon::Critical:
            return QMessageBox::Critical;
        case MsgIcon::Question:
            return QMessageBox::Question;
        case MsgIcon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons boxButtons(MsgButtons buttons) {
    switch (buttons) {
        case MsgButtons::OkCancel:
            return QMessageBox::Ok | QMessageBox::Cancel;
        case MsgButtons::YesNo:
            return QMessageBox::Yes | QMessageBox::No;
        case MsgButtons::YesNoCancel:
            return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        case MsgButtons::Ok:
            break;
    }
    return QMessageBox::Ok;
}

}  // namespace

MsgResult QtInteraction::message(const std::string& text, MsgIcon icon, MsgButtons buttons,
                                 const std::string& caption) {
    if (beforeDialog) beforeDialog();
    QMessageBox box(boxIcon(icon), QString::fromStdString(caption), boxText(text), boxButtons(buttons),
                    parent_.data());
    switch (box.exec()) {
        case QMessageBox::Cancel:
            return MsgResult::Cancel;
        case QMessageBox::Yes:
            return MsgResult::Yes;
        case QMessageBox::No:
            return MsgResult::No;
        default:
            break;
    }
    return MsgResult::Ok;
}

std::string QtInteraction::inputBox(const std::string& prompt, const std::string& title,
                                    const std::string& defaultAnswer) {
    if (beforeDialog) beforeDialog();
    bool ok = false;
    const QString answer =
        QInputDialog::getText(parent_.data(), QString::fromStdString(title), boxText(prompt),
                              QLineEdit::Normal, QString::fromStdString(defaultAnswer), &ok);
    return ok ? answer.toStdString() : std::string();
}

int QtInteraction::waveOutputDevices() {
    return audioOutputDeviceCount();
}

void QtInteraction::playSound(const std::string& name) {
    playNamedSound(name);
}

bool QtInteraction::printerInstalled() {
    return PrinterInstalled();
}

}  // namespace velmora
