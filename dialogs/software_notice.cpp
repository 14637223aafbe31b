#include "software_notice.h"

#include "dialog_support.h"
#include "dialog_texts.h"
#include "interaction.h"
#include "settings_store.h"

#include <QFont>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace velmora {

namespace {
constexpr int kDesignWidthTwips = 7095;
constexpr int kDesignHeightTwips = 3645;
constexpr int kFrameHeightPx = 25;
// labName, Label3 and labCC stand 40 twips apart.
constexpr int kNameGapPx = twipsToPixels(40);
}  // namespace

SoftwareNotice::SoftwareNotice(Interaction& ui, QWidget* mainWindow, QWidget* parent)
    : QDialog(parent ? parent : mainWindow), ui_(ui), mainWindow_(mainWindow) {
    playIfAudible(ui_, "RestoreUp");
    setObjectName(QStringLiteral("frmAboutSoft"));
    // Laid out for the usual 9-point sans-serif face of a Debian desktop (DejaVu Sans), named here: where the
    // desktop's sans-serif is another face (Noto Sans, wider and taller), the version would be cut short.
    QFont face(QStringLiteral("DejaVu Sans"));
    face.setStyleHint(QFont::SansSerif);
    face.setPointSizeF(9);
    setFont(face);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowTitle(text::NoticeCaption.arg(QString::fromLatin1(kAppTitle)));

    auto* frame = new QGroupBox(text::NoticeFrame, this);
    auto* notice = new QLabel(text::NoticeText, frame);
    notice->setObjectName(QStringLiteral("Label1"));
    notice->setWordWrap(true);
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->addWidget(notice);

    auto* name = new QLabel(kAppName, this);
    name->setObjectName(QStringLiteral("labName"));
    auto* release = new QLabel(text::NoticeRelease, this);
    release->setObjectName(QStringLiteral("Label3"));
    auto* number = new QLabel(releaseText(), this);
    number->setObjectName(QStringLiteral("labCC"));
    auto* ok = new QPushButton(text::NoticeOk, this);
    ok->setObjectName(QStringLiteral("Command1"));
    ok->setToolTip(text::NoticeOkTip);
    ok->setDefault(true);

    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(kNameGapPx);
    bottom->addWidget(name);
    bottom->addWidget(release);
    bottom->addWidget(number);
    bottom->addStretch();
    bottom->addWidget(ok);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame, 1);
    layout->addLayout(bottom);

    connect(ok, &QPushButton::clicked, this, [this] {
        playIfAudible(ui_, "Minimize");
        accept();
    });

    // Every control in the dialog's face: owned by the main window, whose style sheet is polished into them, the
    // labels were seen to keep the application's font (Noto Sans where installed) rather than the dialog's.
    for (QWidget* w : findChildren<QWidget*>()) w->setFont(font());

    const int width = twipsToPixels(kDesignWidthTwips);
    setFixedSize(width, std::max(twipsToPixels(kDesignHeightTwips) - kFrameHeightPx,
                                 layout->totalHeightForWidth(width)));

    place();
    playIfAudible(ui_, "Maximize");
}

void SoftwareNotice::place() {
    QScreen* screen = mainWindow_ ? mainWindow_->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->geometry();
    const QRect over = mainWindow_ && mainWindow_->isVisible() ? mainWindow_->frameGeometry() : area;
    move(centredOver(over, frameSize(), area));
}

void SoftwareNotice::showEvent(QShowEvent* event) {
    // The frame's size is known only once the window exists; place the notice again with it.
    place();
    QDialog::showEvent(event);
}

void SoftwareNotice::showModal(Interaction& ui, QWidget* mainWindow, QWidget* parent) {
    SoftwareNotice notice(ui, mainWindow, parent);
    notice.exec();
}

void SoftwareNotice::done(int result) {
    playIfAudible(ui_, "RestoreDown");
    QDialog::done(result);
}

}  // namespace velmora
