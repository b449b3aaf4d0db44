import QtQuick 2.12
import QtQuick.Window 2.12
import QmlController 1.0
import "Utils.js" as Utils

// The frame of the toolbar's dialogs: a frameless window on top with a shadowed
// panel and a title. It hides when it loses its focus, and on hiding asks the
// toolbar page to close it.
Window {
    id: dlg
    property var toolbar: null
    property real dlgScale: 1.0
    property real baseWidth: 200
    property real baseHeight: 100
    property string title
    // The title shows at the panel's top unless the page draws its own header.
    property bool showTitle: true
    default property alias content: body.data
    flags: Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint | Qt.Tool
    // With an alpha channel whatever the compositor (a window keeps the visual it was
    // made with, and a compositor may come or go while it is open). Without one,
    // transparent pixels show black: then it is drawn opaque, without shadow.
    color: "transparent"
    width: baseWidth * dlgScale
    height: baseHeight * dlgScale

    function applyScale(s) { dlgScale = s }

    // Places the dialog above its button: x is the button's position within the
    // strip, h the height of the fold tab.
    function rePos(x, h) {
        var screen = QC.workAreaRect
        var cx = x + toolbar.x
        var top = toolbar.y - h
        var left = cx - width / 2
        if (left + width > screen.x + screen.width) left = screen.x + screen.width - width
        if (left < 0) left = 0
        var y = top - height
        if (y < screen.y) y = top + toolbar.height
        dlg.x = left
        dlg.y = y
    }

    onActiveFocusItemChanged: if (!activeFocusItem && visible && active === false) hide()
    onVisibleChanged: {
        if (visible) requestActivate()
        else if (toolbar) toolbar.closeDlg(objectName)
    }
    onClosing: close.accepted = false
    Component.onCompleted: QC.keepOnTop(dlg)

    Rectangle { visible: !QC.compositing; anchors.fill: parent; color: "#ffffff" }
    Shadow { visible: QC.compositing; anchors.fill: parent; radius: 8 * dlg.dlgScale }
    Rectangle {
        id: panel
        anchors.fill: parent
        anchors.margins: 6
        radius: 8 * dlg.dlgScale
        color: "#ffffff"
        Text {
            id: titleText
            objectName: "dlgTitle"
            text: dlg.title
            visible: dlg.showTitle
            x: 12 * dlg.dlgScale
            y: 8 * dlg.dlgScale
            font.pixelSize: Utils.fontSize(14, dlg.dlgScale)
            font.bold: true
            color: "#333333"
        }
        Item {
            id: body
            anchors.fill: parent
            anchors.topMargin: dlg.showTitle ? titleText.y + titleText.height + 6 * dlg.dlgScale
                                             : 8 * dlg.dlgScale
            anchors.leftMargin: 12 * dlg.dlgScale
            anchors.rightMargin: 12 * dlg.dlgScale
            anchors.bottomMargin: 8 * dlg.dlgScale
        }
    }
}
