import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tradvale

// The heading, filter row and stores of a search; the listings follow it in
// the page's own grid.
ColumnLayout {
    id: results

    property MarketplaceHomeController controller
    readonly property MarketplaceHomeController c: controller
    readonly property HomeSearch s: controller ? controller.searchPanel : null
    readonly property string type: s ? s.selectedItemType : ""
    readonly property int storeCount: s ? s.stores.count : 0
    readonly property int listingCount: s ? s.results.rows.count : 0

    spacing: 10

    RowLayout {
        Layout.fillWidth: true
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label { text: "Search & Filter Results"; font.bold: true; font.pixelSize: 17; color: AppColor.label }
            Label { Layout.fillWidth: true; text: results.s ? results.s.heading : ""; elide: Text.ElideRight; font.pixelSize: 12; color: AppColor.textSecondary }
        }
        AppIconButton { iconName: "close"; accessibleName: "Clear search"; onClicked: results.c.search("") }
    }

    Flickable {
        Layout.fillWidth: true
        Layout.preferredHeight: 44
        contentWidth: chipRow.implicitWidth
        clip: true
        RowLayout {
            id: chipRow
            height: parent.height
            spacing: 8
            AppChip {
                id: chip_all
                objectName: "chip_all"
                checkable: true
                checked: results.type === ""
                text: "All Listings"
                Accessible.name: chip_all.text
                onClicked: {
                    chip_all.checked = Qt.binding(() => results.type === "")
                    results.s.selectItemType("")
                }
            }
            AppChip {
                id: chip_store
                objectName: "chip_store"
                checkable: true
                checked: results.type === "STORE"
                text: "Stores (" + results.storeCount + ")"
                Accessible.name: chip_store.text
                onClicked: {
                    chip_store.checked = Qt.binding(() => results.type === "STORE")
                    results.s.selectItemType("STORE")
                }
            }
            AppChip {
                id: chip_product
                objectName: "chip_product"
                checkable: true
                checked: results.type === "PRODUCT"
                text: "Products"
                Accessible.name: chip_product.text
                onClicked: {
                    chip_product.checked = Qt.binding(() => results.type === "PRODUCT")
                    results.s.selectItemType("PRODUCT")
                }
            }
            AppChip {
                id: chip_service
                objectName: "chip_service"
                checkable: true
                checked: results.type === "SERVICE"
                text: "Services"
                Accessible.name: chip_service.text
                onClicked: {
                    chip_service.checked = Qt.binding(() => results.type === "SERVICE")
                    results.s.selectItemType("SERVICE")
                }
            }
            ComboBox {
                id: sortBox
                implicitWidth: 190
                model: results.s ? results.s.sortChoices() : []
                textRole: "label"
                displayText: results.s ? results.s.sortLabel : ""
                Accessible.name: "Sort: " + displayText
                onActivated: index => results.s.selectSort(sortBox.model[index].key)
            }
            ViewModeToggleWidget { currentMode: results.c ? results.c.viewMode : "grid"; onModePicked: mode => results.c.setViewMode(mode) }
        }
    }

    // Stores as cards when only stores are asked for.
    Label {
        visible: results.type === "STORE" && results.storeCount > 0
        text: "Matching Stores (" + results.storeCount + ")"
        font.bold: true
        color: AppColor.label
    }
    Repeater {
        model: results.s && results.type === "STORE" ? results.s.stores : null
        delegate: SectionCard {
            id: storeCard
            required property var record
            readonly property SearchResultsView owner: storeCard.parent as SearchResultsView
            RowLayout {
                Layout.fillWidth: true
                StoreAvatar { store: storeCard.record }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 6
                        Label { Layout.fillWidth: true; text: storeCard.record.name || "Store"; font.bold: true; elide: Text.ElideRight; color: AppColor.label }
                        // The store's business code, when it has one.
                        Label {
                            visible: text.length > 0
                            text: storeCard.record.business_code || ""
                            font.pixelSize: 11
                            font.bold: true
                            leftPadding: 6
                            rightPadding: 6
                            topPadding: 2
                            bottomPadding: 2
                            color: AppColor.link
                            background: Rectangle { radius: 6; color: "transparent"; border.width: 1; border.color: AppColor.link }
                            Accessible.name: "Business code " + text
                        }
                    }
                    Label { visible: (storeCard.record.subdomain || "").length > 0; text: "@" + (storeCard.record.subdomain || ""); font.pixelSize: 12; color: AppColor.textSecondary }
                    Label { Layout.fillWidth: true; visible: (storeCard.record.description || "").length > 0; text: storeCard.record.description || ""; wrapMode: Text.Wrap; maximumLineCount: 2; elide: Text.ElideRight; font.pixelSize: 12; color: AppColor.textSecondary }
                }
                AppIconButton { iconName: "arrow_forward"; accessibleName: "Open " + (storeCard.record.name || "Store"); onClicked: storeCard.owner.controller.openStore(storeCard.record) }
            }
            // The whole card opens the store, not only its arrow.
            TapHandler { onTapped: storeCard.owner.controller.openStore(storeCard.record) }
        }
    }

    // A strip of stores above the listings of every kind.
    Rectangle {
        visible: results.type === "" && results.storeCount > 0
        Layout.fillWidth: true
        implicitHeight: stripColumn.implicitHeight + 20
        radius: 12
        color: AppColor.alpha(AppColor.primary, 0.08)
        ColumnLayout {
            id: stripColumn
            anchors.fill: parent
            anchors.margins: 10
            RowLayout {
                Layout.fillWidth: true
                AppIcon { name: "storefront"; color: AppColor.link }
                Label { Layout.fillWidth: true; text: "MATCHING STORES (" + results.storeCount + ")"; font.bold: true; font.pixelSize: 12; color: AppColor.label }
                AppButton { variant: "text"; text: "View All Stores →"; onClicked: results.s.selectItemType("STORE") }
            }
            ListView {
                Layout.fillWidth: true
                Layout.preferredHeight: 48
                orientation: ListView.Horizontal
                spacing: 10
                clip: true
                model: results.s ? results.s.stores : null
                delegate: AbstractButton {
                    id: chip
                    required property var record
                    width: 200
                    height: 48
                    Accessible.role: Accessible.Button
                    Accessible.name: chip.record.name || "Store"
                    onClicked: (chip.ListView.view.parent.parent.parent as SearchResultsView).controller.openStore(chip.record)
                    contentItem: RowLayout {
                        StoreAvatar { store: chip.record; size: 32 }
                        ColumnLayout {
                            spacing: 0
                            Label { text: chip.record.name || "Store"; font.pixelSize: 13; color: AppColor.label }
                            Label { visible: (chip.record.subdomain || "").length > 0; text: "@" + (chip.record.subdomain || ""); font.pixelSize: 11; color: AppColor.textSecondary }
                        }
                    }
                }
            }
        }
    }

    ColumnLayout {
        visible: results.s !== null && results.s.results.isLoading
        Layout.alignment: Qt.AlignHCenter
        AppBusyIndicator { running: parent.visible; Layout.alignment: Qt.AlignHCenter }
        Label { text: "Searching marketplace..."; color: AppColor.textSecondary }
    }
    StateView {
        visible: results.s !== null && !results.s.results.isLoading && results.type === "STORE" && results.storeCount === 0
        Layout.fillWidth: true
        Layout.preferredHeight: 200
        state: "empty"
        iconName: "store"
        title: "No stores found"
        message: "No stores matching \"" + (results.s ? results.s.query : "") + "\" were found."
    }
    StateView {
        visible: results.s !== null && !results.s.results.isLoading && results.type !== "STORE" && results.storeCount === 0 && results.listingCount === 0
        Layout.fillWidth: true
        Layout.preferredHeight: 200
        state: "empty"
        iconName: "search_off"
        title: "No listings found"
        message: "Try adjusting your search terms or filter constraints for \"" + (results.s ? results.s.query : "") + "\"."
    }
}
