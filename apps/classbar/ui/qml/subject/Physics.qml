import "../common"

SubjectPage {
    title: "物理"
    baseWidth: 350
    phaseWidths: [350, 450, 350]
    apps: [{ cid: "btn3dResources", caption: "3D资源", icon: "resources3d" },
           { cid: "btnPhysicsLab", caption: "物理实验室", icon: "laboratory" },
           { cid: "btnJuniorPhysics", caption: "初中物理", icon: "physics", phases: [2] },
           { cid: "btnSeniorPhysics", caption: "高中物理", icon: "physics" }]
}
