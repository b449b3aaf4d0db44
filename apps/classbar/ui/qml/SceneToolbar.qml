import QtQuick 2.12
import QtQuick.Window 2.12
import QmlController 1.0
import DataModel 1.0
import "common"
import "common/Utils.js" as Utils

// The toolbar strip at the bottom of the work area, with its fold tab above it.
// The native side calls the functions below by name.
Window {
    id: root
    objectName: "sceneToolbar"
    flags: Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint | Qt.Tool | Qt.WindowDoesNotAcceptFocus
    // Made with an alpha channel whatever the compositor: an X window keeps the visual
    // it was made with, and a compositor may come or go while the strip runs. Without
    // one, transparent pixels show black: then a white backdrop (below) fills it.
    color: "transparent"
    // Shown from Component.onCompleted, once kept on top (see there).
    visible: false
    title: "sceneToolbar"

    readonly property int shadow: 8
    property real displayScale: 1.0
    property int toolbarHeight: 64
    property real dpiScale: 1.0
    property bool fullScreen: false
    property bool unfolded: true
    property int cachedUnfolded: 1
    property string currentTool: "select"
    property string sceneType: ""
    property bool inClass: false
    property var dlg: null
    property var subjectMenu: null
    property var loginUser: ({ id: "", name: "", avatarUrl: "", subjectName: "" })
    property alias toast: toastItem

    width: strip.width + 2 * shadow
    height: toolbarHeight + shadow

    onClosing: close.accepted = false
    onVisibleChanged: QC.sendEvent("sceneToolbar", "onVisibilityChanged", visible ? "1" : "0")
    onWidthChanged: place()
    onHeightChanged: place()
    // Both windows are kept on top before they are first shown: a window shown
    // already has its map request with the window manager, which drops it once the
    // window is turned over to the keeper, and the window would never appear.
    Component.onCompleted: {
        QC.keepOnTop(root)
        QC.keepOnTop(topWindow)
        // Through the property, not show(): the fold tab would be hidden again by
        // its deferred visibility, which show() leaves at false.
        place()
        root.visible = true
        topWindow.visible = true
    }

    // ---- placing ----

    function area() {
        return fullScreen ? Qt.rect(0, 0, Screen.width, Screen.height) : QC.workAreaRect
    }

    function place() {
        var a = area()
        root.x = sceneType === "courseware" ? Math.round(322 * dpiScale)
                                            : Math.round(a.x + (a.width - width) / 2)
        root.y = Math.round(a.y + a.height - height)
        topWindow.x = Math.round(root.x + (root.width - topWindow.width) / 2)
        topWindow.y = unfolded ? root.y - topWindow.height : Math.round(a.y + a.height - topWindow.height)
        placeGuide()
    }

    // The guide stays above the strip's middle wherever the strip goes.
    function placeGuide() {
        guide.uiScale = root.displayScale
        guide.x = Math.round(root.x + (root.width - guide.width) / 2)
        guide.y = Math.round(root.y - guide.height - topWindow.height)
    }

    function fold() {
        destroyChildDlg()
        unfolded = false
        root.visible = false
        showTab(true)
        place()
    }

    // The fold tab's property alone is only noted while the strip is hidden (a child
    // window follows its parent's visibility): it is applied at once as well.
    function showTab(shown) {
        topWindow.visible = shown
        if (shown)
            topWindow.show()
        else
            topWindow.hide()
    }

    function unfold() {
        unfolded = true
        root.visible = true
        place()
    }

    // ---- functions the native side calls ----

    function initDisplayScale(scale) { displayScale = scale }
    function initDisplayHeight(h) { toolbarHeight = h }
    function initDpiScale(scale) { dpiScale = scale }

    function updateSceneType(word) {
        sceneType = word
        Utils.sceneType = word
        unfold()
        topWindow.visible = word !== "classhome"
        place()
    }

    function updatePenState(type, thicknessIndex, color, eraserIndex) {
        Utils.penType = Number(type)
        Utils.thicknessIndex = Number(thicknessIndex)
        Utils.colorName = Utils.colorText(color)
        Utils.eraserIndex = Number(eraserIndex)
        if (dlg && typeof dlg.refresh === "function")
            dlg.refresh()
    }

    function switchTools(word) { currentTool = word }

    function setToolbarVisible(shown) {
        if (shown) {
            unfold()
            showTab(true)
        } else {
            destroyChildDlg()
            root.visible = false
            showTab(false)
        }
    }

    function omraSetToolbarVisible(shown) {
        if (shown) {
            unfold()
            showTab(false)
        } else {
            destroyChildDlg()
            root.visible = false
            showTab(false)
        }
    }

    function yarvDpiScale(value) {
        if (!value)
            return
        QC.sendEvent("sceneToolbar", "c_scale", String(dpiScale))
        QC.sendEvent("sceneToolbar", "c_height", String(toolbarHeight))
    }

    function setToolbarState(state, uuid) {
        var s = Number(state)
        if (String(uuid) !== "") {
            if (s === 1 && cachedUnfolded === 0)
                return
            if (s === 0)
                cachedUnfolded = unfolded ? 1 : 0
        }
        if (s === 1)
            unfold()
        else
            fold()
    }

    function setToolbarFoldState(unfoldIt) {
        if (!root.visible && !topWindow.visible)
            return
        if (unfoldIt)
            unfold()
        else
            fold()
    }

    function updateLogoAppNav(name) { Utils.currentLogoNavSelected = name }

    function updateLoginInfo(id, name, avatarUrl, subjectName) {
        loginUser = { id: id, name: name, avatarUrl: avatarUrl, subjectName: subjectName }
    }

    function updateLoginUserAvatar() {
        if (dlg && dlg.objectName === "dlgLogo")
            dlg.updateAvatar()
    }

    function updateClassState(state) {
        inClass = !!state
        if (dlg && dlg.objectName === "dlgLogo")
            dlg.updateClassBtnState()
    }

    function showGuideDlg() { guideTimer.restart() }

    // Hidden at once: destroying is deferred, and a screen grab may come first.
    function destroyChildDlg() {
        if (dlg) {
            var d = dlg
            dlg = null
            d.visible = false
            d.destroy()
        }
        if (subjectMenu) {
            var m = subjectMenu
            subjectMenu = null
            m.closePage()
            m.destroy()
        }
    }

    function closeGuideDlg() {
        guideTimer.stop()
        guide.hide()
    }

    function showConfirm(type, msg) {
        confirmBox.type = type
        confirmBox.message = msg
        confirmBox.uiScale = displayScale
        var a = area()
        confirmBox.x = a.x + (a.width - confirmBox.width) / 2
        confirmBox.y = a.y + (a.height - confirmBox.height) / 2
        confirmBox.show()
    }

    function rePosWindow(full) {
        fullScreen = !!full
        place()
    }

    // A dialog asks to be closed once it is hidden.
    function closeDlg(name) {
        if (dlg && dlg.objectName === name) {
            var d = dlg
            dlg = null
            d.destroy()
        }
        if (name === "dlgSubject" && subjectMenu)
            subjectMenu.closePage()
    }

    // The subject menu opens the page of the teacher's subject at the button.
    function openSubjectMenu(button) {
        destroyChildDlg()
        var component = Qt.createComponent("common/Subject.qml")
        if (component.status !== Component.Ready) {
            QC.log("SceneToolbar.openSubjectMenu()----" + component.errorString(), "error")
            return null
        }
        subjectMenu = component.createObject(root.contentItem,
                                             { toolbar: root, button: button, tabHeight: topWindow.height })
        subjectMenu.open(DM.subjectName)
        return subjectMenu
    }

    // ---- dialogs ----

    function openDialog(file, button) {
        destroyChildDlg()
        var component = Qt.createComponent(file)
        if (component.status !== Component.Ready) {
            QC.log("SceneToolbar.openDialog()----" + file + " is not available", "info")
            return null
        }
        var d = component.createObject(root, { toolbar: root, visible: false })
        if (!d)
            return null
        // The scale settles the dialog's width before it is placed.
        if (typeof d.initDisplayScale === "function")
            d.initDisplayScale(displayScale)
        else
            d.applyScale(displayScale)
        var p = button.mapToItem(root.contentItem, button.width / 2, 0)
        d.rePos(p.x, topWindow.height)
        dlg = d
        showTimer.restart()
        return d
    }

    Timer {
        id: showTimer
        interval: 30
        onTriggered: if (root.dlg) root.dlg.show()
    }

    function pressTool(tool, cid, file, button) {
        if (currentTool !== tool) {
            currentTool = tool
            QC.sendEvent("sceneToolbar", cid, "")
        } else {
            openDialog(file, button)
        }
    }

    // ---- the strip ----

    Rectangle {
        visible: !QC.compositing
        anchors.fill: parent
        color: "#ffffff"
    }

    Shadow {
        visible: QC.compositing
        anchors.fill: parent
        radius: 10 * root.displayScale
        depth: root.shadow
    }

    Rectangle {
        id: panel
        x: root.shadow
        y: root.shadow / 2
        width: strip.width
        height: root.toolbarHeight
        radius: 10 * root.displayScale
        color: "#ffffff"

        Row {
            id: strip
            objectName: "strip"
            anchors.verticalCenter: parent.verticalCenter
            leftPadding: 8 * root.displayScale
            rightPadding: 8 * root.displayScale
            spacing: 2 * root.displayScale

            ToolButton {
                id: btnLogo
                objectName: "btnLogo"
                uiScale: root.displayScale
                icon: "images/toolbar/logo.svg"
                caption: "菜单"
                SequentialAnimation on opacity {
                    running: root.inClass
                    loops: Animation.Infinite
                    onStopped: btnLogo.opacity = 1
                    NumberAnimation { to: 0.4; duration: 700 }
                    NumberAnimation { to: 1; duration: 700 }
                }
                onClicked: root.openDialog("dialog/scene/Logo.qml", btnLogo)
            }
            ToolButton {
                id: btnSelect
                objectName: "btnSelect"
                uiScale: root.displayScale
                icon: "images/toolbar/select.svg"
                caption: "选择"
                selected: root.currentTool === "select"
                onClicked: {
                    root.currentTool = "select"
                    QC.sendEvent("sceneToolbar", "btnSelect", "")
                }
            }
            ToolButton {
                id: btnPen
                objectName: "btnPen"
                uiScale: root.displayScale
                icon: "images/toolbar/pen.svg"
                caption: "画笔"
                selected: root.currentTool === "pen"
                onClicked: root.pressTool("pen", "btnPen", "dialog/scene/Pen.qml", btnPen)
            }
            ToolButton {
                id: btnEraser
                objectName: "btnEraser"
                uiScale: root.displayScale
                icon: "images/toolbar/eraser.svg"
                caption: "橡皮"
                selected: root.currentTool === "eraser"
                onClicked: root.pressTool("eraser", "btnEraser", "dialog/scene/Eraser.qml", btnEraser)
            }
            ToolButton {
                objectName: "btnUndo"
                uiScale: root.displayScale
                icon: "images/toolbar/undo.svg"
                caption: "撤销"
                onClicked: QC.sendEvent("sceneToolbar", "btnUndo", "")
            }
            ToolButton {
                id: btnInteract
                objectName: "btnInteract"
                uiScale: root.displayScale
                icon: "images/toolbar/interact.svg"
                caption: "互动"
                onClicked: root.openDialog("dialog/Interact.qml", btnInteract)
            }
            ToolButton {
                id: btnSubject
                objectName: "btnSubject"
                uiScale: root.displayScale
                icon: "images/toolbar/subject.svg"
                caption: "学科"
                onClicked: root.openSubjectMenu(btnSubject)
            }
            ToolButton {
                id: btnMore
                objectName: "btnMore"
                uiScale: root.displayScale
                icon: "images/toolbar/more.svg"
                caption: "更多"
                onClicked: root.openDialog("dialog/More.qml", btnMore)
            }
            Rectangle {
                width: 1
                height: 36 * root.displayScale
                anchors.verticalCenter: parent.verticalCenter
                color: "#e0e0e0"
            }
            ToolButton {
                objectName: "btnEBook"
                uiScale: root.displayScale
                icon: "images/toolbar/ebook.svg"
                caption: "电子课本"
                onClicked: QC.sendEvent("sceneToolbar", "btnEBook", "")
            }
            ToolButton {
                objectName: "btnPPT"
                uiScale: root.displayScale
                icon: "images/toolbar/ppt.svg"
                caption: "课件"
                onClicked: QC.sendEvent("sceneToolbar", "btnPPT", "")
            }
            ToolButton {
                objectName: "btnWhiteboard"
                uiScale: root.displayScale
                visible: root.sceneType !== "eboard"
                icon: "images/toolbar/whiteboard.svg"
                caption: "白板"
                onClicked: {
                    QC.sendEvent("sceneToolbar", "btnBaiban", "")
                    QC.sendEvent("sceneToolbar", "btnWhiteboard", "")
                }
            }
            ToolButton {
                objectName: "btnHome"
                uiScale: root.displayScale
                visible: root.sceneType !== "classhome"
                icon: "images/toolbar/home.svg"
                caption: "主页"
                onClicked: QC.sendEvent("sceneToolbar", "btnHome", "")
            }
        }
    }

    Toast {
        id: toastItem
        uiScale: root.displayScale
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
    }

    Timer {
        id: guideTimer
        interval: 500
        onTriggered: {
            placeGuide()
            guide.show()
        }
    }

    Guide { id: guide }
    ConfirmBox { id: confirmBox }

    // The fold tab above the strip.
    Window {
        id: topWindow
        objectName: "topWindow"
        title: "topWindow"
        flags: Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint | Qt.Tool | Qt.WindowDoesNotAcceptFocus
        color: "transparent"
        visible: false
        width: 64 * root.displayScale
        height: 18 * root.displayScale
        onWidthChanged: root.place()
        onHeightChanged: root.place()
        onClosing: close.accepted = false
        Rectangle {
            anchors.fill: parent
            radius: QC.compositing ? 6 * root.displayScale : 0
            color: "#ffffff"
            border.color: "#e0e0e0"
            Image {
                anchors.centerIn: parent
                width: 16 * root.displayScale
                height: width
                sourceSize.width: width
                sourceSize.height: height
                source: root.unfolded ? "images/toolbar/fold.svg" : "images/toolbar/unfold.svg"
            }
            MouseArea {
                objectName: "foldArea"
                anchors.fill: parent
                onClicked: root.unfolded ? root.fold() : root.unfold()
            }
        }
    }
}
