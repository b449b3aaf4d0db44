import QtQuick 2.12

// Fades `target` to 40 % after three seconds without pointer activity.
// woke() and faded() tell the other overlay windows to follow.
QtObject {
    id: fader
    property Item target
    signal woke()
    signal faded()
    signal fadeFinished()

    property Timer idle: Timer {
        interval: 3000
        repeat: false
        onTriggered: {
            if (!fader.anim.running) {
                fader.anim.restart()
                fader.faded()
            }
        }
    }
    property NumberAnimation anim: NumberAnimation {
        target: fader.target
        property: "opacity"
        to: 0.4
        duration: 1000
        onFinished: fader.fadeFinished()
    }

    // pointer moved, entered, clicked or scrolled on this page
    function activity() {
        if (!idle.running)
            woke()
        idle.restart()
        anim.stop()
        target.opacity = 1
    }
    // another window woke up
    function wake() {
        idle.stop()
        anim.stop()
        target.opacity = 1
    }
    // another window faded
    function fade() {
        idle.stop()
        anim.restart()
    }
    // full opacity, counting towards the fade
    function arm() {
        idle.start()
        anim.stop()
        target.opacity = 1
    }
}
