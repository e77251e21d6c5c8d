pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tradvale

// The listing editor: one form for a product or a service, its prices or
// packages, its branches with their stock, its pictures, and for an
// existing product the stock adjustment.
AppPage {
    id: page
    required property ListingFormController controller
    readonly property bool product: page.controller.itemType === "PRODUCT"
    readonly property bool packagesTier: page.controller.pricingModel === "PACKAGES_TIER"
    // The price fields' messages by field name.
    readonly property var priceErrors: page.controller.priceErrors

    title: page.controller.isEdit ? "Edit Listing" : "New Listing"
    onBackRequested: Navigator.pop()
    scrollArea: flick

    actions: [
        AppBusyIndicator {
            visible: page.controller.isSaving
            running: visible
            implicitWidth: 32
            implicitHeight: 32
        },
        AppIconButton {
            objectName: "saveButton"
            visible: !page.controller.isSaving
            enabled: page.controller.canSave
            iconName: "check"
            iconColor: AppColor.link
            accessibleName: "Save Listing"
            onClicked: page.controller.requestSave()
        }
    ]

    Flickable {
        id: flick
        anchors.fill: parent
        contentHeight: form.implicitHeight + 48
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: form
            x: Math.max(16, (flick.width - 760) / 2)
            y: 16
            width: Math.min(flick.width - 32, 760)
            spacing: 14

            SectionCard {
                Layout.fillWidth: true
                visible: page.controller.showsAdjustCard
                title: "Stock"
                Label {
                    Layout.fillWidth: true
                    text: "Have missing or spoilt items? Adjust your stock levels directly without recording a sale."
                    wrapMode: Text.Wrap
                    color: AppColor.label
                }
                AppButton {
                    variant: "info"
                    iconName: "edit"
                    text: "Adjust Stock"
                    onClicked: page.controller.adjustment.openAdjustDialog()
                }
            }

            SearchableDropdownField {
                Layout.fillWidth: true
                label: "Item Type"
                items: [{ "value": "PRODUCT", "name": "Product (Physical Item)" },
                        { "value": "SERVICE", "name": "Service (Time-based or Task-based)" }]
                value: page.controller.itemType
                onChanged: (value) => page.controller.itemType = value
            }
            SearchableDropdownField {
                Layout.fillWidth: true
                label: "Global Category *"
                hint: "Choose a category"
                items: page.controller.categories.globalCategoryOptions
                value: page.controller.categories.shownGlobalCategoryId
                onChanged: (value) => page.controller.categories.selectedGlobalCategoryId = value
            }
            Label {
                Layout.fillWidth: true
                visible: text.length > 0
                color: AppColor.danger
                font.pixelSize: 12
                text: page.controller.categories.globalCategoryError
            }
            SearchableDropdownField {
                Layout.fillWidth: true
                visible: page.controller.categories.selectedGlobalCategoryId.length > 0
                label: "Global Subcategory *"
                hint: "Choose a subcategory"
                items: page.controller.categories.globalSubcategoryOptions
                value: page.controller.categories.shownGlobalSubcategoryId
                onChanged: (value) => page.controller.categories.selectedGlobalSubcategoryId = value
            }
            Label {
                Layout.fillWidth: true
                visible: text.length > 0
                color: AppColor.danger
                font.pixelSize: 12
                text: page.controller.categories.globalSubcategoryError
            }
            SearchableDropdownField {
                Layout.fillWidth: true
                label: "Local Category (Optional)"
                hint: "None"
                items: page.controller.categories.localCategoryOptions
                value: page.controller.categories.shownCategoryId
                onChanged: (value) => page.controller.categories.selectedCategoryId = value
            }
            SearchableDropdownField {
                Layout.fillWidth: true
                label: "Local Subcategory (Optional)"
                hint: "None"
                items: page.controller.categories.localSubcategoryOptions
                value: page.controller.categories.shownSubcategoryId
                onChanged: (value) => page.controller.categories.selectedSubcategoryId = value
            }
            AppTextField {
                Layout.fillWidth: true
                label: "Listing Name *"
                text: page.controller.name
                errorText: page.controller.nameError
                onTextEdited: page.controller.name = text
            }
            SearchableDropdownField {
                Layout.fillWidth: true
                label: "Pricing Model"
                items: [{ "value": "FIXED", "name": "Fixed Price" },
                        { "value": "PACKAGES_TIER", "name": "Packages / Tiers" }]
                value: page.packagesTier ? "PACKAGES_TIER" : "FIXED"
                onChanged: (value) => page.controller.pricingModel = value
            }

            // Fixed prices.
            AppTextField {
                Layout.fillWidth: true
                visible: page.controller.pricingModel === "FIXED"
                label: "Selling Price (e.g. 50.00)"
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                text: page.controller.sellingPrice
                errorText: page.priceErrors["sellingPrice"] ?? ""
                onTextEdited: page.controller.sellingPrice = text
            }
            AppTextField {
                Layout.fillWidth: true
                visible: page.controller.pricingModel === "FIXED" && page.product
                label: "Cost Price (Optional, internal only)"
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                text: page.controller.costPrice
                errorText: page.priceErrors["costPrice"] ?? ""
                onTextEdited: page.controller.costPrice = text
            }
            AppTextField {
                Layout.fillWidth: true
                visible: page.controller.pricingModel === "FIXED" && page.product
                label: "Wholesale Price (Optional)"
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                text: page.controller.wholesalePrice
                errorText: page.priceErrors["wholesalePrice"] ?? ""
                onTextEdited: page.controller.wholesalePrice = text
            }
            AppTextField {
                Layout.fillWidth: true
                visible: page.controller.pricingModel === "FIXED"
                label: "Affiliate Price (Optional)"
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                text: page.controller.affiliatePrice
                errorText: page.priceErrors["affiliatePrice"] ?? ""
                onTextEdited: page.controller.affiliatePrice = text
            }

            // Packages.
            Label {
                visible: page.packagesTier
                text: "Packages"
                font.pixelSize: 16
                font.weight: Font.Bold
                color: AppColor.label
            }
            Repeater {
                model: page.packagesTier ? page.controller.packages.entries : []
                delegate: SectionCard {
                    id: packageCard
                    required property var modelData
                    required property int index
                    Layout.fillWidth: true
                    title: "Package " + (packageCard.index + 1)
                    trailing: AppIconButton {
                        iconName: "delete_outline"
                        iconColor: AppColor.danger
                        accessibleName: "Remove package " + (packageCard.index + 1)
                        onClicked: page.controller.packages.removePackage(packageCard.index)
                    }
                    AppTextField {
                        Layout.fillWidth: true
                        label: "Package Name"
                        text: packageCard.modelData.name || ""
                        onTextEdited: page.controller.packages.setPackageField(packageCard.index, "name", text)
                    }
                    AppTextField {
                        Layout.fillWidth: true
                        label: "Package Price"
                        inputMethodHints: Qt.ImhFormattedNumbersOnly
                        text: packageCard.modelData.price || ""
                        errorText: page.priceErrors["package." + packageCard.index + ".price"] ?? ""
                        onTextEdited: page.controller.packages.setPackageField(packageCard.index, "price", text)
                    }
                    AppTextField {
                        Layout.fillWidth: true
                        label: "Package Affiliate Price (Optional)"
                        inputMethodHints: Qt.ImhFormattedNumbersOnly
                        text: packageCard.modelData.affiliate_price || ""
                        errorText: page.priceErrors["package." + packageCard.index + ".affiliate_price"] ?? ""
                        onTextEdited: page.controller.packages.setPackageField(packageCard.index, "affiliate_price", text)
                    }
                    AppTextField {
                        Layout.fillWidth: true
                        label: "Description (Features)"
                        text: packageCard.modelData.description || ""
                        onTextEdited: page.controller.packages.setPackageField(packageCard.index, "description", text)
                    }
                }
            }
            AppButton {
                visible: page.packagesTier
                variant: "text"
                iconName: "add"
                text: "Add Package"
                onClicked: page.controller.packages.addPackage()
            }

            Label { text: "Description"; color: AppColor.textSecondary }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 96
                radius: 8
                color: AppColor.inputBackground
                border.color: descriptionArea.activeFocus ? AppColor.focus : AppColor.border
                TextArea {
                    id: descriptionArea
                    anchors.fill: parent
                    wrapMode: TextEdit.Wrap
                    color: AppColor.label
                    background: null
                    text: page.controller.description
                    Accessible.name: "Description"
                    onTextChanged: if (page.controller.description !== text) page.controller.description = text
                }
            }

            AppTextField {
                Layout.fillWidth: true
                visible: page.product
                label: "Barcode (Optional)"
                text: page.controller.barcode
                onTextEdited: page.controller.barcode = text
            }
            AppTextField {
                Layout.fillWidth: true
                visible: page.product
                label: "Brand (Optional)"
                text: page.controller.brand
                onTextEdited: page.controller.brand = text
            }
            AppTextField {
                Layout.fillWidth: true
                visible: !page.product
                label: "Duration (Minutes)"
                inputMethodHints: Qt.ImhDigitsOnly
                text: page.controller.duration
                onTextEdited: page.controller.duration = text
            }
            AppTextField {
                Layout.fillWidth: true
                visible: !page.product
                label: "Service Location (e.g. Remote, On-site)"
                text: page.controller.serviceLocation
                onTextEdited: page.controller.serviceLocation = text
            }

            // Branches and their stock.
            AppBusyIndicator {
                visible: page.product && page.controller.branches.isLoadingLocations
                running: visible
                Layout.alignment: Qt.AlignHCenter
            }
            SectionCard {
                Layout.fillWidth: true
                visible: page.product && !page.controller.branches.isLoadingLocations && page.controller.branches.storeLocations.length > 0
                title: "Store Locations & Stock *"
                Label {
                    Layout.fillWidth: true
                    text: "Select which branches stock this product and specify the quantity per branch."
                    wrapMode: Text.Wrap
                    color: AppColor.textSecondary
                }
                Repeater {
                    model: page.controller.branches.storeLocations
                    delegate: Rectangle {
                        id: branch
                        required property var modelData
                        required property int index
                        Layout.fillWidth: true
                        implicitHeight: branchRow.implicitHeight + 16
                        radius: 8
                        color: branch.modelData.selected ? AppColor.surface : AppColor.inputBackground
                        border.color: branch.modelData.selected ? Qt.rgba(AppColor.primary.r, AppColor.primary.g, AppColor.primary.b, 0.5)
                                                                : AppColor.border
                        RowLayout {
                            id: branchRow
                            anchors.fill: parent
                            anchors.margins: 8
                            spacing: 8
                            CheckBox {
                                checked: branch.modelData.selected
                                Accessible.name: "Stock at " + branch.modelData.name
                                onToggled: page.controller.branches.toggleLocationSelection(branch.index)
                            }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 2
                                RowLayout {
                                    Layout.fillWidth: true
                                    Label {
                                        Layout.fillWidth: true
                                        text: branch.modelData.name
                                        elide: Text.ElideRight
                                        font.weight: Font.DemiBold
                                        color: AppColor.label
                                    }
                                    Label {
                                        visible: branch.modelData.is_primary
                                        text: "Primary"
                                        font.pixelSize: 11
                                        color: AppColor.success
                                    }
                                }
                                Label {
                                    Layout.fillWidth: true
                                    visible: branch.modelData.address.length > 0
                                    text: branch.modelData.address
                                    elide: Text.ElideRight
                                    font.pixelSize: 12
                                    color: AppColor.textSecondary
                                }
                            }
                            AppTextField {
                                Layout.preferredWidth: 90
                                label: "Stock"
                                accessibleName: "Stock quantity at " + branch.modelData.name
                                horizontalAlignment: TextInput.AlignHCenter
                                inputMethodHints: Qt.ImhDigitsOnly
                                enabled: branch.modelData.selected
                                text: branch.modelData.qty
                                onTextEdited: page.controller.branches.setLocationQuantity(branch.index, text)
                            }
                        }
                    }
                }
            }

            AppButton {
                Layout.fillWidth: true
                variant: "outlined"
                iconName: "image"
                text: "Add Media (Max 5 images, 1 video)"
                onClicked: page.controller.photos.pickMedia()
            }
            Flow {
                Layout.fillWidth: true
                visible: page.controller.photos.mediaChips.length > 0
                spacing: 6
                Repeater {
                    model: page.controller.photos.mediaChips
                    delegate: Rectangle {
                        id: mediaChip
                        required property string modelData
                        required property int index
                        implicitWidth: Math.min(mediaRow.implicitWidth + 12, form.width)
                        implicitHeight: 32
                        radius: 16
                        color: AppColor.inputBackground
                        border.color: AppColor.border
                        RowLayout {
                            id: mediaRow
                            anchors.fill: parent
                            anchors.leftMargin: 10
                            spacing: 2
                            Label {
                                Layout.fillWidth: true
                                text: mediaChip.modelData
                                elide: Text.ElideMiddle
                                color: AppColor.label
                            }
                            AppIconButton {
                                iconName: "close"
                                iconSize: 16
                                accessibleName: "Remove " + mediaChip.modelData
                                onClicked: page.controller.photos.removeMedia(mediaChip.index)
                            }
                        }
                    }
                }
            }

            ListRow {
                Layout.fillWidth: true
                title: "Is Public"
                isSwitch: true
                switchOn: page.controller.isPublic
                onToggledTo: (on) => page.controller.isPublic = on
            }
        }
    }

    AppDialog {
        id: adjustDialog
        shown: page.controller.adjustment.adjustOpen
        title: "Adjust Stock"
        acceptText: "Apply Adjustment"
        acceptVariant: "info"
        busy: page.controller.adjustment.isAdjusting
        firstFocus: quantityField.field
        onCancelled: page.controller.adjustment.closeAdjustDialog()
        onAccepted: page.controller.adjustment.applyAdjustment(quantityField.text, notesField.text)
        onShownChanged: if (shown) { quantityField.text = ""; notesField.text = "" }
        Label {
            Layout.fillWidth: true
            text: "Select a reason and enter the quantity to adjust your inventory."
            wrapMode: Text.Wrap
            color: AppColor.label
        }
        SearchableDropdownField {
            Layout.fillWidth: true
            label: "Reason for Adjustment"
            items: page.controller.adjustment.adjustReasons
            value: page.controller.adjustment.adjustReasonKey
            onChanged: (value) => page.controller.adjustment.adjustReasonKey = value
        }
        SearchableDropdownField {
            Layout.fillWidth: true
            visible: page.controller.adjustment.adjustLocations.length > 0
            label: "Store Branch"
            hint: "Choose a store branch"
            items: page.controller.adjustment.adjustLocations
            value: page.controller.adjustment.adjustLocationId
            onChanged: (value) => page.controller.adjustment.adjustLocationId = value
        }
        AppTextField {
            id: quantityField
            Layout.fillWidth: true
            label: "Quantity (e.g. 5)"
            inputMethodHints: Qt.ImhDigitsOnly
        }
        AppTextField {
            id: notesField
            Layout.fillWidth: true
            label: "Additional Notes (Optional)"
        }
    }
}
