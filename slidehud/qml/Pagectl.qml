import QtQuick 2.12

Item {
    id: root
    property real bSize: 1.0
    property int currentIndex: 1
    property int allPage: 1
    property bool pageOpen: false
    property bool bLeft: true
    width: 246 * bSize
    height: 86 * bSize

    signal clickpreview()
    signal clicknext()
    signal clickcenter()
    signal bgShowd()
    signal bgHided()
    signal setBgShow()
    signal setBgHide()
    signal bgSetOpc()

    Fader {
        id: fader
        target: root
        onWoke: root.bgShowd()
        onFaded: root.bgHided()
    }
    onSetBgShow: fader.wake()
    onSetBgHide: fader.fade()
    onBgSetOpc: fader.arm()

    Image {
        anchors.fill: parent
        source: root.bLeft ? "images/pagectlr.png" : "images/pagectll.png"
    }

    Row {
        x: (root.bLeft ? 6 : 0) * root.bSize
        height: parent.height

        Item {
            width: 72 * root.bSize
            height: parent.height
            Image {
                anchors.centerIn: parent
                width: 24 * root.bSize
                height: 24 * root.bSize
                source: "images/l.png"
                opacity: previousArea.pressed ? 0.5 : 1
            }
            MouseArea {
                id: previousArea
                objectName: "previousArea"
                anchors.fill: parent
                hoverEnabled: true
                onPositionChanged: fader.activity()
                onEntered: fader.activity()
                onPressed: fader.activity()
                onClicked: root.clickpreview()
            }
        }

        Rectangle {
            objectName: "centre"
            width: 96 * root.bSize
            height: parent.height
            radius: 8 * root.bSize
            color: root.pageOpen ? "#4899fe" : centreArea.containsMouse ? "#dbe2f0" : "transparent"
            Row {
                anchors.centerIn: parent
                Text {
                    objectName: "centreIndex"
                    text: root.currentIndex
                    color: root.pageOpen ? "white" : "#4899FE"
                    font.family: "微软雅黑"
                    font.pixelSize: 22 * root.bSize
                }
                Text {
                    text: "/" + root.allPage
                    color: root.pageOpen ? "white" : "#888E98"
                    font.family: "微软雅黑"
                    font.pixelSize: 22 * root.bSize
                }
            }
            MouseArea {
                id: centreArea
                objectName: "centreArea"
                anchors.fill: parent
                hoverEnabled: true
                onPositionChanged: fader.activity()
                onEntered: fader.activity()
                onPressed: fader.activity()
                onClicked: {
                    root.pageOpen = !root.pageOpen
                    root.clickcenter()
                }
            }
        }

        Item {
            width: 72 * root.bSize
            height: parent.height
            Image {
                anchors.centerIn: parent
                width: 24 * root.bSize
                height: 24 * root.bSize
                source: "images/r.png"
                opacity: nextArea.pressed ? 0.5 : 1
            }
            MouseArea {
                id: nextArea
                objectName: "nextArea"
                anchors.fill: parent
                hoverEnabled: true
                onPositionChanged: fader.activity()
                onEntered: fader.activity()
                onPressed: fader.activity()
                onClicked: root.clicknext()
            }
        }
    }
}
