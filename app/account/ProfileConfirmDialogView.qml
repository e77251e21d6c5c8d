import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tradvale

// The fee confirmation of the identity check. Escape, a press outside and
// Cancel cancel; Enter proceeds.
AppDialog {
    id: view

    property ProfileConfirmDialog dialog

    shown: view.dialog !== null && view.dialog.open
    preferredWidth: 420
    closeOnOutside: true
    showClose: false
    title: "Confirm Identity Verification"
    // The state gives the label with the fee; it is set before the dialog opens.
    acceptText: view.dialog && view.dialog.confirmLabel.length > 0 ? view.dialog.confirmLabel : "Proceed"
    acceptButton.objectName: "proceedButton"
    onAccepted: view.dialog.confirm()
    onCancelled: view.dialog.cancel()

    AppIcon {
        Layout.alignment: Qt.AlignHCenter
        name: "verified_user"
        size: 40
        color: AppColor.link
    }
    Label {
        Layout.alignment: Qt.AlignHCenter
        text: "Identity Verification Fee Notice"
        font.bold: true
        color: AppColor.label
    }
    Label {
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        color: AppColor.textSecondary
        text: view.dialog ? view.dialog.message : ""
    }
}
