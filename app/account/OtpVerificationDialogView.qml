import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tradvale

// Asks for a six-character code; a tap outside closes it like "Cancel".
Popup {
    id: popup

    property OtpVerificationDialog dialog

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(400, (parent ? parent.width : 400) - 32)
    modal: true
    focus: true
    padding: 20
    visible: popup.dialog !== null && popup.dialog.open
    onClosed: popup.dialog.cancel()

    background: Rectangle {
        radius: 16
        color: Theme.surface
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 12
        Label {
            text: popup.dialog ? popup.dialog.title : ""
            font.bold: true
            font.pixelSize: 18
            color: Theme.onSurface
        }
        Label {
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: popup.dialog ? popup.dialog.subtitle : ""
            color: Theme.onSurface
        }
        TextField {
            id: codeField
            Layout.fillWidth: true
            placeholderText: "OTP Code"
            inputMethodHints: Qt.ImhDigitsOnly
            maximumLength: 6
            text: popup.dialog ? popup.dialog.code : ""
            onTextEdited: popup.dialog.code = text
        }
        Label {
            Layout.alignment: Qt.AlignRight
            text: codeField.length + "/6"
            font.pixelSize: 12
            color: "#9E9E9E"
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            Button {
                text: "Cancel"
                flat: true
                onClicked: popup.dialog.cancel()
            }
            Button {
                text: "Confirm"
                onClicked: popup.dialog.confirm()
            }
        }
    }
}
