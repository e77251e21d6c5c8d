import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tradvale

// The application's one question before a sign-out leaves unsent changes
// behind; the root view holds it.
AppDialog {
    id: view

    shown: UnsentChangesDialog.open
    preferredWidth: 420
    showClose: false
    title: "Unsent Changes"
    iconName: "cloud_off"
    iconColor: AppColor.warning
    acceptText: "Sign Out"
    acceptVariant: "destructive"
    cancelText: "Stay"
    onAccepted: UnsentChangesDialog.signOut()
    onCancelled: UnsentChangesDialog.stay()

    Label {
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        text: UnsentChangesDialog.message
        color: AppColor.label
    }
}
