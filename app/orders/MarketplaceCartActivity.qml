pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tradvale

// "My Cart": the lines grouped by store with their steppers, and the way to
// the checkout. No totals here: the backend prices the cart at checkout.
AppPage {
    id: page
    required property MarketplaceCartScreen controller

    title: "My Cart"
    onBackRequested: page.controller.back()
    actions: [
        AppButton {
            visible: !page.controller.isEmpty
            variant: "text"
            text: "Clear All"
            onClicked: page.controller.clearAll()
        }
    ]

    StateView {
        anchors.fill: parent
        state: page.controller.isEmpty ? "empty" : ""
        iconName: "shopping_cart"
        title: "Your cart is empty"
        message: "Add items from the marketplace to check out."
    }

    ColumnLayout {
        anchors.fill: parent
        visible: !page.controller.isEmpty
        spacing: 0

        Flickable {
            id: scroller
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentHeight: groups.implicitHeight + 32
            clip: true
            ScrollBar.vertical: ScrollBar {}

            ColumnLayout {
                id: groups
                width: Math.min(720, scroller.width - 32)
                x: (scroller.width - width) / 2
                y: 16
                spacing: 16

                Repeater {
                    model: page.controller.groups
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
                                Label {
                                    id: tenant
                                    anchors.centerIn: parent
                                    text: "Sub-order Tenant"
                                    font.pixelSize: 11
                                    color: AppColor.link
                                }
                            }
                        ]

                        Repeater {
                            model: group.modelData.lines
                            delegate: ColumnLayout {
                                id: line
                                required property var modelData
                                required property int index
                                Layout.fillWidth: true
                                spacing: 8
                                Rectangle {
                                    visible: line.index > 0
                                    Layout.fillWidth: true
                                    implicitHeight: 1
                                    color: AppColor.divider
                                }
                                RowLayout {
                                    Layout.fillWidth: true
                                    spacing: 12
                                    OrderThumb { source: line.modelData.imageUrl }
                                    ColumnLayout {
                                        Layout.fillWidth: true
                                        spacing: 4
                                        RowLayout {
                                            Layout.fillWidth: true
                                            Label {
                                                Layout.fillWidth: true
                                                text: line.modelData.name
                                                elide: Text.ElideRight
                                                font.weight: Font.DemiBold
                                                color: AppColor.label
                                                Accessible.role: Accessible.StaticText
                                                Accessible.name: text
                                            }
                                            Rectangle {
                                                implicitWidth: typeLabel.implicitWidth + 10
                                                implicitHeight: typeLabel.implicitHeight + 4
                                                radius: 6
                                                color: AppColor.inputBackground
                                                Label {
                                                    id: typeLabel
                                                    anchors.centerIn: parent
                                                    text: line.modelData.itemType
                                                    font.pixelSize: 10
                                                    color: AppColor.textSecondary
                                                }
                                            }
                                        }
                                        Label {
                                            text: line.modelData.priceText
                                            color: AppColor.link
                                            font.weight: Font.Bold
                                            Accessible.role: Accessible.StaticText
                                            Accessible.name: text
                                        }
                                    }
                                    RowLayout {
                                        visible: !line.modelData.isService
                                        spacing: 2
                                        AppIconButton {
                                            iconName: "remove"
                                            iconColor: AppColor.link
                                            accessibleName: "Decrease " + line.modelData.name
                                            onClicked: page.controller.decrement(line.modelData.listing)
                                        }
                                        Label {
                                            text: line.modelData.quantity
                                            font.weight: Font.Bold
                                            color: AppColor.label
                                            Accessible.role: Accessible.StaticText
                                            Accessible.name: "Quantity " + text
                                        }
                                        AppIconButton {
                                            iconName: "add"
                                            iconColor: AppColor.link
                                            accessibleName: "Increase " + line.modelData.name
                                            onClicked: page.controller.increment(line.modelData.listing)
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }

        AppButton {
            Layout.fillWidth: true
            Layout.maximumWidth: 720
            Layout.alignment: Qt.AlignHCenter
            Layout.margins: 16
            text: "Proceed to Checkout"
            onClicked: page.controller.proceedToCheckout()
        }
    }
}
