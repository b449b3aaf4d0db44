#include "apps/folioboard/src/toolbar/tool_bar.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QSlider>
#include <QVBoxLayout>
#include <QtDebug>

#include "apps/boardshell/screen_metrics.h"
#include "apps/boardshell/slide_eraser.h"
#include "apps/folioboard/src/theme.h"
#include "apps/folioboard/src/toolbar/bottom_bar_styles.h"
#include "apps/folioboard/src/toolbar/colour_frame.h"
#include "apps/folioboard/src/toolbar/pen_widgets.h"
#include "apps/folioboard/src/toolbar/text_button.h"
#include "apps/folioboard/src/toolbar/tool_buttons.h"

namespace {

// Ink colours, and the two boards they suit.
const QColor kWhite(255, 255, 255, 255);
const QColor kDarkInk(QStringLiteral("#2C2C2C"));
const QColor kWhiteBoard(QStringLiteral("#FFFFFFFF"));
const QColor kRed(255, 33, 33, 255);
const QColor kGreenBoard(QStringLiteral("#122C2A"));
// The fill of a chosen square button.
const QColor kCheckedFill(54, 143, 255);
// The pop-ups stand this far above the bar.
constexpr int kPopupGap = 20;

std::string colourText(const QColor& colour) { return colour.name(QColor::HexRgb).toStdString(); }

QColor themeIconColour() { return QColor(GTopic::read(&GTopic::Topic::iconColour)); }

}  // namespace

ToolBar::ToolBar(const QRect& screenRect, QWidget* parent, ToolBarStyle::Style* style)
    : QToolBar(parent),
      style_(style ? style : ToolBarStyle::instance()),
      parentWindow_(parent),
      screenRect_(screenRect),
      penColour_(kWhite),
      penWidth_(defaultPenWidth()),
      boardColour_(kGreenBoard) {
    initToolbarResources();
    for (int i = 0; i < 4; ++i) {
        auto* separator = new QLabel(this);
        separator->setStyleSheet(style_->separatorSheet());
        separators_.append(separator);
    }
    setStyleSheet(style_->barSheet());
    const QColor iconColour = themeIconColour();

    selectButton_ = new SelectWidget(this);
    selectButton_->setBackgroundColour(kCheckedFill, false);
    connect(selectButton_, &SelectWidget::triggered, this, &ToolBar::onSelectTriggered);
    selectButton_->setRadius(10.0);
    selectButton_->setIconColour(iconColour);
    selectButton_->setStyleSheet(style_->buttonSheet());
    registerWidget(selectButton_);
    addWidget(selectButton_);
    addSeparatorLabel();

    auto* penFrame = new QFrame(this);
    penFrame->setStyleSheet(style_->penFrameSheet());
    const QRect origin = style_->penOrigin();
    const QSize penSize = style_->penSize();
    penButton_ = new PenWidget(FolioEnum::PenTypePen, penFrame);
    brushButton_ = new PenWidget(FolioEnum::PenTypeBrush, penFrame);
    // The frame's sheet (sizes without a selector) reaches the pens too; their
    // own sheet keeps them square.
    const QString penSheet = QStringLiteral("min-width:%1px;max-width:%1px;min-height:%2px;max-height:%2px;")
                                 .arg(penSize.width())
                                 .arg(penSize.height());
    for (PenWidget* pen : {penButton_, brushButton_}) {
        pen->setStyleSheet(penSheet);
        pen->resize(penSize);
    }
    penButton_->move(origin.topLeft());
    brushButton_->move(origin.topLeft() + QPoint(penSize.width(), 0));
    for (PenWidget* pen : {penButton_, brushButton_}) {
        registerWidget(pen);
        pen->setSelected(penType_ == pen->penType(), false);
        pen->setPenColour(penColour_, false);
        pen->setIdleColour(iconColour);
        connect(pen, &PenWidget::triggered, this, &ToolBar::onPenTriggered);
        connect(pen, &PenWidget::widthSelectActive, this, &ToolBar::onWidthSelectActive);
    }
    addWidget(penFrame);

    inkSwitch_ = new SwitchButton(this);
    inkSwitch_->setColour(kWhite, false);
    inkSwitch_->setChecked(true, false);
    registerWidget(inkSwitch_);
    connect(inkSwitch_, &SwitchButton::triggered, this, &ToolBar::onColourChosen);
    inkSwitch_->setStyleSheet(style_->switchSheet());
    addWidget(inkSwitch_);
    redSwitch_ = new SwitchButton(this);
    registerWidget(redSwitch_);
    redSwitch_->setColour(kRed, false);
    connect(redSwitch_, &SwitchButton::triggered, this, &ToolBar::onColourChosen);
    redSwitch_->setStyleSheet(style_->switchSheet());
    addWidget(redSwitch_);

    colourButton_ = new SelectWidget(this);
    registerWidget(colourButton_);
    colourButton_->setSvgPath(QStringLiteral(":/FolioBoard/Resources/images/dp-colour.svg"));
    colourButton_->setStyleSheet(style_->buttonSheet());
    connect(colourButton_, &SelectWidget::triggered, this, &ToolBar::onColourButton);
    addWidget(colourButton_);
    addSeparatorLabel();

    eraserButton_ = new EraseWidget(this);
    registerWidget(eraserButton_);
    eraserButton_->setBackgroundColour(kCheckedFill, false);
    eraserButton_->setIconColour(iconColour);
    connect(eraserButton_, &EraseWidget::triggered, this, &ToolBar::onEraserTriggered);
    connect(eraserButton_, &EraseWidget::activated, this, &ToolBar::onEraserActivated);
    eraserButton_->setStyleSheet(style_->buttonSheet());
    addWidget(eraserButton_);
    addSeparatorLabel();

    auto* revokePanel = new QWidget(this);
    auto* revokeLayout = new QHBoxLayout(revokePanel);
    revokeLayout->setSpacing(0);
    revokeLayout->setContentsMargins(0, 0, 0, 0);
    undoButton_ = new RevokeButton(RACTION_UNDO, revokePanel);
    redoButton_ = new RevokeButton(RACTION_REDO, revokePanel);
    revokeLayout->addStretch();
    revokeLayout->addWidget(undoButton_);
    revokeLayout->addStretch();
    revokeLayout->addWidget(redoButton_);
    revokeLayout->addStretch();
    for (RevokeButton* button : {undoButton_, redoButton_}) {
        button->setIconColour(iconColour);
        button->setStyleSheet(style_->revokeSheet());
        registerWidget(button);
        connect(button, &RevokeButton::mytriggered, this,
                [this](QObject* object, RACTION) { onWidgetTriggered(qobject_cast<QWidget*>(object)); });
    }
    addWidget(revokePanel);
    addSeparatorLabel();

    bgSwitch_ = new BGSwitch(kGreenBoard, kWhiteBoard, this);
    registerWidget(bgSwitch_);
    bgSwitch_->setStyleSheet(style_->buttonSheet());
    connect(bgSwitch_, &BGSwitch::stateChanged, this, &ToolBar::onBackgroundSwitched);
    addWidget(bgSwitch_);

    layout()->setContentsMargins(0, 0, 0, 0);
    // The groups fill the bar's width exactly: no gaps between them, or the last
    // ones would fall into the overflow menu.
    layout()->setSpacing(0);
    setMovable(false);
    // The groups can need more than the style's width (the colour switches keep
    // 55 pixels in the Middle class, and the Lower class is short by a few): the
    // bar then grows, so that no control falls into the overflow menu.
    for (QWidget* child : findChildren<QWidget*>())
        child->ensurePolished();
    const QSize bar = style_->barSize();
    barWidth_ = std::max(bar.width(), layout()->sizeHint().width());
    setGeometry(barLeft(), screenRect_.height() - bar.height(), barWidth_, bar.height());

    const int offset = style_->popupOffset();
    colourFrame_ = new ColourFrame(parentWindow_);
    const QSize frame = style_->colourFrameSize();
    colourButton_->ensurePolished();
    colourFrame_->move(barLeft() + offset - (frame.width() + colourButton_->width()) / 2,
                       screenRect_.height() - frame.height() - bar.height() - kPopupGap);
    colourFrame_->dismiss(false);
    connect(colourFrame_, &ColourFrame::triggered, this, &ToolBar::onColourFrameChosen);
    connect(colourFrame_, &ColourFrame::movePos, this, &ToolBar::onColourFrameMoved);

    slideEraser_ = new SlideEraser(SlidereraserStyle::instance(), parentWindow_);
    connect(slideEraser_, &SlideEraser::triggered, this, &ToolBar::onSlideClear);
    const QSize slide = style_->slideEraserSize();
    slideEraser_->move(barLeft() + offset, screenRect_.height() - slide.height() - bar.height() - kPopupGap);
    slideEraser_->hide();

    widthPanel_ = new QWidget(parentWindow_);
    auto* panelLayout = new QVBoxLayout(widthPanel_);
    widthLabel_ = new QLabel(widthPanel_);
    widthLabel_->setStyleSheet(style_->widthLabelSheet());
    widthLabel_->setText(QString::number(penWidth_));
    panelLayout->addWidget(widthLabel_, 0, Qt::AlignHCenter);
    widthSlider_ = new QSlider(Qt::Vertical, widthPanel_);
    widthSlider_->setTickPosition(QSlider::NoTicks);
    widthSlider_->setRange(2, 30);
    widthSlider_->setValue(penWidth_);
    panelLayout->addWidget(widthSlider_, 1, Qt::AlignHCenter);
    widthPanel_->setStyleSheet(style_->widthPanelSheet());
    connect(widthSlider_, &QSlider::valueChanged, this, &ToolBar::onWidthChanged);
    const QSize panel = style_->widthPanelSize();
    widthPanel_->setGeometry(barLeft() + panel.width(), screenRect_.height() - panel.height() - bar.height() - kPopupGap,
                             panel.width(), panel.height());
    widthPanel_->hide();
}

QSize ToolBar::eraserSize() const { return style_->eraserSize(); }

int ToolBar::barLeft() const { return (screenRect_.width() - barWidth_) / 2; }

void ToolBar::registerWidget(QWidget* widget) {
    registered_.append(widget);
    widget->installEventFilter(this);
}

void ToolBar::addSeparatorLabel() { addWidget(separators_.at(separatorsPlaced_++)); }

bool ToolBar::eventFilter(QObject*, QEvent*) { return false; }

PenWidget* ToolBar::currentPen() const { return penType_ == FolioEnum::PenTypePen ? penButton_ : brushButton_; }

void ToolBar::uncheckEraser() { eraserButton_->setChecked(false, true); }

void ToolBar::closeToolPopUps() {
    uncheckEraser();
    slideEraser_->hide();
    widthPanel_->hide();
    selectButton_->setChecked(false, true);
}

void ToolBar::onWidgetTriggered(QWidget* widget) {
    Json::Value args;
    FolioEnum::EnumAction action = FolioEnum::ActionNone;
    if (widget == penButton_ || widget == brushButton_) {
        penButton_->setSelected(widget == penButton_, true);
        brushButton_->setSelected(widget == brushButton_, true);
        colourFrame_->dismiss(false);
        uncheckEraser();
        slideEraser_->hide();
        selectButton_->setChecked(false, true);
        action = FolioEnum::ActionPen;
        args["color"] = colourText(penColour_);
        args["type"] = penType_;
        args["width"] = static_cast<double>(penWidth_);
        qDebug("width %d", penWidth_);
    } else if (widget == inkSwitch_ || widget == redSwitch_ || widget == colourButton_ || widget == colourFrame_) {
        if (widget == colourFrame_) {
            // A switch whose colour is the ink chosen in the palette shows as chosen.
            redSwitch_->setChecked(redSwitch_->colour() == penColour_, true);
            inkSwitch_->setChecked(inkSwitch_->colour() == penColour_, true);
        } else if (widget != colourButton_) {
            inkSwitch_->setChecked(widget == inkSwitch_, true);
            redSwitch_->setChecked(widget == redSwitch_, true);
            colourFrame_->dismiss(false);
        }
        closeToolPopUps();
        action = FolioEnum::ActionColour;
        args["color"] = colourText(penColour_);
    } else if (widget == eraserButton_) {
        colourFrame_->dismiss(false);
        penButton_->setSelected(false, true);
        brushButton_->setSelected(false, true);
        selectButton_->setChecked(false, true);
        widthPanel_->hide();
        action = FolioEnum::ActionEraser;
        const QSize size = style_->eraserSize();
        args["height"] = size.height();
        args["width"] = size.width();
    } else if (widget == slideEraser_) {
        selectButton_->setChecked(false, true);
        widthPanel_->hide();
        action = FolioEnum::ActionClear;
    } else if (widget == undoButton_ || widget == redoButton_) {
        colourFrame_->dismiss(false);
        slideEraser_->hide();
        widthPanel_->hide();
        action = widget == undoButton_ ? FolioEnum::ActionUndo : FolioEnum::ActionRedo;
    } else if (widget == bgSwitch_) {
        action = FolioEnum::ActionBackground;
        args["fore"] = colourText(boardColour_);
        colourFrame_->dismiss(false);
        closeToolPopUps();
    } else if (widget == selectButton_) {
        action = FolioEnum::ActionSelect;
        colourFrame_->dismiss(false);
        uncheckEraser();
        slideEraser_->hide();
        widthPanel_->hide();
        penButton_->setSelected(false, true);
        brushButton_->setSelected(false, true);
    }
    emit toolSignals(FolioEnum::SourceToolBar, action, args);
}

void ToolBar::onSelectTriggered() { onWidgetTriggered(selectButton_); }

void ToolBar::onPenTriggered(QObject* sender, FolioEnum::PenType type) {
    if (type == FolioEnum::PenTypePen)
        penButton_->setPenColour(penColour_, true);
    else if (type == FolioEnum::PenTypeBrush)
        brushButton_->setPenColour(penColour_, true);
    penType_ = type;
    onWidgetTriggered(qobject_cast<QWidget*>(sender));
}

void ToolBar::onWidthSelectActive(QObject*, FolioEnum::PenType) {
    if (widthPanel_->isVisible()) {
        widthPanel_->hide();
        return;
    }
    const QSize bar = style_->barSize();
    const QSize panel = style_->widthPanelSize();
    int x = barLeft() + panel.width();
    if (penType_ != FolioEnum::PenTypePen)
        x += panel.width();
    widthPanel_->move(x, screenRect_.height() - bar.height() - panel.height() - kPopupGap);
    widthPanel_->show();
}

void ToolBar::onWidthChanged(int width) {
    penWidth_ = width;
    widthLabel_->setText(QString::number(width));
    qInfo("width_text %d", width);
    retriggerPen();
}

void ToolBar::retriggerPen() { onWidgetTriggered(currentPen()); }

void ToolBar::onColourChosen(QObject* sender, QColor colour) {
    penColour_ = colour;
    if (sender == redSwitch_)
        inkSwitch_->setChecked(false, true);
    else if (sender == inkSwitch_)
        redSwitch_->setChecked(false, true);
    colourFrame_->setCurrentColour(colour);
    PenWidget* pen = currentPen();
    pen->setSelected(true, false);
    pen->setPenColour(colour, true);
    onWidgetTriggered(qobject_cast<QWidget*>(sender));
}

void ToolBar::onColourButton() {
    currentPen()->setSelected(true, true);
    const QSize frame = style_->colourFrameSize();
    colourFrame_->move((screenRect_.width() - width()) / 2 + style_->popupOffset() -
                           (frame.width() + colourButton_->width()) / 2,
                       screenRect_.height() - frame.height() - height() - kPopupGap);
    colourFrame_->toggle();
    onWidgetTriggered(colourButton_);
}

void ToolBar::onColourFrameChosen(QColor colour) {
    colourFrame_->dismiss(false);
    onColourChosen(colourFrame_, colour);
}

void ToolBar::onColourFrameMoved(QPoint pos) {
    const int w = colourFrame_->width(), h = colourFrame_->height();
    int x = pos.x(), y = pos.y();
    if (x < 10)
        x = 10;
    else if (x + w + 10 > screenRect_.right())
        x = screenRect_.right() - w - 20;
    if (y < 10)
        y = 10;
    else if (y + h + 10 > screenRect_.bottom())
        y = screenRect_.bottom() - h - 10;
    colourFrame_->move(x, y);
}

void ToolBar::onEraserTriggered() { onWidgetTriggered(eraserButton_); }

void ToolBar::onEraserActivated(bool active) {
    if (active)
        slideEraser_->setVisible(slideEraser_->isHidden());
    else
        slideEraser_->hide();
}

void ToolBar::onSlideClear() {
    uncheckEraser();
    slideEraser_->hide();
    onWidgetTriggered(slideEraser_);
    PenWidget* pen = currentPen();
    pen->setPenColour(penColour_, true);
    pen->setSelected(true, true);
    onWidgetTriggered(pen);
}

void ToolBar::onBackgroundSwitched(QColor board, QColor) {
    QColor ink = penColour_;
    if (board == kGreenBoard)
        ink = kWhite;
    else if (board == kWhiteBoard)
        ink = kDarkInk;
    boardColour_ = board;
    inkSwitch_->setChecked(true, false);
    inkSwitch_->setColour(ink, true);
    onColourChosen(inkSwitch_, ink);
    onWidgetTriggered(bgSwitch_);
}

void ToolBar::onActionTopic(FolioEnum::TopicAction topic, FolioEnum::EnumAction) {
    if (topic == FolioEnum::TopicTool)
        return;
    slideEraser_->hide();
    widthPanel_->hide();
    colourFrame_->dismiss(false);
}
