import "../common"

SubjectPage {
    title: "数学"
    baseWidth: 130
    apps: [{ cid: "btnDrawingBoard", caption: "网络画板", icon: "drawing" }]
}
