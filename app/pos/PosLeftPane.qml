import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tradvale

// The counter's left pane: the price-check card, the product search with
// its floating results, and the cart list.
ColumnLayout {
    id: pane
    required property PosScannerController pos
    signal editPrice(string listingId, string name)

    spacing: 24

    SectionCard {
        Layout.fillWidth: true
        visible: pane.pos.lastCheckedListing.id !== undefined
        title: "Price Information Check"
        trailing: AppIconButton {
            iconName: "close"
            accessibleName: "Close price check"
            onClicked: pane.pos.clearLastCheckedListing()
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 16
            Rectangle {
                Layout.preferredWidth: 80
                Layout.preferredHeight: 80
                Layout.alignment: Qt.AlignTop
                radius: 8
                color: AppColor.inputBackground
                FittedImage {
                    id: checkedImage
                    anchors.fill: parent
                    imageSource: pane.pos.lastCheckedListing.picture || ""
                    fillMode: Image.PreserveAspectCrop
                    visible: status === Image.Ready
                }
                AppBusyIndicator {
                    anchors.centerIn: parent
                    running: checkedImage.status === Image.Loading
                    visible: running
                }
                AppIcon {
                    anchors.centerIn: parent
                    size: 32
                    color: AppColor.textSecondary
                    visible: checkedImage.status !== Image.Ready && checkedImage.status !== Image.Loading
                    name: (pane.pos.lastCheckedListing.picture || "").length > 0 ? "broken_image" : "image"
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 4
                Label {
                    Layout.fillWidth: true
                    text: pane.pos.lastCheckedListing.name || ""
                    font.pixelSize: 20
                    font.bold: true
                    color: AppColor.label
                    wrapMode: Text.Wrap
                }
                Label {
                    visible: (pane.pos.lastCheckedListing.brand || "").length > 0
                    text: "Brand: " + (pane.pos.lastCheckedListing.brand || "")
                    color: AppColor.textSecondary
                }
                Label {
                    visible: (pane.pos.lastCheckedListing.model || "").length > 0
                    text: "Model: " + (pane.pos.lastCheckedListing.model || "")
                    color: AppColor.textSecondary
                }
                Flow {
                    Layout.fillWidth: true
                    spacing: 8
                    Rectangle {
                        height: 22
                        width: checkedType.implicitWidth + 14
                        radius: 11
                        color: AppColor.alpha(AppColor.link, 0.14)
                        Label {
                            id: checkedType
                            anchors.centerIn: parent
                            text: pane.pos.lastCheckedListing.item_type || ""
                            font.pixelSize: 11
                            font.bold: true
                            color: AppColor.link
                        }
                    }
                    Label {
                        visible: pane.pos.lastCheckedListing.has_barcode === true
                        height: 22
                        verticalAlignment: Text.AlignVCenter
                        text: "UPC: " + (pane.pos.lastCheckedListing.barcode || "")
                        font.family: "monospace"
                        color: AppColor.label
                    }
                }
            }
            ColumnLayout {
                Layout.alignment: Qt.AlignTop
                spacing: 2
                Label {
                    Layout.alignment: Qt.AlignRight
                    text: "Base Price"
                    color: AppColor.textSecondary
                }
                Label {
                    Layout.alignment: Qt.AlignRight
                    text: pane.pos.lastCheckedListing.price_text || ""
                    font.pixelSize: 18
                    font.bold: true
                    color: AppColor.link
                }
            }
        }
        Label {
            Layout.fillWidth: true
            visible: (pane.pos.lastCheckedListing.description || "").length > 0
            text: pane.pos.lastCheckedListing.description || ""
            color: AppColor.textSecondary
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
    }

    // The search field, with the cart list below it and the results
    // floating over the list.
    Item {
        Layout.fillWidth: true
        implicitHeight: searchField.implicitHeight + 24 + cartCard.implicitHeight
        z: 2

        AppTextField {
            id: searchField
            objectName: "productSearchField"
            width: parent.width
            leadingIcon: "search"
            placeholderText: "Search products/services by name, brand, model, or barcode..."
            text: pane.pos.searchText
            onTextEdited: pane.pos.searchText = searchField.text
            // Down moves into the hits; Up from the first comes back.
            onDownPressed: if (results.count > 0) {
                results.currentIndex = 0
                results.forceActiveFocus(Qt.TabFocusReason)
            }
            AppIconButton {
                visible: pane.pos.searchQuery.length > 0
                iconName: "close"
                accessibleName: "Clear search"
                onClicked: pane.pos.searchListings("")
            }
        }

        SectionCard {
            id: cartCard
            y: searchField.height + 24
            width: parent.width
            title: "Checkout Cart"
            trailing: AppButton {
                visible: pane.pos.cartCount > 0
                variant: "destructive"
                iconName: "delete_outline"
                text: "Clear"
                onClicked: pane.pos.clearCart()
            }

            ColumnLayout {
                Layout.fillWidth: true
                visible: pane.pos.cartCount === 0
                spacing: 6
                AppIcon {
                    Layout.alignment: Qt.AlignHCenter
                    name: "shopping_cart"
                    size: 40
                    color: AppColor.textSecondary
                }
                Label {
                    Layout.alignment: Qt.AlignHCenter
                    text: "Cart is empty"
                    font.bold: true
                    color: AppColor.label
                }
                Label {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: "Scan barcodes or search items above to add them."
                    color: AppColor.textSecondary
                    wrapMode: Text.Wrap
                }
            }

            Repeater {
                model: pane.pos.cartItems
                delegate: PosCartLine {
                    Layout.fillWidth: true
                }
                onItemAdded: (index, item) => {
                    const line = item as PosCartLine
                    line.pos = pane.pos
                    line.editPrice.connect((listingId, name, priceText) => pane.editPrice(listingId, name))
                }
            }
        }

        // Results float 60 pixels below the top of the field.
        Rectangle {
            y: searchField.y + 60
            width: searchField.width
            height: Math.min(results.contentHeight, 300)
            visible: results.count > 0
            radius: 8
            color: AppColor.surface
            border.width: 1
            border.color: AppColor.border
            z: 5
            ListView {
                id: results
                anchors.fill: parent
                anchors.margins: 1
                clip: true
                model: pane.pos.searchResults
                ScrollBar.vertical: ScrollBar {}
                keyNavigationEnabled: true
                Accessible.role: Accessible.List
                Accessible.name: "Search results"
                Keys.onUpPressed: event => {
                    event.accepted = results.currentIndex <= 0
                    if (event.accepted)
                        searchField.forceActiveFocus(Qt.TabFocusReason)
                    else
                        results.decrementCurrentIndex()
                }
                // Enter adds the hit the arrows are on.
                Keys.onReturnPressed: results.model.actAt(results.currentIndex)
                Keys.onEnterPressed: results.model.actAt(results.currentIndex)
                delegate: Item {
                    id: resultRow
                    required property string id
                    required property string name
                    required property string subtitle
                    width: ListView.view.width
                    height: 60
                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: 12
                        anchors.rightMargin: 12
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Label {
                                Layout.fillWidth: true
                                text: resultRow.name
                                font.bold: true
                                color: AppColor.label
                                elide: Text.ElideRight
                            }
                            Label {
                                Layout.fillWidth: true
                                text: resultRow.subtitle
                                color: AppColor.textSecondary
                                font.pixelSize: 12
                                elide: Text.ElideRight
                            }
                        }
                        AppButton {
                            text: "Add"
                            Accessible.name: "Add " + resultRow.name
                            onClicked: resultRow.ListView.view.model.act(resultRow.id)
                        }
                    }
                }
            }
        }
    }
}
