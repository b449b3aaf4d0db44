import "../common"

SubjectPage {
    title: "体育"
    baseWidth: 130
    apps: [{ cid: "btnPeLesson", caption: "体育课堂", icon: "pe" }]
}
