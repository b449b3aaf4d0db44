#pragma once
// The board's one record of how it draws right now: the current tool, the pen
// and eraser style, the background, whether a stroke is in progress, the view
// that shows the pages and the running board program's name. The shells write
// it; scenes, the view and the board items read it. Setters that matter to the
// vector model forward the value through the canvas facade.
#include <QColor>
#include <QFont>
#include <QString>

class GraphicsView;

enum class ToolMode : int {
    None = 0,       // stroke groups are selectable
    Pen = 1,        // drawing
    Select = 2,     // rubber-band selection
    Eraser = 3,     // erasing
    Transform = 4,  // the selection frame holds a selection
    MoveGroup = 5,  // a stroke group is being dragged
};

// The drawing style, copied by value. Fields without a setter or a reader are
// kept because the record is handed around whole.
struct ToolStyle {
    float penWidth = 5.0f;
    QColor outlineColour = QColor(Qt::blue);
    QColor penColour = QColor(Qt::white);
    QColor eraserColour = QColor(Qt::white);
    int eraserWidth = 80;
    int eraserHeight = 120;
    int reserved0 = 0;
    QFont font = QFont(QStringLiteral("宋体"), -1, -1, false);
    float opacity = 0.8f;
    bool reserved1 = true;
    bool outlined = false;
    bool reserved2 = true;
    bool reserved3 = true;
    bool reserved4 = true;
    bool reserved5 = true;
};

class ToolState {
 public:
    // The process-wide record, created on first use.
    static ToolState* instance();

    // Stores the tool, sends the matching canvas mode and applies the tool to
    // the shown scene. While a stroke is in progress the stroke keeps its tool:
    // the tool chosen last meanwhile takes over when the stroke ends (when busy
    // is cleared).
    void setTool(ToolMode tool);
    ToolMode tool() const { return tool_; }
    void setBusy(bool busy);
    bool isBusy() const { return busy_; }

    void setPenWidth(float width);
    float penWidth() const { return style_.penWidth; }
    void setBrushType(int type);
    int brushType() const { return brushType_; }
    void setPenColour(const QColor& colour) { style_.penColour = colour; }
    QColor penColour() const { return style_.penColour; }
    QColor outlineColour() const { return style_.outlineColour; }
    QColor eraserColour() const { return style_.eraserColour; }
    bool outlined() const { return style_.outlined; }
    void setEraserWidth(int width);
    void setEraserHeight(int height);
    int eraserWidth() const { return style_.eraserWidth; }
    int eraserHeight() const { return style_.eraserHeight; }
    const ToolStyle& style() const { return style_; }

    void setBackground(int variant, const QColor& colour);
    QColor background() const { return background_; }
    bool backgroundVariant() const { return backgroundVariant_; }

    void setView(GraphicsView* view) { view_ = view; }
    GraphicsView* view() const { return view_; }
    void setText(const QString& text) { text_ = text; }
    QString text() const { return text_; }
    void setPenKind(int kind) { penKind_ = kind; }
    int penKind() const { return penKind_; }
    void setWidthIndex(int index) { widthIndex_ = index; }
    int widthIndex() const { return widthIndex_; }
    void setEraserIndex(int index) { eraserIndex_ = index; }
    int eraserIndex() const { return eraserIndex_; }
    int strokeZ() const { return strokeZ_; }

 private:
    ToolState() = default;
    void sendEraserSize();

    QColor background_;
    ToolStyle style_;
    ToolMode tool_ = ToolMode::None;
    GraphicsView* view_ = nullptr;
    bool busy_ = false;
    bool toolWaiting_ = false;  // a tool chosen during the stroke, for its end
    ToolMode waitingTool_ = ToolMode::None;
    int brushType_ = 0;
    bool backgroundVariant_ = false;
    QString text_;
    int penKind_ = 0;
    int widthIndex_ = 0;
    int eraserIndex_ = 0;
    int strokeZ_ = 1;
};

// The canvas mode a tool draws with: 1 draw, 2 erase, 0 otherwise.
int canvasModeOf(ToolMode tool);
