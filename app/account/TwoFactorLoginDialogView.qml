import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tradvale

// The code dialog of a two-factor sign-in. Only its buttons close it.
Popup {
    id: popup

    property TwoFactorLoginDialog dialog

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(420, (parent ? parent.width : 420) - 32)
    modal: true
    focus: true
    closePolicy: Popup.NoAutoClose
    visible: popup.dialog !== null && popup.dialog.open
    padding: 20

    background: Rectangle {
        radius: 16
        color: Theme.surface
    }

    contentItem: ColumnLayout {
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            LoginIcon {
                name: "shield"
                size: 22
            }
            Label {
                Layout.fillWidth: true
                text: "2FA Verification"
                font.bold: true
                font.pixelSize: 18
                color: Theme.onSurface
            }
            ToolButton {
                contentItem: LoginIcon { name: "close"; color: Theme.onSurface }
                onClicked: popup.dialog.dismiss()
            }
        }
        Rectangle {
            Layout.fillWidth: true
            height: 1
            color: Theme.onSurface
            opacity: 0.15
        }
        Label {
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            color: Theme.onSurface
            text: "Two-factor authentication is active on your account. Please enter the code from your Authenticator app or check your email:"
        }
        TextField {
            Layout.fillWidth: true
            horizontalAlignment: TextInput.AlignHCenter
            inputMethodHints: Qt.ImhDigitsOnly
            maximumLength: 6
            placeholderText: "000000"
            font.pixelSize: 22
            text: popup.dialog ? popup.dialog.code : ""
            onTextEdited: popup.dialog.code = text
            onAccepted: popup.dialog.verify()
        }
        Label {
            visible: text.length > 0
            text: popup.dialog ? popup.dialog.codeError : ""
            color: Theme.error
        }
        LoginButton {
            text: "Verify and Login"
            onClicked: popup.dialog.verify()
        }
    }
}
