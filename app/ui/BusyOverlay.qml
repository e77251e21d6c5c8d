import QtQuick
import Tradvale

// Laid over a form while its request runs: it swallows every press, wheel
// and key, so nothing on the form (links included) can start another request
// or leave the page, and a late reply never lands on a page the user has
// moved away from. The form stays visible under a light veil; the keyboard
// focus comes back to where it was.
FocusScope {
    id: overlay

    property bool busy: false
    property Item previousFocus: null
    // Read by the accessibility press, which no pointer or key handler sees.
    readonly property bool blocksInput: busy

    anchors.fill: parent
    visible: busy
    z: 50
    Accessible.ignored: !busy
    Accessible.role: Accessible.Indicator
    Accessible.name: "Busy"

    // Whether `item` lies inside `container`.
    function holds(container: Item, item: Item): bool {
        for (let up = item; up; up = up.parent) {
            if (up === container)
                return true
        }
        return false
    }

    onBusyChanged: {
        if (busy) {
            previousFocus = Window.activeFocusItem
            overlay.forceActiveFocus()
            return
        }
        // Back where it was on the form, if that is still shown. Otherwise
        // (a first load, or the focus was on the page this one covered) the
        // form's scope takes it and Tab goes on from there: a hidden veil
        // keeps no focus.
        const back = overlay.previousFocus
        overlay.previousFocus = null
        if (back && back.visible && overlay.holds(overlay.parent, back))
            back.forceActiveFocus()
        else
            overlay.focus = false
    }

    Keys.onPressed: event => event.accepted = true
    Keys.onReleased: event => event.accepted = true

    Rectangle {
        anchors.fill: parent
        color: AppColor.alpha(AppColor.background, 0.35)
        Accessible.ignored: true
    }
    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
        preventStealing: true
        onWheel: wheel => wheel.accepted = true
        cursorShape: Qt.BusyCursor
    }
}
