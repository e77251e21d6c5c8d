pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tradvale

// "Checkout": the stores with their lines, codes and breakdowns above the
// currency, the payment method, the fees, the grand total and the button.
AppPage {
    id: page
    required property MarketplaceCheckoutController controller
    readonly property MarketplaceCheckoutController checkout: page.controller
    readonly property var success: page.checkout.success
    property bool feesOpen: false

    title: "Checkout"
    onBackRequested: page.checkout.back()

    StateView {
        anchors.fill: parent
        state: page.checkout.cartEmpty ? "empty" : ""
        iconName: "check_circle"
        title: "Order placed or cart is empty"
    }
    AppButton {
        visible: page.checkout.cartEmpty
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 48
        width: Math.min(320, parent.width - 32)
        text: "Go Back"
        onClicked: page.checkout.back()
    }

    ColumnLayout {
        anchors.fill: parent
        visible: !page.checkout.cartEmpty
        spacing: 0

        Flickable {
            id: scroller
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentHeight: stores.implicitHeight + 32
            clip: true
            ScrollBar.vertical: ScrollBar {}

            ColumnLayout {
                id: stores
                width: Math.min(720, scroller.width - 32)
                x: (scroller.width - width) / 2
                y: 16
                spacing: 16

                Repeater {
                    model: page.checkout.storeGroups
                    delegate: SectionCard {
                        id: group
                        required property var modelData
                        title: group.modelData.businessName
                        trailing: [
                            Rectangle {
                                implicitWidth: tenant.implicitWidth + 12
                                implicitHeight: tenant.implicitHeight + 6
                                radius: 8
                                color: AppColor.alpha(AppColor.link, 0.12)
                                Label { id: tenant; anchors.centerIn: parent; text: "Sub-order Tenant"; font.pixelSize: 11; color: AppColor.link }
                            }
                        ]

                        Repeater {
                            model: group.modelData.lines
                            delegate: RowLayout {
                                id: line
                                required property var modelData
                                Layout.fillWidth: true
                                spacing: 12
                                OrderThumb { source: line.modelData.imageUrl; size: 48 }
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    spacing: 2
                                    Label { Layout.fillWidth: true; text: line.modelData.name; elide: Text.ElideRight; font.weight: Font.DemiBold; color: AppColor.label }
                                    Label { text: line.modelData.priceText; color: AppColor.link }
                                }
                                Label { text: line.modelData.quantityText; color: AppColor.textSecondary }
                            }
                        }

                        // Voucher
                        RowLayout {
                            Layout.fillWidth: true
                            visible: group.modelData.voucher.length > 0
                            AppIcon { name: "local_offer"; color: AppColor.success }
                            Label { Layout.fillWidth: true; text: "Voucher: " + group.modelData.voucher; color: AppColor.label; elide: Text.ElideRight }
                            AppIconButton {
                                iconName: "close"
                                iconColor: AppColor.danger
                                accessibleName: "Remove voucher " + group.modelData.voucher
                                onClicked: page.checkout.removeVoucher(group.modelData.businessId)
                            }
                        }
                        RowLayout {
                            Layout.fillWidth: true
                            visible: group.modelData.voucher.length === 0
                            AppTextField {
                                id: voucherField
                                Layout.fillWidth: true
                                label: "Voucher code for " + group.modelData.businessName
                                placeholderText: "Enter Voucher Code"
                                onAccepted: page.checkout.applyVoucher(group.modelData.businessId, voucherField.text)
                            }
                            AppButton {
                                Layout.fillWidth: false
                                Layout.alignment: Qt.AlignBottom
                                variant: "outlined"
                                text: "Apply"
                                Accessible.name: "Apply voucher for " + group.modelData.businessName
                                onClicked: page.checkout.applyVoucher(group.modelData.businessId, voucherField.text)
                            }
                        }

                        // Rep / affiliate code
                        RowLayout {
                            Layout.fillWidth: true
                            visible: group.modelData.affiliate.length > 0
                            AppIcon { name: group.modelData.locked ? "lock" : "person"; color: AppColor.link }
                            Label {
                                Layout.fillWidth: true
                                text: group.modelData.locked ? "Referral Code Applied (Locked): " + group.modelData.affiliate
                                                             : "Affiliate: " + group.modelData.affiliate
                                color: AppColor.label
                                wrapMode: Text.Wrap
                            }
                            AppIconButton {
                                visible: !group.modelData.locked
                                iconName: "close"
                                iconColor: AppColor.danger
                                accessibleName: "Remove affiliate code " + group.modelData.affiliate
                                onClicked: page.checkout.removeAffiliate(group.modelData.businessId)
                            }
                        }
                        RowLayout {
                            Layout.fillWidth: true
                            visible: group.modelData.affiliate.length === 0
                            AppTextField {
                                id: affiliateField
                                Layout.fillWidth: true
                                label: "Rep code for " + group.modelData.businessName
                                placeholderText: "Enter Rep/Affiliate Code"
                                onAccepted: page.checkout.applyAffiliate(group.modelData.businessId, affiliateField.text)
                            }
                            AppButton {
                                Layout.fillWidth: false
                                Layout.alignment: Qt.AlignBottom
                                variant: "outlined"
                                text: "Apply"
                                Accessible.name: "Apply affiliate code for " + group.modelData.businessName
                                onClicked: page.checkout.applyAffiliate(group.modelData.businessId, affiliateField.text)
                            }
                        }

                        // Store breakdown
                        ColumnLayout {
                            Layout.fillWidth: true
                            visible: group.modelData.breakdown.length > 0
                            spacing: 4
                            Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppColor.divider }
                            Label { text: "Store Breakdown"; font.weight: Font.Bold; color: AppColor.label }
                            Repeater {
                                model: group.modelData.breakdown
                                delegate: RowLayout {
                                    id: row
                                    required property var modelData
                                    required property int index
                                    Layout.fillWidth: true
                                    readonly property bool last: row.index === group.modelData.breakdown.length - 1
                                    Label { Layout.fillWidth: true; text: row.modelData.label; color: row.last ? AppColor.label : AppColor.textSecondary; font.weight: row.last ? Font.Bold : Font.Normal }
                                    Label {
                                        text: row.modelData.amountText
                                        color: AppColor.label
                                        font.weight: row.last ? Font.Bold : Font.Normal
                                        Accessible.name: row.modelData.label + " " + row.modelData.amountText
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }

        // The bottom panel.
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: panel.implicitHeight + 24
            color: AppColor.surface
            Rectangle { width: parent.width; height: 1; color: AppColor.divider }

            ColumnLayout {
                id: panel
                width: Math.min(720, parent.width - 32)
                x: (parent.width - width) / 2
                y: 12
                spacing: 10

                RowLayout {
                    Layout.fillWidth: true
                    Label { Layout.fillWidth: true; text: "Checkout Currency"; font.weight: Font.DemiBold; color: AppColor.label }
                    AppBusyIndicator {
                        visible: page.checkout.supportedCurrencies.length === 0 || page.checkout.checkoutCurrency.length === 0
                        running: visible
                        implicitWidth: 28
                        implicitHeight: 28
                    }
                    ComboBox {
                        id: currencyBox
                        visible: page.checkout.supportedCurrencies.length > 0 && page.checkout.checkoutCurrency.length > 0
                        model: page.checkout.supportedCurrencies
                        currentIndex: page.checkout.currencyIndex
                        Accessible.name: "Checkout Currency"
                        onActivated: index => page.checkout.setCheckoutCurrency(currencyBox.textAt(index))
                    }
                }

                Label { text: "Payment Method"; font.weight: Font.DemiBold; color: AppColor.label }
                GridLayout {
                    Layout.fillWidth: true
                    columns: 2
                    columnSpacing: 8
                    Repeater {
                        model: [
                            { value: "flutterwave", title: "Card / Transfer", note: "Flutterwave Gateway" },
                            { value: "wallet", title: "Wallet Balance", note: "0% Gateway Fee" }
                        ]
                        delegate: Rectangle {
                            id: tile
                            required property var modelData
                            readonly property bool chosen: page.checkout.paymentGateway === tile.modelData.value
                            Layout.fillWidth: true
                            implicitHeight: tileRow.implicitHeight + 16
                            radius: 10
                            color: tile.chosen ? AppColor.alpha(AppColor.accent, 0.12) : AppColor.surface
                            border.color: tile.chosen ? AppColor.accent : AppColor.border
                            border.width: tile.chosen ? 2 : 1
                            activeFocusOnTab: true
                            Accessible.role: Accessible.RadioButton
                            Accessible.name: tile.modelData.title
                            Accessible.checked: tile.chosen
                            Accessible.onPressAction: page.checkout.choosePaymentMethod(tile.modelData.value)
                            Keys.onSpacePressed: page.checkout.choosePaymentMethod(tile.modelData.value)
                            TapHandler { onTapped: page.checkout.choosePaymentMethod(tile.modelData.value) }
                            RowLayout {
                                id: tileRow
                                anchors.fill: parent
                                anchors.margins: 8
                                spacing: 6
                                AppIcon { name: tile.chosen ? "radio_button_checked" : "radio_button_unchecked"; color: tile.chosen ? AppColor.accent : AppColor.textSecondary }
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    spacing: 0
                                    Label { Layout.fillWidth: true; text: tile.modelData.title; font.weight: Font.DemiBold; color: AppColor.label; elide: Text.ElideRight }
                                    Label { Layout.fillWidth: true; text: tile.modelData.note; font.pixelSize: 11; color: AppColor.textSecondary; elide: Text.ElideRight }
                                }
                            }
                        }
                    }
                }

                ItemDelegate {
                    Layout.fillWidth: true
                    text: "View Fee Breakdown"
                    Accessible.name: text
                    onClicked: page.feesOpen = !page.feesOpen
                    contentItem: RowLayout {
                        Label { Layout.fillWidth: true; text: "View Fee Breakdown"; color: AppColor.link }
                        AppIcon { name: page.feesOpen ? "expand_less" : "expand_more"; color: AppColor.link }
                    }
                }
                Repeater {
                    model: page.feesOpen ? page.checkout.feeRows : []
                    delegate: RowLayout {
                        id: fee
                        required property var modelData
                        Layout.fillWidth: true
                        visible: fee.modelData.shown
                        Label { Layout.fillWidth: true; text: fee.modelData.label; color: AppColor.textSecondary }
                        AppBusyIndicator { visible: page.checkout.isCalculating; running: visible; implicitWidth: 20; implicitHeight: 20 }
                        Label { visible: !page.checkout.isCalculating; text: fee.modelData.amountText; color: AppColor.label }
                    }
                }

                RowLayout {
                    Layout.fillWidth: true
                    Label { Layout.fillWidth: true; text: "Grand Total"; font.pixelSize: 17; font.weight: Font.Bold; color: AppColor.label }
                    AppBusyIndicator { visible: page.checkout.isCalculating; running: visible; implicitWidth: 24; implicitHeight: 24 }
                    Label {
                        visible: !page.checkout.isCalculating
                        text: page.checkout.grandTotalText
                        font.pixelSize: 17
                        font.weight: Font.Bold
                        color: AppColor.link
                        Accessible.role: Accessible.StaticText
                        Accessible.name: "Grand Total " + text
                    }
                }

                AppButton {
                    objectName: "placeOrderButton"
                    Layout.fillWidth: true
                    text: page.checkout.placeButtonText
                    busy: page.checkout.isLoading || page.checkout.runningActions.placeOrder === true
                    enabled: !page.checkout.isCalculating && !page.checkout.isLoading
                    onClicked: page.checkout.placeOrder()
                }
            }
        }
    }

    AppDialog {
        objectName: "orderSuccessDialog"
        shown: page.checkout.successOpen
        title: "Order Successful!"
        iconName: "check_circle"
        iconColor: AppColor.success
        showCancel: false
        showClose: false
        closeOnOutside: false
        acceptText: "View Order Details"
        onAccepted: page.checkout.viewOrderDetails()
        onCancelled: page.checkout.viewOrderDetails()

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 8
            Label { Layout.fillWidth: true; text: "Your order has been placed successfully."; wrapMode: Text.Wrap; color: AppColor.label }
            Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppColor.divider }
            RowLayout {
                Layout.fillWidth: true
                Label { Layout.fillWidth: true; text: "Total Paid"; color: AppColor.textSecondary }
                Label { text: page.success.totalText || ""; font.weight: Font.Bold; color: AppColor.label }
            }
            Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppColor.divider }
            Label { text: "Sub-orders"; font.weight: Font.Bold; color: AppColor.label }
            Repeater {
                model: page.success.subOrders || []
                delegate: Rectangle {
                    id: card
                    required property var modelData
                    Layout.fillWidth: true
                    implicitHeight: cardColumn.implicitHeight + 16
                    radius: 8
                    color: AppColor.inputBackground
                    ColumnLayout {
                        id: cardColumn
                        anchors.fill: parent
                        anchors.margins: 8
                        spacing: 2
                        RowLayout {
                            Layout.fillWidth: true
                            Label { Layout.fillWidth: true; text: card.modelData.name; font.weight: Font.DemiBold; elide: Text.ElideRight; color: AppColor.label }
                            Label { text: card.modelData.totalText; color: AppColor.label }
                        }
                        Label { text: card.modelData.statusText; font.pixelSize: 12; color: AppColor.textSecondary }
                        Label { text: card.modelData.idText; font.pixelSize: 12; color: AppColor.textSecondary }
                    }
                }
            }
        }
    }
}
