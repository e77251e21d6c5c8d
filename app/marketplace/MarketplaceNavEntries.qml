import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tradvale

// The entries of the drawer and the sidebar: the tabs (signed in), the
// account pages, and signing in or out. Compact shows icons only.
ColumnLayout {
    id: entries

    property MarketplaceHomeController controller
    property bool compact: false
    readonly property bool signedIn: entries.controller !== null && entries.controller.isLoggedIn
    signal chosen()

    function go(key) {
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
        else
            c.logout()
    }

    spacing: 0

    MarketplaceNavEntry {
        objectName: "nav_tab0"
        visible: true
        iconName: "home"
        label: "Home"
        compact: entries.compact
        onClicked: entries.go("tab0")
    }
    MarketplaceNavEntry {
        objectName: "nav_tab1"
        visible: entries.signedIn
        iconName: "chat"
        label: "Inbox"
        compact: entries.compact
        onClicked: entries.go("tab1")
    }
    MarketplaceNavEntry {
        objectName: "nav_tab2"
        visible: entries.signedIn
        iconName: "receipt_long"
        label: "Orders"
        compact: entries.compact
        onClicked: entries.go("tab2")
    }
    MarketplaceNavEntry {
        objectName: "nav_tab3"
        visible: entries.signedIn
        iconName: "account_balance_wallet"
        label: "Wallets"
        compact: entries.compact
        onClicked: entries.go("tab3")
    }
    MarketplaceNavEntry {
        objectName: "nav_profile"
        visible: entries.signedIn
        iconName: "person"
        label: "Profile"
        compact: entries.compact
        onClicked: entries.go("profile")
    }
    MarketplaceNavEntry {
        objectName: "nav_settings"
        visible: true
        iconName: "settings"
        label: "Settings"
        compact: entries.compact
        onClicked: entries.go("settings")
    }
    MarketplaceNavEntry {
        objectName: "nav_signin"
        visible: !entries.signedIn
        iconName: "login"
        label: "Sign In"
        compact: entries.compact
        onClicked: entries.go("signin")
    }
    MarketplaceNavEntry {
        objectName: "nav_logout"
        visible: entries.signedIn
        iconName: "logout"
        label: "Logout"
        compact: entries.compact
        onClicked: entries.go("logout")
    }
}
