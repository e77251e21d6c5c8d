import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tradvale

// The phone country-code picker: the chosen country's flag and dial code, as
// tall as the fields beside it; a press, Enter or Space opens the searchable
// country list as a dialog (Escape or Cancel closes it, arrows move in it).
AbstractButton {
    id: button

    property PhoneCountryPicker picker

    implicitHeight: 44
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    leftPadding: 10
    rightPadding: 6
    focusPolicy: Qt.StrongFocus
    text: picker ? picker.isoCode + " " + picker.dialCode : ""
    Accessible.role: Accessible.ComboBox
    Accessible.name: "Country code"
    Accessible.description: button.text
    onClicked: picker.openList()
    Keys.onReturnPressed: event => { event.accepted = true; picker.openList() }
    Keys.onEnterPressed: event => { event.accepted = true; picker.openList() }

    background: Rectangle {
        radius: 8
        color: AppColor.inputBackground
        border.width: button.visualFocus ? 2 : 1
        border.color: button.visualFocus ? AppColor.focus : AppColor.border
    }
    contentItem: RowLayout {
        spacing: 6
        Image {
            visible: status === Image.Ready
            source: button.picker ? button.picker.flagPicture(button.picker.isoCode) : ""
            sourceSize.width: 24
            sourceSize.height: 18
            Layout.preferredWidth: 24
            Layout.preferredHeight: 18
            Accessible.ignored: true
        }
        Label {
            text: button.picker ? button.picker.dialCode : ""
            color: AppColor.label
            font.pixelSize: 15
        }
        AppIcon {
            name: "arrow_drop_down"
            size: 20
            color: AppColor.textSecondary
        }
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
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        visible: button.picker !== null && button.picker.listOpen
        onClosed: button.picker.closeList()
        onOpened: list.focusSearch()

        Overlay.modal: Rectangle { color: AppColor.scrim }
        background: Rectangle {
            color: AppColor.surface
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
