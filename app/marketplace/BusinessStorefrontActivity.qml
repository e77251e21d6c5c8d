pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tradvale

// A store's public page: the banner, the profile, the pinned category chips
// with the layout toggle, and the store's listings.
AppPage {
    id: page

    required property BusinessStorefrontController controller
    readonly property BusinessStorefrontController c: controller
    readonly property var p: page.c.profile
    readonly property real bannerHeight: Math.max(56, 180 - body.contentY)

    showAppBar: false
    objectName: "storefront"
    scrollArea: body
    onBackRequested: page.c.goBack()

    StateView {
        anchors.fill: parent
        state: page.c.state === "loading" ? "loading" : ""
    }
    Label {
        anchors.centerIn: parent
        visible: page.c.state === "failed"
        text: "Failed to load storefront."
        color: AppColor.textSecondary
    }

    Flickable {
        id: body
        visible: page.c.state === "loaded"
        anchors.fill: parent
        anchors.topMargin: 56
        contentWidth: width
        contentHeight: column.implicitHeight + 24
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            width: body.width
            spacing: 12

            Item { Layout.preferredHeight: 124 }

            // -- Store header
            RowLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                spacing: 12
                Rectangle {
                    implicitWidth: 64
                    implicitHeight: 64
                    radius: 32
                    color: AppColor.inputBackground
                    clip: true
                    FittedImage {
                        id: logo
                        anchors.fill: parent
                        imageSource: page.p.logoUrl || ""
                        fillMode: Image.PreserveAspectCrop
                        visible: logo.status === Image.Ready
                    }
                    AppIcon { anchors.centerIn: parent; visible: logo.status !== Image.Ready; name: "storefront"; size: 30; color: AppColor.link }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    RowLayout {
                        Layout.fillWidth: true
                        Label {
                            Layout.fillWidth: true
                            text: page.p.name || ""
                            font.pixelSize: 20
                            font.bold: true
                            elide: Text.ElideRight
                            color: AppColor.label
                            Accessible.role: Accessible.Heading
                        }
                        AppIcon {
                            objectName: "verifiedMark"
                            visible: page.p.isVerified === true
                            name: "verified"
                            size: 18
                            color: AppColor.link
                            Accessible.name: "Verified"
                        }
                        Rectangle {
                            radius: 6
                            color: AppColor.inputBackground
                            implicitWidth: codeLabel.implicitWidth + 12
                            implicitHeight: codeLabel.implicitHeight + 6
                            Label { id: codeLabel; anchors.centerIn: parent; text: page.p.businessCode || ""; font.pixelSize: 11; color: AppColor.textSecondary }
                        }
                    }
                    Label { text: "Subdomain: " + (page.p.subdomain || ""); font.pixelSize: 12; color: AppColor.textSecondary }
                }
            }
            Label {
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                visible: (page.p.description || "").length > 0
                text: page.p.description || ""
                wrapMode: Text.Wrap
                color: AppColor.label
            }
            Rectangle {
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                implicitHeight: info.implicitHeight + 24
                radius: 12
                color: AppColor.surface
                border.color: AppColor.divider
                ColumnLayout {
                    id: info
                    x: 12
                    y: 12
                    width: parent.width - 24
                    spacing: 8
                    RowLayout {
                        Layout.fillWidth: true
                        AppIcon { visible: page.p.showsRating === true; name: "star"; size: 16; color: AppColor.warning }
                        Label {
                            objectName: "storeRating"
                            visible: page.p.showsRating === true
                            text: (page.p.ratingText || "") + (page.p.reviewsText || "")
                            color: AppColor.label
                        }
                        Item { Layout.fillWidth: true }
                        AppIcon { name: "schedule"; size: 16; color: AppColor.textSecondary }
                        Label { text: page.p.hours || ""; color: AppColor.textSecondary; elide: Text.ElideRight }
                    }
                    Rectangle { Layout.fillWidth: true; height: 1; color: AppColor.divider }
                    RowLayout {
                        Layout.fillWidth: true
                        AppIcon { name: "location_on"; size: 16; color: AppColor.textSecondary }
                        Label { Layout.fillWidth: true; text: page.p.address || ""; wrapMode: Text.Wrap; color: AppColor.label }
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        AppIcon { name: "phone"; size: 16; color: AppColor.textSecondary }
                        Label { text: page.p.phone || ""; color: AppColor.label }
                        AppIcon { Layout.leftMargin: 12; name: "email"; size: 16; color: AppColor.textSecondary }
                        Label { Layout.fillWidth: true; text: page.p.email || ""; elide: Text.ElideRight; color: AppColor.label }
                    }
                    Rectangle { Layout.fillWidth: true; height: 1; color: AppColor.divider }
                    Row {
                        Layout.alignment: Qt.AlignHCenter
                        spacing: 12
                        Repeater {
                            model: page.p.socialLinks || []
                            delegate: AppIconButton {
                                required property var modelData
                                objectName: "social_" + modelData.key
                                iconName: modelData.icon
                                iconColor: AppColor.link
                                accessibleName: modelData.key
                                onClicked: page.c.tapSocialLink(modelData.link)
                                background: Rectangle { radius: width / 2; color: AppColor.alpha(AppColor.link, 0.12) }
                            }
                        }
                        Label {
                            visible: (page.p.socialLinks || []).length === 0
                            text: "No social links added yet."
                            font.italic: true
                            color: AppColor.textSecondary
                        }
                    }
                }
            }

            // -- Chips (pinned below)
            Item {
                id: chipSlot
                Layout.fillWidth: true
                Layout.preferredHeight: page.c.chipHeaderHeight
            }

            // -- Listings
            Label {
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 24
                visible: page.c.listings.count === 0 && !page.c.isLoading
                text: "No listings found in this storefront."
                color: AppColor.textSecondary
            }
            AppBusyIndicator {
                Layout.alignment: Qt.AlignHCenter
                visible: page.c.isLoading
                running: visible
            }
            ListingGrid {
                id: grid
                objectName: "storefrontGrid"
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.maximumWidth: body.width - 32
                model: page.c.listings
                mode: page.c.viewMode
                gridColumns: page.c.columnsForWidth(page.width)
                viewTop: body.contentY - grid.y
                viewHeight: body.height
                onFavoriteTapped: listingId => page.c.tapFavorite(listingId)
            }
        }
    }

    // The chip header: in its place in the page, then pinned under the bar.
    Rectangle {
        id: chips
        visible: page.c.state === "loaded"
        x: 0
        y: 56 + Math.max(0, chipSlot.y - body.contentY)
        width: page.width
        height: page.c.chipHeaderHeight
        color: AppColor.background
        z: 2
        ColumnLayout {
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            spacing: 4
            RowLayout {
                Layout.fillWidth: true
                Layout.preferredHeight: 46
                ChipRow {
                    Layout.fillWidth: true
                    allName: "All Items"
                    entries: page.c.categories
                    selectedId: page.c.selectedCategoryId
                    onPicked: id => page.c.selectCategory(id)
                }
                ViewModeToggleWidget { currentMode: page.c.viewMode; onModePicked: mode => page.c.setViewMode(mode) }
            }
            ChipRow {
                Layout.fillWidth: true
                Layout.preferredHeight: 36
                visible: page.c.selectedCategoryId.length > 0 && page.c.subcategories.length > 0
                allName: "All"
                entries: page.c.subcategories
                selectedId: page.c.selectedSubcategoryId
                onPicked: id => page.c.selectSubcategory(id)
            }
            Item { Layout.fillHeight: true }
        }
    }

    // ---- Banner and toolbar

    Rectangle {
        id: banner
        visible: page.c.state === "loaded"
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: page.bannerHeight
        color: AppColor.surface
        clip: true
        z: 3
        FittedImage {
            id: bannerImage
            anchors.fill: parent
            imageSource: page.p.bannerUrl || ""
            fillMode: Image.PreserveAspectCrop
            visible: bannerImage.status === Image.Ready
            Accessible.ignored: true
        }
        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0.4; color: "transparent" }
                GradientStop { position: 1; color: AppColor.alpha(AppColor.scrim, 0.6) }
            }
        }
    }
    RowLayout {
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 8 }
        z: 4
        AppIconButton {
            iconName: "arrow_back"
            accessibleName: "Back"
            background: Rectangle { radius: width / 2; color: AppColor.alpha(AppColor.surface, 0.8) }
            onClicked: page.c.goBack()
        }
        Item { Layout.fillWidth: true }
        AppIconButton {
            objectName: "cartButton"
            visible: page.c.state === "loaded"
            iconName: "shopping_cart"
            accessibleName: page.c.cartCount > 0 ? "Cart, " + page.c.cartCount + " items" : "Cart"
            background: Rectangle { radius: width / 2; color: AppColor.alpha(AppColor.surface, 0.8) }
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
