#include "preferences_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStorageInfo>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "dialog_support.h"
#include "dialog_texts.h"
#include "interaction.h"
#include "settings_store.h"

namespace velmora {

namespace {

constexpr int kDesignWidthTwips = 4260;
constexpr int kDesignHeightTwips = 4965;
constexpr int kFolderRole = Qt::UserRole;

// The deepest existing folder on the way from `path` up to the root, or empty text.
QString nearestExistingFolder(QString path) {
    while (!path.isEmpty()) {
        const QFileInfo info(path);
        if (info.isDir()) return QDir::cleanPath(info.absoluteFilePath());
        const QString parent = info.path();
        if (parent == path) break;
        path = parent;
    }
    return {};
}

bool isUnder(const QString& path, const QString& root) {
    if (root == QLatin1String("/")) return path.startsWith(QLatin1Char('/'));
    return path == root || path.startsWith(root + QLatin1Char('/'));
}

}  // namespace

PreferencesDialog::PreferencesDialog(SettingsStore& settings, QString& dataFolder, Interaction& ui,
                                     QWidget* parent)
    : QDialog(parent), settings_(settings), dataFolder_(dataFolder), ui_(ui) {
    setObjectName(QStringLiteral("frmPref"));
    setWindowTitle(text::PrefCaption);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // Designed in twips for an 8.25-point sans-serif face: at that size everything fits the designed size.
    QFont face(QStringLiteral("Liberation Sans"));
    face.setStyleHint(QFont::SansSerif);
    face.setPointSizeF(8.25);
    // Plain, whatever the owner shows: the main window's bold face would otherwise come with it and cut the
    // check boxes' captions short.
    face.setWeight(QFont::Normal);
    face.setItalic(false);
    setFont(face);

    auto* dataFrame = new QGroupBox(text::PrefDataFrame, this);
    drives_ = new QComboBox(dataFrame);
    drives_->setObjectName(QStringLiteral("Drive1"));
    folders_ = new QListWidget(dataFrame);
    folders_->setObjectName(QStringLiteral("Dir1"));
    folders_->installEventFilter(this);
    create_ = new QPushButton(text::PrefNewFolder, dataFrame);
    create_->setObjectName(QStringLiteral("cmdCreate"));
    create_->setToolTip(text::PrefNewFolderTip);
    update_ = new QCheckBox(text::PrefUpdate, dataFrame);
    update_->setObjectName(QStringLiteral("chkUp"));
    update_->setEnabled(false);

    auto* driveLabel = new QLabel(text::PrefDriveLabel, dataFrame);
    driveLabel->setBuddy(drives_);
    auto* folderLabel = new QLabel(text::PrefFolderLabel, dataFrame);
    folderLabel->setBuddy(folders_);
    auto* dataLayout = new QVBoxLayout(dataFrame);
    dataLayout->setContentsMargins(6, 4, 6, 6);
    dataLayout->setSpacing(4);
    // The drive list beside its caption leaves the folder list the height it needs.
    auto* driveRow = new QHBoxLayout;
    driveRow->addWidget(driveLabel);
    driveRow->addWidget(drives_, 1);
    dataLayout->addLayout(driveRow);
    dataLayout->addWidget(folderLabel);
    dataLayout->addWidget(folders_, 1);
    dataLayout->addWidget(create_, 0, Qt::AlignLeft);
    dataLayout->addWidget(update_);

    auto* printFrame = new QGroupBox(text::PrefPrintFrame, this);
    fastPrint_ = new QCheckBox(text::PrefFastPrint, printFrame);
    fastPrint_->setObjectName(QStringLiteral("chkFastPrint"));
    previewSize_ = new QLineEdit(printFrame);
    previewSize_->setObjectName(QStringLiteral("txtPrevSize"));
    previewSize_->setAlignment(Qt::AlignCenter);
    previewSize_->setFixedWidth(qRound(900.0 * logicalDpiX() / 1440));
    auto* sizeLabel = new QLabel(text::PrefPreviewSize, printFrame);
    sizeLabel->setBuddy(previewSize_);
    auto* printLayout = new QHBoxLayout(printFrame);
    printLayout->setContentsMargins(6, 4, 6, 6);
    printLayout->addWidget(fastPrint_);
    printLayout->addStretch();
    printLayout->addWidget(sizeLabel);
    printLayout->addWidget(previewSize_);

    auto* ok = new QPushButton(text::PrefOk, this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setToolTip(text::PrefOkTip);
    // Enter presses the focused button; elsewhere (the preview size, the check boxes) it presses OK.
    ok->setDefault(true);
    auto* cancel = new QPushButton(text::PrefCancel, this);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    cancel->setToolTip(text::PrefCancelTip);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(dataFrame, 1);
    layout->addWidget(printFrame);
    layout->addLayout(buttons);

    connect(drives_, &QComboBox::activated, this, &PreferencesDialog::driveChosen);
    // Moving into a folder rebuilds the list, so it waits until the list has finished with the activated
    // item.
    connect(folders_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        const QString path = item->data(kFolderRole).toString();
        QMetaObject::invokeMethod(
            this, [this, path] { setFolderPath(path); }, Qt::QueuedConnection);
    });
    connect(create_, &QPushButton::clicked, this, &PreferencesDialog::createFolder);
    connect(ok, &QPushButton::clicked, this, &PreferencesDialog::commit);
    connect(cancel, &QPushButton::clicked, this, &PreferencesDialog::reject);

    // The lists start on the program's folder; a stored data folder that no longer exists leaves them there
    // (on its drive, when that drive is still mounted).
    fillDrives();
    setFolderPath(QCoreApplication::applicationDirPath());
    if (!dataFolder_.isEmpty()) {
        const int drive = driveIndexFor(nearestExistingFolder(dataFolder_));
        if (drive >= 0 && drive != currentDrive_) driveChosen(drive);
        setFolderPath(dataFolder_);
    }

    previewSize_->setText(settings_.read(key::PrintPreviewSize, QStringLiteral("6060")));
    update_->setChecked(checkValueFromText(settings_.read(key::Update, QStringLiteral("0"))));
    fastPrint_->setChecked(checkValueFromText(settings_.read(key::FastPrint, QStringLiteral("1"))));

    // Every control in the dialog's own face: a class that carries a font of its own from the platform (check
    // boxes do, once the program has shown its other windows) would come out larger and be cut short.
    for (QWidget* w : findChildren<QWidget*>()) w->setFont(font());

    setFixedSize(qRound(kDesignWidthTwips * logicalDpiX() / 1440.0),
                 qRound(kDesignHeightTwips * logicalDpiY() / 1440.0));

    playIfAudible(ui_, "RestoreUp");
}

void PreferencesDialog::fillDrives() {
    // The "drives" of this desktop: the root and every mounted volume backed by a device, plus whatever
    // volume holds the program, the home folder or the stored data folder.
    QStringList roots{QStringLiteral("/")};
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (!volume.isValid() || !volume.isReady()) continue;
        if (!volume.device().startsWith("/dev/") || volume.fileSystemType() == "squashfs") continue;
        roots << volume.rootPath();
    }
    for (const QString& place :
         {QCoreApplication::applicationDirPath(), QDir::homePath(), nearestExistingFolder(dataFolder_)}) {
        if (place.isEmpty()) continue;
        const QStorageInfo volume(place);
        if (volume.isValid()) roots << volume.rootPath();
    }
    roots.removeDuplicates();
    roots.sort();
    for (const QString& root : roots) {
        const QString name = QStorageInfo(root).name();
        drives_->addItem(style()->standardIcon(QStyle::SP_DriveHDIcon),
                         name.isEmpty() ? root : QStringLiteral("%1  [%2]").arg(root, name), root);
    }
}

int PreferencesDialog::driveIndexFor(const QString& folder) const {
    int best = -1;
    qsizetype bestLength = -1;
    for (int i = 0; i < drives_->count(); ++i) {
        const QString root = drives_->itemData(i).toString();
        if (isUnder(folder, root) && root.size() > bestLength) {
            best = i;
            bestLength = root.size();
        }
    }
    return best;
}

bool PreferencesDialog::setFolderPath(const QString& path) {
    if (path.isEmpty()) return false;
    const QFileInfo info(path);
    if (!info.isDir()) return false;
    current_ = QDir::cleanPath(info.absoluteFilePath());
    const int drive = driveIndexFor(current_);
    if (drive >= 0) {
        currentDrive_ = drive;
        driveFolders_[drives_->itemData(drive).toString()] = current_;
        const QSignalBlocker block(drives_);
        drives_->setCurrentIndex(drive);
    }
    fillFolderList();
    return true;
}

void PreferencesDialog::driveChosen(int index) {
    if (index == currentDrive_ || index < 0) return;
    const QString root = drives_->itemData(index).toString();
    const QStorageInfo volume(root);
    // A drive that is not ready leaves the folder list where it was, without a word.
    const bool moved = volume.isValid() && volume.isReady() &&
                       (setFolderPath(driveFolders_.value(root, root)) || setFolderPath(root));
    if (!moved) {
        const QSignalBlocker block(drives_);
        drives_->setCurrentIndex(currentDrive_);
    }
}

void PreferencesDialog::fillFolderList() {
    folders_->clear();
    const QString root =
        currentDrive_ >= 0 ? drives_->itemData(currentDrive_).toString() : QStringLiteral("/");

    // Like a classic folder list: the open folders from the drive's root down to the current one, then the
    // folders inside the current one.
    QStringList chain;
    for (QString p = current_;;) {
        chain.prepend(p);
        if (p == root) break;
        const QString parent = QFileInfo(p).path();
        if (parent == p) break;
        p = parent;
    }
    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
    int depth = 0;
    for (const QString& p : chain) {
        const QString name = depth == 0 ? QDir::toNativeSeparators(p) : QFileInfo(p).fileName();
        auto* item = new QListWidgetItem(open, QString(depth * 2, QLatin1Char(' ')) + name, folders_);
        item->setData(kFolderRole, p);
        ++depth;
    }
    folders_->setCurrentRow(folders_->count() - 1);
    const QFileInfoList inside =
        QDir(current_).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& sub : inside) {
        auto* item =
            new QListWidgetItem(closed, QString(depth * 2, QLatin1Char(' ')) + sub.fileName(), folders_);
        item->setData(kFolderRole, QDir::cleanPath(sub.absoluteFilePath()));
    }
    folders_->setToolTip(QDir::toNativeSeparators(current_));
}

void PreferencesDialog::createFolder() {
    playIfAudible(ui_, "SystemQuestion");
    const QString where = QDir::toNativeSeparators(current_);
    const QString name =
        fromStd(ui_.inputBox(toStd(text::CreateFolderPrompt.arg(where)), toStd(text::CreateFolderTitle), {}));
    // Blanks alone are no name: like an empty answer, they end here.
    if (std::all_of(name.cbegin(), name.cend(), [](QChar c) { return c == QLatin1Char(' '); })) return;

    // The answer names one new folder inside the current one, nothing else: no path, no way up or out, and no
    // control character (a line feed, carriage return or tab makes a name nobody can type or read back).
    const bool control =
        std::any_of(name.cbegin(), name.cend(), [](QChar c) { return c.category() == QChar::Other_Control; });
    if (name == QLatin1String(".") || name == QLatin1String("..") || name.contains(QLatin1Char('/')) ||
        name.contains(QLatin1Char('\\')) || control) {
        ui_.tell(toStd(text::FolderNameInvalid.arg(name)), MsgIcon::Exclamation);
        return;
    }
    const QString path = QDir(current_).filePath(name);
    const QFileInfo existing(path);
    if (existing.exists() || existing.isSymLink()) {
        ui_.tell(toStd(text::FolderExists.arg(name, where)), MsgIcon::Exclamation);
        return;
    }
    std::error_code error;
    const std::filesystem::path target(QFile::encodeName(path).toStdString());
    if (!std::filesystem::create_directory(target, error)) {
        if (!error) error = std::make_error_code(std::errc::file_exists);
        ui_.tell(toStd(text::FolderNotCreated.arg(name, where, fromStd(error.message()))),
                 MsgIcon::Exclamation);
        return;
    }
    setFolderPath(path);
}

void PreferencesDialog::commit() {
    QString chosen = QDir::toNativeSeparators(current_);
    if (!chosen.endsWith(QDir::separator())) chosen += QDir::separator();
    if (chosen != dataFolder_) {
        dataFolder_ = chosen;
        settings_.write(key::DataPath, chosen);
    }
    settings_.writeInt(key::Update, update_->isChecked() ? 1 : 0);
    settings_.writeInt(key::FastPrint, fastPrint_->isChecked() ? 1 : 0);
    // Stored as typed; the print dialog reads it leniently.
    settings_.write(key::PrintPreviewSize, previewSize_->text());
    settings_.sync();
    accept();
}

void PreferencesDialog::done(int result) {
    playIfAudible(ui_, "RestoreDown");
    QDialog::done(result);
}

bool PreferencesDialog::eventFilter(QObject* watched, QEvent* event) {
    // Enter in the folder list opens the folder; it must not fall through to the dialog's buttons.
    if (watched == folders_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (QListWidgetItem* item = folders_->currentItem())
                setFolderPath(item->data(kFolderRole).toString());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace velmora
