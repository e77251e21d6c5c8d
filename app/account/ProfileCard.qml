import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tradvale

// A titled card of the profile and settings screens.
Rectangle {
    id: card

    property string title
    // Items shown at the right of the title.
    property alias trailing: trailingRow.data
    default property alias content: body.data

    Layout.fillWidth: true
    implicitHeight: column.implicitHeight + 32
    radius: 16
    color: Theme.surface
    border.color: Qt.rgba(0, 0, 0, 0.06)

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
                color: Theme.onSurface
                elide: Text.ElideRight
            }
            RowLayout {
                id: trailingRow
            }
        }
        Rectangle {
            visible: card.title.length > 0
            Layout.fillWidth: true
            height: 1
            color: Theme.onSurface
            opacity: 0.1
        }
        ColumnLayout {
            id: body
            Layout.fillWidth: true
            spacing: 12
        }
    }
}
