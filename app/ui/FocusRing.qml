import QtQuick
import Tradvale

// The keyboard focus ring of the kit's controls: a 2 px outline in the focus
// colour just outside the control, shown only for keyboard focus (visualFocus),
// never after a click.
Rectangle {
    id: ring

    // The control whose focus it shows; the ring follows its box.
    required property Item control
    property bool shown: false
    property real inset: -3
    property real cornerRadius: 6
    // The window's own ring leaves a control with this one alone.
    readonly property bool isFocusRing: true

    x: inset
    y: inset
    width: control.width - 2 * inset
    height: control.height - 2 * inset
    radius: cornerRadius - inset
    color: "transparent"
    border.width: 2
    border.color: AppColor.focus
    visible: shown
    z: 100
    Accessible.ignored: true
}
