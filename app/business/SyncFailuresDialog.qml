import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tradvale

// What a manual sync could not push: each refused change with its reason, and
// the way to the changes that need attention.
AppDialog {
    id: dialog
    required property ManualSyncController manualSync
    objectName: "syncFailureDialog"
    shown: dialog.manualSync.syncFailuresShown
    title: "Sync Incomplete"
    iconName: "warning"
    iconColor: AppColor.warning
    showCancel: false
    closeOnOutside: true
    acceptText: "OK"
    onAccepted: dialog.manualSync.dismissSyncFailures()
    onCancelled: dialog.manualSync.dismissSyncFailures()

    Label {
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        color: AppColor.label
        visible: dialog.manualSync.syncFailures.length > 0
        text: "The following item(s) could not be pushed to the server and will remain queued for retry:"
    }
    ListView {
        Layout.fillWidth: true
        Layout.preferredHeight: Math.min(contentHeight, 240)
        clip: true
        model: dialog.manualSync.syncFailures
        delegate: ColumnLayout {
            id: failureRow
            required property var modelData
            required property int index
            width: failureRow.ListView.view.width
            spacing: 2
            Rectangle { Layout.fillWidth: true; height: 1; color: AppColor.divider; visible: failureRow.index > 0 }
            Label { Layout.fillWidth: true; text: failureRow.modelData.title; font.weight: Font.Bold; color: AppColor.label; wrapMode: Text.Wrap }
            Label { Layout.fillWidth: true; text: failureRow.modelData.reason; font.pixelSize: 12; color: AppColor.danger; wrapMode: Text.Wrap }
        }
    }
    Label {
        Layout.fillWidth: true
        visible: dialog.manualSync.syncNeedAttention > 0
        wrapMode: Text.Wrap
        color: AppColor.label
        text: dialog.manualSync.syncNeedAttentionText
    }
    AppButton {
        objectName: "needsAttentionButton"
        visible: dialog.manualSync.syncNeedAttention > 0
        Layout.fillWidth: false
        variant: "outlined"
        text: "Needs attention"
        onClicked: dialog.manualSync.openNeedsAttention()
    }
}
