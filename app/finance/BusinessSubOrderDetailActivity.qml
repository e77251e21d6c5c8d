pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tradvale

// One sub-order as the selling business follows it: who ordered what, the
// money and fees, the deadlines, a dispute or an extension request, the
// timeline, and the seller's actions.
AppPage {
    id: page
    required property BusinessSubOrderDetailController controller
    readonly property var v: page.controller.view
    property bool pinOpen: false

    title: "Order Details"
    onBackRequested: Navigator.pop()
    scrollArea: scroller.contentItem as Flickable

    AppBusyIndicator {
        anchors.centerIn: parent
        visible: page.controller.isLoading
        running: visible
    }

    Label {
        anchors.centerIn: parent
        visible: !page.controller.isLoading && page.v.title === undefined
        text: "Could not load details."
        color: AppColor.textSecondary
    }

    ScrollView {
        id: scroller
        anchors.fill: parent
        contentWidth: availableWidth
        visible: !page.controller.isLoading && page.v.title !== undefined

        ColumnLayout {
            x: (scroller.availableWidth - width) / 2
            width: Math.min(scroller.availableWidth, 760) - 32
            spacing: 16

            Item { implicitHeight: 4 }

            // Summary.
            SectionCard {
                Layout.fillWidth: true
                RowLayout {
                    Layout.fillWidth: true
                    Label {
                        Layout.fillWidth: true
                        text: page.v.title || ""
                        font.pixelSize: 17
                        font.weight: Font.Bold
                        color: AppColor.label
                        elide: Text.ElideRight
                    }
                    Rectangle {
                        radius: 6
                        color: page.v.badge_bg || AppColor.surface
                        implicitWidth: badgeText.implicitWidth + 16
                        implicitHeight: badgeText.implicitHeight + 6
                        Label {
                            id: badgeText
                            anchors.centerIn: parent
                            text: page.v.badge || ""
                            color: page.v.badge_fg || AppColor.label
                            font.pixelSize: 12
                            font.weight: Font.Bold
                        }
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    AppIcon { name: "person"; color: AppColor.textSecondary; size: 18 }
                    Label {
                        Layout.fillWidth: true
                        text: "Customer: " + (page.v.customer || "")
                        color: AppColor.label
                        elide: Text.ElideRight
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    AppIcon { name: "schedule"; color: AppColor.textSecondary; size: 18 }
                    Label {
                        Layout.fillWidth: true
                        text: "Date: " + (page.v.date || "")
                        color: AppColor.label
                        elide: Text.ElideRight
                    }
                }
            }

            // Fund release or delivery protection.
            // Made only with a deadline to count down to.
            Repeater {
                model: (page.v.deadline_title || "") !== "" ? [page.v.deadline_title] : []
                delegate: DeliveryCountdownCard {
                    Layout.fillWidth: true
                    title: page.v.deadline_title
                    targetDate: page.v.deadline
                }
            }

            Label {
                text: "Items Ordered"
                font.pixelSize: 17
                font.weight: Font.Bold
                color: AppColor.label
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Repeater {
                model: page.v.items || []
                delegate: Rectangle {
                    id: item
                    required property var modelData
                    Layout.fillWidth: true
                    implicitHeight: itemColumn.implicitHeight + 24
                    radius: 12
                    color: AppColor.surface
                    border.color: AppColor.border
                    ColumnLayout {
                        id: itemColumn
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.top: parent.top
                        anchors.margins: 12
                        spacing: 8
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 12
                            Rectangle {
                                implicitWidth: 60
                                implicitHeight: 60
                                radius: 8
                                color: AppColor.inputBackground
                                clip: true
                                FittedImage {
                                    anchors.fill: parent
                                    visible: item.modelData.media_url !== ""
                                    imageSource: item.modelData.media_url
                                    fillMode: Image.PreserveAspectCrop
                                    Accessible.ignored: true
                                }
                                AppIcon {
                                    anchors.centerIn: parent
                                    visible: item.modelData.media_url === ""
                                    name: "broken_image"
                                    color: AppColor.textSecondary
                                }
                            }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 2
                                Label {
                                    Layout.fillWidth: true
                                    text: item.modelData.name
                                    font.weight: Font.Bold
                                    color: AppColor.label
                                    elide: Text.ElideRight
                                }
                                Label {
                                    Layout.fillWidth: true
                                    text: item.modelData.quantity
                                    color: AppColor.textSecondary
                                }
                                Label {
                                    Layout.fillWidth: true
                                    text: item.modelData.unit
                                    color: AppColor.textSecondary
                                    elide: Text.ElideRight
                                }
                            }
                            Label {
                                text: item.modelData.total
                                font.weight: Font.Bold
                                color: AppColor.label
                            }
                        }
                        Rectangle {
                            Layout.fillWidth: true
                            visible: item.modelData.has_quote
                            implicitHeight: quoteColumn.implicitHeight + 16
                            radius: 8
                            color: AppColor.inputBackground
                            border.color: AppColor.info
                            ColumnLayout {
                                id: quoteColumn
                                anchors.left: parent.left
                                anchors.right: parent.right
                                anchors.top: parent.top
                                anchors.margins: 8
                                spacing: 4
                                Label {
                                    text: "Custom Quote Terms & Agreement"
                                    font.weight: Font.Bold
                                    color: AppColor.label
                                }
                                Label {
                                    visible: item.modelData.quote_requirement !== ""
                                    text: "Customer Requirement:"
                                    font.weight: Font.Bold
                                    color: AppColor.textSecondary
                                }
                                Label {
                                    Layout.fillWidth: true
                                    visible: item.modelData.quote_requirement !== ""
                                    text: item.modelData.quote_requirement
                                    color: AppColor.label
                                    wrapMode: Text.Wrap
                                }
                                Label {
                                    visible: item.modelData.quote_terms !== ""
                                    text: "Your Quote Terms & Scope:"
                                    font.weight: Font.Bold
                                    color: AppColor.textSecondary
                                }
                                Label {
                                    Layout.fillWidth: true
                                    visible: item.modelData.quote_terms !== ""
                                    text: item.modelData.quote_terms
                                    color: AppColor.label
                                    wrapMode: Text.Wrap
                                }
                            }
                        }
                    }
                }
            }

            // Totals.
            SectionCard {
                Layout.fillWidth: true
                Repeater {
                    model: page.v.totals || []
                    delegate: RowLayout {
                        id: row
                        required property var modelData
                        Layout.fillWidth: true
                        Label {
                            Layout.fillWidth: true
                            text: row.modelData.label
                            color: AppColor.textSecondary
                        }
                        Label {
                            text: row.modelData.amount
                            color: AppColor.label
                        }
                    }
                }
                Rectangle {
                    Layout.fillWidth: true
                    implicitHeight: 1
                    color: AppColor.divider
                }
                RowLayout {
                    Layout.fillWidth: true
                    Label {
                        Layout.fillWidth: true
                        text: "Total Amount"
                        font.pixelSize: 17
                        font.weight: Font.Bold
                        color: AppColor.label
                    }
                    Label {
                        text: page.v.total || ""
                        font.pixelSize: 17
                        font.weight: Font.Bold
                        color: AppColor.link
                    }
                }
            }

            // Actions.
            RowLayout {
                Layout.fillWidth: true
                visible: page.v.can_verify_pin === true || page.v.can_message === true
                spacing: 8
                AppButton {
                    Layout.fillWidth: true
                    visible: page.v.can_verify_pin === true
                    text: "Verify Delivery PIN"
                    iconName: "lock"
                    onClicked: {
                        pinField.text = ""
                        page.pinOpen = true
                    }
                }
                AppButton {
                    Layout.fillWidth: true
                    visible: page.v.can_message === true
                    variant: "outlined"
                    text: "Message"
                    iconName: "chat_bubble_outline"
                    onClicked: page.controller.messageCustomer()
                }
            }

            // Delivered: funds held until the review window ends.
            SectionCard {
                Layout.fillWidth: true
                visible: page.v.delivered === true
                title: "Order Delivered - Funds Escrowed"
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    AppIcon { name: "account_balance_wallet"; color: AppColor.success }
                    Label {
                        Layout.fillWidth: true
                        text: "This order has been delivered. Funds will automatically be credited to your business wallet once the 3-day customer review window expires."
                        color: AppColor.label
                        wrapMode: Text.Wrap
                    }
                }
                DisputeCountdownWidget {
                    Layout.fillWidth: true
                    visible: page.v.release !== undefined && !isNaN(page.v.release)
                    label: "Funds released to wallet in:"
                    deadline: page.v.release || new Date(NaN)
                }
            }

            // Dispute.
            Rectangle {
                id: banner
                readonly property var d: page.v.dispute || ({})
                Layout.fillWidth: true
                visible: page.v.has_dispute === true
                implicitHeight: bannerColumn.implicitHeight + 24
                radius: 12
                color: AppColor.surface
                border.width: 2
                border.color: banner.d.resolved ? AppColor.link : AppColor.danger
                ColumnLayout {
                    id: bannerColumn
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.margins: 12
                    spacing: 8
                    RowLayout {
                        Layout.fillWidth: true
                        AppIcon {
                            name: banner.d.resolved ? "info" : "warning"
                            color: banner.d.resolved ? AppColor.link : AppColor.danger
                        }
                        Label {
                            Layout.fillWidth: true
                            text: banner.d.title || ""
                            font.weight: Font.Bold
                            color: AppColor.label
                            wrapMode: Text.Wrap
                            Accessible.role: Accessible.Heading
                            Accessible.name: text
                        }
                    }
                    Label {
                        Layout.fillWidth: true
                        text: banner.d.text || ""
                        color: AppColor.label
                        wrapMode: Text.Wrap
                    }
                    DisputeCountdownWidget {
                        Layout.fillWidth: true
                        visible: (banner.d.countdown_label || "") !== ""
                        label: banner.d.countdown_label || ""
                        deadline: banner.d.countdown || new Date(NaN)
                    }
                    RowLayout {
                        visible: banner.d.spinner === true
                        AppBusyIndicator { implicitWidth: 24; implicitHeight: 24; running: parent.visible }
                        Label { text: "AI is deciding..."; color: AppColor.textSecondary }
                    }
                    AppButton {
                        Layout.fillWidth: true
                        visible: (banner.d.button || "") !== ""
                        variant: banner.d.action === "escalate" ? "destructive" : "filled"
                        text: banner.d.button || ""
                        onClicked: page.controller.disputeAction(banner.d.action)
                    }
                }
            }

            // Extension request.
            SectionCard {
                Layout.fillWidth: true
                visible: page.v.extension_pending === true
                title: page.v.extension_title || ""
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    AppIcon { name: "schedule"; color: AppColor.link }
                    Label {
                        Layout.fillWidth: true
                        text: page.v.extension_text || ""
                        color: AppColor.label
                        wrapMode: Text.Wrap
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    AppButton {
                        Layout.fillWidth: true
                        variant: "destructiveOutlined"
                        text: "Decline"
                        onClicked: page.controller.answerExtension(false)
                    }
                    AppButton {
                        Layout.fillWidth: true
                        text: "Accept"
                        onClicked: page.controller.answerExtension(true)
                    }
                }
            }

            Label {
                text: "Order Timeline"
                font.pixelSize: 17
                font.weight: Font.Bold
                color: AppColor.label
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            SubOrderTimelineWidget {
                Layout.fillWidth: true
                events: page.controller.timeline
            }

            Item { implicitHeight: 16 }
        }
    }

    AppDialog {
        shown: page.pinOpen
        title: "Verify Delivery PIN"
        acceptText: "Verify"
        firstFocus: pinField
        onCancelled: page.pinOpen = false
        onAccepted: {
            if (page.controller.submitPin(pinField.text))
                page.pinOpen = false
        }
        Label {
            Layout.fillWidth: true
            text: "Enter the 4-digit PIN provided by the customer to mark this order as DELIVERED."
            color: AppColor.label
            wrapMode: Text.Wrap
        }
        AppTextField {
            id: pinField
            Layout.fillWidth: true
            label: "Delivery PIN"
            maximumLength: 4
            inputMethodHints: Qt.ImhDigitsOnly
            helperText: pinField.text.length + "/4"
        }
    }
}
