import "../common"

SubjectPage {
    title: "科学"
    baseWidth: 130
    apps: [{ cid: "btn3dResources", caption: "3D资源", icon: "resources3d" }]
}
