#pragma once
// The codes the board's application object, main window, bars and view pass
// each other in their signals. MsgSource, EnumAction and TopicAction cross
// threads in queued signals and are registered as meta types at start-up.
#include <QMetaType>

namespace FolioEnum {

// Who asks for a tool action.
enum MsgSource {
    SourceToolBar = 1,  // the board's own bottom tool bar
    SourceBus = 2,      // the classroom toolbar or the home application, over the bus
};

enum EnumAction {
    ActionNone = 0,
    ActionSelect = 1,
    ActionPen = 2,
    ActionColour = 3,
    ActionUndo = 4,
    ActionRedo = 5,
    ActionEraser = 6,
    ActionClear = 7,
    ActionBackground = 8,
    ActionPreviousPage = 15,
    ActionNextPage = 16,
    ActionPageSelected = 17,
    ActionPageDeleted = 18,
    ActionHide = 31,  // also the notice that the window was hidden
    ActionShareDialog = 33,
    ActionScreenshot = 34,
    ActionShown = 42,
    ActionLoginDone = 61,  // shows the AI tool bar; never forwarded to the bars
};

// Where an action the bars hear about came from.
enum TopicAction {
    TopicView = 1,
    TopicTool = 2,
    TopicLeftBar = 3,
    TopicPage = 4,
    TopicWindow = 5,
};

// Kinds of change in the page list; single bits.
enum ItemAction {
    ItemRemoved = 2,
    ItemSelected = 8,
    ItemPrevious = 16,
    ItemNext = 32,
};

enum PenType {
    PenTypePen = 0,
    PenTypePencil = 1,
    PenTypeBrush = 2,
};

}  // namespace FolioEnum

Q_DECLARE_METATYPE(FolioEnum::MsgSource)
Q_DECLARE_METATYPE(FolioEnum::EnumAction)
Q_DECLARE_METATYPE(FolioEnum::TopicAction)
