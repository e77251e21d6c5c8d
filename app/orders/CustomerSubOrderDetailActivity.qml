pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tradvale

// One sub-order: items, summary, PIN, countdown, the actions its state
// allows, the dispute stage and the timeline.
AppPage {
    id: page
    required property CustomerSubOrderDetailController controller
    readonly property CustomerSubOrderDetailController c: page.controller
    readonly property var v: page.c.view

    title: "Sub Order Details"
    onBackRequested: page.c.back()
    scrollArea: scroller

    Label {
        anchors.centerIn: parent
        visible: page.v.empty === true
        text: "No Sub Order Data"
        color: AppColor.textSecondary
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        visible: page.v.empty !== true
        contentHeight: content.implicitHeight + 32
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: content
            width: Math.min(720, scroller.width - 32)
            x: (scroller.width - width) / 2
            y: 16
            spacing: 16

            // Header
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                AppIcon { name: "storefront"; color: AppColor.link; size: 24 }
                Label { Layout.fillWidth: true; text: page.v.storeName || ""; font.pixelSize: 18; font.weight: Font.Bold; color: AppColor.label; wrapMode: Text.Wrap; Accessible.role: Accessible.Heading; Accessible.name: text }
                StatusBadge { status: page.v.status || "UNKNOWN" }
            }

            // Delivery PIN
            Rectangle {
                Layout.fillWidth: true
                visible: page.v.showPin === true
                implicitHeight: pinRow.implicitHeight + 24
                radius: 12
                color: AppColor.alpha(AppColor.link, 0.08)
                border.color: AppColor.alpha(AppColor.link, 0.3)
                RowLayout {
                    id: pinRow
                    anchors.fill: parent
                    anchors.margins: 12
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Label { text: "Delivery PIN"; font.weight: Font.Bold; color: AppColor.label }
                        Label { Layout.fillWidth: true; text: "Provide this to the delivery personnel upon delivery"; wrapMode: Text.Wrap; font.pixelSize: 12; color: AppColor.textSecondary }
                    }
                    Label { text: page.v.pin || ""; font.pixelSize: 28; font.weight: Font.Black; font.letterSpacing: 6; color: AppColor.link; Accessible.role: Accessible.StaticText; Accessible.name: "Delivery PIN " + text }
                }
            }

            // Items
            SectionCard {
                title: "Items"
                Repeater {
                    model: page.v.items || []
                    delegate: ColumnLayout {
                        id: item
                        required property var modelData
                        Layout.fillWidth: true
                        spacing: 6
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 10
                            OrderThumb { source: item.modelData.imageUrl; missingIcon: "image_not_supported" }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 2
                                Label { Layout.fillWidth: true; text: item.modelData.name; font.weight: Font.DemiBold; wrapMode: Text.Wrap; color: AppColor.label; Accessible.role: Accessible.StaticText; Accessible.name: text }
                                Label { text: item.modelData.unitText; font.pixelSize: 12; color: AppColor.textSecondary }
                            }
                            Label { text: item.modelData.lineTotalText; font.weight: Font.Bold; color: AppColor.label }
                        }
                        Rectangle {
                            Layout.fillWidth: true
                            visible: item.modelData.hasQuote
                            implicitHeight: quoteColumn.implicitHeight + 16
                            radius: 8
                            color: AppColor.alpha(AppColor.info, 0.1)
                            border.color: AppColor.alpha(AppColor.info, 0.4)
                            ColumnLayout {
                                id: quoteColumn
                                anchors.fill: parent
                                anchors.margins: 8
                                spacing: 4
                                Label { text: "Custom Quote Terms & Agreement"; font.weight: Font.Bold; color: AppColor.label }
                                Label { visible: item.modelData.customerNotes.length > 0; text: "Customer Requirement:"; font.weight: Font.DemiBold; color: AppColor.label }
                                Label { Layout.fillWidth: true; visible: item.modelData.customerNotes.length > 0; text: item.modelData.customerNotes; wrapMode: Text.Wrap; color: AppColor.label }
                                Label { visible: item.modelData.sellerReply.length > 0; text: "Merchant Terms & Scope:"; font.weight: Font.DemiBold; color: AppColor.label }
                                Label { Layout.fillWidth: true; visible: item.modelData.sellerReply.length > 0; text: item.modelData.sellerReply; wrapMode: Text.Wrap; color: AppColor.label }
                            }
                        }
                        RowLayout {
                            Layout.alignment: Qt.AlignRight
                            visible: item.modelData.canReview
                            Rectangle {
                                visible: item.modelData.reviewed
                                implicitWidth: reviewedLabel.implicitWidth + 16
                                implicitHeight: reviewedLabel.implicitHeight + 8
                                radius: 8
                                color: AppColor.alpha(AppColor.success, 0.15)
                                Label { id: reviewedLabel; anchors.centerIn: parent; text: "Reviewed"; color: AppColor.success; font.weight: Font.Bold; Accessible.role: Accessible.StaticText; Accessible.name: "Reviewed " + item.modelData.name }
                            }
                            AppButton {
                                visible: !item.modelData.reviewed
                                Layout.fillWidth: false
                                variant: "outlined"
                                text: "Write Review"
                                Accessible.name: "Write Review " + item.modelData.name
                                onClicked: page.c.openReview(item.modelData.listingId, item.modelData.name)
                            }
                        }
                    }
                }
            }

            // Summary
            SectionCard {
                Label { visible: (page.v.numberText || "").length > 0; text: page.v.numberText || ""; font.weight: Font.Bold; color: AppColor.label }
                Repeater {
                    model: page.v.rows || []
                    delegate: RowLayout {
                        id: row
                        required property var modelData
                        Layout.fillWidth: true
                        Label { Layout.fillWidth: true; text: row.modelData.label; color: AppColor.textSecondary }
                        Label { text: row.modelData.amountText; color: AppColor.label }
                    }
                }
                Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppColor.divider }
                RowLayout {
                    Layout.fillWidth: true
                    Label { Layout.fillWidth: true; text: "Sub-order Total:"; font.weight: Font.Bold; color: AppColor.label }
                    Label { text: page.v.totalText || ""; font.weight: Font.Bold; color: AppColor.link; Accessible.role: Accessible.StaticText; Accessible.name: "Sub-order Total " + text }
                }
            }

            // Countdown
            DeliveryCountdownCard {
                readonly property var rule: page.v.countdown || ({})
                Layout.fillWidth: true
                visible: rule.shown === true
                targetDate: rule.shown === true ? rule.target : new Date(0)
                title: rule.title || ""
                canExtend: rule.canExtend === true
                extendable: true
                onExtendRequested: page.c.requestExtension()
            }

            // Action area
            AppButton {
                Layout.fillWidth: true
                visible: page.v.showConfirm === true
                text: "Confirm Receipt"
                busy: page.c.runningActions.confirmReceipt === true
                onClicked: page.c.confirmReceipt()
            }
            Rectangle {
                Layout.fillWidth: true
                visible: page.v.showExtensionPending === true
                implicitHeight: pendingLabel.implicitHeight + 20
                radius: 8
                color: AppColor.inputBackground
                Label { id: pendingLabel; anchors.centerIn: parent; text: "Extension Request Pending"; color: AppColor.label; Accessible.role: Accessible.StaticText; Accessible.name: text }
            }
            SectionCard {
                visible: page.v.area === "payment"
                RowLayout {
                    AppIcon { name: "hourglass_empty"; color: AppColor.warning }
                    Label { text: "Payment Pending"; font.weight: Font.Bold; color: AppColor.label; Accessible.role: Accessible.Heading; Accessible.name: text }
                }
                Label { Layout.fillWidth: true; wrapMode: Text.Wrap; color: AppColor.label; text: "This order has not been paid for yet. Complete payment below to process your order with the merchant." }
                AppButton {
                    iconName: "payment"
                    text: "Pay Now — Complete Order Payment"
                    busy: page.c.runningActions.pay === true
                    onClicked: page.c.payOrder()
                }
            }
            RowLayout {
                Layout.fillWidth: true
                visible: page.v.area === "chatDispute"
                spacing: 12
                AppButton { variant: "outlined"; iconName: "chat"; text: "Chat"; onClicked: page.c.chatWithBusiness() }
                AppButton { variant: "destructiveOutlined"; iconName: "warning"; text: "Dispute"; onClicked: page.c.openDispute() }
            }
            Rectangle {
                Layout.fillWidth: true
                visible: page.v.area === "dispute"
                readonly property var stage: page.v.stage || ({})
                id: stageCard
                implicitHeight: stageColumn.implicitHeight + 24
                radius: 12
                color: stageCard.stage.info ? AppColor.alpha(AppColor.info, 0.1) : AppColor.alpha(AppColor.danger, 0.08)
                border.color: stageCard.stage.info ? AppColor.alpha(AppColor.info, 0.4) : AppColor.alpha(AppColor.danger, 0.4)
                ColumnLayout {
                    id: stageColumn
                    anchors.fill: parent
                    anchors.margins: 12
                    spacing: 8
                    RowLayout {
                        AppIcon { name: stageCard.stage.info ? "info" : "warning"; color: stageCard.stage.info ? AppColor.link : AppColor.danger }
                        Label { Layout.fillWidth: true; text: stageCard.stage.title || ""; font.weight: Font.Bold; wrapMode: Text.Wrap; color: AppColor.label; Accessible.role: Accessible.Heading; Accessible.name: text }
                    }
                    Label { Layout.fillWidth: true; text: stageCard.stage.text || ""; wrapMode: Text.Wrap; color: AppColor.label }
                    DisputeCountdownWidget {
                        visible: (stageCard.stage.countdownLabel || "").length > 0
                        deadline: visible ? stageCard.stage.deadline : new Date(0)
                        label: stageCard.stage.countdownLabel || ""
                    }
                    AppButton {
                        visible: stageCard.stage.control === "submitEvidence"
                        variant: "destructive"
                        iconName: "upload_file"
                        text: "Submit Evidence"
                        onClicked: page.c.submitEvidence()
                    }
                    RowLayout {
                        visible: stageCard.stage.control === "deciding"
                        AppBusyIndicator { running: parent.visible; implicitWidth: 24; implicitHeight: 24 }
                        Label { text: "AI is deciding..."; color: AppColor.danger }
                    }
                    AppButton {
                        visible: stageCard.stage.control === "escalate"
                        variant: "destructiveOutlined"
                        iconName: "gavel"
                        text: "Escalate to Human Review"
                        enabled: !page.c.isLoading
                        onClicked: page.c.escalateDispute()
                    }
                    AppButton {
                        visible: stageCard.stage.control === "reopen"
                        variant: "destructive"
                        iconName: "shield"
                        text: "Re-open Dispute"
                        onClicked: page.c.openDispute()
                    }
                }
            }

            // Timeline
            Label { text: "Order Timeline"; font.pixelSize: 16; font.weight: Font.Bold; color: AppColor.label; Accessible.role: Accessible.Heading; Accessible.name: text }
            AppBusyIndicator {
                Layout.alignment: Qt.AlignHCenter
                visible: page.c.isLoading && page.c.timeline.length === 0
                running: visible
            }
            SubOrderTimelineWidget {
                Layout.fillWidth: true
                visible: !(page.c.isLoading && page.c.timeline.length === 0)
                events: page.c.timeline
            }
        }
    }

    AppDialog {
        objectName: "receiptDialog"
        shown: page.c.receiptDialogOpen
        title: "Confirm Receipt"
        iconName: "check_circle"
        iconColor: AppColor.success
        closeOnOutside: false
        acceptText: "Yes, I received it"
        onAccepted: page.c.receiptAnswered(true)
        onCancelled: page.c.receiptAnswered(false)
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 8
            Label { Layout.fillWidth: true; wrapMode: Text.Wrap; text: "By confirming receipt, you are acknowledging that:"; color: AppColor.label }
            Repeater {
                model: [
                    { icon: "inventory", text: "You have received your order" },
                    { icon: "thumb_up", text: "You are satisfied with the delivery" },
                    { icon: "lock_clock", text: "Payment to the seller will be released after a 3-day review window" }
                ]
                delegate: RowLayout {
                    id: bullet
                    required property var modelData
                    Layout.fillWidth: true
                    AppIcon { name: bullet.modelData.icon; size: 18; color: AppColor.success }
                    Label { Layout.fillWidth: true; text: bullet.modelData.text; font.pixelSize: 13; wrapMode: Text.Wrap; color: AppColor.label }
                }
            }
            Label { Layout.fillWidth: true; wrapMode: Text.Wrap; font.pixelSize: 12; color: AppColor.textSecondary; text: "This action cannot be undone. If you have an issue with your order, please raise a dispute instead." }
        }
    }

    AppDialog {
        objectName: "extensionDialog"
        shown: page.c.extensionDialogOpen
        title: "Extend Delivery Time"
        iconName: "more_time"
        closeOnOutside: true
        acceptText: "Submit Request"
        firstFocus: daysField
        onShownChanged: if (shown) daysField.text = "7"
        onAccepted: page.c.extensionEntered(daysField.text)
        onCancelled: page.c.extensionCancelled()
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 8
            Label { Layout.fillWidth: true; wrapMode: Text.Wrap; color: AppColor.label; text: "Enter the number of days you would like to extend the delivery protection deadline:" }
            AppTextField {
                id: daysField
                Layout.fillWidth: true
                label: "Days to Extend"
                placeholderText: "e.g. 7"
                text: "7"
                inputMethodHints: Qt.ImhDigitsOnly
                Label { text: "days"; color: AppColor.textSecondary }
            }
        }
    }

    AppSheet {
        id: reviewSheet
        objectName: "reviewSheet"
        property int rating: 5
        readonly property var reviewing: page.c.reviewing
        shown: (reviewSheet.reviewing.listingId || "").length > 0
        title: "Review " + (reviewSheet.reviewing.listingName || "")
        onShownChanged: if (shown) { reviewSheet.rating = 5; commentField.text = "" }
        onCancelled: page.c.reviewCancelled()
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 10
            Label { text: "Rate this item:"; color: AppColor.label }
            RowLayout {
                Layout.alignment: Qt.AlignHCenter
                Repeater {
                    model: 5
                    delegate: AppIconButton {
                        id: star
                        required property int index
                        iconName: reviewSheet.rating >= star.index + 1 ? "star" : "star_border"
                        iconColor: AppColor.warning
                        accessibleName: (star.index + 1) + " stars"
                        onClicked: reviewSheet.rating = star.index + 1
                    }
                }
            }
            Label { text: "Tell us more (Optional)"; color: AppColor.label; font.bold: true }
            // Three lines tall: a review is a few sentences.
            TextArea {
                id: commentField
                objectName: "reviewComment"
                Layout.fillWidth: true
                Layout.preferredHeight: Math.max(implicitHeight, commentMetrics.height * 3 + topPadding + bottomPadding)
                placeholderText: "Describe your experience with this item..."
                placeholderTextColor: AppColor.textSecondary
                wrapMode: TextEdit.Wrap
                color: AppColor.label
                Accessible.name: "Tell us more (Optional)"
                FontMetrics { id: commentMetrics; font: commentField.font }
            }
            AppButton {
                text: "Submit Review"
                onClicked: page.c.reviewSubmitted(reviewSheet.rating, commentField.text)
            }
        }
    }
}
