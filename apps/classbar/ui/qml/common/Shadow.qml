import QtQuick 2.12

// A soft shadow around a rounded panel, drawn with plain rectangles so that every
// scene-graph backend renders it.
Item {
    id: shadow
    property real radius: 8
    property int depth: 8
    Repeater {
        model: shadow.depth
        Rectangle {
            x: index; y: index
            width: shadow.width - 2 * index
            height: shadow.height - 2 * index
            radius: shadow.radius + shadow.depth - index
            color: "transparent"
            border.width: 1
            border.color: Qt.rgba(0, 0, 0, 0.012 * (index + 1))
        }
    }
}
