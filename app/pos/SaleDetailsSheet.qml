import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tradvale

// One sale's details, as it was when its card was tapped: 85 % of the window
// high (less a notice's strip, which it keeps clear of), scrolling.
Popup {
    id: sheet

    property SalesController sales
    property var sale: null
    readonly property var view: sheet.sale && sheet.sales ? sheet.sales.saleView(sheet.sale) : ({})

    parent: Overlay.overlay
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height - ToastHelper.reservedBottom - height : 0
    width: parent ? Math.min(parent.width, 640) : 640
    height: parent ? (parent.height - ToastHelper.reservedTop - ToastHelper.reservedBottom) * 0.85 : 600
    modal: true
    focus: true
    padding: 20
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    Material.background: AppColor.surface
    Material.foreground: AppColor.label

    Overlay.modal: Rectangle { color: AppColor.scrim }
    background: Rectangle {
        radius: 16
        color: AppColor.surface
        border.width: Theme.dark ? 1 : 0
        border.color: AppColor.divider
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 12
        RowLayout {
            Layout.fillWidth: true
            Label {
                Layout.fillWidth: true
                text: "Order Details"
                font.pixelSize: 19
                font.bold: true
                color: AppColor.label
                Accessible.role: Accessible.Heading
            }
            AppIconButton {
                iconName: "close"
                accessibleName: "Close"
                onClicked: sheet.close()
            }
        }
        Rectangle { Layout.fillWidth: true; height: 1; color: AppColor.divider }
        Flickable {
            id: body
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: width
            contentHeight: bodyColumn.implicitHeight
            clip: true
            ScrollBar.vertical: ScrollBar {}
            ColumnLayout {
                id: bodyColumn
                width: body.width
                spacing: 10
                Repeater {
                    model: [
                        { label: "Order Number", value: sheet.view.orderNumOrNA || "" },
                        { label: "Customer", value: sheet.view.customerOrNA || "" },
                        { label: "Date", value: sheet.view.date || "" },
                        { label: "Status", value: sheet.view.status || "" }
                    ].concat(sheet.view.commission ? [{ label: "Earned Commission", value: sheet.view.commission }] : [])
                    delegate: RowLayout {
                        id: detailRow
                        required property var modelData
                        Layout.fillWidth: true
                        Label { text: detailRow.modelData.label; color: AppColor.textSecondary }
                        Label {
                            Layout.fillWidth: true
                            horizontalAlignment: Text.AlignRight
                            text: detailRow.modelData.value
                            color: AppColor.label
                            font.bold: true
                            elide: Text.ElideRight
                        }
                    }
                }
                Label {
                    Layout.topMargin: 8
                    text: "Items Purchased"
                    font.bold: true
                    font.pixelSize: 16
                    color: AppColor.label
                }
                Repeater {
                    model: sheet.view.items || []
                    delegate: RowLayout {
                        id: itemRow
                        required property var modelData
                        Layout.fillWidth: true
                        spacing: 10
                        Rectangle {
                            implicitWidth: qty.implicitWidth + 16
                            implicitHeight: 32
                            radius: 6
                            color: AppColor.alpha(AppColor.accent, 0.12)
                            Label { id: qty; anchors.centerIn: parent; text: itemRow.modelData.quantity; font.bold: true; color: AppColor.label }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 0
                            Label { Layout.fillWidth: true; text: itemRow.modelData.name; color: AppColor.label; elide: Text.ElideRight }
                            Label { Layout.fillWidth: true; text: itemRow.modelData.each; color: AppColor.textSecondary; font.pixelSize: 12 }
                        }
                        Label { text: itemRow.modelData.total; font.bold: true; color: AppColor.label }
                    }
                }
                Rectangle { Layout.fillWidth: true; Layout.topMargin: 6; height: 1; color: AppColor.divider }
                // What lies between the items and the total: subtotal, VAT, voucher.
                Repeater {
                    model: sheet.view.summary || []
                    delegate: RowLayout {
                        id: summaryRow
                        required property var modelData
                        Layout.fillWidth: true
                        Label {
                            Layout.fillWidth: true
                            text: summaryRow.modelData.label
                            color: AppColor.textSecondary
                            elide: Text.ElideRight
                        }
                        Label { text: summaryRow.modelData.value; color: AppColor.label }
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    Label { Layout.fillWidth: true; text: "Total Sale Amount"; font.bold: true; color: AppColor.label }
                    Label { text: sheet.view.amount || ""; font.bold: true; font.pixelSize: 17; color: AppColor.label }
                }
            }
        }
    }
}
