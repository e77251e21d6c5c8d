import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tradvale

// The place and radius in force, with the "Filtered" badge while a filter
// narrows the feed; opens the filter sheet.
AbstractButton {
    id: button

    property HomeLocation filter

    implicitHeight: 40
    implicitWidth: button.contentItem.implicitWidth + 24
    Accessible.role: Accessible.Button
    Accessible.name: "Location filter: " + (button.filter ? button.filter.buttonText : "")
    activeFocusOnTab: true

    background: Rectangle {
        radius: 10
        color: AppColor.surface
        border.width: 1
        border.color: button.filter && button.filter.hasActiveFilter ? AppColor.link : AppColor.border
    }
    contentItem: RowLayout {
        spacing: 6
        AppIcon { name: "place"; size: 18; color: AppColor.link }
        Label {
            Layout.fillWidth: true
            text: button.filter ? button.filter.buttonText : ""
            elide: Text.ElideRight
            color: AppColor.label
        }
        Rectangle {
            visible: button.filter !== null && button.filter.hasActiveFilter
            radius: 6
            color: AppColor.alpha(AppColor.primary, 0.15)
            implicitWidth: 62
            implicitHeight: 20
            Label { anchors.centerIn: parent; text: "Filtered"; font.pixelSize: 11; font.bold: true; color: AppColor.link }
        }
        AppIcon { name: "arrow_drop_down"; size: 20 }
    }
}
