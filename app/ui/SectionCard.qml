import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tradvale

// A titled card of a settings-like screen (profile, settings): the surface
// colour with a hairline border, the title with optional items at its right,
// a divider and the content in a column.
Rectangle {
    id: card

    property string title
    // Items shown at the right of the title.
    property alias trailing: trailingRow.data
    default property alias content: body.data
    property real contentSpacing: 12

    Layout.fillWidth: true
    implicitHeight: column.implicitHeight + 32
    radius: 16
    color: AppColor.surface
    border.width: 1
    border.color: AppColor.divider

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12

        RowLayout {
            visible: card.title.length > 0
            Layout.fillWidth: true
            Label {
                Layout.fillWidth: true
                text: card.title
                font.bold: true
                font.pixelSize: 16
                color: AppColor.label
                elide: Text.ElideRight
                Accessible.role: Accessible.Heading
            }
            RowLayout {
                id: trailingRow
            }
        }
        Rectangle {
            visible: card.title.length > 0
            Layout.fillWidth: true
            implicitHeight: 1
            color: AppColor.divider
            Accessible.ignored: true
        }
        ColumnLayout {
            id: body
            Layout.fillWidth: true
            spacing: card.contentSpacing
        }
    }
}
