import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tradvale

// A round button showing one icon. `accessibleName` is what a screen reader
// reads and what the tooltip shows ("Back", "Close", "Copy"): an icon button
// without one is a fault.
ToolButton {
    id: control

    property string iconName
    required property string accessibleName
    property color iconColor: AppColor.label
    property real iconSize: 22

    implicitWidth: 40
    implicitHeight: 40
    padding: 0
    focusPolicy: Qt.StrongFocus
    display: AbstractButton.IconOnly
    text: accessibleName
    Accessible.role: Accessible.Button
    Accessible.name: accessibleName
    ToolTip.visible: hovered && accessibleName.length > 0
    ToolTip.delay: 600
    ToolTip.text: accessibleName

    Keys.onReturnPressed: event => { event.accepted = true; control.clicked() }
    Keys.onEnterPressed: event => { event.accepted = true; control.clicked() }

    contentItem: AppIcon {
        name: control.iconName
        size: control.iconSize
        color: control.iconColor
        opacity: control.enabled ? 1 : 0.5
    }

    background: Rectangle {
        implicitWidth: 40
        implicitHeight: 40
        radius: width / 2
        color: control.down ? AppColor.alpha(control.iconColor, 0.18)
                            : control.hovered ? AppColor.alpha(control.iconColor, 0.08) : "transparent"
    }

    FocusRing {
        control: control
        shown: control.visualFocus
        cornerRadius: control.width / 2
        inset: -1
    }
}
