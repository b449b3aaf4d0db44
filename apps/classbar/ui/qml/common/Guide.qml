import QtQuick 2.12
import QtQuick.Window 2.12
import QmlController 1.0
import "Utils.js" as Utils

// The first-use guide above the strip; a press anywhere closes it.
Window {
    id: guide
    objectName: "guide"
    property real uiScale: 1.0
    flags: Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint | Qt.Tool
    color: "transparent"
    width: 360 * uiScale
    height: 90 * uiScale
    onClosing: close.accepted = false
    Component.onCompleted: QC.keepOnTop(guide)  // hidden until asked for
    Rectangle {
        anchors.fill: parent
        radius: QC.compositing ? 8 * guide.uiScale : 0  // corners show black without one
        color: "#2f7cf6"
        Text {
            anchors.centerIn: parent
            width: parent.width - 24 * guide.uiScale
            wrapMode: Text.Wrap
            color: "#ffffff"
            text: "点击画笔开始书写，再次点击可设置颜色和粗细"
            font.pixelSize: Utils.fontSize(14, guide.uiScale)
        }
        MouseArea { anchors.fill: parent; onClicked: guide.hide() }
    }
}
