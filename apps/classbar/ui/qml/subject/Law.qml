import "../common"

SubjectPage {
    title: "法治"
    baseWidth: 250
    apps: [{ cid: "btnLawReader", caption: "法治读本", icon: "law" },
           { cid: "btnLawCases", caption: "案例课堂", icon: "law" }]
}
