#include "apps/overlayboard/src/simple_board.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWindow>

#include "apps/boardshell/mq_manager.h"
#include "apps/boardshell/slide_eraser.h"
#include "apps/overlayboard/src/board_shape.h"
#include "apps/overlayboard/src/board_style.h"
#include "apps/overlayboard/src/buttons.h"
#include "board/canvas/canvas_facade.h"
#include "board/scene/graphics_scene.h"
#include "board/scene/graphics_view.h"
#include "board/scene/page_manager.h"
#include "board/scene/tool_state.h"
#include "logging/clog.h"
#include "platform/qt/keep_on_top.h"
#include "platform/x11/input_shape.h"
#include "platform/x11/window_ops.h"
#include "platform/x11/window_position.h"

static void initBoardResources() { Q_INIT_RESOURCE(overlayboard); }

const QColor simpleBoard::kWhite = QColor(QStringLiteral("#FFFFFF"));
const QColor simpleBoard::kRed = QColor(QStringLiteral("#FF2121"));
const QColor simpleBoard::kBackground = QColor(QStringLiteral("#003A36"));

namespace {
const char kImages[] = ":/simpleBoard/Resources/images/";
QString image(const char* name) { return QString::fromLatin1(kImages) + QString::fromLatin1(name); }
const char kBoardModule[] = "0000001A";
}  // namespace

simpleBoard::simpleBoard(const BoardPlacement& placement, QWidget* parent)
    : QMainWindow(parent, Qt::FramelessWindowHint), placement_(placement), style_(Res::instance()) {
    initBoardResources();
    setupUi();
    // Kept on top as the suite's other top-most windows are (the toolbar's drawing
    // window among them): a window the manager keeps above lies under those, and
    // under a focused full-screen whiteboard. Kept before it is first shown;
    // setOwnerWindow names the owner, which it then always lies above.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_AcceptTouchEvents);
    winId();
    platform::keep_on_top(windowHandle());
    windowHandle()->installEventFilter(this);

    setStyleSheet(style_->windowSheet());
    labelDrag_->setMinimumHeight(style_->dragHeight());
    labelDrag_->setMaximumHeight(style_->dragHeight());
    labelDrag_->setAlignment(Qt::AlignCenter);
    layout()->setContentsMargins(0, 0, 0, 0);
    layout()->setSpacing(0);

    createSlideEraser();
    createToolBar();
    createSideTab();

    // Only what the board draws shows, with or without a compositor.
    auto* shape = new BoardShape(this, view_->viewport());
    shape->follow(view_);
    shape->follow(labelDrag_);
    shape->follow(sideTab_, true);

    const QRect& a = placement_.availableRect;
    dockTo(placement_.side, QPoint(a.left() + a.width() / 2, a.top() + a.height() / 2));

    animation_ = new QPropertyAnimation(this, "pos");
    animation_->setDuration(200);
}

simpleBoard::~simpleBoard() {
    delete animation_;
    // A failure is logged by the engine client itself.
    if (CanvasFacade::uninitEngine() == 0)
        gLog.print("overlayboard: ink engine released");
}

void simpleBoard::setupUi() {
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("simpleBoardClass"));
    resize(383, 229);
    central_ = new QWidget(this);
    central_->setObjectName(QStringLiteral("centralWidget"));
    verticalLayout_ = new QVBoxLayout(central_);
    verticalLayout_->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout_->setSpacing(0);
    verticalLayout_->setContentsMargins(0, 0, 0, 0);
    view_ = new GraphicsView(central_);
    view_->setObjectName(QStringLiteral("graphicsView"));
    verticalLayout_->addWidget(view_);
    labelDrag_ = new QLabel(central_);
    labelDrag_->setObjectName(QStringLiteral("label_drag"));
    labelDrag_->setText(QStringLiteral("拖动此区域可改变随写板位置"));
    verticalLayout_->addWidget(labelDrag_);
    setCentralWidget(central_);
    setWindowTitle(QStringLiteral("simpleBoard"));
}

void simpleBoard::setSlideDuration(int ms) { animation_->setDuration(ms); }

void simpleBoard::setOwnerWindow(unsigned long owner) {
    if (owner == 0)
        return;
    if (!platform::window_exists(owner)) {
        gLog.print("overlayboard: owner window %lu does not exist; running without an owner", owner);
        return;
    }
    ownerWindow_ = owner;
    // The owner must be known before the window is mapped (WM_TRANSIENT_FOR).
    winId();
    ownerHandle_.reset(QWindow::fromWinId(static_cast<WId>(owner)));
    if (ownerHandle_)
        windowHandle()->setTransientParent(ownerHandle_.get());
    // Above the owner whenever the owner comes up after the board.
    platform::keep_on_top(windowHandle(), owner);
}

// ---- user id, visibility, reserved height (any thread) ---------------------

void simpleBoard::setUserId(const std::string& userId) {
    std::lock_guard<std::mutex> lock(userMutex_);
    userId_ = userId;
}

std::string simpleBoard::userId() const {
    std::lock_guard<std::mutex> lock(userMutex_);
    return userId_;
}

void simpleBoard::setBoardVisible(int visible) {
    // Compared and toggled together on the GUI thread, so two quick identical
    // requests cannot both pass the comparison.
    QMetaObject::invokeMethod(this, [this, visible] { applyVisible(visible); }, Qt::QueuedConnection);
}

void simpleBoard::applyVisible(int visible) {
    if ((visible == 0) != collapsed_)
        toggleCollapse();
}

void simpleBoard::setFullHeight(int height) {
    QMetaObject::invokeMethod(this, [this, height] { applyFullHeight(height); }, Qt::QueuedConnection);
}

void simpleBoard::applyFullHeight(int height) {
    placement_.toolbarFullHeight = height;
    placement_.reservedHeight = reservedHeightFor(placement_, height);
    if (placement_.side != 1)
        return;
    const QRect& a = placement_.availableRect;
    const int floor = a.bottom() - placement_.reservedHeight;
    if (!collapsed_) {
        if (y() + this->height() > floor)
            moveInside(QPoint(x(), floor - this->height()));
        return;
    }
    // Collapsed, the board stays at the screen's edge behind its tab: it is only
    // lifted, and its home with it, so that it expands above the reserved height.
    QRect& home = placement_.restoreRect;
    if (home.y() + home.height() > floor)
        home.moveTop(std::max(a.top(), floor - home.height()));
    if (y() + this->height() > floor)
        move(x(), std::max(a.top(), floor - this->height()));
}

// ---- geometry ----------------------------------------------------------------

void simpleBoard::dockTo(int side, const QPoint& p) { applyLayout(side, dockRect(placement_, side, p)); }

void simpleBoard::applyLayout(int side, const QRect& r) {
    placement_.side = side;
    const QPointF p0 = view_->mapToScene(0, 0);
    const QRect g = layoutGeometry(r);
    laidOut_ = g.size();
    setGeometry(g);
    const int w = g.width(), h = g.height();
    const int m = style_->margin(), strip = style_->dragHeight(), gap = style_->bottomGap();
    const QSize tab = style_->sideTabSize(), pack = style_->packSize(), bar = style_->toolBarSize();
    const int rowY = h - gap - pack.height() - strip;
    sideTab_->setGeometry(m, (h - tab.height()) / 2, tab.width(), tab.height());
    const int packX = w - m - style_->packGap() - pack.width();
    packButton_->setGeometry(packX, rowY, pack.width(), pack.height());
    slideEraser_->setGeometry(QRect(QPoint(tab.width() + m, rowY), SlidereraserStyle::instanceOverlay()->frameSize()));
    toolBar_->setGeometry(packX - bar.width() - tab.width(), rowY, bar.width(), bar.height());
    if (GraphicsScene* scene = view_->currentScene()) {
        scene->setCanvasRect(p0.x(), p0.y(), w - 2 * m, h - 2 * m - strip, true);
        view_->setLimitRect(QRectF(0, 0, w - 2 * m, h - m - strip));
    }
}

void simpleBoard::moveInside(const QPoint& p) { move(clampInside(placement_, size(), p)); }

// Back from full height, the board returns to the lower-half place it left (the
// toolbar's height may have set it a little lower than a fresh docking would), or
// at that height into the half it was moved to meanwhile.
void simpleBoard::toggleSide() {
    placement_.side = placement_.side == 1 ? 2 : 1;
    packButton_->setOn(placement_.side == 1);
    const QPoint p = frameGeometry().topLeft();
    if (placement_.side == 2) {
        lowerHalfPlace_ = frameGeometry();
        dockTo(2, p);
        return;
    }
    dockTo(1, p);
    if (lowerHalfPlace_.isNull())
        return;
    const bool sameHalf = dockRect(placement_, 1, p).x() == dockRect(placement_, 1, lowerHalfPlace_.topLeft()).x();
    moveInside(QPoint(sameHalf ? lowerHalfPlace_.x() : x(), lowerHalfPlace_.y()));
}

void simpleBoard::toggleCollapse() {
    // Folded behind its tab the board takes no more ink: a stroke under way ends there.
    if (!collapsed_)
        view_->endGesture();
    const QSize tab = style_->sideTabSize();
    const int m = style_->margin();
    collapsed_ = !collapsed_;
    const int cx = collapsedX(placement_, tab.width(), m);
    // While an animation runs the window is on its way, not at home: the home
    // rectangle recorded when the board last left it stays.
    const bool atRest = animation_->state() != QAbstractAnimation::Running;
    animation_->stop();
    if (collapsed_) {
        if (atRest)
            placement_.restoreRect = frameGeometry();
        central_->layout()->setContentsMargins(tab.width() + m, 0, 0, 0);
        animation_->setStartValue(placement_.restoreRect.topLeft());
        animation_->setEndValue(QPoint(cx, placement_.restoreRect.y()));
    } else {
        // Expanded, it comes to the top of the windows kept there, as when it was shown.
        raise();
        central_->layout()->setContentsMargins(0, 0, 0, 0);
        sideTab_->move(sideTab_->x(), (placement_.restoreRect.height() - sideTab_->frameGeometry().height()) / 2);
        animation_->setStartValue(QPoint(cx, placement_.restoreRect.y()));
        animation_->setEndValue(placement_.restoreRect.topLeft());
    }
    applyInputRegion();
    animation_->start();
    sideTab_->setOn(!collapsed_);
    MQManager::instance()->setToolbarState(collapsed_);
}

void simpleBoard::onCollapseClicked() {
    toggleCollapse();
    if (collapsed_)
        MQManager::instance()->datacollect("00000002", kBoardModule, userId(), "");
}

void simpleBoard::onTabMoved(QPoint target, QPoint offset) {
    const QRect b = frameGeometry();
    const QRect t = sideTab_->frameGeometry();
    QPoint p = b.topLeft();
    if (t.y() + offset.y() < 0) {
        p.setY(std::max(0, b.y() + offset.y()));
        if (t.y() > 0)
            sideTab_->move(target.x(), 0);
    } else if (b.height() >= t.bottom() + offset.y()) {
        sideTab_->move(t.x(), t.y() + offset.y());
        return;
    } else {
        p.setY(std::min(p.y() + offset.y(),
                        placement_.availableRect.height() - b.height() - placement_.reservedHeight));
        if (t.y() < b.height() - t.height())
            sideTab_->move(target.x(), b.height() - t.height());
    }
    move(p);
}

// Collapsed, the window lies mostly off the screen and only its side tab shows: the
// tab alone takes the pointer, and a press anywhere else in the window's rectangle
// reaches what lies beneath. Expanded, the whole window takes it.
void simpleBoard::applyInputRegion() {
    if (!collapsed_) {
        platform::set_input_pass_through(winId(), false);
        return;
    }
    const QRect t = sideTab_->geometry();
    platform::set_input_region(winId(), {{t.x(), t.y(), t.width(), t.height()}});
}

// ---- strip drag and keys ------------------------------------------------------

void simpleBoard::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && onDragStrip(labelDrag_->geometry(), event->pos())) {
        dragging_ = true;
        pressGlobalPos_ = event->globalPos();
        pressTopLeft_ = frameGeometry().topLeft();
    }
    QMainWindow::mousePressEvent(event);
}

void simpleBoard::mouseMoveEvent(QMouseEvent* event) {
    if ((event->buttons() & Qt::LeftButton) && dragging_)
        moveInside(event->globalPos() - pressGlobalPos_ + pressTopLeft_);
    QMainWindow::mouseMoveEvent(event);
}

void simpleBoard::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && dragging_) {
        const QPoint d = event->globalPos() - pressGlobalPos_;
        moveInside(dragReleaseTarget(placement_, d, event->globalPos() - pressGlobalPos_ + pressTopLeft_,
                                     frameGeometry()));
    }
    dragging_ = false;
    QMainWindow::mouseReleaseEvent(event);
}

void simpleBoard::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape)
        QCoreApplication::exit(0);
}

// ---- position after mapping ------------------------------------------------------

// A window manager that frames the new window may leave Qt with the frame's origin
// from before it was placed (0, 0), and then every move computed from pos() goes
// astray (a collapse slid the board to the top of the screen). Once the window is
// on screen the server's position is the truth; moving there corrects Qt's record.
void simpleBoard::syncPositionWithServer() {
    int x = 0, y = 0;
    if (platform::window_root_position(winId(), &x, &y) && QPoint(x, y) != pos())
        move(x, y);
}

// ---- controls ------------------------------------------------------------------

void simpleBoard::addFilteredWidget(QObject* widget) {
    filteredWidgets_.append(widget);
    widget->installEventFilter(this);
}

bool simpleBoard::eventFilter(QObject* object, QEvent* event) {
    if (object == windowHandle() && event->type() == QEvent::Expose && !positionChecked_ &&
        windowHandle()->isExposed()) {
        positionChecked_ = true;
        QMetaObject::invokeMethod(this, [this] { syncPositionWithServer(); }, Qt::QueuedConnection);
    }
    // No window manager gives a window kept on top the keyboard: a press on the board
    // takes it, so that Escape reaches the board as in any window the teacher works in.
    // The pen's press comes as its own (no mouse press reaches the window for it: the
    // page takes the pen, and the mouse press Qt makes of it elsewhere goes to the
    // control pressed alone).
    if (object == windowHandle() &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::TouchBegin ||
         event->type() == QEvent::TabletPress) &&
        !isActiveWindow())
        activateWindow();
    // The tab dragged along the edge moves within the window: its input region goes along.
    if (object == sideTab_ && collapsed_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        applyInputRegion();
    if (ToolState::instance()->isBusy() && filteredWidgets_.contains(object) &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease))
        return true;
    return QMainWindow::eventFilter(object, event);
}

void simpleBoard::createSideTab() {
    const QSize tab = style_->sideTabSize();
    sideTab_ = new SwitchButton(QStringLiteral("随\n写\n板"), this);
    addFilteredWidget(sideTab_);
    sideTab_->setShape(2);
    sideTab_->setTextColor(QColor(QStringLiteral("#FFFFFF")));
    sideTab_->setAnimated(true);
    sideTab_->setPressable(false);
    sideTab_->setBackgroundColor(QColor(0, 0, 0, 127));
    const int icon = static_cast<int>(tab.width() * 0.75);
    sideTab_->setIconSize(QSize(icon, icon));
    QFont font = sideTab_->font();
    font.setPixelSize(std::max(1, static_cast<int>(tab.width() * 0.6)));
    sideTab_->setFont(font);
    sideTab_->setTextHeight(tab.height() - 2 * tab.width());
    sideTab_->setIconOn(image("DP-PC-right-pack.svg"));
    sideTab_->setIconOff(image("DP-PC-left-open.svg"));
    sideTab_->setOn(true);
    connect(sideTab_, &SwitchButton::clicked, this, &simpleBoard::onCollapseClicked);
    connect(sideTab_, &SwitchButton::moveEvent, this, &simpleBoard::onTabMoved);
    connect(this, &simpleBoard::triggered, this, &simpleBoard::toggleCollapse);
}

void simpleBoard::createToolBar() {
    const QSize bar = style_->toolBarSize();
    const QSize icon = style_->iconSize();
    toolBar_ = new QToolBar(this);
    toolBar_->setMovable(false);
    toolBar_->layout()->setSpacing(0);
    toolBar_->layout()->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    row->setContentsMargins(static_cast<int>(bar.height() / 2.5), 0, 0, 0);
    penColor_ = kWhite;

    auto makeColour = [&](const QColor& colour, bool checked) {
        auto* button = new StateButton(colour, this);
        addFilteredWidget(button);
        button->setIcons(image("Ro-toolbar-brush1.svg"), image("Ro-toolbar-brush.svg"));
        button->setBackgroundColor(QColor(255, 255, 255, 51));
        button->setChecked(checked);
        button->setIconSize(icon);
        button->setStyleSheet(style_->stateButtonSheet());
        button->setFixedSize(style_->stateButtonSize());
        connect(button, &StateButton::triggered, this, &simpleBoard::onColorChosen);
        row->addWidget(button);
        row->addStretch();
        return button;
    };
    whiteButton_ = makeColour(kWhite, true);
    redButton_ = makeColour(kRed, false);
    auto* rowWidget = new QWidget(this);
    rowWidget->setLayout(row);
    rowWidget->setStyleSheet(style_->colourRowSheet());
    toolBar_->addWidget(rowWidget);
    toolBar_->setStyleSheet(style_->toolBarSheet());

    auto* separator = new QLabel;
    separator->setStyleSheet(style_->separatorSheet());
    separator->setFixedSize(1, icon.height());
    toolBar_->addWidget(separator);

    eraserButton_ = new TextButton(this);
    addFilteredWidget(eraserButton_);
    eraserButton_->setBackgroundColor(QColor(0, 0, 0, 204));
    eraserButton_->setIcon(image("DP-PC-eraser.svg"));
    eraserButton_->setStyleSheet(style_->eraserSheet());
    eraserButton_->setFixedSize(style_->eraserSize());
    eraserButton_->setCorner(style_->eraserSize().height() / 2, 4);
    eraserButton_->setIconSize(icon);
    connect(eraserButton_, &TextButton::triggered, this, &simpleBoard::onEraserClicked);
    toolBar_->addWidget(eraserButton_);

    packButton_ = new SwitchButton(this);
    addFilteredWidget(packButton_);
    packButton_->setStyleSheet(style_->packSheet());
    packButton_->setPressable(true);
    packButton_->setBackgroundColor(QColor(0, 0, 0, 76));
    packButton_->setShape(1);
    packButton_->setIconSize(icon);
    packButton_->setOn(true);
    packButton_->setIconOn(image("Ro-toolbar-pack-up.svg"));
    packButton_->setIconOff(image("Ro-toolbar-pack-down.svg"));
    connect(packButton_, &SwitchButton::clicked, this, [this] { toggleSide(); });
}

void simpleBoard::createSlideEraser() {
    slideEraser_ = new SlideEraser(SlidereraserStyle::instanceOverlay(), this);
    connect(slideEraser_, &SlideEraser::triggered, this, &simpleBoard::onSlideClear);
}

void simpleBoard::setTool(int tool) { ToolState::instance()->setTool(static_cast<ToolMode>(tool)); }

void simpleBoard::onColorChosen(QObject* sender, QColor colour) {
    penColor_ = colour;
    StateButton* other = sender == whiteButton_ ? redButton_ : whiteButton_;
    other->setChecked(false, true);
    setTool(static_cast<int>(ToolMode::Pen));
    ToolState::instance()->setPenColour(penColor_);
    eraserButton_->setActive(false);
}

void simpleBoard::onEraserClicked() {
    setTool(static_cast<int>(ToolMode::Eraser));
    whiteButton_->setChecked(false, true);
    redButton_->setChecked(false, true);
}

void simpleBoard::onSlideClear() {
    if (!ToolState::instance()->isBusy()) {
        if (GraphicsScene* scene = view_->currentScene())
            scene->clearPage();
    }
    setTool(static_cast<int>(ToolMode::Pen));
    (penColor_ == kRed ? redButton_ : whiteButton_)->setChecked(true, true);
    eraserButton_->setActive(false);
}

// ---- drawing set-up --------------------------------------------------------------

void simpleBoard::createScene() {
    // The size the board was laid out at: the window system may still report the
    // size its window was made with (a restack from another connection, answered
    // with that size before the docked one on a busy desktop), and a page made at
    // that size would stop the pen a third of the way across.
    const int m = style_->margin(), d = style_->dragHeight();
    const int w = laidOut_.width(), h = laidOut_.height();
    auto* scene = new GraphicsScene(0, 0, w - 2 * m, h - m - d);
    view_->addScene(scene);
    view_->centerOn(0, 0);
    ToolState::instance()->setView(view_);
    PageManager::instance()->setView(view_);
    GraphicsScene* current = view_->currentScene();
    current->setCanvasRect(0, 0, w - 2 * m, h - 2 * m - d, true);
    view_->setLimitRect(QRectF(0, 0, w - 2 * m, h - m - d));
    current->syncCanvasPage();
}

void simpleBoard::initPen() {
    ToolState* ts = ToolState::instance();
    ts->setPenWidth(overlayPenWidth());
    setTool(static_cast<int>(ToolMode::Pen));
    // The engine's fountain pen. Its stroke end draws nothing over a last piece
    // shorter than about 5 mm (some ten pixels at the engine's scale), so a pen
    // lifted at once after short motions ends its ink up to a motion short of
    // the lift; the hold, after 50 ms at rest, draws the ink on to the pen.
    ts->setBrushType(2);
    ts->setPenColour(penColor_);
    ts->setBackground(1, kBackground);
    GraphicsScene* scene = view_->currentScene();
    if (scene)
        scene->setBackgroundColor(ts->background());
    const int e = overlayEraserSize();
    ts->setEraserWidth(e);
    ts->setEraserHeight(static_cast<int>(e * 1.5));
    if (scene) {
        scene->updateEraserItem();
        scene->addEraserItem();
    }
}
