import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tradvale

// The searchable picker of the forms: a captioned box showing the chosen
// item's name (or the hint) that opens a sheet from the bottom edge. It keeps
// no choice of its own: the caller owns `value`, hears of a choice through
// changed(value) after the sheet has closed, and sets the value itself.
// Items are SearchableDropdownItem values or maps with "value", "name" and
// the optional "subtitle" and "leading".
ColumnLayout {
    id: root

    property string label
    property var value: null
    property string hint
    property var items: []

    signal changed(string value)

    spacing: 6

    SearchableDropdownChoice {
        id: choice
        items: root.items
        value: root.value
        hint: root.hint
        enabled: root.enabled
    }

    SearchableBottomSheet {
        id: sheetState
        label: root.label
        items: root.items
        selectedValue: choice.valueText
    }

    Label {
        text: root.label
        color: AppColor.label
        font.bold: true
    }

    // The box is a button: Tab reaches it, Enter or Space opens the sheet.
    AbstractButton {
        id: box
        objectName: "dropdownBox"
        Layout.fillWidth: true
        implicitHeight: 44
        enabled: choice.canOpen
        focusPolicy: Qt.StrongFocus
        // Named after its field; its description tells the choice in words.
        Accessible.role: Accessible.ComboBox
        Accessible.name: root.label
        Accessible.description: choice.spokenText
        onClicked: sheet.open()
        Keys.onReturnPressed: event => { event.accepted = true; sheet.open() }
        Keys.onEnterPressed: event => { event.accepted = true; sheet.open() }

        background: Rectangle {
            radius: 8
            color: AppColor.inputBackground
            border.width: box.visualFocus ? 2 : 1
            border.color: box.visualFocus ? AppColor.focus : choice.hasChoice ? AppColor.link : AppColor.border
            opacity: box.enabled ? 1 : 0.6
        }
        contentItem: RowLayout {
            spacing: 8
            Label {
                Layout.fillWidth: true
                Layout.leftMargin: 12
                text: choice.displayText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: choice.hasChoice ? AppColor.label : AppColor.textSecondary
            }
            AppIcon {
                Layout.rightMargin: 10
                name: "expand_more"
                size: 22
                color: AppColor.textSecondary
            }
        }
    }

    Popup {
        id: sheet
        parent: Overlay.overlay
        width: parent ? Math.min(parent.width, 560) : 0
        height: parent ? parent.height * 0.75 : 0
        x: parent ? (parent.width - width) / 2 : 0
        y: parent ? parent.height - height : 0
        modal: true
        focus: true
        padding: 16
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

        Overlay.modal: Rectangle { color: AppColor.scrim }
        background: Rectangle {
            color: AppColor.surface
            radius: 20
        }

        enter: Transition {
            NumberAnimation { property: "y"; from: sheet.parent ? sheet.parent.height : 0; duration: 200; easing.type: Easing.OutCubic }
        }

        onAboutToShow: sheetState.reset()
        onOpened: list.focusSearch()

        SearchableDropdownList {
            id: list
            anchors.fill: parent
            sheet: sheetState
            onPicked: value => {
                sheet.close()
                root.changed(value)
            }
            onDismissed: sheet.close()
        }
    }
}
