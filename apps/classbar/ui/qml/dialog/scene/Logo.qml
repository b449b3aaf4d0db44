import QtQuick 2.12
import QmlController 1.0
import DataModel 1.0
import "../../common"
import "../../common/Utils.js" as Utils

// The navigation menu of the logo button: the user and the class, starting and
// ending the class, freezing the students' screens, the home application's modules,
// the e-book, the whiteboard, the desktop, open presentations and the running
// interaction. Every press but a class choice closes it.
BaseDlg {
    id: dlgLogo
    objectName: "dlgLogo"
    title: "Logo"
    showTitle: false
    baseHeight: 375
    // The freeze button needs the full width; more entries than fit widen it.
    baseWidth: Math.max(freezeShown ? 560 : 480,
                        entryCount * entryWidth + (entryCount - 1) * entrySpacing + 2 * entryPadding)

    readonly property real s: dlgScale
    readonly property int entryWidth: 72
    readonly property int entrySpacing: 8
    readonly property int entryPadding: 18
    readonly property int entryCount: 3 + (ppt0.visible ? 1 : 0) + (ppt1.visible ? 1 : 0)
                                      + (btnInteract.visible ? 1 : 0) + (btnInteractEx.visible ? 1 : 0)

    property bool freezeShown: false
    property string freezeCaption: "屏幕冻结"
    property string classCaption: "开始上课"
    property string classImage: "class.svg"
    property int connectingDots: 0
    property string navSelected: ""
    property alias connectingTimer: connectingTimer

    // ---- functions the toolbar page calls ----

    function initDisplayScale(scale) { applyScale(scale) }

    function updateClassBtnState() {
        var state = DM.classState
        freezeShown = DM.isClassTeaching && QC.deviceType === "pad"
        freezeCaption = DM.freezeState === "freeze" ? "取消冻结" : "屏幕冻结"
        if (state === "in") {
            classCaption = "下课"
            classImage = "classover.svg"
        } else if (state === "connecting") {
            classImage = "class.svg"
            if (!connectingTimer.running) {
                classCaption = "连接中"
                connectingDots = 0
                connectingTimer.start()
            }
        } else {
            classCaption = "开始上课"
            classImage = state === "error" ? "classfaile.svg" : "class.svg"
        }
    }

    // The caption cycles through one, two and three dots while connecting.
    function connectingTick() {
        if (DM.classState !== "connecting") {
            connectingTimer.stop()
            return
        }
        if (connectingDots >= 3) {
            classCaption = "连接中"
            connectingDots = 0
        }
        classCaption += "."
        connectingDots += 1
    }

    function updateAvatar() {
        var file = DM.avatarSource
        avatar.source = file !== "" ? file : Qt.resolvedUrl("../../images/logo/defaultAvatar.png")
    }

    function updatePptButton(index, fileName, id) {
        var button = index === 0 ? ppt0 : ppt1
        button.caption = fileName
        button.pptId = id
        button.visible = true
    }

    function clearPptButton() {
        ppt0.visible = false
        ppt1.visible = false
    }

    // Marks the navigation entry of a type; `store` keeps it for the next opening.
    function updateBtnSelect(type, store) {
        var entries = { "mainpage": "mainpage", "beike": "beike", "beikeben": "beike",
                        "syncpan": "syncpan", "check": "check",
                        "homeworkElementary": "homeworkElementary", "homework": "homeworkElementary",
                        "datastatistics": "datastatistics" }
        if (!entries.hasOwnProperty(type))
            return
        navSelected = entries[type]
        if (store)
            Utils.currentLogoNavSelected = type
    }

    // ---- presses ----

    function press(cid, data) {
        QC.sendEvent("dlgLogo", cid, data === undefined ? "" : String(data))
        hide()
    }

    function chooseClass(index) {
        var entry = classBox.classes[index]
        classBox.currentIndex = index
        classPopup.visible = false
        QC.sendEvent("dlgLogo", "classInfo", entry.classId + entry.subjectCode)
    }

    Component.onCompleted: {
        updateBtnSelect(Utils.currentLogoNavSelected, false)
        updateClassBtnState()
        var list = DM.pptInfoList
        clearPptButton()
        for (var i = 0; i < list.length && i < 2; ++i)
            updatePptButton(i, list[i].name, list[i].id)
        updateAvatar()
    }

    Timer {
        id: connectingTimer
        interval: 500
        repeat: true
        onTriggered: dlgLogo.connectingTick()
    }

    // ---- header: assistants and exit ----

    Row {
        id: header
        anchors.right: parent.right
        y: 0
        height: 28 * dlgLogo.s
        spacing: 8 * dlgLogo.s
        Repeater {
            model: [{ cid: "btnvmqa", image: "vmqa.svg" }, { cid: "btnskzs", image: "skzs.svg" },
                    { cid: "btnQuit", image: "quit.svg" }]
            Row {
                spacing: 8 * dlgLogo.s
                Rectangle {
                    visible: index > 0
                    width: 1
                    height: 16 * dlgLogo.s
                    anchors.verticalCenter: parent.verticalCenter
                    color: "#e0e0e0"
                }
                Image {
                    objectName: modelData.cid
                    width: 28 * dlgLogo.s
                    height: width
                    sourceSize.width: width
                    sourceSize.height: height
                    source: "../../images/logo/" + modelData.image
                    MouseArea { anchors.fill: parent; onClicked: dlgLogo.press(modelData.cid) }
                }
            }
        }
    }

    // ---- the user and the class ----

    Item {
        id: userBlock
        y: 36 * dlgLogo.s
        width: parent.width
        height: 96 * dlgLogo.s

        Rectangle {
            id: avatarFrame
            width: 64 * dlgLogo.s
            height: width
            radius: width / 2
            color: "#f0f0f0"
            clip: true
            Image {
                id: avatar
                objectName: "avatar"
                anchors.fill: parent
                cache: false
                fillMode: Image.PreserveAspectCrop
                sourceSize.width: width
                sourceSize.height: height
                onStatusChanged: if (status === Image.Error) source = Qt.resolvedUrl("../../images/logo/defaultAvatar.png")
            }
            MouseArea { anchors.fill: parent; onClicked: dlgLogo.press("userInfo") }
        }
        Text {
            id: userName
            objectName: "userName"
            x: avatarFrame.width + 12 * dlgLogo.s
            y: 4 * dlgLogo.s
            width: classButtons.x - x - 8 * dlgLogo.s
            elide: Text.ElideRight
            text: DM.loginUserInfo.name
            font.pixelSize: Utils.fontSize(16, dlgLogo.s)
            font.bold: true
            color: "#333333"
            MouseArea { anchors.fill: parent; onClicked: dlgLogo.press("userInfo") }
        }

        // The class list: a drop-down whose entries open inside this window.
        Rectangle {
            id: classBox
            objectName: "classList"
            property var classes: DM.classList
            property int currentIndex: -1
            readonly property string currentKey: currentIndex >= 0 ? classes[currentIndex].key : ""
            visible: classes.length > 0
            x: userName.x
            y: 36 * dlgLogo.s
            width: 170 * dlgLogo.s
            height: 28 * dlgLogo.s
            radius: 4 * dlgLogo.s
            border.color: "#d0d0d0"
            color: "#ffffff"
            Text {
                anchors.left: parent.left
                anchors.leftMargin: 8 * dlgLogo.s
                anchors.right: arrow.left
                anchors.verticalCenter: parent.verticalCenter
                elide: Text.ElideRight
                text: classBox.currentIndex >= 0 ? classBox.classes[classBox.currentIndex].displayName : ""
                font.pixelSize: Utils.fontSize(13, dlgLogo.s)
                color: "#333333"
            }
            Text {
                id: arrow
                anchors.right: parent.right
                anchors.rightMargin: 8 * dlgLogo.s
                anchors.verticalCenter: parent.verticalCenter
                text: classPopup.visible ? "▲" : "▼"
                font.pixelSize: Utils.fontSize(10, dlgLogo.s)
                color: "#808080"
            }
            MouseArea { anchors.fill: parent; onClicked: classPopup.visible = !classPopup.visible }
            Component.onCompleted: {
                for (var i = 0; i < classes.length; ++i)
                    if (classes[i].key === DM.currentClassId)
                        currentIndex = i
            }
        }

        Row {
            id: classButtons
            anchors.right: parent.right
            y: 20 * dlgLogo.s
            spacing: 10 * dlgLogo.s
            Rectangle {
                id: btnFreeze
                objectName: "btnFreeze"
                property string caption: dlgLogo.freezeCaption
                visible: dlgLogo.freezeShown
                width: 96 * dlgLogo.s
                height: 44 * dlgLogo.s
                radius: height / 2
                color: "#eaf6fd"
                Row {
                    anchors.centerIn: parent
                    spacing: 4 * dlgLogo.s
                    Image {
                        width: 20 * dlgLogo.s
                        height: width
                        sourceSize.width: width
                        sourceSize.height: height
                        anchors.verticalCenter: parent.verticalCenter
                        source: "../../images/logo/freeze.svg"
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: btnFreeze.caption
                        font.pixelSize: Utils.fontSize(13, dlgLogo.s)
                        color: "#1d8fd1"
                    }
                }
                MouseArea { anchors.fill: parent; onClicked: dlgLogo.press("btnFreeze") }
            }
            Rectangle {
                id: btnClass
                objectName: "btnClass"
                property string caption: dlgLogo.classCaption
                property string image: dlgLogo.classImage
                width: 104 * dlgLogo.s
                height: 44 * dlgLogo.s
                radius: height / 2
                color: "#f3f7ff"
                scale: classArea.containsMouse ? 1.1 : 1.0
                Behavior on scale { NumberAnimation { duration: 300 } }
                Row {
                    anchors.centerIn: parent
                    spacing: 4 * dlgLogo.s
                    Image {
                        width: 22 * dlgLogo.s
                        height: width
                        sourceSize.width: width
                        sourceSize.height: height
                        anchors.verticalCenter: parent.verticalCenter
                        source: "../../images/logo/" + btnClass.image
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: btnClass.caption
                        font.pixelSize: Utils.fontSize(14, dlgLogo.s)
                        color: "#333333"
                    }
                }
                MouseArea {
                    id: classArea
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: dlgLogo.press("btnClass")
                }
            }
        }
    }

    // ---- navigation to the home application's modules ----

    Row {
        id: navRow
        y: 144 * dlgLogo.s
        spacing: 6 * dlgLogo.s
        Repeater {
            model: [
                { cid: "btnLessonPrepare", text: "备课", type: "beike", shown: true },
                { cid: "btnHome", text: "授课", type: "mainpage", shown: true },
                { cid: "btnPractice", text: "随堂测验", type: "check", shown: DM.isQuizShow },
                { cid: "btnPan", text: "云盘", type: "syncpan", shown: false },
                { cid: "btnHomework", text: "作业", type: "homeworkElementary", shown: DM.clientMode !== 2 },
                { cid: "btnData", text: "数据中心", type: "datastatistics", shown: DM.clientMode !== 2 }
            ]
            Rectangle {
                objectName: modelData.cid
                readonly property bool selected: dlgLogo.navSelected === modelData.type
                visible: modelData.shown
                width: Math.max(64 * dlgLogo.s, navText.implicitWidth + 20 * dlgLogo.s)
                height: 34 * dlgLogo.s
                radius: 6 * dlgLogo.s
                color: selected ? "#2f7cf6" : "#f5f6f8"
                Text {
                    id: navText
                    anchors.centerIn: parent
                    text: modelData.text
                    font.pixelSize: Utils.fontSize(14, dlgLogo.s)
                    color: parent.selected ? "#ffffff" : "#333333"
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: {
                        dlgLogo.updateBtnSelect(modelData.type, true)
                        dlgLogo.press(modelData.cid)
                    }
                }
            }
        }
    }

    Rectangle {
        y: 196 * dlgLogo.s
        width: parent.width
        height: 1
        color: "#eeeeee"
    }

    // ---- e-book, whiteboard, desktop, presentations, interaction ----

    Row {
        id: entryRow
        objectName: "entryRow"
        y: 212 * dlgLogo.s
        spacing: dlgLogo.entrySpacing * dlgLogo.s
        ToolButton {
            objectName: "btnEBook"
            uiScale: dlgLogo.s
            width: dlgLogo.entryWidth * dlgLogo.s
            icon: "../../images/toolbar/ebook.svg"
            caption: "课本"
            onClicked: dlgLogo.press("btnEBook")
        }
        ToolButton {
            objectName: "btnWhiteboard"
            uiScale: dlgLogo.s
            width: dlgLogo.entryWidth * dlgLogo.s
            icon: "../../images/toolbar/whiteboard.svg"
            caption: "白板"
            onClicked: dlgLogo.press("btnWhiteboard")
        }
        ToolButton {
            objectName: "btnDesktop"
            uiScale: dlgLogo.s
            width: dlgLogo.entryWidth * dlgLogo.s
            icon: "../../images/logo/desktop.svg"
            caption: "桌面"
            onClicked: dlgLogo.press("btnDesktop")
        }
        ToolButton {
            id: ppt0
            objectName: "ppt0"
            property string pptId
            visible: false
            uiScale: dlgLogo.s
            width: dlgLogo.entryWidth * dlgLogo.s
            icon: "../../images/toolbar/ppt.svg"
            onClicked: dlgLogo.press("PPT", pptId)
        }
        ToolButton {
            id: ppt1
            objectName: "ppt1"
            property string pptId
            visible: false
            uiScale: dlgLogo.s
            width: dlgLogo.entryWidth * dlgLogo.s
            icon: "../../images/toolbar/ppt.svg"
            onClicked: dlgLogo.press("PPT", pptId)
        }
        ToolButton {
            id: btnInteract
            objectName: "btnInteract"
            visible: DM.isInteractShow
            uiScale: dlgLogo.s
            width: dlgLogo.entryWidth * dlgLogo.s
            icon: "../../images/toolbar/interact.svg"
            caption: "互动中"
            onClicked: dlgLogo.press("btnInteract", 0)
        }
        ToolButton {
            id: btnInteractEx
            objectName: "btnInteract_ex"
            visible: DM.isInteractExShow
            uiScale: dlgLogo.s
            width: dlgLogo.entryWidth * dlgLogo.s
            icon: "../../images/logo/report.svg"
            caption: DM.interactExMode === 0 ? "报告" : "草稿箱"
            onClicked: dlgLogo.press("btnInteract_ex", 1)
        }
    }

    // The class list's entries, six to a page, over the rest of the dialog.
    Rectangle {
        id: classPopup
        objectName: "classPopup"
        visible: false
        z: 10
        x: classBox.x
        y: userBlock.y + classBox.y + classBox.height + 2 * dlgLogo.s
        width: classBox.width
        height: Math.min(classBox.classes.length, 6) * 28 * dlgLogo.s + 2
        border.color: "#d0d0d0"
        color: "#ffffff"
        ListView {
            objectName: "classEntries"
            anchors.fill: parent
            anchors.margins: 1
            clip: true
            model: classBox.classes
            delegate: Rectangle {
                objectName: "classEntry" + index
                width: ListView.view.width
                height: 28 * dlgLogo.s
                color: index === classBox.currentIndex ? "#dbe8ff" : (entryArea.containsMouse ? "#f0f0f0" : "#ffffff")
                Text {
                    anchors.left: parent.left
                    anchors.leftMargin: 8 * dlgLogo.s
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    elide: Text.ElideRight
                    text: modelData.displayName
                    font.pixelSize: Utils.fontSize(13, dlgLogo.s)
                    color: "#333333"
                }
                MouseArea {
                    id: entryArea
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: dlgLogo.chooseClass(index)
                }
            }
        }
    }
}
