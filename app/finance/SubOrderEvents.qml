pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tradvale

// The events of a sub-order, oldest first.
ColumnLayout {
    id: root
    property var events: []
    spacing: 8
    Label {
        visible: root.events.length === 0
        text: "No timeline events yet."
        color: AppColor.textSecondary
    }
    Repeater {
        model: root.events
        delegate: RowLayout {
            id: row
            required property var modelData
            Layout.fillWidth: true
            spacing: 8
            AppIcon { name: "done"; color: AppColor.link; size: 16 }
            Label {
                Layout.fillWidth: true
                text: row.modelData.title || row.modelData.event_type || ""
                color: AppColor.label
                wrapMode: Text.Wrap
            }
        }
    }
}
