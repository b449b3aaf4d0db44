import "../common"

SubjectPage {
    title: "信息"
    baseWidth: 130
    apps: [{ cid: "btnProgramming", caption: "编程", icon: "programming" }]
}
