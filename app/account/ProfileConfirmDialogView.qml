import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tradvale

// The fee confirmation of the identity check. A tap outside cancels.
Popup {
    id: popup

    property ProfileConfirmDialog dialog

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(420, (parent ? parent.width : 420) - 32)
    modal: true
    // Opened and closed by the dialog's state; a tap outside closes the popup
    // itself, which counts as Cancel.
    Connections {
        target: popup.dialog
        function onOpenChanged() {
            if (popup.dialog.open)
                popup.open()
            else
                popup.close()
        }
    }
    onClosed: if (popup.dialog && popup.dialog.open) popup.dialog.cancel()
    padding: 20

    background: Rectangle {
        radius: 16
        color: Theme.surface
    }

    contentItem: ColumnLayout {
        spacing: 12
        Label {
            text: "Confirm Identity Verification"
            font.bold: true
            font.pixelSize: 18
            color: Theme.onSurface
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: "\u2714"
            font.pixelSize: 40
            color: Theme.primary
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: "Identity Verification Fee Notice"
            font.bold: true
            color: Theme.onSurface
        }
        Label {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            color: "grey"
            text: popup.dialog ? popup.dialog.message : ""
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            Button {
                flat: true
                text: "Cancel"
                onClicked: popup.dialog.cancel()
            }
            Button {
                objectName: "proceedButton"
                text: popup.dialog ? popup.dialog.confirmLabel : ""
                palette.button: Theme.primary
                palette.buttonText: "white"
                onClicked: popup.dialog.confirm()
            }
        }
    }
}
