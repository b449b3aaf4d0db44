import "../common"

SubjectPage {
    title: "生物"
    baseWidth: 250
    apps: [{ cid: "btn3dResources", caption: "3D资源", icon: "resources3d" },
           { cid: "btnBiologyLab", caption: "生物实验室", icon: "biology" }]
}
