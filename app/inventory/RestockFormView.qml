pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tradvale

// Stock received from a supplier.
AppPage {
    id: page
    required property RestockFormController controller

    title: "Restock Inventory"
    onBackRequested: Navigator.pop()
    scrollArea: flick

    Flickable {
        id: flick
        anchors.fill: parent
        anchors.bottomMargin: bar.height
        contentHeight: column.implicitHeight + 32
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: 16
            y: 16
            width: Math.min(flick.width - 32, 720)
            spacing: 16

            Rectangle {
                Layout.fillWidth: true
                implicitHeight: info.implicitHeight + 24
                radius: 10
                color: Qt.rgba(AppColor.info.r, AppColor.info.g, AppColor.info.b, 0.12)
                Label {
                    id: info
                    anchors.fill: parent
                    anchors.margins: 12
                    text: "Record incoming stock from a supplier. This will update your inventory ledger and average cost prices."
                    wrapMode: Text.Wrap
                    color: AppColor.label
                }
            }

            SectionCard {
                Layout.fillWidth: true
                title: "Supplier Details"
                SearchableDropdownField {
                    Layout.fillWidth: true
                    label: "Supplier (Optional)"
                    hint: "Choose a supplier"
                    items: page.controller.supplierItems
                    value: page.controller.selectedSupplierId
                    onChanged: (value) => page.controller.selectedSupplierId = value
                }
            }

            SectionCard {
                Layout.fillWidth: true
                title: "Stock Details"
                SearchableDropdownField {
                    Layout.fillWidth: true
                    label: "Item to Restock *"
                    hint: "Choose an item from your catalog"
                    items: page.controller.listingItems
                    value: page.controller.selectedListingId
                    onChanged: (value) => page.controller.selectListing(value)
                }
                SearchableDropdownField {
                    Layout.fillWidth: true
                    visible: page.controller.locationItems.length > 0
                    label: "Receiving Store Branch *"
                    hint: "Choose a store branch"
                    items: page.controller.locationItems
                    value: page.controller.selectedLocationId
                    onChanged: (value) => page.controller.selectedLocationId = value
                }
                GridLayout {
                    Layout.fillWidth: true
                    columns: page.width > 520 ? 2 : 1
                    columnSpacing: 12
                    AppTextField {
                        Layout.fillWidth: true
                        label: "Quantity Received *"
                        placeholderText: "e.g. 50"
                        inputMethodHints: Qt.ImhDigitsOnly
                        text: page.controller.quantityText
                        onTextEdited: page.controller.quantityText = text
                    }
                    AppTextField {
                        Layout.fillWidth: true
                        label: "Unit Cost Price *"
                        placeholderText: "e.g. 45000"
                        leadingIcon: MoneyFormat.icon(page.controller.currency)
                        inputMethodHints: Qt.ImhFormattedNumbersOnly
                        text: page.controller.unitCostText
                        onTextEdited: page.controller.unitCostText = text
                    }
                }
                AppTextField {
                    Layout.fillWidth: true
                    label: "Reference / Notes"
                    placeholderText: "PO Number, invoice reference, or any additional notes..."
                    text: page.controller.notesText
                    onTextEdited: page.controller.notesText = text
                }
            }
        }
    }

    Rectangle {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        implicitHeight: 76
        color: AppColor.surface
        border.color: AppColor.divider
        AppButton {
            anchors.fill: parent
            anchors.margins: 16
            text: "Confirm Restock"
            busy: page.controller.isSubmitting
            onClicked: page.controller.confirm()
        }
    }
}
