import QtQuick
import QtQuick.Controls
import Tradvale

// The application's on/off switch: a rounded track in the accent colour when
// on and outlined when off (both at 3:1 against the card), with a round knob.
Switch {
    id: control

    padding: 4
    Accessible.role: Accessible.CheckBox
    Accessible.checkable: true
    Accessible.checked: control.checked

    indicator: Rectangle {
        implicitWidth: 44
        implicitHeight: 24
        x: control.leftPadding
        y: control.topPadding + (control.availableHeight - height) / 2
        radius: height / 2
        color: control.checked ? AppColor.accent : AppColor.surface
        border.width: control.checked ? 0 : 2
        border.color: AppColor.border
        opacity: control.enabled ? 1 : 0.5

        Behavior on color {
            ColorAnimation { duration: 120 }
        }

        Rectangle {
            width: control.checked ? 20 : 14
            height: width
            radius: width / 2
            y: (parent.height - height) / 2
            x: control.checked ? parent.width - width - 2 : 5
            color: control.checked ? AppColor.onAccent : AppColor.border

            Behavior on x {
                NumberAnimation { duration: 120; easing.type: Easing.OutCubic }
            }
        }
    }

    FocusRing {
        control: control
        shown: control.visualFocus
        cornerRadius: 16
        inset: 0
    }
}
