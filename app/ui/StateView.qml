import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tradvale

// What a list or page shows instead of its content: "loading" (a spinner and
// an optional line), "empty" (an icon, a title and a message) or "error"
// (an icon, the message and a Retry button that emits retry()). Any other
// state shows nothing and lets the content through.
Item {
    id: root

    property string state: ""
    property string title
    property string message
    property string iconName: root.state === "error" ? "error_outline" : "inbox"
    property string retryText: "Retry"

    signal retry()

    visible: root.state === "loading" || root.state === "empty" || root.state === "error"
    implicitWidth: column.implicitWidth
    implicitHeight: column.implicitHeight + 48

    ColumnLayout {
        id: column
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        spacing: 12

        AppBusyIndicator {
            Layout.alignment: Qt.AlignHCenter
            visible: root.state === "loading"
            running: visible
            Material.accent: AppColor.accent
            Accessible.name: root.message.length > 0 ? root.message : "Loading"
        }
        AppIcon {
            Layout.alignment: Qt.AlignHCenter
            visible: root.state !== "loading"
            name: root.iconName
            size: 48
            color: root.state === "error" ? AppColor.danger : AppColor.textSecondary
        }
        Label {
            Layout.fillWidth: true
            visible: text.length > 0 && root.state !== "loading"
            text: root.title
            font.bold: true
            font.pixelSize: 17
            color: AppColor.label
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        Label {
            Layout.fillWidth: true
            visible: text.length > 0
            text: root.message
            color: AppColor.textSecondary
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        AppButton {
            objectName: "retryButton"
            Layout.alignment: Qt.AlignHCenter
            Layout.fillWidth: false
            visible: root.state === "error"
            variant: "outlined"
            iconName: "refresh"
            text: root.retryText
            onClicked: root.retry()
        }
    }
}
