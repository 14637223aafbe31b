// The about box as splash and as modal box, the software notice, their placement, and the sound layer.
#include "about_box.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

#include "app_icon.h"
#include "dialog_support.h"
#include "fake_interaction.h"
#include "settings_store.h"
#include "software_notice.h"
#include "sound.h"
#include "velmora_version.h"

using velmora::AboutBox;
using velmora::AboutHooks;
using velmora::SettingsStore;
namespace key = velmora::key;

namespace {
const QDate kToday(2026, 3, 15);
}

class AboutBoxTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> tmp_;
    std::unique_ptr<SettingsStore> store_;
    FakeInteraction ui_;
    QList<QUrl> opened_;
    bool browserWorks_ = true;

    AboutHooks hooks() {
        AboutHooks h;
        h.today = [] { return kToday; };
        h.openUrl = [this](const QUrl& url) {
            opened_ << url;
            return browserWorks_;
        };
        h.updateWaitMs = 0;
        return h;
    }
    QString stored(const QString& k) {
        store_->sync();
        return QSettings(tmp_->filePath("settings.ini"), QSettings::IniFormat)
            .value("Velmora/" + k, "<absent>")
            .toString();
    }
    QStringList sounds() const {
        QStringList out;
        for (const auto& s : ui_.sounds) out << QString::fromStdString(s);
        return out;
    }
    // Steps the splash's timer until it has finished, and lets its deferred deletion run.
    static void finishSplash(QPointer<AboutBox>& box) {
        for (int i = 0; box && i < 100; ++i) {
            box->timerTick();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    static void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(2, 2)); }

private slots:
    void init() {
        tmp_ = std::make_unique<QTemporaryDir>();
        store_ = std::make_unique<SettingsStore>(tmp_->filePath("settings.ini"));
        ui_ = FakeInteraction{};
        opened_.clear();
        browserWorks_ = true;
    }
    void cleanup() {
        QVERIFY2(ui_.unexpected.empty(), ui_.unexpected.empty() ? "" : ui_.unexpected.front().c_str());
        store_.reset();
        tmp_.reset();
    }

    void placementCentresThenClamps_data() {
        QTest::addColumn<QRect>("owner");
        QTest::addColumn<QSize>("box");
        QTest::addColumn<QPoint>("expected");
        const QSize box(400, 300);
        QTest::newRow("centred") << QRect(100, 100, 800, 600) << box << QPoint(300, 250);
        QTest::newRow("past the right edge") << QRect(1700, 100, 200, 600) << box << QPoint(1520, 250);
        QTest::newRow("past the bottom edge") << QRect(100, 1000, 800, 200) << box << QPoint(300, 900);
        QTest::newRow("off the left and top") << QRect(-300, -200, 200, 100) << box << QPoint(0, 0);
        QTest::newRow("larger than the screen keeps the corner on it")
            << QRect(0, 0, 800, 600) << QSize(2500, 1500) << QPoint(0, 0);
    }
    void placementCentresThenClamps() {
        QFETCH(QRect, owner);
        QFETCH(QSize, box);
        QFETCH(QPoint, expected);
        QCOMPARE(velmora::centredOver(owner, box, QRect(0, 0, 1920, 1200)), expected);
    }

    void splashIsShortAndClosesAfterElevenTicks() {
        QPointer<AboutBox> box = AboutBox::showSplash(*store_, ui_, nullptr, hooks());
        QVERIFY(box->isVisible());
        QCOMPARE(box->mode(), AboutBox::Mode::Splash);
        // Kept above the main window, which maps a moment later (the desktop test watches the stacking).
        QVERIFY(box->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(box->height() < velmora::twipsToPixels(4000));
        QVERIFY(!box->findChild<QWidget*>("fullPart")->isVisible());
        auto* timer = box->findChild<QTimer*>("Timer1");
        QVERIFY(timer && timer->isActive());
        QCOMPARE(timer->interval(), 100);
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const QRect frame = box->frameGeometry();
        QCOMPARE(frame.x(), (screen.width() - frame.width()) / 2);
        QCOMPARE(frame.y(), (screen.height() - frame.height()) / 8);

        for (int tick = 1; tick <= AboutBox::kSplashTicks; ++tick) box->timerTick();
        QVERIFY(box->isVisible());
        box->timerTick();
        QVERIFY(!box->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(box.isNull());
        QVERIFY(ui_.shown.empty());
        QVERIFY(ui_.sounds.empty());
        // The reminder is off, so the date of the last look moves on.
        QCOMPARE(stored(key::UpdateDate), QString("2026-03-15"));
        QCOMPARE(stored(key::Update), QString("0"));
    }

    void splashClosesByItsOwnTimer() {
        QPointer<AboutBox> box = AboutBox::showSplash(*store_, ui_, nullptr, hooks());
        QTRY_VERIFY_WITH_TIMEOUT(box.isNull(), 30000);
    }

    void clickOnSplashClosesIt_data() {
        QTest::addColumn<QString>("target");
        for (const char* name : {"frmAbout", "Picture1", "lblTitle", "lblVersion", "lblDescription", "Label2",
                                 "Label3", "Image1"})
            QTest::newRow(name) << name;
    }
    void clickOnSplashClosesIt() {
        QFETCH(QString, target);
        QPointer<AboutBox> box = AboutBox::showSplash(*store_, ui_, nullptr, hooks());
        QWidget* w = target == "frmAbout" ? box.data() : box->findChild<QWidget*>(target);
        QVERIFY(w);
        click(w);
        QVERIFY(!box->isVisible());
        box->timerTick();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(box.isNull());
        QVERIFY(opened_.isEmpty());
    }

    // The reminder asks after more than 30 whole days, and only when "Update" is exactly "1".
    void updateReminder_data() {
        QTest::addColumn<QString>("update");
        QTest::addColumn<QString>("lastLook");  // "<absent>" for no key
        QTest::addColumn<bool>("asks");
        QTest::addColumn<QString>("storedAfter");
        QTest::newRow("31 days") << "1"
                                 << "2026-02-12" << true << "2026-02-12";
        QTest::newRow("30 days") << "1"
                                 << "2026-02-13" << false << "2026-02-13";
        QTest::newRow("a year") << "1"
                                << "2025-03-15" << true << "2025-03-15";
        QTest::newRow("never looked") << "1"
                                      << "<absent>" << false << "2026-03-15";
        QTest::newRow("empty date") << "1"
                                    << "" << false << "";
        QTest::newRow("unreadable date") << "1"
                                         << "someday" << false << "someday";
        QTest::newRow("reminder off") << "0"
                                      << "2025-03-15" << false << "2026-03-15";
        QTest::newRow("no setting") << "<absent>"
                                    << "2025-03-15" << false << "2026-03-15";
    }
    void updateReminder() {
        QFETCH(QString, update);
        QFETCH(QString, lastLook);
        QFETCH(bool, asks);
        QFETCH(QString, storedAfter);
        if (update != "<absent>") store_->write(key::Update, update);
        if (lastLook != "<absent>") store_->write(key::UpdateDate, lastLook);
        ui_.answers.push_back(velmora::MsgResult::No);

        QPointer<AboutBox> box = AboutBox::showSplash(*store_, ui_, nullptr, hooks());
        finishSplash(box);
        QVERIFY(box.isNull());
        if (asks) {
            QCOMPARE(ui_.shown.size(), size_t(1));
            QCOMPARE(ui_.shown[0].text, std::string("Its been over 30 days since you last checked for an "
                                                    "update.\nDo you wish to do it now?"));
            QCOMPARE(ui_.shown[0].icon, velmora::MsgIcon::Question);
            QCOMPARE(ui_.shown[0].buttons, velmora::MsgButtons::YesNo);
            QCOMPARE(ui_.shown[0].caption, std::string("Vokra Velmora"));
        } else {
            QVERIFY(ui_.shown.empty());
            ui_.answers.clear();
        }
        QCOMPARE(stored(key::UpdateDate), storedAfter);
        QVERIFY(opened_.isEmpty());
    }

    void yesToReminderOpensReleasePage_data() {
        QTest::addColumn<bool>("browserWorks");
        QTest::addColumn<QString>("told");
        QTest::newRow("browser") << true << "Your Version: 1.00.0000";
        QTest::newRow("no browser") << false << "Internet browser program not available";
    }
    void yesToReminderOpensReleasePage() {
        QFETCH(bool, browserWorks);
        QFETCH(QString, told);
        browserWorks_ = browserWorks;
        store_->write(key::Update, "1");
        store_->write(key::UpdateDate, "2025-12-01");
        ui_.answers.push_back(velmora::MsgResult::Yes);
        QWidget mainWindow;
        mainWindow.show();

        QPointer<AboutBox> box = AboutBox::showSplash(*store_, ui_, &mainWindow, hooks());
        finishSplash(box);
        QCOMPARE(opened_, QList<QUrl>{QUrl("https://velmora.example.org/Velmora.htm")});
        QCOMPARE(ui_.shown.size(), size_t(2));
        QCOMPARE(QString::fromStdString(ui_.shown[1].text), told);
        QCOMPARE(ui_.shown[1].caption, std::string("Vokra Velmora"));
        QCOMPARE(stored(key::UpdateDate), QString("2026-03-15"));
        QVERIFY(mainWindow.isMinimized());
    }

    void fullBoxCentresOverMainWindowWithSounds() {
        ui_.devices = 1;
        QWidget mainWindow;
        mainWindow.setGeometry(100, 80, 500, 560);
        mainWindow.show();
        QVERIFY(QTest::qWaitForWindowExposed(&mainWindow));
        {
            AboutBox box(AboutBox::Mode::Full, *store_, ui_, &mainWindow, hooks());
            box.show();
            QVERIFY(QTest::qWaitForWindowExposed(&box));
            QVERIFY(!box.findChild<QTimer*>());
            QVERIFY(box.height() >= velmora::twipsToPixels(4000));
            QVERIFY(box.findChild<QWidget*>("fullPart")->isVisible());
            const QRect main = mainWindow.frameGeometry();
            QVERIFY(std::abs(box.frameGeometry().center().x() - main.center().x()) <= 1);
            QVERIFY(std::abs(box.frameGeometry().center().y() - main.center().y()) <= 1);
            QCOMPARE(box.windowTitle(), QString("About Vokra Velmora"));
            QCOMPARE(box.findChild<QLabel*>("lblVersion")->text(), QString("Version: 1.00.0000*"));
            // The build's version, the one --version gives, with the commit between releases.
            QCOMPARE(box.findChild<QLabel*>("lblVersion")->toolTip(), QString(VELMORA_VERSION));
            QCOMPARE(box.findChild<QLabel*>("lblTitle")->text(), QString("Vokra Velmora"));
            QVERIFY(!box.findChild<QCheckBox*>("chkUp")->isEnabled());
            QVERIFY(!box.findChild<QPushButton*>("cmdUp")->isEnabled());
            QVERIFY(!box.findChild<QPushButton*>("cmdSysInfo")->isEnabled());
            QCOMPARE(sounds(), QStringList{"RestoreUp"});

            click(box.findChild<QPushButton*>("cmdOK"));
            QVERIFY(!box.isVisible());
            QCOMPARE(sounds(), (QStringList{"RestoreUp", "RestoreDown"}));
        }
        QCOMPARE(stored(key::UpdateDate), QString("2026-03-15"));
    }

    void fullBoxStaysOnScreenNearTheCorner() {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        QWidget mainWindow;
        mainWindow.setGeometry(screen.right() - 150, screen.bottom() - 100, 300, 200);
        mainWindow.show();
        QVERIFY(QTest::qWaitForWindowExposed(&mainWindow));
        AboutBox box(AboutBox::Mode::Full, *store_, ui_, &mainWindow, hooks());
        box.show();
        const QRect frame = box.frameGeometry();
        QCOMPARE(frame.topLeft(), QPoint(std::max(0, screen.width() - frame.width()),
                                         std::max(0, screen.height() - frame.height())));
    }

    void fullBoxLinks_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("browserWorks");
        QTest::addColumn<QString>("url");  // empty: the click does nothing
        QTest::newRow("web label") << "Label3" << true << "https://velmora.example.org/";
        QTest::newRow("web picture") << "Image1" << true << "https://velmora.example.org/";
        QTest::newRow("author line") << "Label2" << true
                                     << "mailto:velmora@example.org?subject=Vokra Velmora Help";
        QTest::newRow("web without browser") << "Label3" << false << "https://velmora.example.org/";
        QTest::newRow("mail without mail program")
            << "Label2" << false << "mailto:velmora@example.org?subject=Vokra Velmora Help";
        QTest::newRow("title") << "lblTitle" << true << "";
        QTest::newRow("description") << "lblDescription" << true << "";
    }
    void fullBoxLinks() {
        QFETCH(QString, target);
        QFETCH(bool, browserWorks);
        QFETCH(QString, url);
        browserWorks_ = browserWorks;
        AboutBox box(AboutBox::Mode::Full, *store_, ui_, nullptr, hooks());
        box.show();
        click(box.findChild<QWidget*>(target));
        QVERIFY(box.isVisible());
        if (url.isEmpty()) {
            QVERIFY(opened_.isEmpty());
            return;
        }
        QCOMPARE(opened_.size(), 1);
        QCOMPARE(opened_[0].toString(QUrl::PrettyDecoded), url);
        if (browserWorks) {
            QVERIFY(ui_.shown.empty());
        } else {
            QCOMPARE(ui_.shown.size(), size_t(1));
            QCOMPARE(ui_.shown[0].text, std::string("Internet browser program not available"));
            QCOMPARE(ui_.shown[0].caption, std::string("Vokra Velmora"));
        }
    }

    // The icon is compiled into the program at every drawn size, and the about box shows the main window's.
    void aboutBoxShowsApplicationIcon() {
        const QIcon icon = velmora::applicationIcon();
        QCOMPARE(icon.availableSizes().size(), 7);
        const QImage small = icon.pixmap(QSize(32, 32)).toImage();
        QCOMPARE(small.size(), QSize(32, 32));
        QCOMPARE(qAlpha(small.pixel(0, 0)), 0);  // rounded corner
        QCOMPARE(qAlpha(small.pixel(16, 16)), 255);
        QWidget mainWindow;
        mainWindow.setWindowIcon(icon);
        AboutBox box(AboutBox::Mode::Full, *store_, ui_, &mainWindow, hooks());
        QVERIFY(!box.findChild<QLabel*>("Picture1")->pixmap().isNull());
        QCOMPARE(box.windowIcon().availableSizes(), icon.availableSizes());
    }

    void systemInfoButtonRunsHook() {
        int runs = 0;
        AboutHooks h = hooks();
        h.showSystemInfo = [&runs] { ++runs; };
        AboutBox box(AboutBox::Mode::Full, *store_, ui_, nullptr, h);
        box.show();
        click(box.findChild<QPushButton*>("cmdSysInfo"));
        QCOMPARE(runs, 1);
    }

    // Enter presses the focused button; with the focus elsewhere it presses OK. The full box is no splash: it
    // does not stay above other windows.
    void enterPressesTheFocusedButton() {
        int runs = 0;
        AboutHooks h = hooks();
        h.showSystemInfo = [&runs] { ++runs; };
        AboutBox box(AboutBox::Mode::Full, *store_, ui_, nullptr, h);
        QVERIFY(!box.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        box.show();
        box.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&box));
        auto* sysInfo = box.findChild<QPushButton*>("cmdSysInfo");
        sysInfo->setFocus(Qt::TabFocusReason);
        QTest::keyClick(sysInfo, Qt::Key_Return);
        QCOMPARE(runs, 1);
        QVERIFY(box.isVisible());
        box.findChild<QPushButton*>("cmdOK")->setFocus(Qt::TabFocusReason);
        QTest::keyClick(box.findChild<QPushButton*>("cmdOK"), Qt::Key_Return);
        QVERIFY(!box.isVisible());
    }

    void softwareNoticeFromAboutBox() {
        ui_.devices = 1;
        QWidget mainWindow;
        mainWindow.setGeometry(50, 50, 600, 500);
        mainWindow.show();
        QVERIFY(QTest::qWaitForWindowExposed(&mainWindow));
        AboutBox box(AboutBox::Mode::Full, *store_, ui_, &mainWindow, hooks());
        box.show();
        ui_.sounds.clear();

        QString caption, name, number;
        QRect nameRect, releaseRect, numberRect;
        bool centred = false;
        QTimer::singleShot(0, this, [&] {
            auto* notice = qobject_cast<velmora::SoftwareNotice*>(QApplication::activeModalWidget());
            if (!notice) return;
            caption = notice->windowTitle();
            name = notice->findChild<QLabel*>("labName")->text();
            number = notice->findChild<QLabel*>("labCC")->text();
            nameRect = notice->findChild<QLabel*>("labName")->geometry();
            releaseRect = notice->findChild<QLabel*>("Label3")->geometry();
            numberRect = notice->findChild<QLabel*>("labCC")->geometry();
            centred =
                (notice->frameGeometry().center() - mainWindow.frameGeometry().center()).manhattanLength() <=
                1;
            click(notice->findChild<QPushButton*>("Command1"));
        });
        click(box.findChild<QPushButton*>("cmdSoft"));

        QCOMPARE(caption, QString("Vokra Velmora Software Notice"));
        QCOMPARE(name, QString("Velmora"));
        QCOMPARE(number, QString("1.0.0"));
        QCOMPARE(releaseRect.left() - nameRect.right() - 1, velmora::twipsToPixels(40));
        QCOMPARE(numberRect.left() - releaseRect.right() - 1, velmora::twipsToPixels(40));
        QVERIFY(centred);
        QCOMPARE(sounds(), (QStringList{"RestoreUp", "Maximize", "Minimize", "RestoreDown"}));
        QVERIFY(box.isVisible());
    }

    // Without an output device the sound layer does nothing at all; with one it must not fail on any name.
    void soundLayerIsSafe() {
        QVERIFY(velmora::audioOutputDeviceCount() >= 0);
        if (velmora::audioOutputDeviceCount() > 0) QSKIP("this machine has an audio device; stay quiet");
        for (const char* name :
             {"SystemQuestion", "RestoreUp", "RestoreDown", "Maximize", "Minimize", "nope"})
            velmora::playNamedSound(name);
    }
};

QTEST_MAIN(AboutBoxTest)
#include "about_box_test.moc"
