import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tradvale

// The application's one verification-required dialog; the root view holds it.
AppDialog {
    id: view

    shown: VerificationRequiredDialog.open
    preferredWidth: 420
    closeOnOutside: true
    showClose: false
    title: VerificationRequiredDialog.title
    iconName: "mark_email_unread"
    acceptText: "Go to Profile"
    onAccepted: VerificationRequiredDialog.goToProfile()
    onCancelled: VerificationRequiredDialog.cancel()

    Label {
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        text: VerificationRequiredDialog.message
        color: AppColor.label
    }
}
