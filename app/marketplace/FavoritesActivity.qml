import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tradvale

// The buyer's saved listings; the heart of each card removes it.
AppPage {
    id: page

    required property FavoritesController controller
    readonly property FavoritesController c: controller

    title: "Saved Favorites"
    objectName: "favorites"
    scrollArea: body
    onBackRequested: Navigator.pop()
    actions: [
        ViewModeToggleWidget { currentMode: page.c.viewMode; onModePicked: mode => page.c.setViewMode(mode) }
    ]

    StateView {
        anchors.fill: parent
        visible: page.c.isLoading
        state: page.c.isLoading ? "loading" : ""
    }
    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        visible: !page.c.isLoading && page.c.favorites.count === 0
        spacing: 12
        AppIcon { Layout.alignment: Qt.AlignHCenter; name: "favorite_border"; size: 64; color: AppColor.danger }
        Label {
            Layout.fillWidth: true
            text: "No Saved Favorites Yet"
            font.bold: true
            font.pixelSize: 18
            horizontalAlignment: Text.AlignHCenter
            color: AppColor.label
        }
        Label {
            Layout.fillWidth: true
            text: "Explore our wide selection of services and products, and save items to your wishlist for easier tracking."
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            color: AppColor.textSecondary
        }
        AppButton {
            objectName: "exploreButton"
            Layout.alignment: Qt.AlignHCenter
            Layout.fillWidth: false
            text: "Explore Marketplace"
            onClicked: page.c.exploreMarketplace()
        }
    }
    Flickable {
        id: body
        anchors.fill: parent
        visible: !page.c.isLoading && page.c.favorites.count > 0
        contentWidth: width
        contentHeight: grid.implicitHeight + 24
        clip: true
        ScrollBar.vertical: ScrollBar {}
        ListingGrid {
            id: grid
            objectName: "favoritesGrid"
            x: 16
            y: 8
            width: body.width - 32
            model: page.c.favorites
            mode: page.c.viewMode
            gridColumns: page.c.columnsForWidth(page.width)
            viewTop: body.contentY - grid.y
            viewHeight: body.height
            onFavoriteTapped: listingId => page.c.tapFavorite(listingId)
        }
    }
}
