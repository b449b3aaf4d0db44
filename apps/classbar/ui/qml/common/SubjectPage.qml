import QtQuick 2.12
import QmlController 1.0

// A subject's teaching apps. Each entry of `apps`: cid (the button's name and its
// command), caption, icon, and optionally `phases` (shown only in these school phases),
// `notIn` (hidden in these) and `juniorIcon` (the icon outside phase 1). `phaseWidths`
// gives the width for phase 1, phase 2 and any other phase; without it `baseWidth` stays.
BaseDlg {
    id: page
    objectName: "dlgSubject"
    baseHeight: 135
    property int phase: 0
    property var apps: []
    property var phaseWidths: null

    function shows(app) {
        if (app.phases !== undefined && app.phases.indexOf(phase) < 0)
            return false
        return app.notIn === undefined || app.notIn.indexOf(phase) < 0
    }

    function applyPhase(p) {
        phase = p
        if (phaseWidths)
            baseWidth = phaseWidths[p === 1 ? 0 : (p === 2 ? 1 : 2)]
    }

    Row {
        spacing: 12 * page.dlgScale
        anchors.horizontalCenter: parent.horizontalCenter
        Repeater {
            model: page.apps
            AppTile {
                objectName: modelData.cid
                visible: page.shows(modelData)
                uiScale: page.dlgScale
                baseWidth: 88
                baseHeight: 96
                caption: modelData.caption
                icon: "../images/subject/" + (page.phase !== 1 && modelData.juniorIcon
                                              ? modelData.juniorIcon : modelData.icon) + ".svg"
                onClicked: {
                    QC.sendEvent("dlgSubject", modelData.cid, "")
                    page.hide()
                }
            }
        }
    }
}
