#pragma once
// The board's own tool bar, bottom centre, for the stand-alone board: selection,
// pen and brush, two quick ink colours and the palette, the eraser (a second
// press offers slide-to-clear), undo and redo, and the board background. It
// touches no drawing state: every choice is one toolSignals(source 1, action,
// args) that the main window carries out. Its three pop-ups (palette,
// slide-to-clear, width panel) are children of the window it is given.
#include <QColor>
#include <QList>
#include <QRect>
#include <QSize>
#include <QToolBar>

#include <json/value.h>

#include "apps/boardshell/json_metatype.h"
#include "apps/folioboard/src/folio_enum.h"

class BGSwitch;
class ColourFrame;
class EraseWidget;
class PenWidget;
class QLabel;
class QSlider;
class RevokeButton;
class SelectWidget;
class SlideEraser;
class SwitchButton;

namespace ToolBarStyle {
class Style;
}

class ToolBar : public QToolBar {
    Q_OBJECT

 public:
    // Builds and places the bar; the creator shows it. The style is the density
    // class's (ToolBarStyle::instance()) unless one is given.
    ToolBar(const QRect& screenRect, QWidget* parent, ToolBarStyle::Style* style = nullptr);

    QColor penColour() const { return penColour_; }
    QColor boardColour() const { return boardColour_; }
    int penType() const { return penType_; }
    int penWidth() const { return penWidth_; }
    QSize eraserSize() const;

    SelectWidget* selectButton() const { return selectButton_; }
    PenWidget* penButton() const { return penButton_; }
    PenWidget* brushButton() const { return brushButton_; }
    SwitchButton* inkSwitch() const { return inkSwitch_; }
    SwitchButton* redSwitch() const { return redSwitch_; }
    SelectWidget* colourButton() const { return colourButton_; }
    ColourFrame* colourFrame() const { return colourFrame_; }
    EraseWidget* eraserButton() const { return eraserButton_; }
    RevokeButton* undoButton() const { return undoButton_; }
    RevokeButton* redoButton() const { return redoButton_; }
    BGSwitch* bgSwitch() const { return bgSwitch_; }
    SlideEraser* slideEraser() const { return slideEraser_; }
    QWidget* widthPanel() const { return widthPanel_; }
    QSlider* widthSlider() const { return widthSlider_; }
    QLabel* widthLabel() const { return widthLabel_; }

 signals:
    void toolSignals(FolioEnum::MsgSource source, FolioEnum::EnumAction action, Json::Value args);

 public slots:
    // Anything but a tool action closes the pop-ups (a pinned palette stays).
    void onActionTopic(FolioEnum::TopicAction topic, FolioEnum::EnumAction action);

 protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

 private slots:
    void onWidgetTriggered(QWidget* widget);
    void onPenTriggered(QObject* sender, FolioEnum::PenType type);
    void onWidthSelectActive(QObject* sender, FolioEnum::PenType type);
    void onColourChosen(QObject* sender, QColor colour);
    void onColourButton();
    void onColourFrameChosen(QColor colour);
    void onColourFrameMoved(QPoint pos);
    void onEraserTriggered();
    void onEraserActivated(bool active);
    void onSlideClear();
    void onBackgroundSwitched(QColor board, QColor other);
    void onSelectTriggered();
    void onWidthChanged(int width);
    void retriggerPen();

 private:
    void registerWidget(QWidget* widget);
    void addSeparatorLabel();
    PenWidget* currentPen() const;
    void uncheckEraser();
    // The eraser and the selection unchecked, slide-to-clear and the width panel hidden.
    void closeToolPopUps();
    // Where the bar's left edge stands: centred on the screen.
    int barLeft() const;

    ToolBarStyle::Style* style_;
    QWidget* parentWindow_;
    QList<QWidget*> separators_;
    int separatorsPlaced_ = 0;
    QList<QWidget*> registered_;
    SelectWidget* selectButton_ = nullptr;
    QSlider* widthSlider_ = nullptr;
    PenWidget* penButton_ = nullptr;
    PenWidget* brushButton_ = nullptr;
    SwitchButton* inkSwitch_ = nullptr;
    SwitchButton* redSwitch_ = nullptr;
    SelectWidget* colourButton_ = nullptr;
    ColourFrame* colourFrame_ = nullptr;
    EraseWidget* eraserButton_ = nullptr;
    RevokeButton* undoButton_ = nullptr;
    RevokeButton* redoButton_ = nullptr;
    BGSwitch* bgSwitch_ = nullptr;
    SlideEraser* slideEraser_ = nullptr;
    QLabel* widthLabel_ = nullptr;
    QWidget* widthPanel_ = nullptr;
    QRect screenRect_;
    int barWidth_ = 0;
    QColor penColour_;
    int penWidth_;
    QColor boardColour_;
    int penType_ = FolioEnum::PenTypePen;
};
