import QtQuick 2.12
import "Utils.js" as Utils

// A strip button: icon above caption; `selected` marks the current tool.
Rectangle {
    id: button
    property url icon
    property string caption
    property bool selected: false
    property real uiScale: 1.0
    signal clicked()
    width: 56 * uiScale
    height: 56 * uiScale
    radius: 6 * uiScale
    color: selected ? "#dbe8ff" : (area.containsMouse ? "#f0f0f0" : "transparent")
    Image {
        id: image
        source: button.icon
        width: 24 * button.uiScale
        height: 24 * button.uiScale
        sourceSize.width: width
        sourceSize.height: height
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.topMargin: 6 * button.uiScale
    }
    Text {
        text: button.caption
        font.pixelSize: Utils.fontSize(12, button.uiScale)
        color: button.selected ? "#2f7cf6" : "#333333"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: image.bottom
        anchors.topMargin: 3 * button.uiScale
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onClicked: button.clicked()
    }
}
