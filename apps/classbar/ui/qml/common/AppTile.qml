import QtQuick 2.12
import "Utils.js" as Utils

// A dialog button: icon above caption. `look` is "on" (highlighted), "off", "none"
// (greyed) or "" (plain).
Rectangle {
    id: tile
    property url icon
    property string caption
    property string look: ""
    property real uiScale: 1.0
    property real baseWidth: 64
    property real baseHeight: 72
    signal clicked()
    width: baseWidth * uiScale
    height: baseHeight * uiScale
    radius: 6 * uiScale
    opacity: look === "none" ? 0.4 : 1
    color: look === "on" ? "#dbe8ff" : (area.containsMouse ? "#f0f0f0" : "transparent")
    Image {
        id: image
        source: tile.icon
        width: tile.width * 0.5
        height: width
        sourceSize.width: width
        sourceSize.height: height
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.topMargin: 6 * tile.uiScale
    }
    Text {
        text: tile.caption
        width: tile.width
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideRight
        font.pixelSize: Utils.fontSize(12, tile.uiScale)
        color: tile.look === "on" ? "#2f7cf6" : "#333333"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: image.bottom
        anchors.topMargin: 4 * tile.uiScale
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onClicked: tile.clicked()
    }
}
