pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tradvale

// The buyer's service quotes; a priced one is accepted into the cart or rejected.
AppPage {
    id: page
    required property CustomerQuotesController controller

    title: "My Service Quotes"
    onBackRequested: Navigator.pop()
    actions: [
        AppIconButton {
            iconName: "refresh"
            iconColor: AppColor.link
            accessibleName: "Refresh"
            onClicked: page.controller.refresh()
        }
    ]

    StateView {
        anchors.fill: parent
        state: page.controller.isLoading ? "loading" : page.controller.quotes.count === 0 ? "empty" : ""
        iconName: "request_quote"
        title: "No requested quotes found."
        message: "When you request a custom quote for a service, it will appear here."
    }

    ListView {
        id: list
        objectName: "customerQuotes"
        anchors.fill: parent
        anchors.margins: 16
        visible: !page.controller.isLoading && count > 0
        spacing: 12
        clip: true
        model: page.controller.quotes
        ScrollBar.vertical: ScrollBar {}
        onDragEnded: if (contentY < -60) page.controller.refresh()
        delegate: Rectangle {
            id: card
            required property var model
            width: Math.min(list.width, 760)
            x: (list.width - width) / 2
            implicitHeight: column.implicitHeight + 32
            radius: 14
            color: AppColor.surface
            border.color: AppColor.border
            readonly property color tone: card.model.badgeTone === "info" ? AppColor.link
                                        : card.model.badgeTone === "success" ? AppColor.success
                                        : card.model.badgeTone === "danger" ? AppColor.danger : AppColor.warning
            ColumnLayout {
                id: column
                anchors.fill: parent
                anchors.margins: 16
                spacing: 8
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    Label {
                        Layout.fillWidth: true
                        text: card.model.name
                        font.bold: true
                        font.pixelSize: 17
                        color: AppColor.label
                        wrapMode: Text.Wrap
                    }
                    Rectangle {
                        implicitWidth: badge.implicitWidth + 16
                        implicitHeight: 24
                        radius: 12
                        color: AppColor.alpha(card.tone, 0.14)
                        Label { id: badge; anchors.centerIn: parent; text: card.model.badge; color: card.tone; font.pixelSize: 12; font.bold: true }
                    }
                }
                Label { Layout.fillWidth: true; text: card.model.provider; color: AppColor.textSecondary; elide: Text.ElideRight }
                Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppColor.divider }
                Label { text: "My Requirements:"; font.bold: true; color: AppColor.label }
                Label { Layout.fillWidth: true; text: card.model.notes; color: AppColor.label; wrapMode: Text.Wrap }
                Rectangle {
                    Layout.fillWidth: true
                    visible: card.model.hasPrice
                    implicitHeight: 44
                    radius: 8
                    color: AppColor.alpha(AppColor.accent, 0.12)
                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: 12
                        anchors.rightMargin: 12
                        Label { Layout.fillWidth: true; text: "Offered Price:"; color: AppColor.label }
                        Label { text: card.model.priceText; font.bold: true; font.pixelSize: 16; color: AppColor.link }
                    }
                }
                Label {
                    Layout.fillWidth: true
                    visible: card.model.reply.length > 0
                    text: "Merchant Reply: " + card.model.reply
                    font.italic: true
                    color: AppColor.textSecondary
                    wrapMode: Text.Wrap
                }
                RowLayout {
                    Layout.fillWidth: true
                    visible: card.model.canAnswer
                    spacing: 12
                    AppButton {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        variant: "destructiveOutlined"
                        text: "Reject"
                        enabled: !page.controller.isSubmitting
                        onClicked: page.controller.rejectQuote(card.model.id)
                    }
                    AppButton {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        text: "Accept & Add to Cart"
                        enabled: !page.controller.isSubmitting
                        onClicked: page.controller.acceptQuoteAt(card.model.index)
                    }
                }
            }
        }
    }
}
