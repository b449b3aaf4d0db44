import QtQuick 2.12
import QmlController 1.0
import "../common"
import "../common/Utils.js" as Utils

// The general tools: undo, redo, focus tool, photo explanation, recording, timer
// and the writing board, shown by the scene in front. Every press but undo and redo
// closes the dialog.
BaseDlg {
    id: dlgMore
    objectName: "dlgMore"
    title: "通用工具"
    readonly property string scene: Utils.sceneType
    baseHeight: 200
    baseWidth: scene === "ebook" ? baseHeight : 300

    function press(cid) {
        if ((cid === "btnSlideBoard" || cid === "btnRecord") && !QC.isLogin) {
            toolbar.toast.show("您还未登录,请登录！", 375 * QC.scale)
            QC.activeLogin()
            return
        }
        if (cid === "btnSlideBoard")
            toolbar.setToolbarState(false, "")
        if (cid === "btnFocus") {
            toolbar.setToolbarVisible(false)
            QC.log("点击聚焦，工具栏即将隐藏！", "info")
        }
        if (cid !== "btnUndo" && cid !== "btnRedo")
            hide()
        QC.sendEvent("dlgMore", cid, "")
    }

    Grid {
        id: grid
        objectName: "moreGrid"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.verticalCenter: parent.verticalCenter
        columns: dlgMore.scene === "ebook" ? 2 : 4
        spacing: 8 * dlgMore.dlgScale
        Repeater {
            model: [
                { cid: "btnUndo", text: "撤销", icon: "toolbar/undo.svg",
                  shown: dlgMore.scene !== "eboard" && dlgMore.scene !== "ebook" },
                { cid: "btnRedo", text: "恢复", icon: "more/redo.svg", shown: dlgMore.scene !== "ebook" },
                { cid: "btnFocus", text: "聚焦", icon: "more/focus.svg", shown: dlgMore.scene === "eboard" },
                { cid: "btnPhoto", text: "拍照讲解", icon: "more/photo.svg", shown: true },
                { cid: "btnRecord", text: "A.I.录课", icon: "more/record.svg", shown: true },
                { cid: "btnTimer", text: "计时器", icon: "more/timer.svg", shown: true },
                { cid: "btnSlideBoard", text: "随写板", icon: "more/slideboard.svg", shown: dlgMore.scene !== "eboard" }
            ]
            ToolButton {
                objectName: modelData.cid
                visible: modelData.shown
                uiScale: dlgMore.dlgScale
                width: 60 * dlgMore.dlgScale
                icon: "../images/" + modelData.icon
                caption: modelData.text
                onClicked: dlgMore.press(modelData.cid)
            }
        }
    }
}
