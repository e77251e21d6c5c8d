import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tradvale

// One listing in a grid (vertical card) or a list (row card). Draws what
// ListingCard derives from the record; the heart reports to the owner, a tap
// elsewhere opens the listing.
Rectangle {
    id: card

    property var listing: ({})
    property string viewMode: "grid"
    property bool preferStaggeredHeight: false
    signal favoriteToggled(string listingId)

    readonly property var d: ListingCard.derive(card.listing, card.viewMode, card.preferStaggeredHeight)
    readonly property bool isRow: card.viewMode === "list"

    radius: 12
    color: AppColor.surface
    border.width: 1
    border.color: AppColor.divider
    clip: true
    Accessible.role: Accessible.Button
    Accessible.name: card.d.name
    activeFocusOnTab: true
    Keys.onReturnPressed: ListingCard.openListing(card.listing)
    Keys.onEnterPressed: ListingCard.openListing(card.listing)
    Keys.onSpacePressed: ListingCard.openListing(card.listing)
    Accessible.onPressAction: ListingCard.openListing(card.listing)

    TapHandler { onTapped: ListingCard.openListing(card.listing) }

    ColumnLayout {
        visible: !card.isRow
        anchors.fill: parent
        spacing: 4
        ListingPicture {
            Layout.fillWidth: true
            Layout.preferredHeight: card.d.imageHeight
            d: card.d
        }
        Label {
            Layout.fillWidth: true; Layout.leftMargin: 8; Layout.rightMargin: 8
            text: card.d.name
            font.bold: true
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            color: AppColor.label
        }
        Label {
            Layout.fillWidth: true; Layout.leftMargin: 8; Layout.rightMargin: 8
            text: card.d.storeName + (card.d.place.length > 0 ? " • " + card.d.place : "")
            elide: Text.ElideRight
            font.pixelSize: 12
            color: AppColor.textSecondary
        }
        RowLayout {
            Layout.fillWidth: true; Layout.leftMargin: 8; Layout.rightMargin: 4
            Label {
                Layout.fillWidth: true
                opacity: card.d.reviewCount >= 1 ? 1 : 0
                text: "★ " + card.d.ratingText + " (" + card.d.reviewCount + ")"
                font.pixelSize: 12
                color: AppColor.textSecondary
            }
            FavoriteButton { favorite: card.d.isFavorite; onClicked: card.favoriteToggled(card.d.cardId) }
            AppIconButton {
                objectName: "addToCartButton"
                implicitWidth: 32
                implicitHeight: 32
                iconSize: 18
                iconName: "add_shopping_cart"
                iconColor: AppColor.link
                accessibleName: "Add to cart"
                onClicked: ListingCard.addToCart(card.listing)
            }
        }
        Label {
            Layout.fillWidth: true; Layout.leftMargin: 8; Layout.rightMargin: 8; Layout.bottomMargin: 8
            text: card.d.priceText
            font.bold: true
            elide: Text.ElideRight
            color: AppColor.link
        }
        Item { Layout.fillHeight: true }
    }

    RowLayout {
        visible: card.isRow
        anchors.fill: parent
        spacing: 10
        ListingPicture {
            Layout.preferredWidth: 115
            Layout.preferredHeight: 120
            d: card.d
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.rightMargin: 8
            spacing: 2
            Label { Layout.fillWidth: true; text: card.d.name; font.bold: true; wrapMode: Text.Wrap; maximumLineCount: 2; elide: Text.ElideRight; color: AppColor.label }
            Label { Layout.fillWidth: true; text: card.d.storeName + (card.d.place.length > 0 ? " • " + card.d.place : ""); elide: Text.ElideRight; font.pixelSize: 12; color: AppColor.textSecondary }
            Label { Layout.fillWidth: true; visible: card.d.description.length > 0; text: card.d.description; elide: Text.ElideRight; maximumLineCount: 1; font.pixelSize: 12; color: AppColor.textSecondary }
            RowLayout {
                Layout.fillWidth: true
                Label { Layout.fillWidth: true; text: card.d.priceText; font.bold: true; elide: Text.ElideRight; color: AppColor.link }
                Label { visible: card.d.reviewCount > 0; text: "★ " + card.d.ratingText; font.pixelSize: 12; color: AppColor.textSecondary }
                FavoriteButton { favorite: card.d.isFavorite; onClicked: card.favoriteToggled(card.d.cardId) }
                AppButton {
                    variant: "text"
                    iconName: "add_shopping_cart"
                    text: "Add"
                    onClicked: ListingCard.addToCart(card.listing)
                }
            }
        }
    }
}
