import QtQuick 2.12
import "goback.js" as Js

Item {
    id: root
    property real bSize: 1.0
    property int pageIndex: 0
    property int pageSize: 0
    property bool bLeft: true
    width: 246 * bSize

    signal clickpage(int index)
    signal previewget(int index, string src)
    signal flushPageImmediately()
    signal animFinishd()
    signal bgShowd()
    signal bgHided()
    signal setBgShow()
    signal setBgHide()
    signal bgSetOpc()

    Component.onCompleted: {
        pageIndex = 1
        pageSize = 10
    }

    Fader {
        id: fader
        target: root
        onWoke: root.bgShowd()
        onFaded: root.bgHided()
        onFadeFinished: root.animFinishd()
    }
    onSetBgShow: fader.wake()
    onSetBgHide: fader.fade()
    onBgSetOpc: fader.arm()

    // Thumbnail sources by page number, only of the pages that have one: the list's
    // entries are made as they come into view, so memory follows what is shown, not
    // the page count.
    property var sources: ({})

    onPreviewget: {
        if (pageSize === 0) {
            Js.setImgs(index, src)
            return
        }
        if (index < 1 || index > pageSize)
            return
        sources[index] = src
        var entry = list.itemAtIndex(index - 1)
        if (entry)
            entry.load(src)
    }
    onPageSizeChanged: {
        // detached while rebuilding, so that no entry is built for a vanishing page
        list.model = 0
        var fresh = {}
        var kept = Js.getImgs()
        for (var key in kept) {
            var n = parseInt(key)
            if (n >= 1 && n <= pageSize)
                fresh[n] = kept[key]
        }
        Js.clearImgs()
        sources = fresh
        list.model = Math.max(pageSize, 0)
        list.currentIndex = pageIndex - 1
    }
    onPageIndexChanged: list.currentIndex = pageIndex - 1
    onFlushPageImmediately: list.positionViewAtIndex(list.currentIndex, ListView.Beginning)

    BorderImage {
        anchors.fill: parent
        source: root.bLeft ? "images/preview_bg.png" : "images/preview_bg2.png"
        border { left: 30; right: 30; top: 30; bottom: 30 }
    }

    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        onPositionChanged: fader.activity()
        onPressed: {
            fader.activity()
            mouse.accepted = false
        }
    }

    ListView {
        id: list
        objectName: "pageList"
        x: (root.bLeft ? 18 : 12) * root.bSize
        y: 12 * root.bSize
        width: 216 * root.bSize
        height: root.height - 24 * root.bSize
        clip: true
        spacing: 10 * root.bSize
        model: 0
        highlightMoveDuration: 0
        onContentYChanged: fader.activity()

        delegate: Item {
            id: entry
            readonly property int num: index + 1
            objectName: "page" + num
            width: list.width
            height: 112 * root.bSize
            property bool current: ListView.isCurrentItem

            // an empty source first, so that an unchanged path loads again
            function load(src) {
                thumb.source = ""
                thumb.source = src
            }

            Text {
                x: 0
                y: 4 * root.bSize
                width: 24 * root.bSize
                horizontalAlignment: Text.AlignHCenter
                text: entry.num
                color: entry.current ? "#4898fe" : "#888E98"
                font.family: "微软雅黑"
                font.pixelSize: 14 * root.bSize
            }
            Rectangle {
                id: frame
                x: 28 * root.bSize
                width: parent.width - 28 * root.bSize
                height: parent.height
                color: "#f3f5f9"
                border.width: entry.current ? 3 * root.bSize : 1
                border.color: entry.current ? "#4898fe" : "#d9dee8"
                Image {
                    id: thumb
                    objectName: "thumbnail"
                    anchors.fill: parent
                    anchors.margins: frame.border.width
                    fillMode: Image.PreserveAspectFit
                    // from the thumbnail provider, which reads the file off the GUI thread
                    asynchronous: true
                    cache: false
                    source: root.sources[entry.num] || ""
                }
                Image {
                    visible: entry.current
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    anchors.margins: 6 * root.bSize
                    width: 20 * root.bSize
                    height: 20 * root.bSize
                    source: "images/clickOk.png"
                }
            }
            MouseArea {
                objectName: "pageArea"
                anchors.fill: parent
                hoverEnabled: true
                onEntered: fader.activity()
                onPositionChanged: fader.activity()
                onClicked: {
                    fader.activity()
                    root.pageIndex = entry.num
                    root.clickpage(entry.num)
                }
            }
        }
    }
}
