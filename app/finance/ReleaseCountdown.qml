import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tradvale

// A labelled countdown to a deadline of a business sub-order.
ColumnLayout {
    id: root
    property string label
    property date target
    spacing: 2
    Label {
        Layout.fillWidth: true
        text: root.label
        color: AppColor.textSecondary
        elide: Text.ElideRight
    }
    Label {
        Layout.fillWidth: true
        text: Qt.formatDateTime(root.target, "MMM d, yyyy h:mm AP")
        color: AppColor.label
        font.weight: Font.Bold
        elide: Text.ElideRight
    }
}
