import QtQuick
import QtQuick.Controls
import Tradvale

// The application's on/off switch: a rounded track in the primary colour when
// on, with a round white knob.
Switch {
    id: control

    indicator: Rectangle {
        implicitWidth: 44
        implicitHeight: 24
        x: control.leftPadding
        y: control.topPadding + (control.availableHeight - height) / 2
        radius: height / 2
        color: control.checked ? Theme.primary : (Theme.dark ? "#4b5563" : "#d1d5db")
        opacity: control.enabled ? 1 : 0.5

        Behavior on color {
            ColorAnimation { duration: 120 }
        }

        Rectangle {
            width: 20
            height: 20
            radius: 10
            y: 2
            x: control.checked ? parent.width - width - 2 : 2
            color: "white"
            border.color: control.visualFocus ? Theme.primary : "transparent"

            Behavior on x {
                NumberAnimation { duration: 120; easing.type: Easing.OutCubic }
            }
        }
    }
}
