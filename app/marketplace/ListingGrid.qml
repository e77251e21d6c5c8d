import QtQuick
import QtQuick.Layouts
import Tradvale

// The listings of a feed or a search in the chosen layout: a list, a grid or
// a staggered grid, columns by the window's width. A heart goes to the home's
// controller when one is set, else out through favoriteTapped().
MasonryGrid {
    id: grid

    property MarketplaceHomeController controller
    property string mode: "grid"
    property int gridColumns: 2
    signal favoriteTapped(string listingId)

    Layout.fillWidth: true
    Layout.preferredHeight: grid.implicitHeight
    columns: grid.mode === "list" ? 1 : grid.gridColumns
    spacing: 10
    heightRole: grid.mode === "grid" ? "" : "staggered_height"
    fixedHeight: grid.mode === "list" ? 120 : 135
    extraHeight: grid.mode === "list" ? 4 : 124
    delegate: ListingCardWidget {
        id: cardDelegate
        required property rect place
        required property var record
        // A Repeater's delegate lives in the grid item itself.
        readonly property ListingGrid owner: cardDelegate.parent as ListingGrid
        x: cardDelegate.place.x
        y: cardDelegate.place.y
        width: cardDelegate.place.width
        height: cardDelegate.place.height
        listing: cardDelegate.record
        viewMode: cardDelegate.owner ? cardDelegate.owner.mode : "grid"
        preferStaggeredHeight: cardDelegate.viewMode !== "grid"
        onFavoriteToggled: listingId => {
            if (cardDelegate.owner.controller)
                cardDelegate.owner.controller.tapFavorite(listingId)
            else
                cardDelegate.owner.favoriteTapped(listingId)
        }
        Component.onCompleted: if (cardDelegate.owner) cardDelegate.owner.createdCount += 1
    }
}
