import QtQuick 2.12
import QmlController 1.0
import "../../common"
import "../../common/Utils.js" as Utils

// Pen settings: width, colour (and the pen kind, not shown).
BaseDlg {
    id: dlgPen
    objectName: "dlgPen"
    title: "画笔设置"
    baseWidth: 280
    baseHeight: 176

    property string brush: Utils.penType === 3 ? "b2" : (Utils.penType === 4 ? "b1" : "")
    property string thickness: "t" + Utils.thicknessIndex
    property string colorName: Utils.colorText(Utils.colorName)
    readonly property var palette: ["ff1c1c", "f63d87", "ff8b00", "ffc510",
                                    "7f2cde", "67a6ff", "24c367", "00c69b",
                                    "333333", "808080", "cccccc", "ffffff"]

    // The page's marks follow the state the native side reported.
    function refresh() {
        brush = Utils.penType === 3 ? "b2" : (Utils.penType === 4 ? "b1" : "")
        thickness = "t" + Utils.thicknessIndex
        colorName = Utils.colorText(Utils.colorName)
    }

    function send(cid, key, name) {
        var data = { isScene: "1" }
        data[key] = name
        QC.sendEvent("dlgPen", cid, JSON.stringify(data))
    }

    Row {
        spacing: 14 * dlgPen.dlgScale
        Column {
            visible: false
            Repeater {
                model: ["b1", "b2"]
                Rectangle {
                    objectName: modelData
                    width: 30 * dlgPen.dlgScale; height: 30 * dlgPen.dlgScale
                    color: dlgPen.brush === modelData ? "#dbe8ff" : "transparent"
                    MouseArea { anchors.fill: parent; onClicked: { dlgPen.brush = modelData; dlgPen.send("onBrushTypeChanged", "brush", modelData) } }
                }
            }
        }
        Column {
            spacing: 8 * dlgPen.dlgScale
            Repeater {
                model: [{ name: "t1", size: 4 }, { name: "t2", size: 7 }, { name: "t3", size: 11 }]
                Rectangle {
                    objectName: modelData.name
                    property bool marked: dlgPen.thickness === modelData.name
                    width: 36 * dlgPen.dlgScale; height: 30 * dlgPen.dlgScale
                    radius: 4 * dlgPen.dlgScale
                    color: marked ? "#dbe8ff" : "transparent"
                    Rectangle {
                        anchors.centerIn: parent
                        width: modelData.size * dlgPen.dlgScale; height: width; radius: width / 2
                        color: "#333333"
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: { dlgPen.thickness = modelData.name; dlgPen.send("onThicknessChanged", "thickness", modelData.name) }
                    }
                }
            }
        }
        Grid {
            columns: 4
            spacing: 10 * dlgPen.dlgScale
            Repeater {
                model: dlgPen.palette
                Rectangle {
                    objectName: modelData
                    property bool marked: dlgPen.colorName === modelData
                    width: 30 * dlgPen.dlgScale; height: width; radius: width / 2
                    color: "#" + modelData
                    border.color: "#cccccc"
                    border.width: modelData === "ffffff" ? 1 : 0
                    Image {
                        objectName: "tick"
                        anchors.centerIn: parent
                        visible: parent.marked
                        source: "../../images/toolbar/tick.svg"
                        width: 18 * dlgPen.dlgScale; height: width
                        sourceSize.width: width; sourceSize.height: height
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: { dlgPen.colorName = modelData; dlgPen.send("onColorChanged", "color", modelData) }
                    }
                }
            }
        }
    }
}
