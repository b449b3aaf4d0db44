import QtQuick 2.12
import QtQuick.Window 2.12
import QmlController 1.0
import "Utils.js" as Utils

// A message with one confirming button; `type` tells what it confirms.
Window {
    id: box
    objectName: "confirmBox"
    property string type
    property alias message: label.text
    property real uiScale: 1.0
    flags: Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint | Qt.Tool
    color: "transparent"
    width: 320 * uiScale
    height: 150 * uiScale
    onClosing: close.accepted = false
    Component.onCompleted: QC.keepOnTop(box)  // hidden until asked for
    Rectangle {
        anchors.fill: parent
        radius: QC.compositing ? 8 * box.uiScale : 0  // corners show black without one
        color: "#ffffff"
        border.color: "#dddddd"
        Text {
            id: label
            anchors.horizontalCenter: parent.horizontalCenter
            y: 30 * box.uiScale
            width: parent.width - 40 * box.uiScale
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: Utils.fontSize(14, box.uiScale)
        }
        Rectangle {
            objectName: "btnConfirm"
            width: 100 * box.uiScale
            height: 32 * box.uiScale
            radius: 4 * box.uiScale
            color: "#2f7cf6"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 16 * box.uiScale
            Text { anchors.centerIn: parent; text: "确定"; color: "#ffffff"; font.pixelSize: Utils.fontSize(14, box.uiScale) }
            MouseArea { anchors.fill: parent; onClicked: box.hide() }
        }
    }
}
