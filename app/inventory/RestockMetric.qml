import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tradvale

// One figure of a restock card: a small grey label over its value.
ColumnLayout {
    id: metric
    property string label
    property string value
    property color ink: AppColor.label
    property bool bold: false
    Layout.fillWidth: true
    spacing: 2
    Label { text: metric.label; font.pixelSize: 12; color: AppColor.textSecondary }
    Label { text: metric.value; color: metric.ink; font.weight: metric.bold ? Font.Bold : Font.DemiBold; elide: Text.ElideRight; Layout.fillWidth: true }
}
