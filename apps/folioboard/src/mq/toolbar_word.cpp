#include "apps/folioboard/src/mq/toolbar_word.h"

#include "common/json/cm_json.h"

std::string colorToHex(int rgb);

namespace {

using R = ToolbarRanges;

// A member that is there must be an object.
void needObject(cmjson::Fields& f, const char* path) {
    const Json::Value& v = f.at(path);
    if (!v.isNull() && !v.isObject())
        f.fail(path, "not an object");
}

Json::Value penArgs(cmjson::Fields& f) {
    Json::Value args(Json::objectValue);
    needObject(f, "arg.pen");
    if (f.has("arg.pen.type")) {
        const int type = f.integer("arg.pen.type", R::kPenTypeMin, R::kPenTypeMax);
        args["type"] = (type == 2 || type == 3) ? FolioEnum::PenTypeBrush : FolioEnum::PenTypePen;
    }
    if (f.has("arg.pen.thickness"))
        args["width"] = f.real("arg.pen.thickness", R::kThicknessMin, R::kThicknessMax);
    if (f.has("arg.pen.thicknessIndex"))
        args["widthIndex"] = f.integer("arg.pen.thicknessIndex", R::kThicknessIndexMin, R::kThicknessIndexMax);
    if (f.has("arg.pen.color"))
        args["color"] = colorToHex(f.integer("arg.pen.color", 0, R::kColourMax));
    return args;
}

Json::Value eraserArgs(cmjson::Fields& f) {
    Json::Value args(Json::objectValue);
    needObject(f, "arg.eraser");
    if (f.has("arg.eraser.width") || f.has("arg.eraser.height")) {
        args["width"] = f.integer("arg.eraser.width", R::kEraserSideMin, R::kEraserSideMax);
        args["height"] = f.integer("arg.eraser.height", R::kEraserSideMin, R::kEraserSideMax);
    }
    if (f.has("arg.eraser.index"))
        args["index"] = f.integer("arg.eraser.index", R::kEraserIndexMin, R::kEraserIndexMax);
    return args;
}

}  // namespace

bool decodeToolbarWord(const Json::Value& msg, ToolbarWord* word, std::string* fault) {
    cmjson::Fields f(msg);
    *word = ToolbarWord();
    word->directive = f.text("directives", R::kDirectiveBytes);
    const std::string& d = word->directive;
    word->toolWord = d == "select" || d == "pen" || d == "eraser";
    if (d == "clear")
        word->action = FolioEnum::ActionClear;
    else if (d == "undo")
        word->action = FolioEnum::ActionUndo;
    else if (d == "redo")
        word->action = FolioEnum::ActionRedo;
    else if (d == "select")
        word->action = FolioEnum::ActionSelect;
    else if (d == "pen")
        word->action = FolioEnum::ActionPen;
    else if (d == "eraser")
        word->action = FolioEnum::ActionEraser;
    if (word->toolWord) {
        needObject(f, "arg");
        word->pen = penArgs(f);
        word->eraser = eraserArgs(f);
        if (word->action == FolioEnum::ActionPen)
            word->args = word->pen;
        else if (word->action == FolioEnum::ActionEraser)
            word->args = word->eraser;
    }
    if (!f.ok()) {
        if (fault)
            *fault = f.fault();
        return false;
    }
    return true;
}
