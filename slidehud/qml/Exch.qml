import QtQuick 2.12

Item {
    id: root
    property real bSize: 1.0
    width: 86 * bSize
    height: 86 * bSize

    signal clickexch()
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
        source: area.containsMouse || area.pressed ? "images/excgbg_hover.png" : "images/exchbg.png"
    }
    Image {
        id: icon
        width: 28 * root.bSize
        height: 28 * root.bSize
        anchors.horizontalCenter: parent.horizontalCenter
        y: 16 * root.bSize
        source: "images/exch.png"
        opacity: area.pressed ? 0.6 : 1
    }
    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: icon.bottom
        anchors.topMargin: 6 * root.bSize
        text: "切换位置"
        color: "#737A87"
        font.family: "微软雅黑"
        font.pixelSize: 14 * root.bSize
    }
    MouseArea {
        id: area
        objectName: "exchArea"
        anchors.fill: parent
        hoverEnabled: true
        onPositionChanged: fader.activity()
        onEntered: fader.activity()
        onPressed: fader.activity()
        onClicked: root.clickexch()
    }
}
