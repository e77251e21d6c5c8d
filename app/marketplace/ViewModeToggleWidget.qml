import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tradvale

// The three layouts of a listing collection. Keeps no state: it shows
// `currentMode` and reports every tap, also on the chosen button.
Rectangle {
    id: modeToggle

    property string currentMode: "grid"
    signal modePicked(string mode)

    implicitWidth: row.implicitWidth + 6
    implicitHeight: row.implicitHeight + 6
    radius: 10
    color: "transparent"
    border.width: 1
    border.color: AppColor.border

    RowLayout {
        id: row
        anchors.centerIn: parent
        spacing: 2
        AppIconButton {
            id: gridButton
            readonly property bool selected: modeToggle.currentMode === "grid"
            objectName: "viewMode_grid"
            implicitWidth: 34
            implicitHeight: 30
            iconSize: 18
            iconName: "grid_view"
            accessibleName: "Grid"
            iconColor: gridButton.selected ? AppColor.link : AppColor.textSecondary
            background: Rectangle {
                radius: 8
                color: gridButton.selected ? AppColor.surface : "transparent"
                border.width: gridButton.selected ? 1 : 0
                border.color: AppColor.divider
                Behavior on color { ColorAnimation { duration: 150 } }
            }
            onClicked: modeToggle.modePicked("grid")
        }
        AppIconButton {
            id: staggeredButton
            readonly property bool selected: modeToggle.currentMode === "staggered"
            objectName: "viewMode_staggered"
            implicitWidth: 34
            implicitHeight: 30
            iconSize: 18
            iconName: "dashboard"
            accessibleName: "Staggered"
            iconColor: staggeredButton.selected ? AppColor.link : AppColor.textSecondary
            background: Rectangle {
                radius: 8
                color: staggeredButton.selected ? AppColor.surface : "transparent"
                border.width: staggeredButton.selected ? 1 : 0
                border.color: AppColor.divider
                Behavior on color { ColorAnimation { duration: 150 } }
            }
            onClicked: modeToggle.modePicked("staggered")
        }
        AppIconButton {
            id: listButton
            readonly property bool selected: modeToggle.currentMode === "list"
            objectName: "viewMode_list"
            implicitWidth: 34
            implicitHeight: 30
            iconSize: 18
            iconName: "view_list"
            accessibleName: "List"
            iconColor: listButton.selected ? AppColor.link : AppColor.textSecondary
            background: Rectangle {
                radius: 8
                color: listButton.selected ? AppColor.surface : "transparent"
                border.width: listButton.selected ? 1 : 0
                border.color: AppColor.divider
                Behavior on color { ColorAnimation { duration: 150 } }
            }
            onClicked: modeToggle.modePicked("list")
        }
    }
}
