import QtQuick 2.12
import "Utils.js" as Utils

// A short notice that fades after two seconds.
Rectangle {
    id: toast
    property real uiScale: 1.0
    property alias text: label.text
    visible: false
    radius: 6 * uiScale
    color: "#cc000000"
    height: 40 * uiScale
    function show(message, w) {
        label.text = message
        width = w
        visible = true
        timer.restart()
    }
    Text {
        id: label
        anchors.centerIn: parent
        color: "#ffffff"
        font.pixelSize: Utils.fontSize(14, toast.uiScale)
    }
    Timer { id: timer; interval: 2000; onTriggered: toast.visible = false }
}
