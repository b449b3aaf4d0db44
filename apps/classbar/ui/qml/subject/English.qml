import "../common"

SubjectPage {
    title: "英语"
    baseWidth: 450
    phaseWidths: [550, 350, 130]
    apps: [{ cid: "btnEnglishReading", caption: "英语朗读", icon: "reading" },
           { cid: "btnFunLetters", caption: "趣味字母", icon: "letters", phases: [1] },
           { cid: "btnEnglishDictation", caption: "单词听写", icon: "dictation",
             juniorIcon: "dictationjunior", notIn: [3] },
           { cid: "btnWordRelay", caption: "单词接龙", icon: "relay", juniorIcon: "relayjunior",
             notIn: [3] },
           { cid: "btnWordEvaluation", caption: "单词测评", icon: "evaluation", phases: [1] }]
}
