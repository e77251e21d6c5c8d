pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tradvale

// One listing: a header of its pictures that collapses from 350 to 56 as the
// page scrolls, its facts and price, the seller, the packages, the
// description and the action bar. Everything shown comes from the controller.
AppPage {
    id: page

    required property MarketplaceListingDetailController controller
    readonly property MarketplaceListingDetailController c: controller
    readonly property var v: page.c.view
    readonly property real headerHeight: Math.max(56, 350 - body.contentY)

    showAppBar: false
    objectName: "listingDetail"
    scrollArea: body
    onBackRequested: page.c.goBack()

    // ---- States without a page

    Label {
        anchors.centerIn: parent
        visible: page.c.state === "missing"
        text: "Listing ID is missing"
        color: AppColor.textSecondary
    }
    StateView {
        anchors.fill: parent
        state: page.c.state === "loading" ? "loading" : ""
    }
    ColumnLayout {
        anchors.centerIn: parent
        visible: page.c.state === "failed"
        spacing: 8
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: "Failed to load listing details."
            color: AppColor.textSecondary
        }
        AppButton {
            Layout.alignment: Qt.AlignHCenter
            Layout.fillWidth: false
            variant: "text"
            text: "Go Back"
            onClicked: page.c.goBack()
        }
    }
    AppIconButton {
        visible: page.c.state !== "loaded"
        x: 8
        y: 8
        iconName: "arrow_back"
        accessibleName: "Back"
        onClicked: page.c.goBack()
    }

    // ---- The loaded page

    Flickable {
        id: body
        visible: page.c.state === "loaded"
        anchors.fill: parent
        anchors.bottomMargin: actionBar.height
        contentWidth: width
        contentHeight: content.y + content.height + 100
        clip: true
        ScrollBar.vertical: ScrollBar {}

        Rectangle {
            id: content
            x: 0
            y: 330
            width: body.width
            height: column.implicitHeight + 48
            radius: 20
            color: AppColor.background

            ColumnLayout {
                id: column
                x: 20
                y: 24
                width: Math.min(parent.width - 40, 900)
                spacing: 14

                RowLayout {
                    Layout.fillWidth: true
                    Rectangle {
                        radius: 8
                        color: AppColor.alpha(page.v.itemType === "SERVICE" ? AppColor.warning : AppColor.link, 0.15)
                        implicitWidth: typeLabel.implicitWidth + 16
                        implicitHeight: typeLabel.implicitHeight + 8
                        Label {
                            id: typeLabel
                            anchors.centerIn: parent
                            text: page.v.itemType || ""
                            font.bold: true
                            font.pixelSize: 12
                            color: page.v.itemType === "SERVICE" ? AppColor.warning : AppColor.link
                        }
                    }
                    Item { Layout.fillWidth: true }
                    AppIcon {
                        name: page.v.isAvailable ? "check_circle" : "cancel"
                        size: 16
                        color: page.v.isAvailable ? AppColor.success : AppColor.danger
                    }
                    Label {
                        text: page.v.isAvailable ? "Available" : "Unavailable"
                        font.bold: true
                        color: page.v.isAvailable ? AppColor.success : AppColor.danger
                    }
                }
                Label {
                    Layout.fillWidth: true
                    text: page.v.name || ""
                    font.pixelSize: 24
                    font.weight: Font.Black
                    wrapMode: Text.Wrap
                    color: AppColor.label
                    Accessible.role: Accessible.Heading
                }
                AbstractButton {
                    objectName: "ratingRow"
                    Layout.fillWidth: true
                    implicitHeight: ratingRow.implicitHeight
                    Accessible.role: Accessible.Button
                    Accessible.name: "Reviews " + (page.v.reviewsText || "")
                    onClicked: reviewsSheet.shown = true
                    RowLayout {
                        id: ratingRow
                        anchors.fill: parent
                        spacing: 6
                        AppIcon { name: "star"; size: 18; color: AppColor.warning }
                        Label { text: page.v.ratingText || ""; font.bold: true; color: AppColor.label }
                        Label { text: page.v.reviewsText || ""; font.underline: true; color: AppColor.link }
                        Label { text: "•"; color: AppColor.textSecondary }
                        AppIcon { name: "shopping_bag"; size: 16; color: AppColor.textSecondary }
                        Label { text: page.v.soldText || ""; color: AppColor.textSecondary }
                        Item { Layout.fillWidth: true }
                    }
                }
                Label {
                    objectName: "priceLabel"
                    text: page.c.priceText
                    font.pixelSize: 26
                    font.bold: true
                    color: AppColor.link
                }
                Rectangle {
                    Layout.fillWidth: true
                    visible: (page.v.brand || "").length > 0 || (page.v.model || "").length > 0
                    implicitHeight: brandRow.implicitHeight + 24
                    radius: 12
                    color: AppColor.surface
                    border.color: AppColor.divider
                    RowLayout {
                        id: brandRow
                        anchors.fill: parent
                        anchors.margins: 12
                        spacing: 16
                        ColumnLayout {
                            visible: (page.v.brand || "").length > 0
                            Label { text: "Brand"; font.pixelSize: 12; color: AppColor.textSecondary }
                            Label { text: page.v.brand || ""; font.bold: true; color: AppColor.label }
                        }
                        Rectangle {
                            visible: (page.v.brand || "").length > 0 && (page.v.model || "").length > 0
                            width: 1
                            Layout.fillHeight: true
                            color: AppColor.divider
                        }
                        ColumnLayout {
                            visible: (page.v.model || "").length > 0
                            Label { text: "Model"; font.pixelSize: 12; color: AppColor.textSecondary }
                            Label { text: page.v.model || ""; font.bold: true; color: AppColor.label }
                        }
                        Item { Layout.fillWidth: true }
                    }
                }

                Label { text: "Sold by"; font.bold: true; font.pixelSize: 17; color: AppColor.label }
                Rectangle {
                    Layout.fillWidth: true
                    implicitHeight: sellerRow.implicitHeight + 24
                    radius: 12
                    color: AppColor.surface
                    border.color: AppColor.divider
                    RowLayout {
                        id: sellerRow
                        anchors.fill: parent
                        anchors.margins: 12
                        spacing: 12
                        Rectangle {
                            implicitWidth: 44
                            implicitHeight: 44
                            radius: 22
                            color: AppColor.alpha(AppColor.link, 0.12)
                            AppIcon { anchors.centerIn: parent; name: "storefront"; size: 22; color: AppColor.link }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Label { Layout.fillWidth: true; text: page.v.sellerName || ""; font.bold: true; elide: Text.ElideRight; color: AppColor.label }
                            Label { Layout.fillWidth: true; text: page.v.sellerLine || ""; font.pixelSize: 12; elide: Text.ElideRight; color: AppColor.textSecondary }
                        }
                        ColumnLayout {
                            Layout.maximumWidth: 180
                            spacing: 4
                            AppButton {
                                objectName: "visitStoreButton"
                                Layout.fillWidth: true
                                variant: "outlined"
                                text: "Visit Store"
                                onClicked: page.c.visitStore()
                            }
                            AppButton {
                                objectName: "messageButton"
                                Layout.fillWidth: true
                                variant: "outlined"
                                iconName: "chat_bubble_outline"
                                text: "Message"
                                onClicked: page.c.message()
                            }
                        }
                    }
                }

                Label {
                    visible: page.c.showsPackages
                    text: "Available Packages"
                    font.bold: true
                    font.pixelSize: 17
                    color: AppColor.label
                }
                Repeater {
                    model: page.c.showsPackages ? page.c.packages : []
                    delegate: AbstractButton {
                        id: packageCard
                        required property var modelData
                        required property int index
                        readonly property bool selected: packageCard.modelData.name === page.c.selectedPackageName
                        Layout.fillWidth: true
                        implicitHeight: packageRow.implicitHeight + 24
                        Accessible.role: Accessible.Button
                        Accessible.name: packageCard.modelData.name
                        Accessible.checked: packageCard.selected
                        onClicked: page.c.selectPackageAt(packageCard.index)
                        background: Rectangle {
                            radius: 12
                            color: packageCard.selected ? AppColor.alpha(AppColor.link, 0.08) : AppColor.surface
                            border.width: packageCard.selected ? 2 : 1
                            border.color: packageCard.selected ? AppColor.link : AppColor.divider
                        }
                        RowLayout {
                            id: packageRow
                            anchors.fill: parent
                            anchors.margins: 12
                            ColumnLayout {
                                Layout.fillWidth: true
                                Label { Layout.fillWidth: true; text: packageCard.modelData.name; font.bold: true; color: AppColor.label }
                                Label {
                                    Layout.fillWidth: true
                                    visible: packageCard.modelData.description.length > 0
                                    text: packageCard.modelData.description
                                    wrapMode: Text.Wrap
                                    font.pixelSize: 12
                                    color: AppColor.textSecondary
                                }
                            }
                            Label { text: packageCard.modelData.priceText; font.bold: true; color: AppColor.link }
                            AppIcon {
                                name: packageCard.selected ? "radio_button_checked" : "radio_button_unchecked"
                                size: 20
                                color: packageCard.selected ? AppColor.link : AppColor.textSecondary
                            }
                        }
                    }
                }

                Label { text: "Product Description"; font.bold: true; font.pixelSize: 17; color: AppColor.label }
                Rectangle {
                    Layout.fillWidth: true
                    implicitHeight: descriptionText.implicitHeight + 24
                    radius: 12
                    color: AppColor.surface
                    border.color: AppColor.divider
                    Label {
                        id: descriptionText
                        x: 12
                        y: 12
                        width: parent.width - 24
                        text: page.v.description || ""
                        wrapMode: Text.Wrap
                        color: AppColor.label
                    }
                }
                Label {
                    Layout.fillWidth: true
                    visible: (page.v.listedOn || "").length > 0
                    text: page.v.listedOn || ""
                    horizontalAlignment: Text.AlignHCenter
                    color: AppColor.textSecondary
                }
            }
        }
    }

    // ---- The collapsing header with the gallery

    Rectangle {
        id: header
        visible: page.c.state === "loaded"
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: page.headerHeight
        color: AppColor.primary
        clip: true

        ListingGallery {
            anchors.fill: parent
            opacity: Math.min(1, (page.headerHeight - 56) / 120)
            urls: page.c.galleryUrls
            onOpened: index => page.c.openViewer(index)
        }
        RowLayout {
            anchors { left: parent.left; right: parent.right; top: parent.top; margins: 8 }
            HeaderButton {
                iconName: "arrow_back"
                accessibleName: "Back"
                onClicked: page.c.goBack()
            }
            Item { Layout.fillWidth: true }
            HeaderButton {
                objectName: "favoriteButton"
                iconName: page.v.isFavorite ? "favorite" : "favorite_border"
                iconColor: page.v.isFavorite ? AppColor.danger : AppColor.onAccent
                accessibleName: page.v.isFavorite ? "Remove from favorites" : "Add to favorites"
                onClicked: page.c.tapFavorite()
            }
            HeaderButton {
                objectName: "shareButton"
                iconName: "share"
                accessibleName: "Share"
                onClicked: page.c.share()
            }
            HeaderButton {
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
        }
    }

    // ---- The action bar

    Rectangle {
        id: actionBar
        visible: page.c.state === "loaded"
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: visible ? 72 : 0
        color: AppColor.surface
        Rectangle { anchors { left: parent.left; right: parent.right; top: parent.top } height: 1; color: AppColor.divider }
        RowLayout {
            anchors.fill: parent
            anchors.margins: 12
            spacing: 12
            Repeater {
                model: page.c.actions
                delegate: AppButton {
                    required property var modelData
                    objectName: "action_" + modelData.key
                    Layout.fillWidth: true
                    variant: modelData.filled ? "filled" : "outlined"
                    text: modelData.text
                    onClicked: page.c.runAction(modelData.key)
                }
            }
        }
    }

    // ---- Sheets

    AppSheet {
        id: reviewsSheet
        title: "Reviews"
        cancelText: "Close"
        onCancelled: reviewsSheet.shown = false
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 10
            ColumnLayout {
                visible: page.c.reviews.length === 0
                Layout.alignment: Qt.AlignHCenter
                AppIcon { Layout.alignment: Qt.AlignHCenter; name: "rate_review"; size: 48; color: AppColor.textSecondary }
                Label { Layout.alignment: Qt.AlignHCenter; text: "No reviews yet"; color: AppColor.textSecondary }
            }
            Repeater {
                model: page.c.reviews
                delegate: ColumnLayout {
                    id: review
                    required property var modelData
                    Layout.fillWidth: true
                    spacing: 4
                    RowLayout {
                        Layout.fillWidth: true
                        Label { Layout.fillWidth: true; text: review.modelData.userName; font.bold: true; color: AppColor.label }
                        Label { text: review.modelData.dateText; font.pixelSize: 12; color: AppColor.textSecondary }
                    }
                    Row {
                        Accessible.name: review.modelData.filledStars + " of 5 stars"
                        Repeater {
                            model: 5
                            delegate: AppIcon {
                                required property int index
                                name: index < review.modelData.filledStars ? "star" : "star_border"
                                size: 16
                                color: AppColor.warning
                            }
                        }
                    }
                    Label {
                        Layout.fillWidth: true
                        visible: review.modelData.comment.length > 0
                        text: review.modelData.comment
                        wrapMode: Text.Wrap
                        color: AppColor.label
                    }
                    Rectangle { Layout.fillWidth: true; height: 1; color: AppColor.divider }
                }
            }
        }
    }

    AppSheet {
        title: "Select a Package"
        cancelText: "Close"
        shown: page.c.packageSheetOpen
        onCancelled: page.c.closePackageSheet()
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 8
            Repeater {
                model: page.c.packages
                delegate: AbstractButton {
                    id: sheetCard
                    required property var modelData
                    required property int index
                    Layout.fillWidth: true
                    implicitHeight: sheetRow.implicitHeight + 24
                    Accessible.role: Accessible.Button
                    Accessible.name: sheetCard.modelData.name
                    onClicked: page.c.bookPackageAt(sheetCard.index)
                    background: Rectangle { radius: 12; color: AppColor.surface; border.color: AppColor.divider }
                    RowLayout {
                        id: sheetRow
                        anchors.fill: parent
                        anchors.margins: 12
                        ColumnLayout {
                            Layout.fillWidth: true
                            Label { text: sheetCard.modelData.name; font.bold: true; color: AppColor.label }
                            Label {
                                Layout.fillWidth: true
                                visible: sheetCard.modelData.description.length > 0
                                text: sheetCard.modelData.description
                                wrapMode: Text.Wrap
                                font.pixelSize: 12
                                color: AppColor.textSecondary
                            }
                        }
                        Label { text: sheetCard.modelData.priceText; font.bold: true; color: AppColor.link }
                    }
                }
            }
        }
    }

    AppSheet {
        id: quoteSheet
        title: "Request a Custom Quote"
        cancelText: "Close"
        shown: page.c.quoteSheetOpen
        firstFocus: quoteField
        onCancelled: page.c.closeQuoteSheet()
        onShownChanged: if (quoteSheet.shown) quoteField.text = ""
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 12
            Label {
                Layout.fillWidth: true
                text: "Describe the service, its particulars, or custom requirements you want the merchant to fulfill for you."
                wrapMode: Text.Wrap
                color: AppColor.textSecondary
            }
            TextArea {
                id: quoteField
                objectName: "quoteField"
                Layout.fillWidth: true
                Layout.preferredHeight: 110
                placeholderText: "Enter complete service requirements..."
                placeholderTextColor: AppColor.textSecondary
                wrapMode: TextEdit.Wrap
                color: AppColor.label
                Accessible.name: "Service requirements"
            }
            AppButton {
                objectName: "submitQuoteButton"
                Layout.fillWidth: true
                text: "Submit Quote Request"
                busy: page.c.quoteBusy
                enabled: !page.c.quoteBusy
                onClicked: page.c.sendQuote(quoteField.text)
            }
        }
    }

    component HeaderButton: AppIconButton {
        iconColor: AppColor.onAccent
        background: Rectangle { radius: width / 2; color: AppColor.alpha(AppColor.scrim, 0.6) }
    }
}
