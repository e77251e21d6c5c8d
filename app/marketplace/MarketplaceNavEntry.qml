import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tradvale

// One entry of the drawer or sidebar: an icon, and its label unless compact.
// The selected tab is tinted; Logout is red.
ItemDelegate {
    id: entry

    property string iconName
    property string label
    property bool compact: false
    property bool selected: false
    property bool danger: false
    readonly property color tone: entry.danger ? AppColor.danger : entry.selected ? AppColor.link : AppColor.label

    Layout.fillWidth: true
    implicitHeight: 50
    text: entry.label
    Accessible.role: Accessible.Button
    Accessible.name: entry.label
    ToolTip.visible: entry.compact && entry.hovered
    ToolTip.text: entry.label
    background: Rectangle { color: entry.selected ? AppColor.alpha(AppColor.primary, 0.12) : "transparent" }
    contentItem: Row {
        spacing: 14
        leftPadding: entry.compact ? (entry.width - 22) / 2 - entry.leftPadding : 8
        AppIcon { name: entry.iconName; size: 22; color: entry.tone; anchors.verticalCenter: parent.verticalCenter }
        Label {
            visible: !entry.compact
            text: entry.label
            color: entry.tone
            font.bold: entry.selected
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}
