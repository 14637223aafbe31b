#include "window_procs.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPrinterInfo>
#include <QScreen>
#include <QTextBrowser>
#include <QUrl>
#include <cmath>

#include "main_window_texts.h"

namespace velmora {

namespace {

QString& helpFileName() {
    static QString name;
    return name;
}

QPointer<QTextBrowser>& viewer() {
    static QPointer<QTextBrowser> v;
    return v;
}

QUrl helpUrl(const QString& file) {
    if (file.startsWith(QLatin1String("qrc:"))) return QUrl(file);
    return QUrl::fromLocalFile(file);
}

bool helpExists(const QString& file) {
    return QFile::exists(file.startsWith(QLatin1String("qrc:")) ? file.mid(3) : file);
}

void report(Interaction& ui, const QString& text, MsgIcon icon) {
    ui.message(text.toStdString(), icon, MsgButtons::Ok, kAppTitle);
}

}  // namespace

void SelectAllText(QWidget* focused) {
    if (!focused) focused = QApplication::focusWidget();
    if (auto* field = qobject_cast<QLineEdit*>(focused)) field->selectAll();
}

void setHelpFile(const QString& file) {
    helpFileName() = file;
}
QString helpFile() {
    return helpFileName();
}
QString builtInHelpFile() {
    return QStringLiteral("qrc:/help/velmora.html");
}

namespace {
// The room a window manager's frame takes around a window, at most, before the window is shown and its frame
// known: borders and a title bar.
constexpr int kFrameAllowance = 16;
constexpr int kTitleAllowance = 48;
}  // namespace

void ShowHelp(QWidget* window, int command, int /*data*/, Interaction& ui) {
    if (command == kHelpQuit) {
        if (viewer()) viewer()->close();
        return;
    }
    const QString file = helpFile();
    if (file.isEmpty()) {
        report(ui, text::NoHelp, MsgIcon::Information);
        return;
    }
    if (command != kHelpContents) return;
    if (!helpExists(file)) {
        report(ui, QStringLiteral("Cannot open the help file \"%1\".").arg(file), MsgIcon::None);
        return;
    }
    // The help window stands on its own (no parent), so that it stays open beside the main window and is
    // closed by the quit command at shut-down.
    if (!viewer()) {
        auto* browser = new QTextBrowser;
        browser->setAttribute(Qt::WA_DeleteOnClose);
        browser->setObjectName(QStringLiteral("helpViewer"));
        browser->setOpenExternalLinks(true);
        browser->setWindowTitle(text::HelpWindowTitle);
        QFont font = browser->font();
        font.setBold(false);
        browser->setFont(font);
        // Within the free area of the screen that shows the window asking (a 768-pixel screen at 150 % has
        // room for 512 pixels), a title bar's and border's room kept free, and centred on it.
        QSize size(660, 720);
        const QScreen* screen = window && window->screen() ? window->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            const QRect free = screen->availableGeometry();
            size = size.boundedTo(free.size() - QSize(kFrameAllowance, kTitleAllowance)).expandedTo(QSize(200, 150));
            browser->resize(size);
            browser->move(free.left() + (free.width() - size.width() - kFrameAllowance) / 2,
                          free.top() + (free.height() - size.height() - kTitleAllowance) / 2);
        } else {
            browser->resize(size);
        }
        viewer() = browser;
    }
    viewer()->setSource(helpUrl(file));
    viewer()->home();
    viewer()->show();
    viewer()->raise();
    viewer()->activateWindow();
}

QTextBrowser* helpViewer() {
    return viewer().data();
}

bool PrinterInstalled() {
    return !QPrinterInfo::availablePrinters().isEmpty();
}

void UnloadAllForms(QWidget* except) {
    // Copy first: closing a window may delete it and change the list.
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != except && w->isVisible()) windows.append(w);
    for (const QPointer<QWidget>& w : windows)
        if (w) w->close();
}

QImage ClipWindow(QWidget* window, int& x, int& y, Interaction& ui) {
    auto fail = [&](const QString& why) {
        report(ui, text::ClipWindowError + QLatin1Char('\n') + why, MsgIcon::Exclamation);
        return QImage();
    };
    if (!window) return fail(QStringLiteral("No window to capture."));
    // 15 twips are one pixel at 96 dots per inch, so the offsets are scaled to this screen. Rounded to even,
    // as the conversion to a 32-bit integer does.
    const double twipsPerPixelX = 1440.0 / window->logicalDpiX();
    const double twipsPerPixelY = 1440.0 / window->logicalDpiY();
    x = static_cast<int>(std::nearbyint(x * 15.0 / twipsPerPixelX));
    y = static_cast<int>(std::nearbyint(y * 15.0 / twipsPerPixelY));

    auto* picture = window->findChild<QLabel*>(QStringLiteral("picPrint"));
    if (!picture) return fail(QStringLiteral("The window has no picture box."));
    picture->clear();
    // picPrint is hidden, so it never shows in its own picture.
    const QPixmap shot = window->grab(QRect(QPoint(x, y), window->size()));
    if (shot.isNull()) return fail(QStringLiteral("The window image could not be taken."));
    picture->setPixmap(shot);
    picture->resize(shot.size());
    const QImage image = shot.toImage();
    if (QClipboard* clipboard = QGuiApplication::clipboard()) {
        clipboard->clear();
        clipboard->setImage(image);
    }
    return image;
}

void ShowSystemInfo(Interaction& ui) {
    report(ui, text::NoSystemInfo, MsgIcon::None);
}

}  // namespace velmora
