#pragma once
// The tool items every page carries besides its ink: the eraser cursor, the
// rubber band of the selection tool and the selection frame. They sit at the
// top of the stacking order and are shown and hidden through their opacity.
#include <QGraphicsPixmapItem>
#include <QGraphicsRectItem>

class GraphicsScene;
class ItemTransformController;

class ItemTool {
 public:
    virtual ~ItemTool() = default;
    virtual void activate() = 0;
    virtual void deactivate() = 0;
};

// The eraser cursor: the eraser picture scaled to the current eraser size. The
// scene centres it on the pointer at every motion of a wipe; it takes the press
// (nothing beneath it sees the eraser's pointer) but the pointer's drag does not
// move it.
class GraphicsEraserItem : public QGraphicsPixmapItem, public ItemTool {
 public:
    GraphicsEraserItem();
    // Reloads the picture at the eraser size the tool state holds now.
    void updatePixmap();
    int eraserWidth() const { return eraserWidth_; }
    int eraserHeight() const { return eraserHeight_; }
    void activate() override { setOpacity(1); }
    void deactivate() override { setOpacity(0); }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    // Places the picture's centre on `point` (scene coordinates).
    void centreOn(const QPointF& point);

 protected:
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;

 private:
    int eraserWidth_ = 0;
    int eraserHeight_ = 0;
};

// The rubber band of the selection tool.
class GraphicsSelectItem : public QGraphicsRectItem, public ItemTool {
 public:
    enum { Type = 1 };

    GraphicsSelectItem();
    void setStartPoint(const QPointF& point);
    // The rectangle from the start point to this point, as given (not normalised).
    void setEndPoint(const QPointF& point);
    // The rectangle spanning the start point and this point, normalised.
    void dragTo(const QPointF& point);
    QPointF startPoint() const { return startPoint_; }
    QPointF endPoint() const { return endPoint_; }
    int type() const override { return Type; }
    void activate() override { setOpacity(0.15); }
    void deactivate() override;
    // Shown: a band is under way (from the press that started it to its end).
    bool isActive() const { return opacity() > 0; }

 private:
    QPointF startPoint_;
    QPointF endPoint_;
};

// The three tool items of one page; deleting it deletes them.
class SceneTools {
 public:
    explicit SceneTools(GraphicsScene* scene);
    ~SceneTools();
    SceneTools(const SceneTools&) = delete;
    SceneTools& operator=(const SceneTools&) = delete;

    GraphicsEraserItem* eraserItem() const { return eraserItem_; }
    GraphicsSelectItem* selectItem() const { return selectItem_; }
    ItemTransformController* transformController() const { return transformController_; }
    // The tools' top-level items (the frame's handles and its container of
    // selected strokes among them), and whether `item` is one of them.
    QList<QGraphicsItem*> topLevelItems() const;
    bool holds(const QGraphicsItem* item) const;
    // Whether none of the tools shows anything (each hidden or fully transparent,
    // the frame's container empty).
    bool showNothing() const;

 private:
    GraphicsScene* scene_;
    GraphicsEraserItem* eraserItem_;
    GraphicsSelectItem* selectItem_;
    ItemTransformController* transformController_;
};

// Stacking of the tool items.
constexpr int kToolTopZ = 2147483647;
constexpr int kFrameZ = 2147483646;
