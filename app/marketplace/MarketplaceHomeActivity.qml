import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tradvale

// The buyer's home: app bar, the drawer (narrow) or sidebar (wide), and the
// tabs. The Home tab scrolls one area holding the carousel, the categories
// and the feed, or the search results while a search text is entered.
AppPage {
    id: page

    required property MarketplaceHomeController controller
    readonly property MarketplaceHomeController c: controller
    readonly property bool narrow: page.width < 600
    readonly property int columns: page.controller.columnsForWidth(page.width)
    property bool sidebarExpanded: false

    showAppBar: false
    objectName: "marketplaceHome"

    // "Your Business" of the switcher: back to the account menu once the
    // switcher has closed.
    function reopenAccountMenu() { reopenTimer.restart() }

    // Both search fields show the controller's query: the results' clear
    // button empties them too, and a resize keeps what was typed.
    Connections {
        target: page.c.searchPanel
        function onQueryChanged() {
            if (wideSearch.text !== page.c.searchPanel.query)
                wideSearch.text = page.c.searchPanel.query
            if (narrowSearch.text !== page.c.searchPanel.query)
                narrowSearch.text = page.c.searchPanel.query
        }
    }

    // ---- App bar

    Rectangle {
        id: appBar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: page.narrow ? 50 : 70
        color: AppColor.background
        z: 2

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 4
            anchors.rightMargin: 8
            spacing: 6
            AppIconButton {
                objectName: "menuButton"
                iconName: "menu"
                accessibleName: "Menu"
                onClicked: page.narrow ? drawer.open() : (page.sidebarExpanded = !page.sidebarExpanded)
            }
            Label {
                Layout.maximumWidth: page.narrow ? 160 : 220
                fontSizeMode: Text.HorizontalFit
                font.pixelSize: 22
                font.weight: Font.Black
                textFormat: Text.StyledText
                text: page.c.currentTabIndex === 1 ? "Inbox" : page.c.currentTabIndex === 2 ? "My orders"
                    : page.c.currentTabIndex === 3 ? "Wallets"
                    : "<font color='" + AppColor.label + "'>Trad</font><font color='" + AppColor.link + "'>vale</font>"
                Accessible.role: Accessible.Heading
                Accessible.name: page.c.currentTabIndex === 0 ? "Tradvale" : text
            }
            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true
                RowLayout {
                    visible: !page.narrow
                    anchors.centerIn: parent
                    width: Math.min(parent.width, 600)
                    AppTextField {
                        id: wideSearch
                        objectName: "wideSearchField"
                        Layout.fillWidth: true
                        placeholderText: "What are you looking for?"
                        leadingIcon: "search"
                        onTextEdited: page.c.search(wideSearch.text)
                    }
                    LocationFilterButton { filter: page.c.location; Layout.maximumWidth: 220; onClicked: locationSheet.shown = true }
                }
            }
            AppIconButton {
                visible: page.narrow
                iconName: "add_business"
                accessibleName: "Create store"
                onClicked: page.c.createStore()
            }
            AppButton {
                visible: !page.narrow
                variant: "text"
                iconName: "add_business"
                text: "Create store"
                onClicked: page.c.createStore()
            }
            AppIconButton {
                objectName: "cartButton"
                iconName: "shopping_cart"
                accessibleName: page.c.cartCount > 0 ? "Cart, " + page.c.cartCount + " items" : "Cart"
                onClicked: page.c.openCart()
                Rectangle {
                    visible: page.c.cartCount > 0
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.margins: 2
                    width: 18
                    height: 18
                    radius: 9
                    color: AppColor.danger
                    Label { anchors.centerIn: parent; text: page.c.cartCount; font.pixelSize: 10; font.bold: true; color: AppColor.onDanger }
                }
            }
            AppButton {
                objectName: "signInButton"
                visible: !page.c.isLoggedIn
                variant: "outlined"
                Layout.fillWidth: false
                text: "Sign In"
                onClicked: page.c.openSignIn()
            }
            AbstractButton {
                id: avatarButton
                objectName: "accountMenuButton"
                visible: page.c.isLoggedIn
                implicitWidth: 40
                implicitHeight: 40
                Accessible.role: Accessible.Button
                Accessible.name: "Account menu"
                activeFocusOnTab: true
                // The user's own picture, else the one generated for the name.
                contentItem: AccountAvatar {
                    objectName: "accountButtonAvatar"
                    size: 40
                    source: page.c.avatarPictureUrl
                    initials: page.c.avatarInitials
                }
                onClicked: accountMenu.open()
                Menu {
                    id: accountMenu
                    background: Rectangle { implicitWidth: 240; radius: 8; color: AppColor.surface; border.width: 1; border.color: AppColor.divider }
                    y: avatarButton.height
                    MenuItem {
                        id: accountHeader
                        enabled: false
                        text: page.c.displayName + (page.c.userEmail.length > 0 ? "\n" + page.c.userEmail : "")
                        // A header, not a choice.
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text.length > 0 ? text : "Account"
                        contentItem: Row {
                            spacing: 10
                            AccountAvatar {
                                anchors.verticalCenter: parent.verticalCenter
                                size: 32
                                source: page.c.avatarPictureUrl
                                initials: page.c.avatarInitials
                            }
                            Label {
                                anchors.verticalCenter: parent.verticalCenter
                                text: accountHeader.text
                                color: AppColor.label
                            }
                        }
                    }
                    MenuSeparator {}
                    MenuItem { Accessible.role: Accessible.MenuItem; Accessible.name: text; text: "Switch Business  ›"; onTriggered: switchTimer.restart() }
                    MenuItem { Accessible.role: Accessible.MenuItem; Accessible.name: text; text: page.c.appearanceText; onTriggered: page.c.toggleAppearance() }
                    MenuItem { Accessible.role: Accessible.MenuItem; Accessible.name: text; text: page.c.location.menuText; onTriggered: locationSheet.shown = true }
                    MenuSeparator {}
                    MenuItem { Accessible.role: Accessible.MenuItem; Accessible.name: text; text: "Profile"; onTriggered: page.c.openProfile() }
                    MenuItem { Accessible.role: Accessible.MenuItem; Accessible.name: text; text: "Settings"; onTriggered: page.c.openSettings() }
                    MenuItem { Accessible.role: Accessible.MenuItem; Accessible.name: text; text: "Logout"; onTriggered: page.c.logout() }
                }
                // The switcher opens once the account menu has closed, at the avatar.
                Timer { id: switchTimer; interval: 100; onTriggered: switcher.open() }
                Menu {
                    id: switcher
                    background: Rectangle { implicitWidth: 240; radius: 8; color: AppColor.surface; border.width: 1; border.color: AppColor.divider }
                    y: 45
                    Repeater {
                        model: page.c.switcherEntries
                        // Wired here, outside the delegate, where the page is in scope.
                        onItemAdded: (index, item) => (item as MenuItem).triggered.connect(() => {
                            const entry = page.c.switcherEntries[index]
                            if (entry.kind === "back")
                                page.reopenAccountMenu()
                            else
                                page.c.chooseSwitcherEntry(entry.value)
                        })
                        delegate: MenuItem {
                            id: switcherItem
                            required property var modelData
                            readonly property string kind: switcherItem.modelData.kind
                            readonly property bool divider: switcherItem.kind === "divider"
                            enabled: !switcherItem.divider && switcherItem.kind !== "empty"
                            text: switcherItem.modelData.text
                            height: switcherItem.divider ? 9 : implicitHeight
                            Accessible.role: switcherItem.divider ? Accessible.Separator : Accessible.MenuItem
                            Accessible.name: switcherItem.text
                            Accessible.description: switcherItem.kind === "business"
                                                    ? [switcherItem.modelData.role, switcherItem.modelData.statusText]
                                                          .filter(part => part.length > 0).join(", ")
                                                    : ""
                            background: Rectangle {
                                visible: !switcherItem.divider
                                color: switcherItem.highlighted ? AppColor.inputBackground : "transparent"
                            }
                            contentItem: RowLayout {
                                spacing: 12
                                Rectangle {
                                    visible: switcherItem.divider
                                    Layout.fillWidth: true
                                    implicitHeight: 1
                                    color: AppColor.divider
                                }
                                AppIcon {
                                    visible: !switcherItem.divider && switcherItem.kind !== "empty"
                                    name: switcherItem.kind === "back" ? "arrow_back"
                                        : switcherItem.kind === "create" ? "add"
                                        : switcherItem.kind === "logout" ? "logout" : "storefront"
                                    color: switcherItem.kind === "logout" ? AppColor.danger : AppColor.label
                                }
                                ColumnLayout {
                                    visible: !switcherItem.divider
                                    Layout.fillWidth: true
                                    spacing: 2
                                    Label {
                                        Layout.fillWidth: true
                                        text: switcherItem.text
                                        elide: Text.ElideRight
                                        font.bold: switcherItem.kind === "back"
                                        font.pixelSize: switcherItem.kind === "empty" ? 12 : 14
                                        color: switcherItem.kind === "logout" ? AppColor.danger
                                             : switcherItem.kind === "empty" ? AppColor.textSecondary : AppColor.label
                                    }
                                    RowLayout {
                                        visible: switcherItem.kind === "business"
                                        spacing: 6
                                        Label {
                                            visible: text.length > 0
                                            text: switcherItem.modelData.role || ""
                                            font.pixelSize: 12
                                            color: AppColor.textSecondary
                                        }
                                        // The status chip: green while active, grey when not.
                                        Label {
                                            text: switcherItem.modelData.statusText || ""
                                            font.pixelSize: 11
                                            leftPadding: 6
                                            rightPadding: 6
                                            topPadding: 2
                                            bottomPadding: 2
                                            color: switcherItem.modelData.active ? AppColor.success : AppColor.textSecondary
                                            background: Rectangle {
                                                radius: 8
                                                color: "transparent"
                                                border.width: 1
                                                border.color: switcherItem.modelData.active ? AppColor.success : AppColor.textSecondary
                                            }
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
                Timer { id: reopenTimer; interval: 100; onTriggered: accountMenu.open() }
            }
        }
    }

    // The signed-in user's picture in a circle: their own, else the one
    // generated for their name; a small spinner while it loads, and the
    // initials when it cannot be had (no network, a refused address).
    component AccountAvatar: Rectangle {
        id: avatar

        property string source
        property string initials
        property int size: 40

        implicitWidth: avatar.size
        implicitHeight: avatar.size
        radius: avatar.size / 2
        color: AppColor.accent
        clip: true
        Accessible.ignored: true

        Image {
            id: picture
            objectName: "avatarPicture"
            anchors.fill: parent
            source: avatar.source
            sourceSize.width: avatar.size * 2
            sourceSize.height: avatar.size * 2
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
            cache: true
            visible: picture.status === Image.Ready
        }
        AppBusyIndicator {
            anchors.centerIn: parent
            width: Math.min(24, avatar.size * 0.6)
            height: width
            running: picture.status === Image.Loading
            visible: running
            Material.accent: AppColor.onAccent
        }
        Label {
            objectName: "avatarInitials"
            anchors.centerIn: parent
            visible: picture.status === Image.Error || picture.status === Image.Null
            text: avatar.initials
            font.bold: true
            font.pixelSize: Math.round(avatar.size * 0.36)
            color: AppColor.onAccent
        }
    }

    // ---- Drawer (narrow) and sidebar (wide)

    Drawer {
        id: drawer
        width: Math.min(300, page.width * 0.8)
        height: page.height
        background: Rectangle { color: AppColor.surface }
        ColumnLayout {
            anchors { left: parent.left; right: parent.right; top: parent.top; topMargin: 16 }
            spacing: 8
            ColumnLayout {
                Layout.leftMargin: 16
                Layout.bottomMargin: 8
                spacing: 2
                // A guest gets a person icon; a signed-in user the one picture.
                AccountAvatar {
                    objectName: "drawerAvatar"
                    visible: page.c.isLoggedIn
                    size: 72
                    source: page.c.avatarPictureUrl
                    initials: page.c.avatarInitials
                }
                Rectangle {
                    visible: !page.c.isLoggedIn
                    implicitWidth: 72
                    implicitHeight: 72
                    radius: 36
                    color: AppColor.alpha(AppColor.primary, 0.2)
                    AppIcon { anchors.centerIn: parent; name: "person"; size: 40; color: AppColor.link; Accessible.ignored: true }
                }
                Label { text: page.c.displayName; font.bold: true; color: AppColor.label }
                Label { text: page.c.userEmail.length > 0 ? page.c.userEmail : "Welcome to Tradvale"; font.pixelSize: 12; color: AppColor.textSecondary }
            }
            MarketplaceNavEntries {
                Layout.fillWidth: true
                controller: page.c
                inDrawer: true
                onChosen: drawer.close()
            }
        }
    }

    Rectangle {
        id: sidebar
        visible: !page.narrow
        anchors { left: parent.left; top: appBar.bottom; bottom: parent.bottom }
        width: page.narrow ? 0 : page.sidebarExpanded ? 250 : 70
        Behavior on width { NumberAnimation { duration: 200 } }
        color: AppColor.surface
        clip: true
        MarketplaceNavEntries {
            anchors { left: parent.left; right: parent.right; top: parent.top; topMargin: 8 }
            controller: page.c
            compact: !page.sidebarExpanded
        }
    }

    // ---- Tabs

    Item {
        id: tabArea
        anchors { left: sidebar.visible ? sidebar.right : parent.left; right: parent.right; top: appBar.bottom; bottom: bottomTabs.top }

        // The open tab's view, registered by the folder that owns it; a view
        // that declares `controller` gets the marketplace home's.
        Loader {
            id: tabBody
            objectName: "tabBody"
            anchors.fill: parent
            active: page.c.currentTabIndex !== 0 && source != ""
            source: page.c.currentTabView
            onLoaded: {
                if (tabBody.item && tabBody.item.hasOwnProperty("controller"))
                    tabBody.item.controller = page.c
            }
        }

        StateView {
            anchors.fill: parent
            visible: page.c.currentTabIndex !== 0 && page.c.currentTabView == ""
            state: "empty"
            iconName: page.c.currentTabIndex === 1 ? "chat" : page.c.currentTabIndex === 2 ? "receipt_long" : "account_balance_wallet"
            title: page.c.currentTabIndex === 1 ? "Inbox" : page.c.currentTabIndex === 2 ? "My orders" : "Wallets"
            message: "Nothing here yet."
        }

        ColumnLayout {
            anchors.fill: parent
            visible: page.c.currentTabIndex === 0
            spacing: 0

            ColumnLayout {
                visible: page.narrow
                Layout.fillWidth: true
                Layout.margins: 12
                spacing: 8
                AppTextField {
                    id: narrowSearch
                    objectName: "narrowSearchField"
                    Layout.fillWidth: true
                    placeholderText: "What are you looking for?"
                    leadingIcon: "search"
                    onTextEdited: page.c.search(narrowSearch.text)
                }
                LocationFilterButton { filter: page.c.location; Layout.fillWidth: true; onClicked: locationSheet.shown = true }
            }

            Flickable {
                id: body
                Layout.fillWidth: true
                Layout.fillHeight: true
                contentWidth: width
                contentHeight: bodyColumn.implicitHeight + 32
                clip: true
                ScrollBar.vertical: ScrollBar {}
                onContentYChanged: page.c.onScroll(contentY, Math.max(0, contentHeight - height))
                onContentHeightChanged: page.c.onScroll(contentY, Math.max(0, contentHeight - height))

                ColumnLayout {
                    id: bodyColumn
                    x: 16
                    y: 8
                    width: body.width - 32
                    spacing: 12

                    // -- Home content
                    FeaturedCarousel {
                        visible: !page.c.searchPanel.isSearchMode
                        Layout.fillWidth: true
                        controller: page.c
                    }
                    RowLayout {
                        visible: !page.c.searchPanel.isSearchMode
                        Layout.fillWidth: true
                        Label { text: "Categories"; Layout.fillWidth: true; font.bold: true; font.pixelSize: 17; color: AppColor.label; Accessible.role: Accessible.Heading }
                        AppButton {
                            visible: page.c.categoryStrip.seeAllText.length > 0
                            variant: "text"
                            text: page.c.categoryStrip.seeAllText
                            onClicked: page.c.categoryStrip.openAllCategories()
                        }
                    }
                    Label {
                        visible: !page.c.searchPanel.isSearchMode && page.c.categoryStrip.categories.length === 0
                        text: "No categories available"
                        color: AppColor.textSecondary
                    }
                    Flickable {
                        visible: !page.c.searchPanel.isSearchMode && page.c.categoryStrip.categories.length > 0
                        Layout.fillWidth: true
                        Layout.preferredHeight: 104
                        contentWidth: categoryRow.implicitWidth
                        flickableDirection: Flickable.HorizontalFlick
                        clip: true
                        Row {
                            id: categoryRow
                            spacing: 8
                            Repeater {
                                model: page.c.categoryStrip.shownCategories
                                delegate: AbstractButton {
                                    id: tile
                                    required property var modelData
                                    width: 88
                                    height: 104
                                    Accessible.role: Accessible.Button
                                    Accessible.name: tile.modelData.name || "Category"
                                    contentItem: ColumnLayout {
                                        spacing: 4
                                        Rectangle {
                                            Layout.alignment: Qt.AlignHCenter
                                            implicitWidth: 52
                                            implicitHeight: 52
                                            radius: 26
                                            color: AppColor.alpha(AppColor.primary, 0.15)
                                            AppIcon { anchors.centerIn: parent; size: 26; color: AppColor.link; name: IconMapper.getIcon(tile.modelData.material_icon_name || "") }
                                        }
                                        Label {
                                            Layout.fillWidth: true
                                            horizontalAlignment: Text.AlignHCenter
                                            text: tile.modelData.name || "Category"
                                            wrapMode: Text.Wrap
                                            maximumLineCount: 3
                                            elide: Text.ElideRight
                                            font.pixelSize: 12
                                            color: AppColor.label
                                        }
                                    }
                                }
                                onItemAdded: (index, item) => (item as AbstractButton).clicked.connect(
                                    () => page.c.categoryStrip.openShown(index))
                            }
                        }
                    }
                    RowLayout {
                        visible: !page.c.searchPanel.isSearchMode
                        Layout.fillWidth: true
                        Label { text: "Listings"; Layout.fillWidth: true; font.bold: true; font.pixelSize: 17; color: AppColor.label; Accessible.role: Accessible.Heading }
                        ViewModeToggleWidget { currentMode: page.c.viewMode; onModePicked: mode => page.c.setViewMode(mode) }
                        AppButton { variant: "text"; text: "Refresh"; onClicked: page.c.feed.refresh() }
                    }
                    AppBusyIndicator {
                        visible: !page.c.searchPanel.isSearchMode && page.c.feed.pager.isLoading
                        running: visible
                        Layout.alignment: Qt.AlignHCenter
                    }
                    Label {
                        visible: !page.c.searchPanel.isSearchMode && !page.c.feed.pager.isLoading && page.c.feed.pager.rows.count === 0
                        text: "No public listings found."
                        color: AppColor.textSecondary
                    }
                    ListingGrid {
                        id: feedGrid
                        objectName: "feedGrid"
                        visible: !page.c.searchPanel.isSearchMode
                        controller: page.c
                        model: page.c.feed.pager.rows
                        mode: page.c.viewMode
                        gridColumns: page.columns
                        viewTop: body.contentY - feedGrid.y - bodyColumn.y
                        viewHeight: body.height
                    }
                    AppBusyIndicator {
                        visible: !page.c.searchPanel.isSearchMode && page.c.feed.pager.isLoadingMore
                        running: visible
                        Layout.alignment: Qt.AlignHCenter
                    }

                    // -- Search results
                    SearchResultsView {
                        visible: page.c.searchPanel.isSearchMode
                        Layout.fillWidth: true
                        controller: page.c
                    }
                    ListingGrid {
                        id: resultsGrid
                        objectName: "resultsGrid"
                        visible: page.c.searchPanel.isSearchMode && page.c.searchPanel.selectedItemType !== "STORE" && !page.c.searchPanel.results.isLoading
                        controller: page.c
                        model: page.c.searchPanel.results.rows
                        mode: page.c.viewMode
                        gridColumns: page.columns
                        viewTop: body.contentY - resultsGrid.y - bodyColumn.y
                        viewHeight: body.height
                    }
                    RowLayout {
                        visible: page.c.searchPanel.isSearchMode && page.c.searchPanel.results.isLoadingMore
                        Layout.alignment: Qt.AlignHCenter
                        AppBusyIndicator { running: parent.visible; implicitWidth: 24; implicitHeight: 24 }
                        Label { text: "Loading more results..."; color: AppColor.textSecondary }
                    }
                    Label {
                        visible: page.c.searchPanel.isSearchMode && !page.c.searchPanel.results.isLoadingMore && page.c.searchPanel.showsEndOfResults && page.c.searchPanel.selectedItemType !== "STORE"
                        Layout.alignment: Qt.AlignHCenter
                        text: "— You've reached the end of the results —"
                        font.italic: true
                        color: AppColor.textSecondary
                    }
                }
            }
        }
    }

    // Bottom tabs: narrow windows, signed in only.
    TabBar {
        id: bottomTabs
        visible: page.narrow && page.c.isLoggedIn
        height: visible ? implicitHeight : 0
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        currentIndex: page.c.currentTabIndex
        TabButton { text: "Home"; Accessible.name: "Home"; onClicked: page.c.onTabTapped(0) }
        TabButton { text: "Inbox"; Accessible.name: "Inbox"; onClicked: page.c.onTabTapped(1) }
        TabButton { text: "Orders"; Accessible.name: "Orders"; onClicked: page.c.onTabTapped(2) }
        TabButton { text: "Wallets"; Accessible.name: "Wallets"; onClicked: page.c.onTabTapped(3) }
    }

    LocationFilterSheet {
        id: locationSheet
        onApplied: page.c.reloadAfterFilter()
    }
}
