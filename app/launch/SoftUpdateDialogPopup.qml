import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tradvale

// The soft-update invitation over the current screen. What it shows and what
// its buttons do live in SoftUpdateDialog. Escape, a press outside and
// "Later" put it off; Enter updates.
AppDialog {
    id: view

    shown: SoftUpdateDialog.showing
    preferredWidth: 360
    closeOnOutside: true
    showClose: false
    cancelText: "Later"
    acceptText: "Update"
    onAccepted: SoftUpdateDialog.update()
    onCancelled: SoftUpdateDialog.later()

    Rectangle {
        Layout.alignment: Qt.AlignHCenter
        implicitWidth: 64
        implicitHeight: 64
        radius: 32
        color: AppColor.alpha(AppColor.primary, 0.15)
        AppIcon {
            anchors.centerIn: parent
            name: "new_releases"
            size: 34
            color: AppColor.link
        }
    }
    Label {
        Layout.fillWidth: true
        text: SoftUpdateDialog.title
        font.pixelSize: 20
        font.bold: true
        color: AppColor.label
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
}
