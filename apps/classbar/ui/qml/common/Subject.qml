import QtQuick 2.12
import QmlController 1.0

// The subject menu: opens the page of the teacher's subject (by its English key) at the
// strip's subject button, hidden first, scaled and placed, and shows it 50 ms later.
// One page at a time; a hidden page is destroyed.
Item {
    id: menu
    property var toolbar: null
    property var button: null
    property real tabHeight: 0
    property var page: null
    readonly property var pages: ({ chinese: "Chinese", math: "Math", english: "English",
                                     physics: "Physics", chemistry: "Chemistry",
                                     biology: "Biology", handwriting: "Handwriting",
                                     information: "Information", law: "Law", pe: "PE",
                                     science: "Science" })

    function open(key) {
        closePage()
        var name = pages.hasOwnProperty(key) ? pages[key] : ""
        if (name === "") {
            QC.log("Subject.open()----no subject page for \"" + key + "\"", "info")
            return null
        }
        var component = Qt.createComponent("../subject/" + name + ".qml")
        if (component.status !== Component.Ready) {
            QC.log("Subject.open()----" + component.errorString(), "error")
            return null
        }
        var p = component.createObject(menu, { toolbar: toolbar, visible: false })
        if (!p)
            return null
        p.applyScale(toolbar.displayScale)
        p.applyPhase(QC.phase)
        var at = button.mapToItem(toolbar.contentItem, button.width / 2, 0)
        p.rePos(at.x, tabHeight)
        page = p
        showTimer.restart()
        return p
    }

    function closePage() {
        showTimer.stop()
        if (page) {
            var p = page
            page = null
            p.destroy()
        }
    }

    Timer {
        id: showTimer
        interval: 50
        onTriggered: if (menu.page) menu.page.show()
    }
}
