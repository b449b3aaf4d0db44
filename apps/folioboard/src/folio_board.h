#pragma once
// The whiteboard's one window: frameless, full screen, the board's graphics view
// as its central widget. It keeps its own copy of the tool settings, turns tool
// actions (from the classroom toolbar over the bus, or a bar of its own) into
// calls on the drawing core's tool state, pages and undo history, reports usage,
// and tells its bars about every action through actionTopic.
#include <memory>

#include <QColor>
#include <QMainWindow>
#include <QRect>
#include <QSize>

#include <json/value.h>

#include "apps/boardshell/json_metatype.h"
#include "apps/folioboard/src/folio_enum.h"

class GraphicsView;
class LeftToolBar;
class QPropertyAnimation;
class RightToolBar;
class ViewThumbnailFactory;
class QTimer;
class QToolBar;
class ToolBar;

class FolioBoard : public QMainWindow {
    Q_OBJECT

 public:
    static const QColor kGreenBoard;  // "#122C2A", background variant 1
    static const QColor kWhiteBoard;  // "#FFFFFFFF", background variant 0

    FolioBoard(const QRect& screen, QWidget* owner);
    ~FolioBoard() override;

    // Animation mode: the window slides in from above and out again.
    void setAnimated(bool animated);
    bool animated() const { return animated_; }
    void setAppName(const QString& name);

    void dropIn();
    void showWindow();
    void hideWindow();

    // The bars: left (minimise, share) bottom left, pages bottom right, and the
    // AI bar beside the page bar, hidden until the user has logged in.
    void createLeftToolBar();
    void createRightToolBar();
    void createAIToolBar();
    // Stand-alone mode only: the board's own tool bar, bottom centre; the window
    // takes its tool settings from it.
    void createToolBar();
    ToolBar* toolBar() const { return toolBar_; }
    LeftToolBar* leftBar() const { return leftBar_; }
    RightToolBar* rightBar() const { return rightBar_; }
    QToolBar* aiBar() const { return aiBar_; }
    // Saves the board without its side bars under screenshots/ and tells the
    // local listener.
    void takeScreenshot();

    void createFirstScene();
    void syncFirstPage();
    GraphicsView* view() const { return view_; }

    // Pushes the window's tool settings to the tool state and the current page.
    void applyToolSettings();
    // Takes over the classroom toolbar's pen and eraser state (board pen arguments
    // and the toolbar's eraser object).
    void applyToolbarState(const Json::Value& pen, const Json::Value& eraser);

    void setAIBoardOpen(bool open) { aiBoardOpen_ = open; }
    bool aiBoardOpen() const { return aiBoardOpen_; }
    void openAIBoard();

    // One step of the drop-in animation; false once the window has landed.
    bool dropTick();

    // The window's own tool settings.
    int toolMode() const { return toolMode_; }
    QColor penColour() const { return penColour_; }
    int penType() const { return penType_; }
    float penWidth() const { return penWidth_; }
    QSize eraserSize() const { return eraserSize_; }
    QColor boardColour() const { return boardColour_; }

 public slots:
    void onToolSignals(FolioEnum::MsgSource source, FolioEnum::EnumAction action, Json::Value args);
    void onDesktopTrigger();
    void onViewTriggered();
    void onSceneChanged(int current, int pre);
    void onPageItemChanged(int current, int pre, FolioEnum::ItemAction action);
    void onLeftBarAction(FolioEnum::EnumAction action);

 signals:
    void actionTopic(FolioEnum::TopicAction topic, FolioEnum::EnumAction action);
    void desktopTrigger();
    void windowVisibleChange(bool visible);

 protected:
    void focusInEvent(QFocusEvent* event) override;
    // A close from the window manager (Alt+F4) hides the board as its minimise
    // button does; the board ends with the teacher's session only.
    void closeEvent(QCloseEvent* event) override;

 private:
    void emitActionTopic(FolioEnum::TopicAction topic, FolioEnum::EnumAction action);
    void switchToMode(int mode);
    void setToolMode(int mode);
    void setPenType(int type);
    void setPenColour(const QColor& colour);
    void applyPenWidth(float width);
    void applyColourArg(const Json::Value& args);
    void report(const char* eventId);

    QRect screenRect_;
    GraphicsView* view_ = nullptr;
    QWidget* owner_;
    QTimer* dropTimer_ = nullptr;
    int dropOffset_ = 0;
    float dropSpeed_ = 0;
    float dropAcceleration_ = 0;
    QPropertyAnimation* posAnimation_ = nullptr;
    bool animated_ = false;

    int toolMode_ = 2;
    QColor penColour_ = QColor(255, 255, 255, 255);
    int penType_ = FolioEnum::PenTypePen;
    float penWidth_ = 4.0f;
    int widthIndex_ = 0;
    QColor boardColour_ = kGreenBoard;
    QSize eraserSize_ = QSize(80, 105);
    QToolBar* aiBar_ = nullptr;
    LeftToolBar* leftBar_ = nullptr;
    RightToolBar* rightBar_ = nullptr;
    ToolBar* toolBar_ = nullptr;
    std::unique_ptr<ViewThumbnailFactory> thumbnails_;
    bool aiBoardOpen_ = false;
};
