import "../common"

SubjectPage {
    title: "语文"
    baseWidth: 550
    phaseWidths: [450, 130, 130]
    apps: [{ cid: "btnLiteracyRelay", caption: "识字接龙", icon: "literacy", phases: [1] },
           { cid: "btnChineseDictation", caption: "字词听写", icon: "dictation", phases: [1] },
           { cid: "btnChineseReading", caption: "语文朗读", icon: "reading" },
           { cid: "btnPoetryCards", caption: "诗词卡片", icon: "poetry", phases: [1] },
           { cid: "btnReadingEvaluation", caption: "朗读测评", icon: "evaluation", phases: [] }]
}
