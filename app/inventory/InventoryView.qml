pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tradvale

// The business home's "inventory" tab: the owner's catalogue (listings,
// categories, subcategories) or, for a sales representative, the affiliate
// catalogue.
Item {
    id: root
    readonly property InventoryController inventory: InventoryTabs.inventory()

    // What the open dialogs are about.
    property string deleteListingId
    property string deleteListingName
    property bool deleteListingOpen: false
    property string rejectionReason
    property bool rejectionOpen: false
    property string categoryId
    property string categoryName
    property bool categoryDialogOpen: false
    property string subcategoryId
    property string subcategoryParent
    property string subcategoryName
    property bool subcategoryDialogOpen: false
    property string deleteKind
    property string deleteId
    property string deleteName
    property bool deleteEntryOpen: false

    function tint(c: color): color { return Qt.rgba(c.r, c.g, c.b, 0.14) }
    function badgeColor(status: string): color {
        return status === "APPROVED" ? AppColor.success : status === "REJECTED" ? AppColor.danger : AppColor.warning
    }
    function badgeIcon(status: string): string {
        return status === "APPROVED" ? "check" : status === "REJECTED" ? "error_outline" : "hourglass_empty"
    }
    function openCategoryDialog(id: string, name: string) {
        root.categoryId = id
        root.categoryName = name
        root.categoryDialogOpen = true
    }
    function openSubcategoryDialog(id: string, parentId: string, name: string) {
        root.subcategoryId = id
        root.subcategoryParent = parentId
        root.subcategoryName = name
        root.subcategoryDialogOpen = true
    }
    function openDeleteEntry(kind: string, id: string, name: string) {
        root.deleteKind = kind
        root.deleteId = id
        root.deleteName = name
        root.deleteEntryOpen = true
    }

    Connections {
        target: root.inventory.directory
        function onDialogDone(kind: string) {
            if (kind === "category")
                root.categoryDialogOpen = false
            else
                root.subcategoryDialogOpen = false
        }
    }


    // The owner's screen; a sales representative gets the catalogue below.
    ColumnLayout {
            anchors.fill: parent
            visible: root.inventory !== null && !root.inventory.showsSalesRepCatalogue
            spacing: 0

            RowLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 8
                Layout.topMargin: 8
                spacing: 4
                Label {
                    Layout.fillWidth: true
                    text: "Inventory & Catalog"
                    font.pixelSize: 20
                    font.weight: Font.Bold
                    color: AppColor.label
                    elide: Text.ElideRight
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                AppIconButton {
                    iconName: "lock"
                    iconColor: AppColor.link
                    accessibleName: "Wholesale Price List & Link"
                    onClicked: root.inventory.openWholesale()
                }
                AppBusyIndicator {
                    visible: root.inventory.isLoading
                    running: visible
                    Layout.preferredWidth: 20
                    Layout.preferredHeight: 20
                }
                AppButton {
                    visible: !root.inventory.isLoading
                    variant: "text"
                    iconName: "refresh"
                    text: "Recalculate Stock"
                    onClicked: root.inventory.requestRecalculation()
                }
            }

            TabBar {
                id: tabs
                Layout.fillWidth: true
                TabButton { text: "Listings"; Accessible.name: "Listings" }
                TabButton { text: "Categories"; Accessible.name: "Categories" }
                TabButton { text: "Subcategories"; Accessible.name: "Subcategories" }
            }

            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true

                // While loading one ring stands in for all three pages.
                AppBusyIndicator {
                    anchors.centerIn: parent
                    visible: root.inventory.isLoading
                    running: visible
                }

                StackLayout {
                    anchors.fill: parent
                    visible: !root.inventory.isLoading
                    currentIndex: tabs.currentIndex

                    Item {
                        ColumnLayout {
                            anchors.fill: parent
                            spacing: 8
                            RowLayout {
                                Layout.fillWidth: true
                                Layout.leftMargin: 16
                                Layout.rightMargin: 16
                                Layout.topMargin: 12
                                spacing: 8
                                AppTextField {
                                    Layout.fillWidth: true
                                    label: "Search listings"
                                    leadingIcon: "search"
                                    placeholderText: "Search listings by name, brand, or model..."
                                    text: root.inventory.cards.searchQuery
                                    onTextEdited: root.inventory.cards.searchQuery = text
                                }
                                AppButton {
                                    Layout.fillWidth: false
                                    variant: "outlined"
                                    iconName: "lock"
                                    text: "Wholesale"
                                    onClicked: root.inventory.openWholesale()
                                }
                            }
                            Label {
                                Layout.fillWidth: true
                                Layout.fillHeight: true
                                visible: listingsView.count === 0
                                text: "No listings found."
                                color: AppColor.textSecondary
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                            }
                            ListView {
                                id: listingsView
                                objectName: "listingsView"
                                Layout.fillWidth: true
                                Layout.fillHeight: true
                                visible: count > 0
                                clip: true
                                spacing: 10
                                bottomMargin: 80
                                model: root.inventory.cards.filteredListings
                                ScrollBar.vertical: ScrollBar {}
                                delegate: Rectangle {
                                    id: card
                                    required property var model
                                    width: listingsView.width - 32
                                    x: 16
                                    implicitHeight: cardColumn.implicitHeight + 24
                                    radius: 12
                                    color: AppColor.surface
                                    border.color: AppColor.border

                                    ColumnLayout {
                                        id: cardColumn
                                        anchors.fill: parent
                                        anchors.margins: 12
                                        spacing: 8
                                        RowLayout {
                                            Layout.fillWidth: true
                                            spacing: 12
                                            Rectangle {
                                                implicitWidth: 44
                                                implicitHeight: 44
                                                radius: 8
                                                color: root.tint(card.model.is_product ? AppColor.primary : AppColor.info)
                                                AppIcon {
                                                    anchors.centerIn: parent
                                                    name: card.model.is_product ? "shopping_bag" : "settings"
                                                    color: AppColor.link
                                                }
                                            }
                                            ColumnLayout {
                                                Layout.fillWidth: true
                                                spacing: 2
                                                Label {
                                                    Layout.fillWidth: true
                                                    text: card.model.name
                                                    font.weight: Font.Bold
                                                    color: AppColor.label
                                                    maximumLineCount: 2
                                                    wrapMode: Text.Wrap
                                                    elide: Text.ElideRight
                                                }
                                                Label {
                                                    Layout.fillWidth: true
                                                    text: card.model.detail_line
                                                    color: AppColor.textSecondary
                                                    elide: Text.ElideRight
                                                }
                                            }
                                            AppIconButton {
                                                id: menuButton
                                                iconName: "menu"
                                                accessibleName: "Listing actions for " + card.model.name
                                                onClicked: cardMenu.open()
                                                Menu {
                                                    id: cardMenu
                                                    y: menuButton.height
                                                    MenuItem {
                                                        text: "Edit"
                                                        onTriggered: root.inventory.cards.openEditor(card.model.record.id)
                                                    }
                                                    MenuItem {
                                                        text: "Delete"
                                                        palette.windowText: AppColor.danger
                                                        onTriggered: {
                                                            root.deleteListingId = card.model.record.id
                                                            root.deleteListingName = card.model.name
                                                            root.deleteListingOpen = true
                                                        }
                                                    }
                                                }
                                            }
                                        }
                                        Rectangle {
                                            Layout.fillWidth: true
                                            implicitHeight: 1
                                            color: AppColor.divider
                                        }
                                        RowLayout {
                                            Layout.fillWidth: true
                                            spacing: 8
                                            Label {
                                                text: card.model.price_text
                                                font.weight: Font.Bold
                                                color: AppColor.link
                                                Layout.alignment: Qt.AlignTop
                                            }
                                            Flow {
                                                Layout.fillWidth: true
                                                layoutDirection: Qt.RightToLeft
                                                spacing: 6
                                                CatalogueChip {
                                                    text: card.model.badge_label
                                                    iconName: root.badgeIcon(card.model.badge_status)
                                                    ink: root.badgeColor(card.model.badge_status)
                                                    tappable: card.model.has_rejection_reason
                                                    onTapped: {
                                                        root.rejectionReason = card.model.rejection_reason
                                                        root.rejectionOpen = true
                                                    }
                                                }
                                                CatalogueChip {
                                                    visible: card.model.stock_text.length > 0
                                                    text: card.model.stock_text
                                                    ink: AppColor.info
                                                }
                                                CatalogueChip {
                                                    text: card.model.item_type
                                                    ink: card.model.is_product ? AppColor.link : AppColor.info
                                                }
                                            }
                                        }
                                    }
                                }
                            }
                        }
                        AppButton {
                            anchors.right: parent.right
                            anchors.bottom: parent.bottom
                            anchors.margins: 16
                            iconName: "add"
                            text: "Add Listing"
                            onClicked: root.inventory.cards.openEditor("")
                        }
                    }

                    CatalogueEntryTab {
                        heading: "Categories"
                        subheading: "Organize inventory into custom product categories"
                        addText: "Add Category"
                        addColor: AppColor.primary
                        iconName: "category"
                        emptyTitle: "No Categories Added Yet"
                        emptyMessage: "Create categories to group your business items"
                        createText: "Create Category"
                        editTip: "Edit Category"
                        deleteTip: "Delete Category"
                        entries: root.inventory.directory.categories
                        onAdd: root.openCategoryDialog("", "")
                        onEdit: (id, parentId, name) => root.openCategoryDialog(id, name)
                        onRemove: (id, name) => root.openDeleteEntry("category", id, name)
                    }

                    CatalogueEntryTab {
                        heading: "Subcategories"
                        subheading: "Fine-tune catalog organization under parent categories"
                        addText: "Add Subcategory"
                        addColor: AppColor.info
                        iconName: "view_list"
                        emptyTitle: "No Subcategories Added Yet"
                        emptyMessage: "Create subcategories under parent categories"
                        createText: "Create Subcategory"
                        editTip: "Edit Subcategory"
                        deleteTip: "Delete Subcategory"
                        subcategories: true
                        entries: root.inventory.directory.subcategories
                        onAdd: {
                            const choices = root.inventory.directory.categoryChoices
                            root.openSubcategoryDialog("", choices.length > 0 ? choices[0].value : "", "")
                        }
                        onEdit: (id, parentId, name) => root.openSubcategoryDialog(id, parentId, name)
                        onRemove: (id, name) => root.openDeleteEntry("subcategory", id, name)
                    }
                }
            }
    }

    SalesRepCatalogView {
        anchors.fill: parent
        visible: root.inventory !== null && root.inventory.showsSalesRepCatalogue
        inventory: root.inventory
    }

    // ---- dialogs ----

    AppDialog {
        shown: root.deleteListingOpen
        title: "Delete Listing"
        acceptText: "Delete"
        acceptVariant: "destructive"
        onCancelled: root.deleteListingOpen = false
        onAccepted: {
            root.deleteListingOpen = false
            root.inventory.cards.requestDelete(root.deleteListingId)
        }
        Label {
            Layout.fillWidth: true
            text: "Are you sure you want to delete \"" + root.deleteListingName + "\"?"
            wrapMode: Text.Wrap
            color: AppColor.label
        }
    }

    AppDialog {
        shown: root.rejectionOpen
        title: "Listing Rejected"
        iconName: "warning"
        iconColor: AppColor.danger
        showCancel: false
        closeOnOutside: true
        onCancelled: root.rejectionOpen = false
        onAccepted: root.rejectionOpen = false
        Label {
            Layout.fillWidth: true
            text: "Reason: " + root.rejectionReason
                  + "\n\nPlease edit your listing to comply with platform guidelines and resubmit for approval."
            wrapMode: Text.Wrap
            color: AppColor.label
        }
    }

    AppDialog {
        shown: root.categoryDialogOpen
        title: root.categoryId.length > 0 ? "Edit Category" : "Add New Category"
        acceptText: root.categoryId.length > 0 ? "Save" : "Create"
        firstFocus: categoryField.field
        onCancelled: root.categoryDialogOpen = false
        busy: root.inventory ? root.inventory.runningActions.saveCategory === true : false
        onAccepted: root.inventory.directory.submitCategory(root.categoryId, categoryField.text)
        onShownChanged: if (shown) categoryField.text = root.categoryName
        AppTextField {
            id: categoryField
            Layout.fillWidth: true
            label: "Category Name *"
            placeholderText: "e.g. Electronics, Groceries"
        }
    }

    AppDialog {
        shown: root.subcategoryDialogOpen
        title: root.subcategoryId.length > 0 ? "Edit Subcategory" : "Add New Subcategory"
        acceptText: root.subcategoryId.length > 0 ? "Save" : "Create"
        firstFocus: subcategoryField.field
        onCancelled: root.subcategoryDialogOpen = false
        busy: root.inventory ? root.inventory.runningActions.saveSubcategory === true : false
        onAccepted: root.inventory.directory.submitSubcategory(root.subcategoryId, root.subcategoryParent, subcategoryField.text)
        onShownChanged: if (shown) subcategoryField.text = root.subcategoryName
        SearchableDropdownField {
            Layout.fillWidth: true
            label: "Parent Category *"
            hint: "Choose a category"
            items: root.inventory ? root.inventory.directory.categoryChoices : []
            value: root.subcategoryParent
            onChanged: (value) => root.subcategoryParent = value
        }
        AppTextField {
            id: subcategoryField
            Layout.fillWidth: true
            label: "Subcategory Name *"
            placeholderText: "e.g. Smart Phones, Laptops"
        }
    }

    AppDialog {
        shown: root.deleteEntryOpen
        title: root.deleteKind === "category" ? "Delete Category" : "Delete Subcategory"
        acceptText: "Delete"
        acceptVariant: "destructive"
        onCancelled: root.deleteEntryOpen = false
        onAccepted: {
            // The dialog closes before the write.
            root.deleteEntryOpen = false
            if (root.deleteKind === "category")
                root.inventory.directory.confirmDeleteCategory(root.deleteId)
            else
                root.inventory.directory.confirmDeleteSubcategory(root.deleteId)
        }
        Label {
            Layout.fillWidth: true
            text: "Are you sure you want to delete \"" + root.deleteName + "\"?"
            wrapMode: Text.Wrap
            color: AppColor.label
        }
    }
}
