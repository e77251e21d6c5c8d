import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tradvale

// The counter's cart pane: customer, affiliate code, figures, voucher and
// "Submit Checkout".
SectionCard {
    id: pane
    required property PosScannerController pos

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 12

        PosCustomerPicker {
            Layout.fillWidth: true
            pos: pane.pos
        }

        Rectangle { Layout.fillWidth: true; height: 1; color: AppColor.divider }

        Label {
            text: "Affiliate (Optional)"
            font.bold: true
            color: AppColor.label
        }
        AppTextField {
            id: affiliateField
            Layout.fillWidth: true
            leadingIcon: "people_outline"
            placeholderText: "Enter Affiliate Code"
            text: pane.pos.affiliateCode
            onTextEdited: pane.pos.affiliateCode = affiliateField.text
        }

        Rectangle { Layout.fillWidth: true; height: 1; color: AppColor.divider }

        RowLayout {
            Layout.fillWidth: true
            Label { Layout.fillWidth: true; text: "Subtotal:"; color: AppColor.label }
            Label { text: pane.pos.subtotalText; color: AppColor.label; objectName: "subtotalText" }
        }
        RowLayout {
            Layout.fillWidth: true
            Label { Layout.fillWidth: true; text: pane.pos.vatLabel; color: AppColor.label }
            Label { text: pane.pos.vatText; color: AppColor.label }
        }

        ColumnLayout {
            Layout.fillWidth: true
            visible: pane.pos.hasCustomer
            spacing: 8
            Rectangle { Layout.fillWidth: true; height: 1; color: AppColor.divider }
            RowLayout {
                Layout.fillWidth: true
                AppTextField {
                    id: voucherField
                    Layout.fillWidth: true
                    label: "Voucher Code"
                    placeholderText: "Enter code"
                    text: pane.pos.voucherText
                    onTextEdited: pane.pos.voucherText = voucherField.text
                    onAccepted: pane.pos.validateVoucher(voucherField.text)
                }
                AppButton {
                    Layout.alignment: Qt.AlignBottom
                    text: "Apply"
                    enabled: !pane.pos.isValidatingVoucher
                    busy: pane.pos.isValidatingVoucher
                    onClicked: pane.pos.validateVoucher(voucherField.text)
                }
            }
            RowLayout {
                Layout.fillWidth: true
                visible: pane.pos.hasVoucherDiscount
                Label { Layout.fillWidth: true; text: "Voucher Discount:"; color: AppColor.label }
                Label { text: pane.pos.discountText; color: AppColor.danger }
            }
        }

        Rectangle { Layout.fillWidth: true; height: 1; color: AppColor.divider }

        RowLayout {
            Layout.fillWidth: true
            Label { Layout.fillWidth: true; text: "Total:"; font.bold: true; color: AppColor.label }
            Label {
                objectName: "totalText"
                text: pane.pos.totalText
                font.pixelSize: 24
                font.bold: true
                color: AppColor.link
            }
        }

        Label {
            objectName: "settingsMessage"
            Layout.fillWidth: true
            visible: text.length > 0
            text: pane.pos.settingsMessage
            wrapMode: Text.WordWrap
            color: AppColor.danger
        }

        AppButton {
            Layout.fillWidth: true
            text: "Submit Checkout"
            enabled: pane.pos.cartCount > 0 && !pane.pos.isCheckingOut
            busy: pane.pos.isCheckingOut
            onClicked: pane.pos.validateCheckout()
        }
    }
}
