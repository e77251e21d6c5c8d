pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Tradvale

// A scrolling row of choice chips: first the "all" chip (`allName`, id ""),
// then one per entry of `entries` (maps with "id" and "name"). The chip whose
// id equals `selectedId` is selected; a tap reports its id.
Flickable {
    id: row

    property string allName
    property var entries: []
    property string selectedId
    signal picked(string id)

    implicitHeight: 36
    contentWidth: chips.implicitWidth
    contentHeight: height
    flickableDirection: Flickable.HorizontalFlick
    clip: true

    Row {
        id: chips
        height: row.height
        spacing: 8
        Chip { chipId: ""; name: row.allName }
        Repeater {
            model: row.entries
            delegate: Chip {
                required property var modelData
                chipId: modelData.id === undefined || modelData.id === null ? "" : String(modelData.id)
                name: modelData.name === undefined || modelData.name === null ? "" : String(modelData.name)
            }
        }
    }

    component Chip: AbstractButton {
        id: chip
        property string chipId
        property string name
        readonly property bool selected: chip.chipId === row.selectedId
        height: row.height
        implicitWidth: chipText.implicitWidth + 24
        Accessible.role: Accessible.Button
        Accessible.name: chip.name
        Accessible.checked: chip.selected
        onClicked: row.picked(chip.chipId)
        background: Rectangle {
            radius: height / 2
            color: chip.selected ? AppColor.accent : AppColor.surface
            border.color: chip.selected ? AppColor.accent : AppColor.border
        }
        Label {
            id: chipText
            anchors.centerIn: parent
            text: chip.name
            color: chip.selected ? AppColor.onAccent : AppColor.label
        }
    }
}
