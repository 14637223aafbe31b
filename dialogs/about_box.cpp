#include "about_box.h"

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QEventLoop>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QUrlQuery>
#include <QVBoxLayout>

#include "dialog_support.h"
#include "dialog_texts.h"
#include "interaction.h"
#include "settings_store.h"
#include "software_notice.h"

namespace velmora {

namespace {

constexpr int kDesignWidthTwips = 5745;
constexpr int kDesignHeightTwips = 7680;
constexpr int kShortHeightTwips = 3560;
// Title bar and border, which the designed outer heights include.
constexpr int kFrameHeightPx = 25;
constexpr int kTimerMs = 100;

QLabel* makeLabel(const QString& name, const QString& caption, QWidget* parent, bool wrap = false) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(name);
    label->setWordWrap(wrap);
    return label;
}

}  // namespace

QString updateDateText(const QDate& date) {
    return date.toString(Qt::ISODate);
}

QDate updateDateFromText(const QString& text) {
    return QDate::fromString(text.trimmed(), Qt::ISODate);
}

AboutBox::AboutBox(Mode mode, SettingsStore& settings, Interaction& ui, QWidget* mainWindow, AboutHooks hooks)
    : QDialog(mainWindow),
      mode_(mode),
      settings_(settings),
      ui_(ui),
      mainWindow_(mainWindow),
      hooks_(std::move(hooks)) {
    if (!hooks_.today) hooks_.today = [] { return QDate::currentDate(); };
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(text::AboutCaption.arg(text::ProductTitle));
    // The splash stays above the main window, which a window manager would otherwise raise over it as it
    // maps the window a moment later.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   (mode_ == Mode::Splash ? Qt::WindowStaysOnTopHint : Qt::WindowFlags()));
    const QIcon icon = mainWindow_ ? mainWindow_->windowIcon() : QApplication::windowIcon();
    setWindowIcon(icon);

    top_ = new QWidget(this);
    top_->setObjectName(QStringLiteral("titlePart"));
    picture_ = makeLabel(QStringLiteral("Picture1"), {}, top_);
    picture_->setPixmap(icon.pixmap(48, 48));
    picture_->setFixedSize(52, 52);
    auto* title = makeLabel(QStringLiteral("lblTitle"), text::ProductTitle, top_);
    title->setToolTip(text::TitleTip);
    QFont titleFont = title->font();
    titleFont.setBold(true);
    titleFont.setUnderline(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
    title->setFont(titleFont);
    QPalette red = title->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    title->setPalette(red);
    auto* version = makeLabel(QStringLiteral("lblVersion"), text::VersionLabel.arg(versionText()), top_);
    // The caption shows the release's numbers only; the build a report comes from is one pointer away.
    version->setToolTip(buildText());
    const QDate built = QFileInfo(QCoreApplication::applicationFilePath()).lastModified().date();
    auto* date = makeLabel(QStringLiteral("lblDate"), QLocale().toString(built, QLocale::ShortFormat), top_);
    auto* description = makeLabel(QStringLiteral("lblDescription"), text::Description, top_, true);
    auto* platform = makeLabel(QStringLiteral("Label5"), text::PlatformNote, top_, true);
    author_ = makeLabel(QStringLiteral("Label2"), text::AuthorLine, top_, true);
    author_->setToolTip(text::AuthorTip);
    auto* rights = makeLabel(QStringLiteral("Label6"), text::RightsLine, top_, true);
    webImage_ = makeLabel(QStringLiteral("Image1"), {}, top_);
    webImage_->setPixmap(style()->standardIcon(QStyle::SP_DriveNetIcon).pixmap(24, 24));
    webImage_->setToolTip(text::WebTip);
    webLink_ = makeLabel(QStringLiteral("Label3"), text::WebSiteShown, top_);
    webLink_->setToolTip(text::WebTip);
    QPalette link = webLink_->palette();
    link.setColor(QPalette::WindowText, palette().color(QPalette::Link));
    webLink_->setPalette(link);
    for (QLabel* clickable : {author_, webLink_, webImage_}) clickable->setCursor(Qt::PointingHandCursor);

    auto* heading = new QGridLayout;
    heading->addWidget(picture_, 0, 0, 3, 1, Qt::AlignTop);
    heading->addWidget(title, 0, 1);
    heading->addWidget(version, 1, 1);
    heading->addWidget(date, 2, 1);
    heading->setColumnStretch(1, 1);
    auto* web = new QHBoxLayout;
    web->addWidget(webImage_);
    web->addWidget(webLink_);
    web->addStretch();
    auto* topLayout = new QVBoxLayout(top_);
    topLayout->addLayout(heading);
    topLayout->addWidget(description);
    topLayout->addWidget(platform);
    topLayout->addWidget(author_);
    topLayout->addWidget(rights);
    topLayout->addLayout(web);

    bottom_ = new QWidget(this);
    bottom_->setObjectName(QStringLiteral("fullPart"));
    auto* disclaimer = makeLabel(QStringLiteral("lblDisclaimer"), text::Disclaimer, bottom_, true);
    auto* disclaimer1 = makeLabel(QStringLiteral("lblDisclaimer1"), text::Disclaimer1, bottom_, true);
    update_ = new QCheckBox(text::AboutUpdate, bottom_);
    update_->setObjectName(QStringLiteral("chkUp"));
    update_->setToolTip(text::AboutUpdateTip);
    update_->setEnabled(false);
    auto* updateNow = new QPushButton(text::UpdateNow, bottom_);
    updateNow->setObjectName(QStringLiteral("cmdUp"));
    updateNow->setToolTip(text::UpdateNowTip);
    updateNow->setEnabled(false);
    auto* soft = new QPushButton(text::SoftNotice, bottom_);
    soft->setObjectName(QStringLiteral("cmdSoft"));
    soft->setToolTip(text::SoftNoticeTip);
    auto* sysInfo = new QPushButton(text::SysInfo, bottom_);
    sysInfo->setObjectName(QStringLiteral("cmdSysInfo"));
    sysInfo->setToolTip(text::SysInfoTip);
    sysInfo->setEnabled(static_cast<bool>(hooks_.showSystemInfo));
    auto* ok = new QPushButton(text::AboutOk, bottom_);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setToolTip(text::AboutOkTip);
    // Enter presses the focused button (every button here is an auto-default one); elsewhere it presses OK.
    ok->setDefault(true);

    // The check box's caption takes the whole width; "Update..." sits beside OK, under the other buttons.
    auto* updateRow = new QHBoxLayout;
    updateRow->addWidget(update_);
    updateRow->addStretch();
    auto* buttons = new QGridLayout;
    buttons->addWidget(soft, 0, 0);
    buttons->addWidget(sysInfo, 0, 1);
    buttons->addWidget(updateNow, 1, 0);
    buttons->addWidget(ok, 1, 1);
    // Tab follows the buttons row by row, as they stand.
    setTabOrder(update_, soft);
    setTabOrder(soft, sysInfo);
    setTabOrder(sysInfo, updateNow);
    setTabOrder(updateNow, ok);
    auto* bottomLayout = new QVBoxLayout(bottom_);
    bottomLayout->addWidget(disclaimer);
    bottomLayout->addWidget(disclaimer1);
    bottomLayout->addStretch();
    bottomLayout->addLayout(updateRow);
    bottomLayout->addLayout(buttons);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(top_);
    layout->addWidget(bottom_, 1);

    connect(ok, &QPushButton::clicked, this, &AboutBox::accept);
    connect(soft, &QPushButton::clicked, this, [this] { SoftwareNotice::showModal(ui_, mainWindow_, this); });
    connect(sysInfo, &QPushButton::clicked, this, [this] {
        if (hooks_.showSystemInfo) hooks_.showSystemInfo();
    });

    // Clicks: the labels of the title part close the short splash; in the full box only the web and mail
    // links act.
    installEventFilter(this);
    top_->installEventFilter(this);
    for (QLabel* label :
         {picture_, title, version, date, description, platform, author_, rights, webLink_, webImage_})
        label->installEventFilter(this);

    update_->setChecked(checkValueFromText(settings_.read(key::Update, QStringLiteral("0"))));
    settings_.writeInt(key::Update, update_->isChecked() ? 1 : 0);

    const int width = twipsToPixels(kDesignWidthTwips);
    if (mode_ == Mode::Splash) {
        bottom_->hide();
        const int designed = twipsToPixels(kShortHeightTwips) - kFrameHeightPx;
        setFixedSize(width, std::max(designed, layout->totalHeightForWidth(width)));
    } else {
        const int designed = twipsToPixels(kDesignHeightTwips) - kFrameHeightPx;
        setFixedSize(width, std::max(designed, layout->totalHeightForWidth(width)));
    }
    place();

    if (mode_ == Mode::Full) {
        playIfAudible(ui_, "RestoreUp");
    } else {
        timer_ = new QTimer(this);
        timer_->setObjectName(QStringLiteral("Timer1"));
        timer_->setInterval(kTimerMs);
        connect(timer_, &QTimer::timeout, this, &AboutBox::timerTick);
        timer_->start();
    }
}

AboutBox* AboutBox::showSplash(SettingsStore& settings, Interaction& ui, QWidget* mainWindow,
                               AboutHooks hooks) {
    auto* box = new AboutBox(Mode::Splash, settings, ui, mainWindow, std::move(hooks));
    box->show();
    return box;
}

void AboutBox::showModal(QWidget* mainWindow, SettingsStore& settings, Interaction& ui, AboutHooks hooks) {
    AboutBox box(Mode::Full, settings, ui, mainWindow, std::move(hooks));
    box.exec();
}

void AboutBox::place() {
    QScreen* screen = mainWindow_ ? mainWindow_->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->geometry();
    if (mainWindow_ && mainWindow_->isVisible()) {
        move(centredOver(mainWindow_->frameGeometry(), frameSize(), area));
    } else {
        const QSize box = frameSize();
        move(area.left() + (area.width() - box.width()) / 2, area.top() + (area.height() - box.height()) / 8);
    }
}

void AboutBox::showEvent(QShowEvent* event) {
    // The frame's size is known only once the window exists; place the box again with it.
    place();
    QDialog::showEvent(event);
}

void AboutBox::timerTick() {
    ++ticks_;
    if (isVisible() && ticks_ <= kSplashTicks) return;
    if (timer_) timer_->stop();
    hide();
    remindAboutUpdate();
    unload();
    QDialog::done(QDialog::Accepted);
    deleteLater();
}

void AboutBox::remindAboutUpdate() {
    if (settings_.read(key::Update) != QLatin1String("1")) return;
    const QDate today = hooks_.today();
    QString stored = settings_.read(key::UpdateDate, updateDateText(today));
    settings_.write(key::UpdateDate, stored);
    if (stored.isEmpty()) stored = updateDateText(today);
    // A date this program cannot read asks nothing; the next look writes a good one.
    const QDate last = updateDateFromText(stored);
    if (!last.isValid() || last.daysTo(today) <= 30) return;
    if (ui_.message(toStd(text::UpdateQuestion), MsgIcon::Question, MsgButtons::YesNo, kAppTitle) ==
        MsgResult::Yes)
        lookForUpdate();
}

void AboutBox::lookForUpdate() {
    settings_.write(key::UpdateDate, updateDateText(hooks_.today()));
    if (mainWindow_) mainWindow_->showMinimized();
    if (!open(QUrl(text::WebSite + kAppName + QStringLiteral(".htm")))) return;
    if (hooks_.updateWaitMs > 0) {
        QEventLoop wait;
        QTimer::singleShot(hooks_.updateWaitMs, &wait, &QEventLoop::quit);
        wait.exec();
    }
    ui_.message(toStd(text::YourVersion.arg(versionText())), MsgIcon::None, MsgButtons::Ok, kAppTitle);
}

bool AboutBox::open(const QUrl& url) {
    const bool opened = hooks_.openUrl ? hooks_.openUrl(url) : QDesktopServices::openUrl(url);
    if (!opened) ui_.tell(toStd(text::NoBrowser), MsgIcon::Exclamation);
    return opened;
}

void AboutBox::openWebPage() {
    open(QUrl(text::WebSite));
}

void AboutBox::openMail() {
    QUrl mail(QStringLiteral("mailto:") + text::SupportMail);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("subject"), text::MailSubject.arg(text::ProductTitle));
    mail.setQuery(query);
    open(mail);
}

void AboutBox::unload() {
    if (unloaded_) return;
    unloaded_ = true;
    if (mode_ == Mode::Full) playIfAudible(ui_, "RestoreDown");
    if (!update_->isChecked()) settings_.write(key::UpdateDate, updateDateText(hooks_.today()));
}

void AboutBox::done(int result) {
    // The splash is only hidden here; its next timer tick finishes it.
    if (mode_ == Mode::Splash) {
        hide();
        return;
    }
    unload();
    QDialog::done(result);
}

bool AboutBox::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::MouseButtonRelease ||
        static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
        return QDialog::eventFilter(watched, event);
    if (mode_ == Mode::Splash) {
        hide();
        return true;
    }
    if (watched == webLink_ || watched == webImage_) {
        openWebPage();
        return true;
    }
    if (watched == author_) {
        openMail();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace velmora
