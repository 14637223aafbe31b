#include "folder_helper.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QWidget>

#include "settings_store.h"

namespace velmora {

QString pathSeparator() {
    return QString(QDir::separator());
}

QString FolderHelper::specialFolder(int number) const {
    if (number != kDocumentsFolder) return {};
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (docs.isEmpty()) return {};
    return QDir::toNativeSeparators(docs) + pathSeparator();
}

bool FolderHelper::folderExists(const QString& /*drive*/, const QString& path) const {
    return !path.isEmpty() && QFileInfo(path).isDir();
}

bool FolderHelper::createFolder(const QString& path) const {
    // The documents folder of a fresh account may not exist yet (nothing on Linux creates ~/Documents), so
    // the parents are created along with the folder.
    return !path.isEmpty() && QDir().mkpath(path);
}

void FolderHelper::windowOperation(QWidget* window, bool onTop) const {
    if (!window) return;
    const bool visible = window->isVisible();
    window->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    // Changing a window flag hides a shown window; bring it back as it was.
    if (visible) window->show();
}

QString resolveDataFolder(const FolderHelper& folders, SettingsStore& settings,
                          const QString& programFolder) {
    const QString sep = pathSeparator();
    const QString programBase = programFolder + sep;
    QString documents = folders.specialFolder(FolderHelper::kDocumentsFolder);
    if (documents.isEmpty()) documents = programBase;

    QString dataFolder = settings.read(key::DataPath, QString());
    if (!folders.folderExists(QString(), dataFolder)) dataFolder.clear();
    if (!dataFolder.isEmpty()) return dataFolder;

    if (documents == programBase) {
        dataFolder = documents + QStringLiteral("Files") + sep;
    } else {
        const QString vokra = documents + QStringLiteral("Vokra") + sep;
        if (!folders.folderExists(QString(), vokra)) folders.createFolder(vokra);
        dataFolder = vokra + kAppName + sep;
    }
    if (!folders.folderExists(QString(), dataFolder)) folders.createFolder(dataFolder);
    settings.write(key::DataPath, dataFolder);
    return dataFolder;
}

}  // namespace velmora
