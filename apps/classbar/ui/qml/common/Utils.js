.pragma library
// State shared by the toolbar page and its dialogs: the pen state the native side
// last reported, the scene word, the selected navigation entry, and font scaling.

var penType = 1
var thicknessIndex = 1
var colorName = "ff1c1c"
var eraserIndex = 1
var sceneType = ""
var currentLogoNavSelected = "mainpage"

// The colour as six lower-case hexadecimal digits ("c69b" → "00c69b").
function colorText(value) {
    var s = String(value).toLowerCase()
    while (s.length < 6)
        s = "0" + s
    return s
}

function fontSize(px, scale) {
    return Math.max(10, Math.round(px * scale))
}
