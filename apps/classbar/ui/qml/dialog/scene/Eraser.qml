import QtQuick 2.12
import QmlController 1.0
import "../../common"
import "../../common/Utils.js" as Utils

// Eraser size and slide-to-clear.
BaseDlg {
    id: dlgEraser
    objectName: "dlgEraser"
    title: "滑动清除"
    baseWidth: 350
    baseHeight: 72

    property string thickness: "e" + Utils.eraserIndex
    function refresh() { thickness = "e" + Utils.eraserIndex }

    Row {
        spacing: 10 * dlgEraser.dlgScale
        anchors.verticalCenter: parent.verticalCenter
        Repeater {
            model: [{ name: "e1", size: 12 }, { name: "e2", size: 20 }]
            Rectangle {
                objectName: modelData.name
                width: 30 * dlgEraser.dlgScale; height: 30 * dlgEraser.dlgScale
                radius: 4 * dlgEraser.dlgScale
                color: dlgEraser.thickness === modelData.name ? "#dbe8ff" : "transparent"
                anchors.verticalCenter: parent.verticalCenter
                Rectangle {
                    anchors.centerIn: parent
                    width: modelData.size * dlgEraser.dlgScale; height: width * 1.2
                    radius: 2 * dlgEraser.dlgScale
                    color: "#e88888"
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: {
                        dlgEraser.thickness = modelData.name
                        QC.sendEvent("dlgEraser", "onThicknessChanged",
                                     JSON.stringify({ isScene: "1", thickness: modelData.name }))
                        dlgEraser.hide()
                    }
                }
            }
        }
        Rectangle {
            objectName: "areaClear"
            visible: false
            width: 30 * dlgEraser.dlgScale; height: 30 * dlgEraser.dlgScale
            MouseArea { anchors.fill: parent; onClicked: QC.sendEvent("dlgEraser", "areaClear", "") }
        }
        // Slide to clear: values 1 to 100 in steps of 5; released at the end it clears.
        Rectangle {
            id: slide
            objectName: "slideClear"
            property int value: 1
            width: 180 * dlgEraser.dlgScale
            height: 52 * dlgEraser.dlgScale * 0.6
            radius: height / 2
            color: "#eeeeee"
            anchors.verticalCenter: parent.verticalCenter
            Text {
                id: caption
                anchors.centerIn: parent
                text: "滑动清除笔迹"
                color: "#888888"
                font.pixelSize: Utils.fontSize(12, dlgEraser.dlgScale)
            }
            Rectangle {
                id: knob
                objectName: "slideKnob"
                width: slide.height; height: slide.height; radius: height / 2
                color: "#2f7cf6"
                x: (slide.width - width) * (slide.value - 1) / 99
            }
            MouseArea {
                property bool dragging: false
                anchors.fill: parent
                function valueAt(mx) {
                    var f = Math.max(0, Math.min(1, (mx - knob.width / 2) / (slide.width - knob.width)))
                    return Math.min(100, 1 + Math.round(f * 99 / 5) * 5)
                }
                // Only a drag that starts on the knob moves it.
                onPressed: { dragging = mouse.x <= knob.x + knob.width; if (dragging) caption.visible = false }
                onPositionChanged: if (dragging) slide.value = valueAt(mouse.x)
                onReleased: {
                    if (dragging && slide.value >= 100) {
                        QC.sendEvent("dlgEraser", "doClear", "")
                        dlgEraser.opacity = 0
                        hideTimer.start()
                    }
                    dragging = false
                    slide.value = 1
                    caption.visible = true
                }
            }
        }
    }
    Timer {
        id: hideTimer
        interval: 300
        onTriggered: { dlgEraser.hide(); dlgEraser.opacity = 1 }
    }
}
