import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tradvale

// The entries of the drawer and the sidebar. Signed in: the four tabs, then
// quotes, vouchers, favourites, profile, settings and, set apart, logout. A guest: home, the
// legal pages, sign in and sign up. Compact shows icons only.
ColumnLayout {
    id: entries

    property MarketplaceHomeController controller
    property bool compact: false
    // The drawer's list (the sidebar's otherwise).
    property bool inDrawer: false
    readonly property bool signedIn: entries.controller !== null && entries.controller.isLoggedIn
    readonly property int tab: entries.controller ? entries.controller.currentTabIndex : 0
    signal chosen()

    function go(key) {
        if (key !== "logout")
            entries.chosen()
        const c = entries.controller
        if (key.startsWith("tab"))
            c.onTabTapped(Number(key.substring(3)))
        else if (key === "profile")
            c.openProfile()
        else if (key === "settings")
            c.openSettings()
        else if (key === "signin")
            c.openSignIn()
        else if (key === "logout")
            c.logout()
        else
            c.openMenuEntry(key)
    }

    spacing: 0

    MarketplaceNavEntry {
        objectName: "nav_tab0"
        visible: true
        iconName: "home"
        label: "Home"
        selected: entries.tab === 0
        danger: false
        compact: entries.compact
        onClicked: entries.go("tab0")
    }
    MarketplaceNavEntry {
        objectName: "nav_tab1"
        visible: entries.signedIn
        iconName: "chat"
        label: "Inbox"
        selected: entries.tab === 1
        danger: false
        compact: entries.compact
        onClicked: entries.go("tab1")
    }
    MarketplaceNavEntry {
        objectName: "nav_tab2"
        visible: entries.signedIn
        iconName: "receipt_long"
        label: "Orders"
        selected: entries.tab === 2
        danger: false
        compact: entries.compact
        onClicked: entries.go("tab2")
    }
    MarketplaceNavEntry {
        objectName: "nav_tab3"
        visible: entries.signedIn
        iconName: "account_balance_wallet"
        label: "Wallets"
        selected: entries.tab === 3
        danger: false
        compact: entries.compact
        onClicked: entries.go("tab3")
    }
    MarketplaceNavEntry {
        objectName: "nav_privacy"
        visible: !entries.signedIn
        iconName: "privacy_tip"
        label: "Privacy Policy"
        selected: false
        danger: false
        compact: entries.compact
        onClicked: entries.go("privacy")
    }
    MarketplaceNavEntry {
        objectName: "nav_terms"
        visible: !entries.signedIn
        iconName: "gavel"
        label: "Terms of Service"
        selected: false
        danger: false
        compact: entries.compact
        onClicked: entries.go("terms")
    }
    MarketplaceNavEntry {
        objectName: "nav_signin"
        visible: !entries.signedIn
        iconName: "login"
        label: "Sign In"
        selected: false
        danger: false
        compact: entries.compact
        onClicked: entries.go("signin")
    }
    MarketplaceNavEntry {
        objectName: "nav_signup"
        visible: !entries.signedIn
        iconName: "person_add"
        label: "Sign Up"
        selected: false
        danger: false
        compact: entries.compact
        onClicked: entries.go("signup")
    }
    Rectangle { visible: entries.signedIn; Layout.fillWidth: true; Layout.topMargin: 4; Layout.bottomMargin: 4; implicitHeight: 1; color: AppColor.divider }
    MarketplaceNavEntry {
        objectName: "nav_quotes"
        visible: entries.signedIn
        iconName: "request_quote"
        label: "Quotes"
        selected: false
        danger: false
        compact: entries.compact
        onClicked: entries.go("quotes")
    }
    MarketplaceNavEntry {
        objectName: "nav_voucher"
        visible: entries.signedIn
        iconName: "redeem"
        label: "Voucher"
        selected: false
        danger: false
        compact: entries.compact
        onClicked: entries.go("voucher")
    }
    MarketplaceNavEntry {
        objectName: "nav_favorites"
        visible: entries.signedIn
        iconName: "favorite_border"
        label: "Favorites"
        selected: false
        danger: false
        compact: entries.compact
        onClicked: entries.go("favorites")
    }
    MarketplaceNavEntry {
        objectName: "nav_profile"
        visible: entries.signedIn
        iconName: "person"
        label: "Profile"
        selected: false
        danger: false
        compact: entries.compact
        onClicked: entries.go("profile")
    }
    MarketplaceNavEntry {
        objectName: "nav_settings"
        visible: entries.signedIn
        iconName: "settings"
        label: "Settings"
        selected: false
        danger: false
        compact: entries.compact
        onClicked: entries.go("settings")
    }
    // Logout stands apart from the screens: a divider in the drawer, a gap
    // in the sidebar.
    Rectangle {
        visible: entries.signedIn
        Layout.fillWidth: true
        Layout.topMargin: 4
        Layout.bottomMargin: 4
        implicitHeight: entries.inDrawer ? 1 : 0
        color: AppColor.divider
    }
    MarketplaceNavEntry {
        objectName: "nav_logout"
        visible: entries.signedIn
        iconName: "logout"
        label: "Logout"
        selected: false
        danger: true
        compact: entries.compact
        onClicked: entries.go("logout")
    }
}
