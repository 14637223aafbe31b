// Folder services of the main window: the user's documents folder, folder tests and creation, keeping a
// window on top, and the rule that picks the data folder at start-up.
#pragma once

#include <QString>

class QWidget;

namespace velmora {

class SettingsStore;

class FolderHelper {
public:
    static constexpr int kDocumentsFolder = 5;

    // The special folder's path ending with a separator, or empty when the system does not know it. Only the
    // documents folder is known.
    QString specialFolder(int number) const;
    // True when `path` names an existing folder; `drive` is accepted for the callers' sake and ignored.
    bool folderExists(const QString& drive, const QString& path) const;
    // Creates the folder (and any missing parent); true when it exists afterwards.
    bool createFolder(const QString& path) const;
    // Keeps `window` above the other windows while `onTop` holds.
    void windowOperation(QWidget* window, bool onTop) const;
};

// The platform's path separator as text.
QString pathSeparator();

// The folder results files are opened from and saved to by default, always ending with a separator: the
// stored "DataPath" when that folder still exists, otherwise Vokra/Velmora under the documents folder
// (created and stored), or "Files" beside the program when there is no documents folder.
QString resolveDataFolder(const FolderHelper& folders, SettingsStore& settings, const QString& programFolder);

}  // namespace velmora
