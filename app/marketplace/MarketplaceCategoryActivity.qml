pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tradvale

// One global category: search within it, item-type chips, the sort menu, the
// layout toggle, the subcategory strip and the listings.
AppPage {
    id: page

    required property MarketplaceCategoryController controller
    readonly property MarketplaceCategoryController c: controller

    title: page.c.categoryName
    objectName: "categoryScreen"
    scrollArea: body
    onBackRequested: page.c.goBack()
    actions: [
        AppIconButton {
            objectName: "cartButton"
            iconName: "shopping_cart"
            accessibleName: page.c.cartCount > 0 ? "Cart, " + page.c.cartCount + " items" : "Cart"
            onClicked: page.c.openCart()
            Rectangle {
                visible: page.c.cartCount > 0
                anchors.right: parent.right
                anchors.top: parent.top
                width: 18
                height: 18
                radius: 9
                color: AppColor.danger
                Label { anchors.centerIn: parent; text: page.c.cartCount; font.pixelSize: 10; font.bold: true; color: AppColor.onDanger }
            }
        }
    ]

    ColumnLayout {
        anchors.fill: parent
        spacing: 8

        AppTextField {
            id: search
            objectName: "categorySearch"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            leadingIcon: "search"
            placeholderText: "Search in " + page.c.categoryName + "..."
            onAccepted: page.c.setSearchQuery(search.text)
            AppIconButton {
                visible: page.c.searchQuery.length > 0
                iconName: "close"
                accessibleName: "Clear search"
                onClicked: { search.text = ""; page.c.setSearchQuery("") }
            }
        }
        ChipRow {
            objectName: "typeChips"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.preferredHeight: 36
            allName: "All Listings"
            entries: [{ "id": "PRODUCT", "name": "Products" }, { "id": "SERVICE", "name": "Services" }]
            selectedId: page.c.selectedItemType
            onPicked: id => page.c.selectItemType(id)
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            ComboBox {
                id: sortBox
                objectName: "sortBox"
                implicitWidth: 190
                model: page.c.sortChoices
                textRole: "label"
                displayText: page.c.sortLabel
                Accessible.name: "Sort: " + displayText
                onActivated: index => page.c.selectSortBy(sortBox.model[index].key)
            }
            Item { Layout.fillWidth: true }
            ViewModeToggleWidget { currentMode: page.c.viewMode; onModePicked: mode => page.c.setViewMode(mode) }
        }
        Rectangle { Layout.fillWidth: true; height: 1; color: AppColor.divider; visible: page.c.subcategories.length > 0 }
        ChipRow {
            objectName: "subcategoryChips"
            visible: page.c.subcategories.length > 0
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.preferredHeight: 36
            allName: "All Subcategories"
            entries: page.c.subcategories
            selectedId: page.c.selectedSubcategoryId
            onPicked: id => page.c.selectSubcategory(id)
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            StateView {
                anchors.fill: parent
                state: page.c.isLoading ? "loading" : page.c.listings.count === 0 ? "empty" : ""
                iconName: "inventory_2"
                title: "No listings found in " + page.c.categoryName
                message: "Try clearing active filters or search terms."
            }
            Flickable {
                id: body
                anchors.fill: parent
                visible: !page.c.isLoading && page.c.listings.count > 0
                contentWidth: width
                contentHeight: grid.implicitHeight + 24
                clip: true
                ScrollBar.vertical: ScrollBar {}
                ListingGrid {
                    id: grid
                    objectName: "categoryGrid"
                    x: 16
                    y: 8
                    width: body.width - 32
                    model: page.c.listings
                    mode: page.c.viewMode
                    gridColumns: page.c.columnsForWidth(page.width)
                    viewTop: body.contentY - grid.y
                    viewHeight: body.height
                    onFavoriteTapped: listingId => page.c.tapFavorite(listingId)
                }
            }
        }
    }
}
