import QtQuick
import QtQuick.Controls
import Tradvale

// A choice chip: a rounded pill, filled with the accent when chosen and
// outlined on the surface otherwise, in the palette's colours in both
// schemes. Space, Enter and the accessibility press choose it; bind
// `checked` to the choice and act in onClicked.
AbstractButton {
    id: chip

    checkable: true
    focusPolicy: Qt.StrongFocus
    implicitHeight: 36
    implicitWidth: contentItem.implicitWidth + 28
    padding: 0
    Accessible.role: Accessible.Button
    Accessible.name: chip.text
    Accessible.checkable: true
    Accessible.checked: chip.checked

    contentItem: Label {
        text: chip.text
        textFormat: Text.PlainText
        color: chip.checked ? AppColor.onAccent : AppColor.label
        font.bold: chip.checked
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        opacity: chip.enabled ? 1 : 0.6
        Accessible.ignored: true
    }

    background: Rectangle {
        implicitHeight: 36
        radius: height / 2
        color: chip.checked ? AppColor.accent
                            : chip.down ? AppColor.alpha(AppColor.label, 0.12)
                            : chip.hovered ? AppColor.alpha(AppColor.label, 0.06) : AppColor.surface
        border.width: chip.checked ? 0 : 1
        border.color: AppColor.border
    }

    FocusRing {
        control: chip
        shown: chip.visualFocus
        cornerRadius: chip.height / 2
    }
}
