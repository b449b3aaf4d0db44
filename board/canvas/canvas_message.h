#pragma once
// The command record through which the board's Qt layer drives the vector
// model: a type and up to three operands, all owned by the caller.
enum CanvasMessageType {
    SetMode = 0,         // p: int mode (0 none, 1 draw, 2 erase)
    SetPen = 1,          // p: int brush type, q: float pen width
    SetBrushType = 2,    // p: int brush type
    SetPenWidth = 3,     // p: float pen width
    SetPageValues = 4,   // p: four ints
    SetEraserSize = 6,   // p: two floats (width, height)
    PenPoint = 7,        // p: InkPoint, q: bool last, extra: std::string stroke id ("" starts one)
    ErasePoint = 8,      // p: InkPoint, q: bool last, extra: std::string path id ("" starts one)
    PanCanvas = 9,       // p: CTranslateMatrix
    ZoomCanvas = 10,     // p: CScaleMatrix, q: two floats (centre x, y)
    MoveObject = 12,     // p: std::string object id, q: CTranslateMatrix
    ScaleObject = 13,    // p: object id, q: CScaleMatrix, extra: two floats (centre)
    RotateObject = 14,   // p: object id, q: CRotateMatrix, extra: two floats (centre)
    ClearCanvas = 15,    // p: std::string page id
    Undo = 16,
    Redo = 17,
    CreateCanvas = 18,   // p: CRectF page rectangle
    SelectCanvas = 19,   // p: std::string page id, q: CRectF
    SwitchCanvas = 20,   // p: std::string page id
    RemoveSpirit = 21,   // p: std::string spirit id; q (optional): std::string page id, where
                         // the stroke leaves for good (see CanvasManager::releaseSpirit)
    SetEraserShape = 22, // p: two floats (width, height), q: float corner radius
    NoCommand = 23
};

struct CanvasMessage {
    int type = NoCommand;
    void* p = nullptr;
    void* q = nullptr;
    void* extra = nullptr;
};
