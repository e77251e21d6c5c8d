import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tradvale

// Asks for a six-character code; Escape, a press outside and Cancel cancel,
// Enter confirms.
AppDialog {
    id: view

    property OtpVerificationDialog dialog

    shown: view.dialog !== null && view.dialog.open
    preferredWidth: 400
    closeOnOutside: true
    showClose: false
    title: view.dialog ? view.dialog.title : ""
    acceptText: "Confirm"
    firstFocus: codeField
    onAccepted: view.dialog.confirm()
    onCancelled: view.dialog.cancel()

    Label {
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        text: view.dialog ? view.dialog.subtitle : ""
        color: AppColor.label
    }
    AppTextField {
        id: codeField
        objectName: "codeField"
        placeholderText: "OTP Code"
        inputMethodHints: Qt.ImhDigitsOnly
        maximumLength: 6
        helperText: codeField.text.length + "/6"
        text: view.dialog ? view.dialog.code : ""
        onTextEdited: view.dialog.code = text
    }
}
