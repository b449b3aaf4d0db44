#include "apps/folioboard/src/toolbar/left_tool_bar.h"

#include <QFileInfo>
#include <QPixmap>

#include "apps/folioboard/src/share/masking_frame.h"
#include "apps/folioboard/src/share/qrcode_frame.h"
#include "apps/folioboard/src/share/share_frame.h"
#include "apps/folioboard/src/share/tips.h"
#include "apps/folioboard/src/single_application.h"
#include "apps/folioboard/src/theme.h"
#include "apps/folioboard/src/toolbar/text_button.h"
#include "board/scene/page_manager.h"

LeftToolBar::LeftToolBar(const QRect& screen, QWidget* parent)
    : QToolBar(parent), style_(LeftToolBarStyle::instance()), screen_(screen), parentWindow_(parent) {
    setStyleSheet(style_->barSheet());
    setMovable(false);
    const int captionPx = static_cast<int>(style_->captionBase() * 1.5);

    minimise_ = new TextButton(this);
    minimise_->setSvgPath(QStringLiteral(":/FolioBoard/Resources/images/omra-baiban-minimize.svg"));
    connect(minimise_, &TextButton::clicked, this, [this] { emitAction(FolioEnum::ActionHide); });
    addWidget(minimise_);

    share_ = new TextButton(this);
    share_->setSvgPath(QStringLiteral(":/FolioBoard/Resources/images/omra-baiban-share.svg"));
    connect(share_, &TextButton::clicked, this, [this] { emitAction(FolioEnum::ActionScreenshot); });
    addWidget(share_);

    QFont font = minimise_->font();
    font.setPixelSize(captionPx);
    for (TextButton* button : {minimise_, share_}) {
        button->setStyleSheet(style_->buttonSheet());
        button->setTextColour(QColor(GTopic::read(&GTopic::Topic::textColour)));
        button->setIconColour(QColor(GTopic::read(&GTopic::Topic::iconColour)));
        button->setFont(font);
        button->setTextHeight(captionPx + 2);
        button->setIconSize(style_->iconSize());
        button->setTopMargin(style_->iconTop());
        button->setTextSpacing(style_->iconTextGap());
    }
}

QSize LeftToolBar::barSize() const { return style_->barSize(); }

void LeftToolBar::emitAction(FolioEnum::EnumAction action) {
    emit actionTrigger(action);
    if (action == FolioEnum::ActionShareDialog)
        share();
}

void LeftToolBar::setRequestTool(CHttpRequestTool* tool) {
    requestTool_ = tool;
    if (shareFrame_)
        shareFrame_->setRequestTool(tool);
}

void LeftToolBar::onActionTopic(FolioEnum::TopicAction topic, FolioEnum::EnumAction action) {
    if (topic != FolioEnum::TopicWindow || !shareMask_)
        return;
    if (action == FolioEnum::ActionShown && shareMask_->isShown()) {
        shareMask_->hideMask();
        shareMask_->showMask();
    } else if (action == FolioEnum::ActionHide) {
        shareMask_->hideKeepState();
    }
}

void LeftToolBar::share() {
    if (!SingleApplication::isLoggedIn()) {
        Tips::show(parentWindow_, QStringLiteral("您还未登录,请登录!"), 3000);
        return;
    }
    if (!shareMask_) {
        shareMask_ = new MaskingFrame(parentWindow_);
        shareMask_->setGeometry(screen_);
        shareFrame_ = new ShareFrame(shareMask_, requestTool_);
        shareMask_->setContent(shareFrame_);
        connect(shareFrame_, &ShareFrame::showQRcode, this, &LeftToolBar::showQRCode);
    }
    std::vector<std::unique_ptr<ThumbailItemInterface>> items;
    for (auto& item : PageManager::instance()->shareThumbnails())
        items.push_back(std::move(item));
    shareFrame_->setThumbnails(std::move(items));
    shareFrame_->userId = SingleApplication::currentUserId();
    shareMask_->hideMask();
    shareMask_->showMask();
}

void LeftToolBar::showQRCode(int code, const QString& path) {
    if (!qrMask_) {
        qrMask_ = new MaskingFrame(parentWindow_);
        qrMask_->setGeometry(screen_);
        qrFrame_ = new QRCodeFrame(qrMask_);
        qrMask_->setContent(qrFrame_);
    }
    if (code != 1)
        return;
    qrFrame_->setQRCode(QPixmap(path));
    qrMask_->showMask();
    if (QFileInfo(path).isFile())
        QFile::remove(path);
}
