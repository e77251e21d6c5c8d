pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tradvale

// The open business's changes the server refused: each in words, with the
// server's message and when, and its "Retry" and "Discard".
AppPage {
    id: page

    required property NeedsAttentionController controller
    readonly property NeedsAttentionController c: controller

    title: "Needs attention"
    objectName: "needsAttention"
    scrollArea: list
    onBackRequested: Navigator.pop()

    StateView {
        anchors.fill: parent
        visible: page.c.isLoading || page.c.items.length === 0
        state: page.c.isLoading ? "loading" : "empty"
        title: "Nothing needs attention"
        message: "Every change of this business reached the server or is on its way."
        iconName: "cloud_done"
    }

    ListView {
        id: list
        objectName: "needsAttentionList"
        anchors.fill: parent
        anchors.margins: 16
        visible: !page.c.isLoading && page.c.items.length > 0
        clip: true
        spacing: 12
        model: page.c.items
        ScrollBar.vertical: ScrollBar {}
        delegate: SectionCard {
            id: card
            required property var modelData
            width: ListView.view.width

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 4
                Label {
                    Layout.fillWidth: true
                    text: card.modelData.title
                    font.bold: true
                    wrapMode: Text.Wrap
                    color: AppColor.label
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                Label {
                    Layout.fillWidth: true
                    text: card.modelData.message
                    wrapMode: Text.Wrap
                    color: AppColor.danger
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                Label {
                    Layout.fillWidth: true
                    visible: card.modelData.when.length > 0
                    text: card.modelData.when
                    font.pixelSize: 12
                    color: AppColor.textSecondary
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    AppButton {
                        objectName: "retryButton"
                        text: "Retry"
                        Layout.fillWidth: false
                        variant: "outlined"
                        busy: page.c.workingId === card.modelData.id
                        enabled: page.c.workingId.length === 0
                        Accessible.name: "Retry " + card.modelData.title
                        onClicked: page.c.retry(card.modelData.id)
                    }
                    AppButton {
                        objectName: "discardButton"
                        text: "Discard"
                        Layout.fillWidth: false
                        variant: "destructiveOutlined"
                        visible: card.modelData.canDiscard
                        enabled: page.c.workingId.length === 0
                        Accessible.name: "Discard " + card.modelData.title
                        onClicked: page.c.askDiscard(card.modelData.id)
                    }
                }
            }
        }
    }

    AppDialog {
        objectName: "discardDialog"
        shown: page.c.confirmShown
        title: "Discard change?"
        iconName: "delete_outline"
        iconColor: AppColor.danger
        acceptText: "Discard"
        acceptVariant: "destructive"
        onAccepted: page.c.confirmDiscard()
        onCancelled: page.c.cancelDiscard()

        Label {
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            color: AppColor.label
            text: page.c.confirmText
        }
    }
}
