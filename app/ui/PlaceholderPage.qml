import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tradvale

// The page of a route whose screen is not built yet.
Page {
    id: page
    required property PlaceholderController controller

    background: Rectangle { color: Theme.screenBackground }

    header: ToolBar {
        implicitHeight: 56
        background: Rectangle { color: Theme.appBar }
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: 16
            spacing: 8
            ToolButton {
                text: "\u2190"
                font.pixelSize: 22
                visible: Navigator.currentRoute === page.controller.route && page.StackView.index > 0
                palette.buttonText: "white"
                onClicked: Navigator.pop()
            }
            Label {
                text: page.controller.route
                color: "white"
                font.bold: true
                font.pixelSize: 18
                leftPadding: 8
                Layout.fillWidth: true
            }
        }
    }

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 360)
        spacing: 8
        Label {
            text: "Coming soon"
            font.pixelSize: 22
            font.bold: true
            color: Theme.onSurface
            Layout.alignment: Qt.AlignHCenter
        }
        Label {
            text: page.controller.details
            visible: text.length > 0
            color: Theme.onSurface
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            Layout.fillWidth: true
        }
    }
}
