pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tradvale

// One order: number, status, date and total, then a card per store.
AppPage {
    id: page
    required property CustomerOrderDetailController controller
    readonly property var v: page.controller.view

    title: page.controller.isInvalid ? "Error" : "Order Details"
    onBackRequested: page.controller.back()

    Label {
        anchors.centerIn: parent
        visible: page.controller.isInvalid || (!page.controller.isLoading && !page.controller.hasOrder)
        text: page.controller.isInvalid ? "Invalid order ID." : "Failed to load order details."
        color: AppColor.textSecondary
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    AppBusyIndicator {
        anchors.centerIn: parent
        visible: page.controller.isLoading && !page.controller.isInvalid
        running: visible
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        visible: page.controller.hasOrder && !page.controller.isLoading
        contentHeight: content.implicitHeight + 32
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: content
            width: Math.min(720, scroller.width - 32)
            x: (scroller.width - width) / 2
            y: 16
            spacing: 16

            SectionCard {
                RowLayout {
                    Layout.fillWidth: true
                    Label { Layout.fillWidth: true; text: page.v.numberText; font.pixelSize: 18; font.weight: Font.Bold; color: AppColor.label; wrapMode: Text.Wrap; Accessible.role: Accessible.Heading; Accessible.name: text }
                    StatusBadge { status: page.v.status }
                }
                Label { text: page.v.dateText; color: AppColor.textSecondary }
                Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppColor.divider }
                Label { text: "Total Amount"; color: AppColor.textSecondary }
                Label { text: page.v.totalText; font.pixelSize: 24; font.weight: Font.Bold; color: AppColor.link; Accessible.role: Accessible.StaticText; Accessible.name: "Total Amount " + text }
            }

            Label { text: "Items by Business"; font.pixelSize: 16; font.weight: Font.Bold; color: AppColor.label; Accessible.role: Accessible.Heading; Accessible.name: text }

            Repeater {
                model: page.v.subOrders
                delegate: SectionCard {
                    id: sub
                    required property var modelData
                    required property int index
                    RowLayout {
                        Layout.fillWidth: true
                        AppIcon { name: "storefront"; color: AppColor.link }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 4
                            Label { Layout.fillWidth: true; text: sub.modelData.name; font.weight: Font.Bold; elide: Text.ElideRight; color: AppColor.label }
                            StatusBadge { status: sub.modelData.status }
                        }
                        AppButton {
                            Layout.fillWidth: false
                            variant: "outlined"
                            text: "View Order"
                            Accessible.name: "View Order " + sub.modelData.name
                            onClicked: page.controller.openSubOrder(sub.index)
                        }
                    }
                    Repeater {
                        model: sub.modelData.lines
                        delegate: RowLayout {
                            id: line
                            required property var modelData
                            Layout.fillWidth: true
                            spacing: 10
                            OrderThumb { source: line.modelData.imageUrl; size: 48; missingIcon: "image_not_supported" }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 0
                                Label { Layout.fillWidth: true; text: line.modelData.name; elide: Text.ElideRight; color: AppColor.label }
                                Label { text: line.modelData.unitText; font.pixelSize: 12; color: AppColor.textSecondary }
                            }
                            Label { text: line.modelData.lineTotalText; font.weight: Font.DemiBold; color: AppColor.label }
                        }
                    }
                    Label { visible: sub.modelData.numberText.length > 0; text: sub.modelData.numberText; color: AppColor.textSecondary }
                    Repeater {
                        model: sub.modelData.rows
                        delegate: RowLayout {
                            id: row
                            required property var modelData
                            Layout.fillWidth: true
                            Label { Layout.fillWidth: true; text: row.modelData.label; color: AppColor.textSecondary }
                            Label { text: row.modelData.amountText; color: AppColor.label; Accessible.name: row.modelData.label + " " + row.modelData.amountText }
                        }
                    }
                    Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppColor.divider }
                    RowLayout {
                        Layout.fillWidth: true
                        Label { Layout.fillWidth: true; text: "Sub-order Total:"; font.weight: Font.Bold; color: AppColor.label }
                        Label { text: sub.modelData.totalText; font.weight: Font.Bold; color: AppColor.link; Accessible.name: "Sub-order Total: " + text }
                    }
                }
            }
        }
    }
}
