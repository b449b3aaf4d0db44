import "../common"

SubjectPage {
    title: "化学"
    baseWidth: 350
    phaseWidths: [350, 450, 350]
    apps: [{ cid: "btn3dResources", caption: "3D资源", icon: "resources3d" },
           { cid: "btnChemistryLab", caption: "化学实验室", icon: "laboratory" },
           { cid: "btnJuniorChemistry", caption: "初中化学", icon: "chemistry", phases: [2] },
           { cid: "btnSeniorChemistry", caption: "高中化学", icon: "chemistry" }]
}
