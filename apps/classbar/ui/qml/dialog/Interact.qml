import QtQuick 2.12
import QmlController 1.0
import DataModel 1.0
import "../common"

// The classroom interactions. The basic layout has the name list, the random picker
// and the contest board; the full layout (client mode 1, assistant mode 2) has every
// interaction the module flags allow, in up to three rows.
BaseDlg {
    id: dlgInteract
    objectName: "dlgInteract"
    title: "互动"

    readonly property bool full: DM.clientMode === 1 && DM.assistantMode === 2
    readonly property real tileWidth: 64
    readonly property real tileHeight: 72
    readonly property real gap: 8
    readonly property real rowStep: tileHeight + gap
    readonly property real shadowMargin: 10
    readonly property bool thirdRow: full && (DM.isLockScreenControlShow || DM.isScreenBroadcastShow
                                              || DM.isScreenMonitorShow)
    readonly property int firstRowCount: 6 + (DM.isShareShow ? 1 : 0)
    // The mark switch's own state: flipped by its presses in a class.
    property string markState: DM.markState
    readonly property string lockLook: DM.isClassTeaching ? DM.lockScreenState : "none"
    readonly property string broadcastLook: DM.isClassTeaching ? DM.screenBroadcastState : "none"

    baseWidth: full ? 1.1 * (firstRowCount * tileWidth + (firstRowCount - 1) * gap + 2 * shadowMargin)
                    : 290
    baseHeight: full ? 135 + rowStep + (thirdRow ? rowStep : 0) : 135

    // The third row coming or going keeps the dialog's bottom above its button.
    onThirdRowChanged: y += (thirdRow ? -1 : 1) * rowStep * dlgScale

    function press(cid) {
        QC.sendEvent("dlgInteract", cid, "")
        if (cid === "btnMarkSwitch" && DM.isClassTeaching) {
            markState = markState === "on" ? "off" : "on"
            return
        }
        hide()
    }

    Column {
        spacing: dlgInteract.gap * dlgInteract.dlgScale
        anchors.horizontalCenter: parent.horizontalCenter

        Row {
            objectName: "basicRow"
            visible: !dlgInteract.full
            spacing: dlgInteract.gap * dlgInteract.dlgScale
            Repeater {
                model: [{ cid: "btnNameList", caption: "名单", icon: "namelist" },
                        { cid: "btnRandom", caption: "随机选人", icon: "random" },
                        { cid: "btnPk", caption: "pk板", icon: "pk" }]
                AppTile {
                    objectName: modelData.cid
                    uiScale: dlgInteract.dlgScale
                    caption: modelData.caption
                    icon: "../images/interact/" + modelData.icon + ".svg"
                    onClicked: dlgInteract.press(modelData.cid)
                }
            }
        }
        Row {
            objectName: "firstRow"
            visible: dlgInteract.full
            spacing: dlgInteract.gap * dlgInteract.dlgScale
            Repeater {
                model: [{ cid: "btnRandom_ex", caption: "随机选人", icon: "random" },
                        { cid: "btnQuick", caption: "抢答", icon: "quick" },
                        { cid: "btnAll", caption: "全班作答", icon: "all" },
                        { cid: "btnGroup", caption: "分组作答", icon: "group" },
                        { cid: "btnDiscuss", caption: "讨论", icon: "discuss" },
                        { cid: "btnVote", caption: "投票", icon: "vote" },
                        { cid: "btnShare", caption: "截屏分享", icon: "share", flag: "share" }]
                AppTile {
                    objectName: modelData.cid
                    visible: modelData.flag !== "share" || DM.isShareShow
                    uiScale: dlgInteract.dlgScale
                    caption: modelData.caption
                    icon: "../images/interact/" + modelData.icon + ".svg"
                    onClicked: dlgInteract.press(modelData.cid)
                }
            }
        }
        Row {
            objectName: "secondRow"
            visible: dlgInteract.full
            spacing: dlgInteract.gap * dlgInteract.dlgScale
            Repeater {
                model: [{ cid: "btnDraft", caption: "草稿箱", icon: "draft", flag: "draft" },
                        { cid: "btnReport", caption: "互动报告", icon: "report" },
                        { cid: "btnNameList_ex", caption: "名单", icon: "namelist" },
                        { cid: "btnPk_ex", caption: "PK板", icon: "pk" }]
                AppTile {
                    objectName: modelData.cid
                    visible: modelData.flag !== "draft" || DM.isDraftBoxShow
                    uiScale: dlgInteract.dlgScale
                    caption: modelData.caption
                    icon: "../images/interact/" + modelData.icon + ".svg"
                    onClicked: dlgInteract.press(modelData.cid)
                }
            }
        }
        Row {
            objectName: "thirdRow"
            visible: dlgInteract.thirdRow
            spacing: dlgInteract.gap * dlgInteract.dlgScale
            Repeater {
                model: [{ cid: "btnLock", caption: "锁屏", icon: "lock", flag: "lock" },
                        { cid: "btnUnLock", caption: "解锁", icon: "unlock", flag: "lock" },
                        { cid: "btnBeginBoardcasting", caption: "屏幕推送", icon: "broadcast", flag: "broadcast" },
                        { cid: "btnEndBoardcasting", caption: "取消推送", icon: "endbroadcast", flag: "broadcast" },
                        { cid: "btnMarkSwitch", caption: "", icon: "mark", flag: "broadcast" },
                        { cid: "btnMonitoring", caption: "屏幕巡视", icon: "monitor", flag: "monitor" }]
                AppTile {
                    objectName: modelData.cid
                    visible: modelData.flag === "lock" ? DM.isLockScreenControlShow
                           : modelData.flag === "broadcast" ? DM.isScreenBroadcastShow
                           : DM.isScreenMonitorShow
                    uiScale: dlgInteract.dlgScale
                    caption: modelData.cid === "btnMarkSwitch"
                             ? (dlgInteract.markState === "on" ? "使用中" : "使用笔记")
                             : modelData.caption
                    look: modelData.cid === "btnMarkSwitch" ? dlgInteract.markState
                        : modelData.flag === "lock" ? dlgInteract.lockLook
                        : modelData.flag === "broadcast" ? dlgInteract.broadcastLook : ""
                    icon: "../images/interact/" + modelData.icon + ".svg"
                    onClicked: dlgInteract.press(modelData.cid)
                }
            }
        }
    }
}
