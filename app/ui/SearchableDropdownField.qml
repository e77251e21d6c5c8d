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
        color: Theme.onSurface
        font.bold: true
    }

    Rectangle {
        id: box
        Layout.fillWidth: true
        implicitHeight: 48
        radius: 10
        color: "transparent"
        border.width: 1
        border.color: choice.hasChoice ? Theme.primary : "#9E9E9E"

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            Label {
                Layout.fillWidth: true
                text: choice.displayText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: choice.hasChoice ? Theme.onSurface : "#9E9E9E"
            }
            LoginIcon {
                name: "chevronDown"
                color: choice.canOpen ? Theme.onSurface : "#E0E0E0"
            }
        }

        TapHandler {
            enabled: choice.canOpen
            onTapped: sheet.open()
        }
    }

    Popup {
        id: sheet
        parent: Overlay.overlay
        width: parent ? parent.width : 0
        height: parent ? parent.height * 0.75 : 0
        y: parent ? parent.height - height : 0
        modal: true
        focus: true
        padding: 16

        background: Rectangle {
            color: Theme.surface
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
