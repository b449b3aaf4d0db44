import QtQuick 2.12

Item {
    id: root
    property real bSize: 1.0
    property bool bLeft: true
    width: 94 * bSize
    height: 86 * bSize

    signal clickgoback()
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
        source: {
            if (root.bLeft)
                return area.pressed ? "images/gobackbglclick.png"
                     : area.containsMouse ? "images/gobackbglhover.png" : "images/gobackbgl.png"
            return area.pressed ? "images/结束放映右 点击@2x.png"
                 : area.containsMouse ? "images/结束放映右-hover@2x.png" : "images/结束放映右@2x.png"
        }
    }
    Image {
        id: icon
        width: 28 * root.bSize
        height: 28 * root.bSize
        anchors.horizontalCenter: parent.horizontalCenter
        y: 16 * root.bSize
        source: root.bLeft ? "images/gobackl.png" : "images/结束放映icon 拷贝@2x.png"
    }
    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: icon.bottom
        anchors.topMargin: 6 * root.bSize
        text: "结束放映"
        color: "#FF6F6F"
        font.family: "微软雅黑"
        font.pixelSize: 14 * root.bSize
    }
    MouseArea {
        id: area
        objectName: "gobackArea"
        anchors.fill: parent
        hoverEnabled: true
        onPositionChanged: fader.activity()
        onEntered: fader.activity()
        onPressed: fader.activity()
        onClicked: root.clickgoback()
    }
}
