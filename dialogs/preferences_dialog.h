// The preferences dialog: the data folder (chosen with a drive list and a folder list, or made with "New
// Folder") and the two print options. Run it modally; OK stores what it shows, Cancel stores nothing.
#pragma once

#include <QDialog>
#include <QHash>
#include <QString>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace velmora {

class Interaction;
class SettingsStore;

class PreferencesDialog : public QDialog {
    Q_OBJECT
public:
    // Reads "PrintPreviewSize", "Update" and "FastPrint" from `settings` and shows `dataFolder` (when it
    // exists). OK assigns the chosen folder, with a trailing separator, to `dataFolder` when it differs and
    // stores it as "DataPath", and stores the three options. Sounds and message boxes go through `ui`.
    PreferencesDialog(SettingsStore& settings, QString& dataFolder, Interaction& ui, QWidget* parent = nullptr);

    // The folder the folder list is in, without a trailing separator (except for the root "/").
    QString folderPath() const { return current_; }
    // Moves the drive and folder lists to an existing folder; false (lists unchanged) otherwise.
    bool setFolderPath(const QString& path);

    // Plays the closing sound on every way out.
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillDrives();
    int driveIndexFor(const QString& folder) const;
    void driveChosen(int index);
    void fillFolderList();
    void createFolder();
    void commit();

    SettingsStore& settings_;
    QString& dataFolder_;
    Interaction& ui_;

    QComboBox* drives_ = nullptr;
    QListWidget* folders_ = nullptr;
    QPushButton* create_ = nullptr;
    QCheckBox* update_ = nullptr;
    QCheckBox* fastPrint_ = nullptr;
    QLineEdit* previewSize_ = nullptr;

    QString current_;
    int currentDrive_ = -1;
    // Each drive remembers the folder last shown on it, so that coming back to a drive returns there.
    QHash<QString, QString> driveFolders_;
};

}  // namespace velmora
