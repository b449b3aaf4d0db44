#include "apps/folioboard/src/folio_board.h"

#include <cmath>

#include <QCloseEvent>
#include <QEasingCurve>
#include <QHBoxLayout>
#include <QPropertyAnimation>
#include <QTimer>
#include <QToolBar>
#include <QtDebug>

#include "apps/boardshell/mq_manager.h"
#include "apps/folioboard/src/single_application.h"
#include "apps/folioboard/src/toolbar/right_tool_bar.h"
#include "board/scene/graphics_scene.h"
#include "board/scene/graphics_view.h"
#include "board/scene/page_manager.h"
#include "board/scene/tool_state.h"
#include "board/scene/undo_manager.h"

const QColor FolioBoard::kGreenBoard = QColor(QStringLiteral("#122C2A"));
const QColor FolioBoard::kWhiteBoard = QColor(QStringLiteral("#FFFFFFFF"));

namespace {
const char kModuleId[] = "0000001C";
}

FolioBoard::FolioBoard(const QRect& screen, QWidget* owner) : QMainWindow(owner), screenRect_(screen), owner_(owner) {
    setObjectName(QStringLiteral("FolioBoardClass"));
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralWidget"));
    auto* layout = new QHBoxLayout(central);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setSpacing(6);
    layout->setContentsMargins(0, 0, 0, 0);
    view_ = new GraphicsView(central);
    view_->setObjectName(QStringLiteral("graphicsView"));
    layout->addWidget(view_);
    setCentralWidget(central);

    setWindowFlags(windowFlags() | Qt::Window | Qt::FramelessWindowHint);
    // The toolbar's window watcher looks for this title.
    setWindowTitle(QStringLiteral("SolvantaVexa-白板"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_AcceptTouchEvents);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
    view_->setStyleSheet(QStringLiteral("GraphicsView{background-color: %1}").arg(kGreenBoard.name()));
    setGeometry(0, 0, screen.width(), screen.height());

    connect(this, &FolioBoard::desktopTrigger, this, &FolioBoard::onDesktopTrigger);
    connect(view_, &GraphicsView::triggered, this, &FolioBoard::onViewTriggered);
    connect(view_, &GraphicsView::sceneChanged, this, &FolioBoard::onSceneChanged);
}

void FolioBoard::setAnimated(bool animated) {
    animated_ = animated;
    if (!animated || posAnimation_)
        return;
    posAnimation_ = new QPropertyAnimation(this, "pos", this);
    posAnimation_->setDuration(500);
    posAnimation_->setEasingCurve(QEasingCurve::OutCubic);
    dropTimer_ = new QTimer(this);
    dropTimer_->setInterval(10);
    dropSpeed_ = 0;
    dropOffset_ = 0;
    dropAcceleration_ = std::max(0.001f, static_cast<float>(screenRect_.height() / 180000.0));
    connect(dropTimer_, &QTimer::timeout, this, [this] {
        if (!dropTick())
            dropTimer_->stop();
    });
}

bool FolioBoard::dropTick() {
    const int h = height();
    dropSpeed_ += 10 * dropAcceleration_;
    dropOffset_ = static_cast<int>(dropOffset_ + 10 * dropSpeed_);
    const bool landed = dropOffset_ > h;
    if (landed)
        dropOffset_ = h;
    move(0, dropOffset_ - h);
    return !landed;
}

void FolioBoard::setAppName(const QString& name) { ToolState::instance()->setText(name); }

void FolioBoard::dropIn() {
    emit windowVisibleChange(true);
    show();
    if (animated_)
        dropTimer_->start();
}

void FolioBoard::showWindow() {
    emit windowVisibleChange(true);
    if (animated_) {
        posAnimation_->setStartValue(QPoint(0, -height()));
        posAnimation_->setEndValue(QPoint(0, 0));
        posAnimation_->start();
    } else {
        show();
    }
    emitActionTopic(FolioEnum::TopicWindow, FolioEnum::ActionShown);
}

void FolioBoard::hideWindow() {
    emit windowVisibleChange(false);
    emitActionTopic(FolioEnum::TopicWindow, FolioEnum::ActionHide);
    if (animated_) {
        dropTimer_->stop();
        posAnimation_->stop();
        posAnimation_->setStartValue(QPoint(0, 0));
        posAnimation_->setEndValue(QPoint(0, -height()));
        posAnimation_->start();
    } else {
        hide();
    }
}

void FolioBoard::closeEvent(QCloseEvent* event) {
    event->ignore();
    if (isVisible())
        hideWindow();
}

void FolioBoard::onDesktopTrigger() {
    emit windowVisibleChange(false);
    emitActionTopic(FolioEnum::TopicWindow, FolioEnum::ActionHide);
    if (animated_) {
        // A drop-in or slide still under way would bring the board back down.
        dropTimer_->stop();
        posAnimation_->stop();
        setGeometry(0, -height(), width(), height());
    } else {
        hide();
    }
}

void FolioBoard::createFirstScene() {
    auto* scene = new GraphicsScene(0, 0, screenRect_.width(), screenRect_.height());
    view_->addScene(scene);
    view_->centerOn(0, 0);
    ToolState* ts = ToolState::instance();
    ts->setView(view_);
    PageManager::instance()->setView(view_);
    ts->setBackground(1, kGreenBoard);
    scene->setBackgroundColor(ts->background());
}

void FolioBoard::syncFirstPage() {
    if (GraphicsScene* scene = view_->graphicsScene())
        scene->syncCanvasPage();
}

void FolioBoard::applyToolSettings() {
    ToolState* ts = ToolState::instance();
    ts->setBackground(1, kGreenBoard);
    GraphicsScene* scene = view_->graphicsScene();
    if (scene)
        scene->setBackgroundColor(ts->background());
    setPenType(penType_);
    setPenColour(penColour_);
    setToolMode(toolMode_);
    applyPenWidth(penWidth_);
    ts->setEraserWidth(eraserSize_.width());
    ts->setEraserHeight(eraserSize_.height());
    if (scene) {
        scene->updateEraserItem();
        scene->addEraserItem();
    }
}

// The arguments come checked from the bus decoding; a member not sent keeps the
// window's own value.
void FolioBoard::applyToolbarState(const Json::Value& pen, const Json::Value& eraser) {
    if (pen.isObject() && pen.isMember("color"))
        penColour_ = QColor(QString::fromStdString(pen["color"].asString()));
    if (pen.isObject() && pen.isMember("type"))
        penType_ = pen["type"].asInt();
    if (pen.isObject() && pen.isMember("width"))
        penWidth_ = pen["width"].asFloat();
    if (pen.isObject() && pen.isMember("widthIndex"))
        widthIndex_ = pen["widthIndex"].asInt();
    if (eraser.isObject() && eraser.isMember("width") && eraser.isMember("height")) {
        eraserSize_ = QSize(eraser["width"].asInt(), eraser["height"].asInt());
    }
    if (eraser.isObject() && eraser.isMember("index"))
        ToolState::instance()->setEraserIndex(eraser["index"].asInt());
}

void FolioBoard::setToolMode(int mode) {
    ToolState* ts = ToolState::instance();
    switch (mode) {
        case 0: ts->setTool(ToolMode::None); break;
        case 1: ts->setTool(ToolMode::Select); break;
        case 2: ts->setTool(ToolMode::Pen); break;
        case 4: ts->setTool(ToolMode::Eraser); break;
        default: break;
    }
}

void FolioBoard::setPenType(int type) {
    qInfo("info type %d ", type);
    ToolState* ts = ToolState::instance();
    switch (type) {
        case FolioEnum::PenTypePen:
            ts->setBrushType(4);
            ts->setPenKind(1);
            break;
        case FolioEnum::PenTypePencil:
            ts->setBrushType(3);
            break;
        case FolioEnum::PenTypeBrush:
            ts->setBrushType(3);
            ts->setPenKind(2);
            break;
        default:
            break;
    }
}

void FolioBoard::setPenColour(const QColor& colour) { ToolState::instance()->setPenColour(colour); }

void FolioBoard::applyPenWidth(float width) {
    ToolState::instance()->setPenWidth(width);
    ToolState::instance()->setWidthIndex(widthIndex_);
}

void FolioBoard::switchToMode(int mode) {
    if (toolMode_ != mode) {
        toolMode_ = mode;
        setToolMode(mode);
    }
}

void FolioBoard::applyColourArg(const Json::Value& args) {
    if (!args.isObject() || !args.isMember("color"))
        return;
    const QColor colour(QString::fromStdString(args["color"].asString()));
    if (colour != penColour_) {
        penColour_ = colour;
        setPenColour(colour);
    }
}

void FolioBoard::report(const char* eventId) {
    MQManager::instance()->datacollect(eventId, kModuleId, SingleApplication::currentUserId(), "");
}

void FolioBoard::onToolSignals(FolioEnum::MsgSource, FolioEnum::EnumAction action, Json::Value args) {
    ToolState* ts = ToolState::instance();
    const bool hasArgs = args.isObject();
    switch (action) {
        case FolioEnum::ActionSelect:
            toolMode_ = 1;
            setToolMode(1);
            report("00000001");
            break;
        case FolioEnum::ActionPen:
            switchToMode(2);
            if (hasArgs && args.isMember("type") && args["type"].asInt() != penType_) {
                penType_ = args["type"].asInt();
                setPenType(penType_);
            }
            applyColourArg(args);
            if (hasArgs && args.isMember("width")) {
                const float width = args["width"].asFloat();
                if (std::fabs(width - penWidth_) > 0.01f) {
                    penWidth_ = width;
                    applyPenWidth(width);
                    if (args.isMember("widthIndex"))
                        ts->setWidthIndex(args["widthIndex"].asInt());
                }
            }
            break;
        case FolioEnum::ActionColour:
            switchToMode(2);
            applyColourArg(args);
            break;
        case FolioEnum::ActionUndo:
            UndoManager::instance()->undo();
            report("00000008");
            break;
        case FolioEnum::ActionRedo:
            UndoManager::instance()->redo();
            report("00000009");
            break;
        case FolioEnum::ActionEraser:
            switchToMode(4);
            if (hasArgs && args.isMember("width") && args.isMember("height")) {
                const QSize size(args["width"].asInt(), args["height"].asInt());
                if (size != eraserSize_) {
                    eraserSize_ = size;
                    ts->setEraserWidth(size.width());
                    ts->setEraserHeight(size.height());
                    if (GraphicsScene* scene = view_->graphicsScene())
                        scene->updateEraserItem();
                }
                if (args.isMember("index"))
                    ts->setEraserIndex(args["index"].asInt());
            }
            break;
        case FolioEnum::ActionClear:
            if (GraphicsScene* scene = view_->graphicsScene())
                scene->clearItems();
            report("00000004");
            break;
        case FolioEnum::ActionBackground:
            switchToMode(2);
            if (ts->backgroundVariant()) {
                boardColour_ = kWhiteBoard;
                ts->setBackground(0, kWhiteBoard);
            } else {
                boardColour_ = kGreenBoard;
                ts->setBackground(1, kGreenBoard);
            }
            {
                QPalette pal = palette();
                pal.setColor(QPalette::Window, boardColour_);
                setPalette(pal);
            }
            if (GraphicsScene* scene = view_->graphicsScene())
                scene->setBackgroundColor(ts->background());
            break;
        case FolioEnum::ActionLoginDone:
            if (aiBar_ && aiBar_->isHidden())
                aiBar_->show();
            break;
        default:
            break;
    }
    emitActionTopic(FolioEnum::TopicTool, action);
}

void FolioBoard::emitActionTopic(FolioEnum::TopicAction topic, FolioEnum::EnumAction action) {
    if (action != FolioEnum::ActionLoginDone)
        emit actionTopic(topic, action);
}

void FolioBoard::onViewTriggered() { emitActionTopic(FolioEnum::TopicView, FolioEnum::ActionNone); }

void FolioBoard::onSceneChanged(int current, int pre) {
    if (rightBar_)
        rightBar_->updatePages(current, pre);
}

void FolioBoard::openAIBoard() {
    aiBoardOpen_ = true;
    MQManager::instance()->openAIboard();
    report("00000011");
}

void FolioBoard::focusInEvent(QFocusEvent* event) {
    QMainWindow::focusInEvent(event);
    if (aiBoardOpen_)
        openAIBoard();
}
