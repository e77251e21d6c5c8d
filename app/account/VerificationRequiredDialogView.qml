import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tradvale

// The application's one verification-required dialog; the root view holds it.
Popup {
    id: popup

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(420, (parent ? parent.width : 420) - 32)
    modal: true
    padding: 24
    visible: VerificationRequiredDialog.open
    onClosed: VerificationRequiredDialog.cancel()

    background: Rectangle {
        radius: 16
        color: Theme.surface
    }

    contentItem: ColumnLayout {
        spacing: 16
        Label {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: VerificationRequiredDialog.title
            font.bold: true
            font.pixelSize: 18
            color: Theme.onSurface
        }
        Label {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: VerificationRequiredDialog.message
            color: Theme.onSurface
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Button {
                Layout.fillWidth: true
                text: "Cancel"
                flat: true
                palette.buttonText: Theme.primary
                background: Rectangle {
                    radius: 10
                    color: "transparent"
                    border.color: Theme.primary
                }
                onClicked: VerificationRequiredDialog.cancel()
            }
            Button {
                Layout.fillWidth: true
                text: "Go to Profile"
                palette.buttonText: "white"
                background: Rectangle {
                    radius: 10
                    color: Theme.primary
                }
                onClicked: VerificationRequiredDialog.goToProfile()
            }
        }
    }
}
