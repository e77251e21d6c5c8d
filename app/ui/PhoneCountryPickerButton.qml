import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tradvale

// The phone country-code picker: the chosen flag and dial code; a tap opens
// the searchable country list as a dialog.
Button {
    id: button

    property PhoneCountryPicker picker

    // The letters stand in for the flag where no colour-emoji font is installed.
    text: picker ? picker.flag + " " + picker.isoCode + " " + picker.dialCode : ""
    onClicked: picker.openList()

    background: Rectangle {
        implicitHeight: 44
        radius: 4
        color: "transparent"
        border.color: "#BDBDBD"
    }
    contentItem: Label {
        text: button.text
        color: Theme.onSurface
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }

    Popup {
        id: dialog
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(480, (parent ? parent.width : 480) - 32)
        height: Math.min(640, (parent ? parent.height : 640) - 64)
        modal: true
        focus: true
        padding: 16
        visible: button.picker !== null && button.picker.listOpen
        onClosed: button.picker.closeList()
        onOpened: list.focusSearch()

        background: Rectangle {
            color: Theme.surface
            radius: 16
        }

        SearchableDropdownList {
            id: list
            anchors.fill: parent
            sheet: button.picker ? button.picker.list : null
            onPicked: value => button.picker.choose(value)
            onDismissed: button.picker.closeList()
        }
    }
}
