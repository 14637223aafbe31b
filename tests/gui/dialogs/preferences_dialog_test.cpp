// The preferences dialog driven headless: what it shows on opening, what OK and Cancel store, and the rules
// for "New Folder".
#include "preferences_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "../text_fit.h"
#include "fake_interaction.h"
#include "settings_store.h"

using velmora::PreferencesDialog;
using velmora::SettingsStore;
namespace key = velmora::key;

class PreferencesDialogTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> tmp_;
    std::unique_ptr<SettingsStore> store_;
    FakeInteraction ui_;
    QString dataDir_;  // an existing folder, without trailing separator

    QString iniPath() const { return tmp_->filePath("settings.ini"); }
    // What the INI file holds, read afresh (the dialog's store may still be buffering).
    QString stored(const QString& k) {
        store_->sync();
        return QSettings(iniPath(), QSettings::IniFormat).value("Velmora/" + k, "<absent>").toString();
    }
    template <typename T>
    static T* child(QDialog& d, const char* name) {
        T* w = d.findChild<T*>(name);
        if (!w) qFatal("no widget %s", name);
        return w;
    }

private slots:
    void init() {
        tmp_ = std::make_unique<QTemporaryDir>();
        QVERIFY(tmp_->isValid());
        dataDir_ = tmp_->filePath("Data");
        QVERIFY(QDir().mkpath(dataDir_ + "/Basalt"));
        store_ = std::make_unique<SettingsStore>(iniPath());
        ui_ = FakeInteraction{};
    }
    void cleanup() {
        QVERIFY2(ui_.unexpected.empty(), ui_.unexpected.empty() ? "" : ui_.unexpected.front().c_str());
        store_.reset();
        tmp_.reset();
    }

    void opensOnDataFolderWithStoredOptions() {
        store_->write(key::PrintPreviewSize, "7000");
        store_->write(key::Update, "1");
        store_->write(key::FastPrint, "0");
        QString dataFolder = dataDir_ + "/";
        PreferencesDialog dialog(*store_, dataFolder, ui_);

        QCOMPARE(dialog.folderPath(), dataDir_);
        auto* drives = child<QComboBox>(dialog, "Drive1");
        QCOMPARE(drives->currentData().toString(), QStorageInfo(dataDir_).rootPath());
        auto* folders = child<QListWidget>(dialog, "Dir1");
        QCOMPARE(folders->currentItem()->text().trimmed(), QString("Data"));
        QCOMPARE(folders->item(folders->count() - 1)->text().trimmed(), QString("Basalt"));
        QCOMPARE(child<QLineEdit>(dialog, "txtPrevSize")->text(), QString("7000"));
        QCOMPARE(child<QLineEdit>(dialog, "txtPrevSize")->alignment(), Qt::AlignCenter);
        QVERIFY(child<QCheckBox>(dialog, "chkUp")->isChecked());
        QVERIFY(!child<QCheckBox>(dialog, "chkUp")->isEnabled());
        QVERIFY(!child<QCheckBox>(dialog, "chkFastPrint")->isChecked());
        QCOMPARE(dialog.windowTitle(), QString("Preferences"));
    }

    void missingDataFolderLeavesListsOnProgramFolder() {
        QString dataFolder = tmp_->filePath("Gone/");
        PreferencesDialog dialog(*store_, dataFolder, ui_);
        QCOMPARE(dialog.folderPath(), QDir::cleanPath(QCoreApplication::applicationDirPath()));
        QCOMPARE(child<QLineEdit>(dialog, "txtPrevSize")->text(), QString("6060"));
        QVERIFY(!child<QCheckBox>(dialog, "chkUp")->isChecked());
        QVERIFY(child<QCheckBox>(dialog, "chkFastPrint")->isChecked());
    }

    // "FastPrint" is written as a flag by the print dialog and as 0/1 here; both read back.
    void fastPrintCheckValue_data() {
        QTest::addColumn<QString>("storedText");
        QTest::addColumn<bool>("checked");
        QTest::newRow("True from the print dialog") << "True" << true;
        QTest::newRow("False from the print dialog") << "False" << false;
        QTest::newRow("1") << "1" << true;
        QTest::newRow("0") << "0" << false;
        QTest::newRow("rounds to 0") << "0.4" << false;
        QTest::newRow("rounds to 2 (grey)") << "1.6" << true;
        QTest::newRow("not a check value") << "7" << false;
        QTest::newRow("garbage") << "abc" << false;
    }
    void fastPrintCheckValue() {
        QFETCH(QString, storedText);
        QFETCH(bool, checked);
        store_->write(key::FastPrint, storedText);
        QString dataFolder;
        PreferencesDialog dialog(*store_, dataFolder, ui_);
        QCOMPARE(child<QCheckBox>(dialog, "chkFastPrint")->isChecked(), checked);
    }

    void okStoresChosenFolderAndOptionsAsTyped() {
        QString dataFolder = dataDir_ + "/";
        PreferencesDialog dialog(*store_, dataFolder, ui_);
        QVERIFY(dialog.setFolderPath(dataDir_ + "/Basalt"));
        child<QCheckBox>(dialog, "chkFastPrint")->setChecked(false);
        auto* size = child<QLineEdit>(dialog, "txtPrevSize");
        size->clear();
        QTest::keyClicks(size, "abc");
        QTest::mouseClick(child<QPushButton>(dialog, "cmdOK"), Qt::LeftButton);

        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dataFolder, dataDir_ + "/Basalt/");
        QCOMPARE(stored(key::DataPath), dataDir_ + "/Basalt/");
        QCOMPARE(stored(key::PrintPreviewSize), QString("abc"));
        QCOMPARE(stored(key::FastPrint), QString("0"));
        QCOMPARE(stored(key::Update), QString("0"));
    }

    void okWithoutFolderChangeDoesNotStoreFolder() {
        store_->write(key::FastPrint, "True");
        QString dataFolder = dataDir_ + "/";
        PreferencesDialog dialog(*store_, dataFolder, ui_);
        QTest::mouseClick(child<QPushButton>(dialog, "cmdOK"), Qt::LeftButton);
        QCOMPARE(dataFolder, dataDir_ + "/");
        QCOMPARE(stored(key::DataPath), QString("<absent>"));
        QCOMPARE(stored(key::FastPrint), QString("1"));
        QCOMPARE(stored(key::PrintPreviewSize), QString("6060"));
    }

    void okOnRootStoresOneSeparator() {
        QString dataFolder;
        PreferencesDialog dialog(*store_, dataFolder, ui_);
        QVERIFY(dialog.setFolderPath("/"));
        QTest::mouseClick(child<QPushButton>(dialog, "cmdOK"), Qt::LeftButton);
        QCOMPARE(dataFolder, QString("/"));
        QCOMPARE(stored(key::DataPath), QString("/"));
    }

    void cancelStoresNothing_data() {
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("Cancel button") << false;
        QTest::newRow("Escape key") << true;
    }
    void cancelStoresNothing() {
        QFETCH(bool, byEscape);
        QString dataFolder = dataDir_ + "/";
        PreferencesDialog dialog(*store_, dataFolder, ui_);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(dialog.setFolderPath(dataDir_ + "/Basalt"));
        child<QCheckBox>(dialog, "chkFastPrint")->setChecked(false);
        child<QLineEdit>(dialog, "txtPrevSize")->setText("abc");
        if (byEscape)
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else
            QTest::mouseClick(child<QPushButton>(dialog, "cmdCancel"), Qt::LeftButton);

        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(dataFolder, dataDir_ + "/");
        for (const QString& k : {key::DataPath, key::FastPrint, key::PrintPreviewSize, key::Update})
            QCOMPARE(stored(k), QString("<absent>"));
    }

    void folderListOpensFoldersWithoutClosingDialog() {
        QString dataFolder = dataDir_ + "/";
        PreferencesDialog dialog(*store_, dataFolder, ui_);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* folders = child<QListWidget>(dialog, "Dir1");

        // Double-click on the subfolder opens it.
        QListWidgetItem* basalt = folders->item(folders->count() - 1);
        folders->scrollToItem(basalt);
        const QPoint at = folders->visualItemRect(basalt).center();
        // A real double-click starts with a click; QTest's double-click event alone does not press.
        QTest::mouseClick(folders->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(folders->viewport(), Qt::LeftButton, {}, at);
        QTRY_COMPARE(dialog.folderPath(), dataDir_ + "/Basalt");

        // Enter on a parent entry goes up, and does not press a button.
        folders->setFocus();
        folders->setCurrentRow(folders->count() - 2);
        QTest::keyClick(folders, Qt::Key_Return);
        QCOMPARE(dialog.folderPath(), dataDir_);
        QVERIFY(dialog.isVisible());
        QCOMPARE(stored(key::FastPrint), QString("<absent>"));
    }

    void newFolder_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("created");
        QTest::addColumn<QString>("messageStart");  // empty: no message box
        QTest::newRow("good name") << "Andesite 2" << true << "";
        QTest::newRow("cancelled") << "" << false << "";
        QTest::newRow("existing folder")
            << "Basalt" << false << "A folder or file named \"Basalt\" already exists";
        QTest::newRow("existing file") << "notes.txt" << false << "A folder or file named \"notes.txt\"";
        QTest::newRow("separator") << "x/y" << false << "\"x/y\" is not a folder name.";
        QTest::newRow("absolute path") << "/evil" << false << "\"/evil\" is not a folder name.";
        QTest::newRow("backslash") << "x\\y" << false << "\"x\\y\" is not a folder name.";
        QTest::newRow("parent") << ".." << false << "\"..\" is not a folder name.";
        QTest::newRow("up and out") << "../Out" << false << "\"../Out\" is not a folder name.";
        QTest::newRow("dot") << "." << false << "\".\" is not a folder name.";
        QTest::newRow("too long") << QString(300, 'n') << false << "The folder \"nnn";
        QTest::newRow("only blanks") << "   " << false << "";
        QTest::newRow("line feed") << "a\nb" << false << "\"a\nb\" is not a folder name.";
        QTest::newRow("carriage return") << "a\rb" << false << "\"a\rb\" is not a folder name.";
        QTest::newRow("tab") << "a\tb" << false << "\"a\tb\" is not a folder name.";
        QTest::newRow("only a tab") << "\t" << false << "\"\t\" is not a folder name.";
        QTest::newRow("trailing line feed") << "Basalt 3\n"
                                            << false << "\"Basalt 3\n\" is not a folder name.";
        QTest::newRow("escape") << "a\x1b[1m" << false << "\"a\x1b[1m\" is not a folder name.";
    }
    void newFolder() {
        QFETCH(QString, answer);
        QFETCH(bool, created);
        QFETCH(QString, messageStart);
        QFile file(dataDir_ + "/notes.txt");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const QStringList before = QDir(tmp_->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        const QStringList inside =
            QDir(dataDir_).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);

        QString dataFolder = dataDir_ + "/";
        PreferencesDialog dialog(*store_, dataFolder, ui_);
        ui_.inputAnswers.push_back(answer.toStdString());
        QTest::mouseClick(child<QPushButton>(dialog, "cmdCreate"), Qt::LeftButton);

        QVERIFY(!ui_.shown.empty());
        const auto& prompt = ui_.shown.front();
        QVERIFY(prompt.inputBox);
        QCOMPARE(QString::fromStdString(prompt.caption), QString("Create Folder"));
        QCOMPARE(QString::fromStdString(prompt.text),
                 "Type the name of the new folder to create in <" + dataDir_ + ">:");

        const QString target = dataDir_ + "/" + answer;
        if (created) {
            QVERIFY(QFileInfo(target).isDir());
            QCOMPARE(dialog.folderPath(), target);
            QCOMPARE(ui_.shown.size(), size_t(1));
        } else {
            QCOMPARE(dialog.folderPath(), dataDir_);
            QCOMPARE(QDir(tmp_->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
            QCOMPARE(QDir(dataDir_).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                     inside);
            QVERIFY(!QFileInfo::exists(tmp_->filePath("Out")));
            QVERIFY(!QFileInfo::exists(dataDir_ + "/x"));
            if (messageStart.isEmpty()) {
                QCOMPARE(ui_.shown.size(), size_t(1));
            } else {
                QCOMPARE(ui_.shown.size(), size_t(2));
                const auto& box = ui_.shown.back();
                QCOMPARE(box.caption, std::string("Vokra Velmora"));
                QCOMPARE(box.icon, velmora::MsgIcon::Exclamation);
                QVERIFY2(QString::fromStdString(box.text).startsWith(messageStart), box.text.c_str());
            }
        }
        // The dialog goes on: OK still stores the folder the list is on.
        QTest::mouseClick(child<QPushButton>(dialog, "cmdOK"), Qt::LeftButton);
        QCOMPARE(dataFolder, dialog.folderPath() + "/");
    }

    // The dialog is its designed 4260 x 4965 twips (284 x 331 pixels at 96 dpi), and everything in it fits:
    // every caption and field text whole, no control below its smallest size or outside the dialog, also with
    // a long folder path and the widest preview size a user may type.
    void fitsItsDesignedSize_data() {
        QTest::addColumn<QString>("preview");
        QTest::addColumn<bool>("deep");
        QTest::newRow("defaults") << "6060" << false;
        QTest::newRow("deep folder, wide preview size") << "99999" << true;
    }
    void fitsItsDesignedSize() {
        QFETCH(QString, preview);
        QFETCH(bool, deep);
        store_->write(velmora::key::PrintPreviewSize, preview);
        store_->write(velmora::key::Update, "1");
        QString folder = dataDir_;
        if (deep) {
            folder += "/A folder with a long name inside another one/and one more level of folders";
            QVERIFY(QDir().mkpath(folder));
        }
        QString dataFolder = folder + "/";
        PreferencesDialog dialog(*store_, dataFolder, ui_);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.size(), QSize(qRound(4260.0 * dialog.logicalDpiX() / 1440),
                                      qRound(4965.0 * dialog.logicalDpiY() / 1440)));
        QVERIFY(dialog.layout()->minimumSize().width() <= dialog.width());
        QVERIFY(dialog.layout()->minimumSize().height() <= dialog.height());
        for (QWidget* w : dialog.findChildren<QWidget*>()) {
            if (!w->isVisibleTo(&dialog) || w->isWindow() || w->parentWidget() != &dialog) continue;
            QVERIFY2(dialog.rect().contains(w->geometry()), qPrintable(w->objectName()));
        }
        const QStringList problems = textfit::problems(&dialog);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join("\n")));
        for (const char* name :
             {"cmdCreate", "chkUp", "chkFastPrint", "txtPrevSize", "cmdOK", "cmdCancel", "Dir1"}) {
            auto* c = dialog.findChild<QWidget*>(name);
            QVERIFY2(c && c->isVisible() && c->width() > 0 && c->height() > 0, name);
            // Nothing lies over it.
            const QRect r(c->mapTo(&dialog, QPoint(0, 0)), c->size());
            for (const char* other :
                 {"cmdCreate", "chkUp", "chkFastPrint", "txtPrevSize", "cmdOK", "cmdCancel", "Dir1"}) {
                if (qstrcmp(name, other) == 0) continue;
                auto* o = dialog.findChild<QWidget*>(other);
                QVERIFY2(!r.intersects(QRect(o->mapTo(&dialog, QPoint(0, 0)), o->size())),
                         qPrintable(QString("%1 over %2").arg(name, other)));
            }
        }
        const QString shots = qEnvironmentVariable("VELMORA_FIT_SHOTS");
        if (!shots.isEmpty()) {
            QDir().mkpath(shots);
            dialog.grab().save(
                QDir(shots).filePath(QString("preferences-%1.png").arg(deep ? "deep" : "defaults")));
        }
    }

    // Enter on the focused "New Folder" asks for the name (it used to press OK and close the dialog); in the
    // preview size it still presses OK.
    void enterPressesTheFocusedButton() {
        QString dataFolder = dataDir_ + "/";
        PreferencesDialog dialog(*store_, dataFolder, ui_);
        dialog.show();
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        auto* create = child<QPushButton>(dialog, "cmdCreate");
        create->setFocus(Qt::TabFocusReason);
        ui_.inputAnswers.push_back("");
        QTest::keyClick(create, Qt::Key_Return);
        QCOMPARE(ui_.shown.size(), size_t(1));
        QVERIFY(ui_.shown.front().inputBox);
        QVERIFY(dialog.isVisible());
        auto* preview = child<QLineEdit>(dialog, "txtPrevSize");
        preview->setFocus(Qt::TabFocusReason);
        QTest::keyClick(preview, Qt::Key_Return);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    void soundsOnlyWithOutputDevice_data() {
        QTest::addColumn<int>("devices");
        QTest::addColumn<QStringList>("sounds");
        QTest::newRow("no device") << 0 << QStringList{};
        QTest::newRow("one device") << 1 << QStringList{"RestoreUp", "SystemQuestion", "RestoreDown"};
    }
    void soundsOnlyWithOutputDevice() {
        QFETCH(int, devices);
        QFETCH(QStringList, sounds);
        ui_.devices = devices;
        ui_.inputAnswers.push_back("");
        QString dataFolder;
        {
            PreferencesDialog dialog(*store_, dataFolder, ui_);
            QTest::mouseClick(child<QPushButton>(dialog, "cmdCreate"), Qt::LeftButton);
            QTest::mouseClick(child<QPushButton>(dialog, "cmdCancel"), Qt::LeftButton);
        }
        QStringList played;
        for (const auto& s : ui_.sounds) played << QString::fromStdString(s);
        QCOMPARE(played, sounds);
    }
};

QTEST_MAIN(PreferencesDialogTest)
#include "preferences_dialog_test.moc"
