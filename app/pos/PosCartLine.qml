import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tradvale

// One line of the counter cart: picture, name, type, unit price with its
// pencil, the below-cost note, the bin, and the line total with the
// quantity buttons. Every action goes to the controller.
Rectangle {
    id: line

    property PosScannerController pos
    required property string listing_id
    required property string name
    required property string item_type
    required property var quantity
    required property string unit_price_text
    required property string line_total_text
    required property string below_cost_text
    required property string picture
    required property bool picture_remote

    signal editPrice(string listingId, string name, string priceText)

    implicitHeight: content.implicitHeight + 24
    radius: 10
    color: AppColor.inputBackground
    border.width: 1
    border.color: AppColor.divider

    ColumnLayout {
        id: content
        x: 12
        y: 12
        width: parent.width - 24
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            spacing: 12

            // The listing's picture opens its page.
            Rectangle {
                Layout.preferredWidth: 50
                Layout.preferredHeight: 50
                Layout.alignment: Qt.AlignTop
                radius: 8
                color: AppColor.surface
                border.width: pictureButton.visualFocus ? 2 : 1
                border.color: pictureButton.visualFocus ? AppColor.focus : AppColor.divider

                Image {
                    id: image
                    anchors.fill: parent
                    anchors.margins: 1
                    source: line.picture
                    fillMode: Image.PreserveAspectCrop
                    asynchronous: true
                    visible: status === Image.Ready
                    sourceSize.width: 100
                    sourceSize.height: 100
                }
                AppBusyIndicator {
                    anchors.centerIn: parent
                    width: 24
                    height: 24
                    running: image.status === Image.Loading
                    visible: running
                }
                AppIcon {
                    anchors.centerIn: parent
                    visible: image.status !== Image.Ready && image.status !== Image.Loading
                    size: 26
                    color: AppColor.textSecondary
                    name: line.picture.length > 0 ? (line.picture_remote ? "image" : "broken_image")
                                                  : (line.item_type === "SERVICE" ? "design_services" : "shopping_bag")
                }
                AbstractButton {
                    id: pictureButton
                    anchors.fill: parent
                    Accessible.role: Accessible.Button
                    Accessible.name: "Open " + line.name
                    onClicked: line.pos.openListing(line.listing_id)
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 4

                Label {
                    Layout.fillWidth: true
                    text: line.name
                    font.bold: true
                    color: AppColor.label
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
                Flow {
                    Layout.fillWidth: true
                    spacing: 8
                    Rectangle {
                        height: 22
                        width: typeLabel.implicitWidth + 14
                        radius: 11
                        color: line.item_type === "SERVICE" ? AppColor.warningSurface : AppColor.alpha(AppColor.link, 0.14)
                        Label {
                            id: typeLabel
                            anchors.centerIn: parent
                            text: line.item_type
                            font.pixelSize: 11
                            font.bold: true
                            color: line.item_type === "SERVICE" ? AppColor.onWarningSurface : AppColor.link
                        }
                    }
                    Label {
                        height: 22
                        verticalAlignment: Text.AlignVCenter
                        text: line.unit_price_text
                        color: AppColor.label
                    }
                    AppIconButton {
                        width: 28
                        height: 28
                        iconSize: 18
                        iconName: "edit"
                        iconColor: AppColor.link
                        accessibleName: "Edit price of " + line.name
                        onClicked: line.editPrice(line.listing_id, line.name, line.unit_price_text)
                    }
                }
                Label {
                    Layout.fillWidth: true
                    visible: line.below_cost_text.length > 0
                    text: line.below_cost_text
                    color: AppColor.danger
                    font.pixelSize: 12
                    wrapMode: Text.Wrap
                }
            }

            AppIconButton {
                Layout.alignment: Qt.AlignTop
                iconName: "delete"
                iconColor: AppColor.danger
                accessibleName: "Remove " + line.name
                onClicked: line.pos.removeFromCart(line.listing_id)
            }
        }

        Rectangle {
            Layout.fillWidth: true
            height: 1
            color: AppColor.divider
        }

        RowLayout {
            Layout.fillWidth: true
            Label {
                Layout.fillWidth: true
                text: "Total: " + line.line_total_text
                color: AppColor.label
                font.bold: true
                elide: Text.ElideRight
            }
            AppIconButton {
                iconName: "remove"
                accessibleName: "Decrease quantity of " + line.name
                onClicked: line.pos.decrementQuantity(line.listing_id)
            }
            Label {
                text: String(line.quantity)
                color: AppColor.label
                font.bold: true
                horizontalAlignment: Text.AlignHCenter
                Layout.minimumWidth: 24
                Accessible.name: "Quantity " + line.quantity
            }
            AppIconButton {
                iconName: "add"
                accessibleName: "Increase quantity of " + line.name
                onClicked: line.pos.incrementQuantity(line.listing_id)
            }
        }
    }
}
