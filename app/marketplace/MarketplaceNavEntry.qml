import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tradvale

// One entry of the drawer or sidebar: an icon, and its label unless compact.
ItemDelegate {
    id: entry

    property string iconName
    property string label
    property bool compact: false

    Layout.fillWidth: true
    text: entry.label
    Accessible.role: Accessible.Button
    Accessible.name: entry.label
    ToolTip.visible: entry.compact && entry.hovered
    ToolTip.text: entry.label
    contentItem: Row {
        spacing: 14
        leftPadding: 8
        AppIcon { name: entry.iconName; size: 22; anchors.verticalCenter: parent.verticalCenter }
        Label { visible: !entry.compact; text: entry.label; color: AppColor.label; anchors.verticalCenter: parent.verticalCenter }
    }
}
