#include "apps/folioboard/src/toolbar/left_tool_bar.h"

#include "apps/folioboard/src/theme.h"
#include "apps/folioboard/src/toolbar/text_button.h"

LeftToolBar::LeftToolBar(const QRect&, QWidget* parent) : QToolBar(parent), style_(LeftToolBarStyle::instance()) {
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

void LeftToolBar::emitAction(FolioEnum::EnumAction action) { emit actionTrigger(action); }
