#pragma once
// The writing board's one window: a frameless stay-on-top tool window over half
// the screen's width, docked left or right, lower half or full height. It holds
// the board view, a drag strip at the bottom, the mini tool bar, the
// slide-to-clear control and the pack button, and slides out sideways behind a
// vertical side tab.
#include <memory>
#include <mutex>
#include <string>

#include <QColor>
#include <QList>
#include <QMainWindow>
#include <QSize>
#include <QWindow>

#include "apps/overlayboard/src/board_geometry.h"

class GraphicsView;
class QLabel;
class QPropertyAnimation;
class QToolBar;
class QVBoxLayout;
class SlideEraser;
class StateButton;
class SwitchButton;
class TextButton;
namespace Res {
class Style;
}

class simpleBoard : public QMainWindow {
    Q_OBJECT

 public:
    static const QColor kWhite;
    static const QColor kRed;
    static const QColor kBackground;

    simpleBoard(const BoardPlacement& placement, QWidget* parent = nullptr);
    ~simpleBoard() override;

    // The owner (a foreign window id); one that names no window is dropped.
    void setOwnerWindow(unsigned long owner);
    unsigned long ownerWindow() const { return ownerWindow_; }

    // Safe from any thread: the work is queued to the window's thread.
    void setUserId(const std::string& userId);
    void setBoardVisible(int visible);
    void setFullHeight(int height);
    std::string userId() const;

    void createScene();
    void initPen();
    void setTool(int tool);

    void toggleCollapse();
    void toggleSide();
    void dockTo(int side, const QPoint& p);
    void applyLayout(int side, const QRect& r);
    void moveInside(const QPoint& p);

    bool isCollapsed() const { return collapsed_; }
    bool isDragging() const { return dragging_; }
    const BoardPlacement& placement() const { return placement_; }
    // The animation's length; tests shorten it.
    void setSlideDuration(int ms);

    // The controls, for the tests.
    SwitchButton* sideTab() const { return sideTab_; }
    SwitchButton* packButton() const { return packButton_; }
    StateButton* whiteButton() const { return whiteButton_; }
    StateButton* redButton() const { return redButton_; }
    TextButton* eraserButton() const { return eraserButton_; }
    SlideEraser* slideEraser() const { return slideEraser_; }
    QLabel* dragStrip() const { return labelDrag_; }
    GraphicsView* view() const { return view_; }
    QColor penColor() const { return penColor_; }

 signals:
    void triggered();

 public slots:
    void onColorChosen(QObject* sender, QColor colour);
    void onEraserClicked();
    void onSlideClear();
    void onCollapseClicked();
    void onTabMoved(QPoint target, QPoint offset);

 protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* object, QEvent* event) override;

 private:
    void setupUi();
    void createSideTab();
    void createToolBar();
    void createSlideEraser();
    void addFilteredWidget(QObject* widget);
    void applyVisible(int visible);
    void applyFullHeight(int height);
    void syncPositionWithServer();
    void applyInputRegion();

    QWidget* central_ = nullptr;
    QVBoxLayout* verticalLayout_ = nullptr;
    GraphicsView* view_ = nullptr;
    QLabel* labelDrag_ = nullptr;
    QList<QObject*> filteredWidgets_;
    bool dragging_ = false;
    bool collapsed_ = false;
    QSize laidOut_;  // the size applyLayout gave the board
    QPoint pressGlobalPos_;
    QPoint pressTopLeft_;
    BoardPlacement placement_;
    Res::Style* style_;
    QPropertyAnimation* animation_ = nullptr;
    mutable std::mutex userMutex_;
    std::string userId_;
    QToolBar* toolBar_ = nullptr;
    TextButton* eraserButton_ = nullptr;
    StateButton* whiteButton_ = nullptr;
    StateButton* redButton_ = nullptr;
    QColor penColor_;
    SwitchButton* sideTab_ = nullptr;
    SwitchButton* packButton_ = nullptr;
    SlideEraser* slideEraser_ = nullptr;
    unsigned long ownerWindow_ = 0;
    // Qt's stand-in for the owner window, our window's transient parent; Qt never
    // frees a foreign window by itself.
    std::unique_ptr<QWindow> ownerHandle_;
    bool positionChecked_ = false;
    // The lower-half board's place when it went full height: it comes back there.
    QRect lowerHalfPlace_;
};
