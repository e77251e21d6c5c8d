import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tradvale

// The soft-update invitation over the current screen. What it shows and what
// its buttons do live in SoftUpdateDialog.
Popup {
    id: popup

    anchors.centerIn: Overlay.overlay
    width: Math.min(360, (parent ? parent.width : 360) - 48)
    modal: true
    padding: 24
    closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape

    Component.onCompleted: if (SoftUpdateDialog.showing) popup.open()
    onClosed: SoftUpdateDialog.later()

    Connections {
        target: SoftUpdateDialog
        function onShowingChanged() {
            if (SoftUpdateDialog.showing)
                popup.open()
            else
                popup.close()
        }
    }

    background: Rectangle {
        radius: 20
        color: Theme.surface
    }

    contentItem: ColumnLayout {
        spacing: 16

        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            width: 64
            height: 64
            radius: 32
            color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.12)
            Image {
                anchors.centerIn: parent
                source: "qrc:/assets/images/update/new_release.svg"
                sourceSize.width: 34
                sourceSize.height: 34
            }
        }
        Label {
            Layout.fillWidth: true
            text: SoftUpdateDialog.title
            font.pixelSize: 20
            font.bold: true
            color: Theme.onSurface
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        Label {
            Layout.fillWidth: true
            text: SoftUpdateDialog.message
            color: AppColor.label
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Button {
                Layout.fillWidth: true
                text: "Later"
                flat: true
                palette.buttonText: Theme.primary
                onClicked: SoftUpdateDialog.later()
            }
            Button {
                Layout.fillWidth: true
                text: "Update"
                highlighted: true
                onClicked: SoftUpdateDialog.update()
            }
        }
    }
}
