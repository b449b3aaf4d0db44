#include "board/scene/scene_tools.h"

#include <QBrush>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPen>
#include <QPixmap>

#include "board/scene/graphics_scene.h"
#include "board/scene/tool_state.h"
#include "board/scene/transform_controller.h"

// Resources of a static library are registered by hand.
static void initSceneResources() { Q_INIT_RESOURCE(board_scene); }

namespace {
const char* const kEraserImage = ":/FolioBoard/Resources/images/eraser.png";
}

GraphicsEraserItem::GraphicsEraserItem() {
    initSceneResources();
    updatePixmap();
    setShapeMode(QGraphicsPixmapItem::MaskShape);
    setFlags(ItemIsMovable | ItemSendsGeometryChanges);
    setZValue(kToolTopZ);
}

void GraphicsEraserItem::updatePixmap() {
    const ToolState* ts = ToolState::instance();
    eraserWidth_ = ts->eraserWidth();
    eraserHeight_ = ts->eraserHeight();
    const QPixmap image(QString::fromLatin1(kEraserImage));
    setPixmap(image.scaled(eraserWidth_, eraserHeight_, Qt::IgnoreAspectRatio, Qt::FastTransformation));
}

void GraphicsEraserItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) {
    painter->setRenderHint(QPainter::Antialiasing, true);
    QGraphicsPixmapItem::paint(painter, option, widget);
}

void GraphicsEraserItem::centreOn(const QPointF& point) {
    setPos(point - QPointF(eraserWidth_ / 2.0, eraserHeight_ / 2.0));
}

void GraphicsEraserItem::mouseMoveEvent(QGraphicsSceneMouseEvent* event) {
    // The scene has already put the picture on the pointer: the framework's drag
    // of a movable item would move it once more, by the whole drag so far from
    // wherever it stood at the drag's first motion.
    event->accept();
}

GraphicsSelectItem::GraphicsSelectItem() {
    const QColor colour(QStringLiteral("#a7a7aa"));
    setPen(QPen(QBrush(colour), 3, Qt::DashDotLine));
    setBrush(QBrush(colour, Qt::SolidPattern));
    setZValue(kToolTopZ);
}

void GraphicsSelectItem::setStartPoint(const QPointF& point) {
    startPoint_ = point;
    activate();
}

void GraphicsSelectItem::setEndPoint(const QPointF& point) {
    endPoint_ = point;
    setRect(QRectF(startPoint_, QSizeF(point.x() - startPoint_.x(), point.y() - startPoint_.y())));
}

void GraphicsSelectItem::dragTo(const QPointF& point) {
    setRect(QRectF(startPoint_, point).normalized());
}

void GraphicsSelectItem::deactivate() {
    setStartPoint(QPointF());
    setEndPoint(QPointF());
    setOpacity(0);
}

SceneTools::SceneTools(GraphicsScene* scene)
    : scene_(scene),
      eraserItem_(new GraphicsEraserItem),
      selectItem_(new GraphicsSelectItem),
      transformController_(new ItemTransformController(scene)) {}

SceneTools::~SceneTools() {
    delete eraserItem_;
    delete selectItem_;
    delete transformController_;
}

QList<QGraphicsItem*> SceneTools::topLevelItems() const {
    ItemTransformController* frame = transformController_;
    QList<QGraphicsItem*> items{eraserItem_,        selectItem_,         frame,
                                frame->leftTop(),   frame->rightTop(),   frame->leftBottom(),
                                frame->rightBottom()};
    if (frame->container()) items.append(frame->container());
    return items;
}

bool SceneTools::holds(const QGraphicsItem* item) const {
    return topLevelItems().contains(const_cast<QGraphicsItem*>(item));
}

bool SceneTools::showNothing() const {
    const QGraphicsItem* container = transformController_->container();
    for (const QGraphicsItem* item : topLevelItems()) {
        if (!item->isVisible() || item->opacity() == 0) continue;
        if (item == container && item->childItems().isEmpty()) continue;  // no strokes held
        return false;
    }
    return true;
}
