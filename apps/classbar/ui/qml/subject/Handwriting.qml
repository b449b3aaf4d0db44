import "../common"

SubjectPage {
    title: "书法"
    baseWidth: 130
    apps: [{ cid: "btnCalligraphy", caption: "书法课堂", icon: "calligraphy" }]
}
