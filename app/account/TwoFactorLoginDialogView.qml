import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tradvale

// The code dialog of a two-factor sign-in. Escape, Close and Cancel dismiss
// it; Enter verifies.
AppDialog {
    id: view

    property TwoFactorLoginDialog dialog

    shown: view.dialog !== null && view.dialog.open
    preferredWidth: 420
    title: "2FA Verification"
    iconName: "verified_user"
    acceptText: "Verify and Login"
    firstFocus: codeField
    onAccepted: view.dialog.verify()
    onCancelled: view.dialog.dismiss()

    Label {
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        color: AppColor.label
        text: "Two-factor authentication is active on your account. Please enter the code from your Authenticator app or check your email:"
    }
    AppTextField {
        id: codeField
        objectName: "codeField"
        horizontalAlignment: TextInput.AlignHCenter
        inputMethodHints: Qt.ImhDigitsOnly
        maximumLength: 6
        placeholderText: "000000"
        fontPixelSize: 22
        errorText: view.dialog ? view.dialog.codeError : ""
        text: view.dialog ? view.dialog.code : ""
        onTextEdited: view.dialog.code = text
    }
}
