// The main window's bars: creating and placing them, and what the window does
// with their requests (page operations, hide, screenshot, the AI board).
#include "apps/folioboard/src/folio_board.h"

#include <QToolBar>

#include "apps/boardshell/screen_metrics.h"
#include "apps/folioboard/src/single_application.h"
#include "apps/folioboard/src/theme.h"
#include "apps/folioboard/src/toolbar/bar_styles.h"
#include "apps/folioboard/src/toolbar/board_screenshot.h"
#include "apps/folioboard/src/toolbar/left_tool_bar.h"
#include "apps/folioboard/src/toolbar/right_tool_bar.h"
#include "apps/folioboard/src/toolbar/text_button.h"
#include "apps/folioboard/src/toolbar/tool_bar.h"
#include "board/scene/page_manager.h"

// Out of line: the thumbnail factory is complete here.
FolioBoard::~FolioBoard() = default;

void FolioBoard::createLeftToolBar() {
    leftBar_ = new LeftToolBar(screenRect_, this);
    const QSize size = leftBar_->barSize();
    leftBar_->setGeometry(0, screenRect_.height() - size.height(), size.width(), size.height());
    connect(leftBar_, &LeftToolBar::actionTrigger, this, &FolioBoard::onLeftBarAction);
    connect(this, &FolioBoard::actionTopic, leftBar_, &LeftToolBar::onActionTopic);
    leftBar_->show();
}

void FolioBoard::createRightToolBar() {
    rightBar_ = new RightToolBar(screenRect_, this);
    thumbnails_ = std::make_unique<ViewThumbnailFactory>(screenRect_);
    rightBar_->setThumbnailFactory(thumbnails_.get());
    connect(this, &FolioBoard::actionTopic, rightBar_, &RightToolBar::onActionTopic);
    connect(rightBar_, &RightToolBar::itemChanged, this, &FolioBoard::onPageItemChanged);
    rightBar_->show();
}

void FolioBoard::createAIToolBar() {
    FolioBoardStyle::Style* style = FolioBoardStyle::instance();
    aiBar_ = new QToolBar(this);
    aiBar_->setMovable(false);
    aiBar_->setStyleSheet(style->barSheet());

    auto* button = new TextButton(QStringLiteral("AI工具板"), aiBar_);
    QFont font = button->font();
    font.setPixelSize(style->captionPixelSize());
    button->setFont(font);
    button->setTextHeight(style->captionPixelSize() + 1);
    button->setTopMargin(style->iconTop());
    button->setTextSpacing(style->iconTextGap());
    button->setStyleSheet(style->buttonSheet());
    button->setSvgPath(QStringLiteral(":/FolioBoard/Resources/images/Ro-toolbar-AI.svg"));
    button->setTextColour(QColor(GTopic::read(&GTopic::Topic::textColour)));
    button->setIconColour(QColor(GTopic::read(&GTopic::Topic::iconColour)));
    button->setIconSize(style->iconSize());
    connect(button, &TextButton::clicked, this, &FolioBoard::openAIBoard);
    aiBar_->addWidget(button);

    const QSize size = style->barSize();
    aiBar_->setGeometry(screenRect_.width() - size.width() - style->rightBarOffset().x(),
                        screenRect_.height() - size.height(), size.width(), size.height());
    aiBar_->setVisible(SingleApplication::isLoggedIn());
}

void FolioBoard::createToolBar() {
    toolBar_ = new ToolBar(screenRect_, this);
    toolBar_->move((screenRect_.width() - toolBar_->width()) / 2, screenRect_.height() - toolBar_->height());
    connect(toolBar_, &ToolBar::toolSignals, this, &FolioBoard::onToolSignals);
    connect(this, &FolioBoard::actionTopic, toolBar_, &ToolBar::onActionTopic);
    penColour_ = toolBar_->penColour();
    penType_ = toolBar_->penType();
    boardColour_ = toolBar_->boardColour();
    eraserSize_ = toolBar_->eraserSize();
    penWidth_ = static_cast<float>(defaultPenWidth());
    toolBar_->show();
}

void FolioBoard::onPageItemChanged(int current, int pre, FolioEnum::ItemAction action) {
    PageManager* pages = PageManager::instance();
    FolioEnum::EnumAction code = FolioEnum::ActionNone;
    switch (action) {
        case FolioEnum::ItemRemoved:
            pages->deletePage(pre, current);
            code = FolioEnum::ActionPageDeleted;
            break;
        case FolioEnum::ItemSelected:
            pages->setCurrentIndex(current);
            code = FolioEnum::ActionPageSelected;
            break;
        case FolioEnum::ItemPrevious:
            pages->previousPage();
            code = FolioEnum::ActionPreviousPage;
            break;
        case FolioEnum::ItemNext:
            pages->nextPage();
            code = FolioEnum::ActionNextPage;
            break;
    }
    emitActionTopic(FolioEnum::TopicPage, code);
}

void FolioBoard::onLeftBarAction(FolioEnum::EnumAction action) {
    emitActionTopic(FolioEnum::TopicLeftBar, action);
    if (action == FolioEnum::ActionHide) {
        hideWindow();
        report("0000000B");
    } else if (action == FolioEnum::ActionScreenshot) {
        takeScreenshot();
    }
}

void FolioBoard::takeScreenshot() {
    screenshot::take(this, screenRect_, {rightBar_, leftBar_});
}
