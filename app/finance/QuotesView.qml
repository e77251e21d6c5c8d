pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tradvale

// The business home's "quotes" tab: the quote requests addressed to the
// business, priced or rejected while pending.
Item {
    id: root
    readonly property QuotesController quotes: FinanceTabs.quotes()
    property string quoteId
    property string currency: "NGN"
    property bool sheetOpen: false
    property bool rejectOpen: false

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12
        visible: root.quotes !== null

        RowLayout {
            Layout.fillWidth: true
            Label {
                Layout.fillWidth: true
                text: "Quotes & Bookings"
                font.pixelSize: 22
                font.weight: Font.Bold
                color: AppColor.label
                elide: Text.ElideRight
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            AppIconButton {
                iconName: "refresh"
                accessibleName: "Refresh quotes"
                onClicked: root.quotes.refresh()
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            AppBusyIndicator {
                anchors.centerIn: parent
                visible: root.quotes && root.quotes.isLoading
                running: visible
            }
            Label {
                anchors.centerIn: parent
                visible: root.quotes && !root.quotes.isLoading && list.count === 0
                text: "No quote requests found."
                color: AppColor.textSecondary
            }
            ListView {
                id: list
                objectName: "businessQuotesList"
                anchors.fill: parent
                visible: root.quotes && !root.quotes.isLoading
                clip: true
                spacing: 12
                model: root.quotes ? root.quotes.quotes : null
                ScrollBar.vertical: ScrollBar {}
                delegate: Rectangle {
                    id: card
                    required property var model
                    width: list.width
                    implicitHeight: cardColumn.implicitHeight + 24
                    radius: 12
                    color: AppColor.surface
                    border.color: AppColor.border
                    ColumnLayout {
                        id: cardColumn
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.top: parent.top
                        anchors.margins: 12
                        spacing: 6
                        RowLayout {
                            Layout.fillWidth: true
                            Label {
                                Layout.fillWidth: true
                                text: card.model.title
                                font.weight: Font.Bold
                                color: AppColor.label
                                elide: Text.ElideRight
                            }
                            Rectangle {
                                radius: 6
                                color: card.model.badge_color
                                implicitWidth: badgeText.implicitWidth + 16
                                implicitHeight: badgeText.implicitHeight + 6
                                Label {
                                    id: badgeText
                                    anchors.centerIn: parent
                                    text: card.model.badge
                                    color: card.model.badge_text
                                    font.pixelSize: 12
                                    font.weight: Font.Bold
                                }
                            }
                        }
                        Label {
                            Layout.fillWidth: true
                            text: card.model.from
                            color: AppColor.textSecondary
                            elide: Text.ElideRight
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            visible: card.model.requirement !== ""
                            spacing: 4
                            Label {
                                text: "Customer Requirement:"
                                font.weight: Font.Bold
                                color: AppColor.label
                            }
                            Rectangle {
                                Layout.fillWidth: true
                                implicitHeight: requirementText.implicitHeight + 16
                                radius: 8
                                color: AppColor.inputBackground
                                Label {
                                    id: requirementText
                                    anchors.fill: parent
                                    anchors.margins: 8
                                    text: card.model.requirement
                                    color: AppColor.label
                                    wrapMode: Text.Wrap
                                }
                            }
                        }
                        RowLayout {
                            Layout.fillWidth: true
                            visible: card.model.pending
                            spacing: 8
                            Item { Layout.fillWidth: true }
                            AppButton {
                                Layout.fillWidth: false
                                variant: "destructiveOutlined"
                                text: "Reject"
                                Accessible.name: "Reject, " + card.model.title
                                onClicked: {
                                    root.quoteId = card.model.id
                                    root.rejectOpen = true
                                }
                            }
                            AppButton {
                                Layout.fillWidth: false
                                text: "Submit Price"
                                Accessible.name: "Submit Price, " + card.model.title
                                onClicked: {
                                    root.quoteId = card.model.id
                                    root.currency = card.model.currency
                                    priceField.text = ""
                                    messageField.text = ""
                                    root.sheetOpen = true
                                }
                            }
                        }
                        Rectangle {
                            Layout.fillWidth: true
                            visible: card.model.price !== ""
                            implicitHeight: 1
                            color: AppColor.divider
                        }
                        Label {
                            Layout.fillWidth: true
                            visible: card.model.price !== ""
                            text: card.model.price
                            font.weight: Font.Bold
                            color: AppColor.success
                            elide: Text.ElideRight
                        }
                        Label {
                            Layout.fillWidth: true
                            visible: card.model.reply !== ""
                            text: card.model.reply
                            color: AppColor.label
                            wrapMode: Text.Wrap
                        }
                    }
                }
            }
        }
    }

    AppSheet {
        shown: root.sheetOpen
        title: "Submit Price Quote"
        acceptsEnter: true
        firstFocus: priceField
        onCancelled: root.sheetOpen = false
        onAccepted: sendButton.clicked()
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Label {
                text: root.currency + " "
                color: AppColor.label
                font.weight: Font.Bold
                Accessible.ignored: true
            }
            AppTextField {
                id: priceField
                Layout.fillWidth: true
                label: "Price (Total Amount)"
                inputMethodHints: Qt.ImhFormattedNumbersOnly
            }
        }
        Label {
            Layout.fillWidth: true
            text: "Reply Message (Optional)"
            color: AppColor.label
            font.pixelSize: 13
            font.bold: true
            Accessible.ignored: true
        }
        // Room for three lines of reply; longer text scrolls.
        ScrollView {
            Layout.fillWidth: true
            Layout.preferredHeight: messageField.topPadding + messageField.bottomPadding
                                    + 3 * messageMetrics.lineSpacing
            TextArea {
                id: messageField
                wrapMode: TextEdit.Wrap
                color: AppColor.label
                placeholderTextColor: AppColor.textSecondary
                font.family: Theme.fontFamily
                font.pixelSize: 15
                Accessible.name: "Reply Message (Optional)"
                background: Rectangle {
                    radius: 8
                    color: AppColor.inputBackground
                    border.width: messageField.activeFocus ? 2 : 1
                    border.color: messageField.activeFocus ? AppColor.focus : AppColor.border
                }
            }
        }
        FontMetrics {
            id: messageMetrics
            font: messageField.font
        }
        AppButton {
            id: sendButton
            Layout.fillWidth: true
            Layout.preferredHeight: 48
            text: "Send Quote"
            enabled: !root.quotes.isSubmitting
            busy: root.quotes.isSubmitting
            onClicked: {
                if (root.quotes.submitPrice(root.quoteId, priceField.text, messageField.text))
                    root.sheetOpen = false
            }
        }
    }

    AppDialog {
        shown: root.rejectOpen
        title: "Reject Quote?"
        acceptText: "Reject"
        acceptVariant: "destructive"
        onCancelled: root.rejectOpen = false
        onAccepted: {
            root.rejectOpen = false
            root.quotes.confirmReject(root.quoteId)
        }
        Label {
            Layout.fillWidth: true
            text: "Are you sure you want to reject this quote request?"
            color: AppColor.label
            wrapMode: Text.Wrap
        }
    }
}
