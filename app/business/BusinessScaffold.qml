import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tradvale

// The business home's frame: the app bar with the sync state and the avatar
// menu, the pull banner, and a drawer (narrow windows) or a rail (from 600
// pixels) listing the role's tabs.
Item {
    id: root
    required property BusinessHomeController controller
    default property alias body: bodyHolder.data
    readonly property bool wide: root.width >= 600
    readonly property int selectedIndex: root.controller.currentIndex

    // App bar
    Rectangle {
        id: appBar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 56
        color: root.controller.appBarColor

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: root.wide ? 16 : 4
            anchors.rightMargin: 8
            spacing: 8

            AppIconButton {
                objectName: "drawerButton"
                visible: !root.wide
                iconName: "menu"
                iconColor: root.controller.onAppBarColor
                accessibleName: "Open navigation menu"
                onClicked: drawer.open()
            }
            Rectangle { width: 6; height: 24; radius: 3; color: AppColor.primary }
            Label {
                Layout.fillWidth: true
                text: root.controller.appBarTitle
                color: root.controller.onAppBarColor
                font.pixelSize: 18
                font.weight: Font.ExtraBold
                elide: Text.ElideRight
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            SyncStatusWidget { contentColor: root.controller.onAppBarColor }
            AbstractButton {
                id: avatarButton
                objectName: "avatarButton"
                Layout.preferredHeight: 44
                Accessible.role: Accessible.ButtonMenu
                Accessible.name: "Account menu, " + root.controller.shownUserName
                onClicked: avatarMenu.popup(avatarButton, 0, 48)
                background: Rectangle {
                    radius: 8
                    color: avatarButton.hovered ? AppColor.alpha(root.controller.onAppBarColor, 0.08) : "transparent"
                }
                contentItem: RowLayout {
                    spacing: 8
                    Rectangle {
                        width: 34; height: 34; radius: 17
                        color: AppColor.accent
                        Label {
                            anchors.centerIn: parent
                            text: root.controller.initials
                            color: AppColor.onAccent
                            font.bold: true
                        }
                    }
                    ColumnLayout {
                        objectName: "avatarName"
                        visible: root.wide
                        spacing: 0
                        Label {
                            text: root.controller.shownUserName
                            color: root.controller.onAppBarColor
                            font.bold: true
                        }
                        Label {
                            text: root.controller.roleLabel
                            color: AppColor.alpha(root.controller.onAppBarColor, 0.6)
                            font.pixelSize: 12
                        }
                    }
                    AppIcon { name: "arrow_drop_down"; color: root.controller.onAppBarColor }
                }
            }
        }
    }

    // Avatar menu: the memberships, the marketplace and sign-out.
    Menu {
        id: avatarMenu
        objectName: "avatarMenu"
        width: 280

        // Headers, not choices: read as what they say.
        MenuItem {
            enabled: false
            Accessible.role: Accessible.StaticText
            Accessible.name: root.controller.shownUserName + ", " + root.controller.roleLabel
            contentItem: ColumnLayout {
                spacing: 2
                Label { text: root.controller.shownUserName; font.bold: true; color: AppColor.label; Accessible.ignored: true }
                Label { text: root.controller.roleLabel; color: AppColor.textSecondary; font.pixelSize: 12; Accessible.ignored: true }
            }
        }
        MenuSeparator {}
        MenuItem {
            enabled: false
            Accessible.role: Accessible.Heading
            Accessible.name: "Switch to"
            contentItem: Label {
                text: "SWITCH TO"
                color: AppColor.textSecondary
                font.pixelSize: 11
                font.letterSpacing: 1.2
                Accessible.ignored: true
            }
        }
        MenuItem {
            objectName: "menuMarketplace"
            text: "Tradvale Marketplace"
            Accessible.name: text
            icon.color: AppColor.primary
            contentItem: RowLayout {
                spacing: 10
                AppIcon { name: "storefront"; color: AppColor.link }
                Label { text: "Tradvale Marketplace"; color: AppColor.label; Layout.fillWidth: true }
            }
            onTriggered: root.controller.chooseMenuValue("marketplace")
        }
        Instantiator {
            model: root.controller.membershipEntries
            delegate: MenuItem {
                id: entry
                required property var modelData
                text: entry.modelData.title
                Accessible.name: entry.modelData.title
                contentItem: RowLayout {
                    spacing: 10
                    AppIcon { name: "business"; color: AppColor.textSecondary }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Label { text: entry.modelData.title; color: AppColor.label; elide: Text.ElideRight; Layout.fillWidth: true }
                        RowLayout {
                            spacing: 6
                            Label {
                                text: entry.modelData.roleLabel
                                color: AppColor.textSecondary
                                font.pixelSize: 12
                            }
                            Rectangle {
                                radius: 8
                                implicitWidth: children[0].implicitWidth + 12
                                implicitHeight: children[0].implicitHeight + 2
                                color: AppColor.alpha(entry.modelData.active ? AppColor.success : AppColor.textSecondary, 0.15)
                                Label {
                                    anchors.centerIn: parent
                                    text: entry.modelData.active ? "Active" : "Inactive"
                                    color: entry.modelData.active ? AppColor.success : AppColor.textSecondary
                                    font.pixelSize: 10
                                    font.bold: true
                                }
                            }
                        }
                    }
                }
            }
            onObjectAdded: (index, object) => {
                const value = object.modelData.value
                object.triggered.connect(() => root.controller.chooseMenuValue(value))
                avatarMenu.insertItem(4 + index, object)
            }
            onObjectRemoved: (index, object) => avatarMenu.removeItem(object)
        }
        MenuSeparator {}
        MenuItem {
            objectName: "menuLogout"
            text: "Logout"
            Accessible.name: text
            contentItem: RowLayout {
                spacing: 10
                AppIcon { name: "logout"; color: AppColor.danger }
                Label { text: "Logout"; color: AppColor.danger; Layout.fillWidth: true }
            }
            onTriggered: root.controller.chooseMenuValue("logout")
        }
    }

    // Drawer (narrow windows)
    Drawer {
        id: drawer
        objectName: "navigationDrawer"
        width: Math.min(300, root.width * 0.85)
        height: root.height
        interactive: !root.wide
        background: Rectangle { color: AppColor.surface }

        Flickable {
            anchors.fill: parent
            contentHeight: drawerColumn.implicitHeight + 24
            clip: true

            ColumnLayout {
                id: drawerColumn
                width: parent.width
                spacing: 2

                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.margins: 16
                    spacing: 6
                    RowLayout {
                        spacing: 8
                        Rectangle { width: 6; height: 24; radius: 3; color: AppColor.primary }
                        Label {
                            Layout.fillWidth: true
                            text: root.controller.drawerTitle
                            color: AppColor.label
                            font.pixelSize: 18
                            font.bold: true
                            elide: Text.ElideRight
                        }
                    }
                    Label { text: root.controller.shownUserName; font.bold: true; color: AppColor.label }
                    Rectangle {
                        radius: 10
                        implicitWidth: drawerRole.implicitWidth + 16
                        implicitHeight: drawerRole.implicitHeight + 6
                        color: AppColor.alpha(AppColor.primary, 0.2)
                        border.color: AppColor.alpha(AppColor.primary, 0.4)
                        Label { id: drawerRole; anchors.centerIn: parent; text: root.controller.roleLabel; color: AppColor.label; font.pixelSize: 12 }
                    }
                }

                Repeater {
                    model: root.controller.visibleTabs
                    delegate: ItemDelegate {
                        id: drawerEntry
                        required property var modelData
                        required property int index
                        property bool selected: false
                        Layout.fillWidth: true
                        Layout.leftMargin: 8
                        Layout.rightMargin: 8
                        Accessible.name: drawerEntry.modelData.label
                        background: Rectangle {
                            radius: 8
                            color: drawerEntry.selected ? AppColor.alpha(AppColor.primary, 0.12) : "transparent"
                        }
                        contentItem: RowLayout {
                            spacing: 14
                            AppIcon {
                                name: drawerEntry.modelData.icon
                                color: drawerEntry.selected ? AppColor.link : AppColor.textSecondary
                            }
                            Label {
                                Layout.fillWidth: true
                                text: drawerEntry.modelData.label
                                color: drawerEntry.selected ? AppColor.link : AppColor.label
                                font.bold: drawerEntry.selected
                            }
                        }
                    }
                    // Entries close the drawer first, then open their tab.
                    onItemAdded: (index, item) => {
                        item.selected = Qt.binding(() => index === root.selectedIndex)
                        item.clicked.connect(() => {
                            drawer.close()
                            root.controller.onTabTapped(index)
                        })
                    }
                }

                MenuSeparator { Layout.fillWidth: true }

                ItemDelegate {
                    Layout.fillWidth: true
                    Layout.leftMargin: 8
                    Layout.rightMargin: 8
                    Accessible.name: "Return to Tradvale Marketplace"
                    contentItem: RowLayout {
                        spacing: 14
                        AppIcon { name: "storefront"; color: AppColor.link }
                        Label { Layout.fillWidth: true; text: "Return to Tradvale Marketplace"; color: AppColor.label; wrapMode: Text.Wrap }
                    }
                    onClicked: {
                        drawer.close()
                        root.controller.goToMarketplace()
                    }
                }
                ItemDelegate {
                    Layout.fillWidth: true
                    Layout.leftMargin: 8
                    Layout.rightMargin: 8
                    Accessible.name: "Logout"
                    contentItem: RowLayout {
                        spacing: 14
                        AppIcon { name: "logout"; color: AppColor.danger }
                        Label { Layout.fillWidth: true; text: "Logout"; color: AppColor.danger }
                    }
                    onClicked: {
                        drawer.close()
                        root.controller.logout()
                    }
                }
            }
        }
    }

    RowLayout {
        anchors { left: parent.left; right: parent.right; top: appBar.bottom; bottom: parent.bottom }
        spacing: 0

        // Navigation rail (wide windows)
        Rectangle {
            objectName: "navigationRail"
            visible: root.wide
            Layout.fillHeight: true
            Layout.preferredWidth: 96
            color: AppColor.surface

            // Compact entries, so an administrator's thirteen fit an
            // 800-pixel window; a shorter one scrolls, and says so.
            Flickable {
                anchors { left: parent.left; right: parent.right; top: parent.top; bottom: railFooter.top }
                contentHeight: railColumn.implicitHeight
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                ScrollIndicator.vertical: ScrollIndicator {}
                Column {
                    id: railColumn
                    width: parent.width
                    topPadding: 6
                    bottomPadding: 6
                    spacing: 0
                    Repeater {
                        model: root.controller.visibleTabs
                        delegate: AbstractButton {
                            id: railEntry
                            required property var modelData
                            required property int index
                            property bool selected: false
                            width: parent ? parent.width : 0
                            height: 50
                            Accessible.role: Accessible.PageTab
                            Accessible.name: railEntry.modelData.label
                            Accessible.selected: railEntry.selected
                            contentItem: Column {
                                spacing: 4
                                Rectangle {
                                    anchors.horizontalCenter: parent.horizontalCenter
                                    width: 56; height: 30; radius: 15
                                    color: railEntry.selected ? AppColor.alpha(AppColor.primary, 0.12) : "transparent"
                                    AppIcon {
                                        anchors.centerIn: parent
                                        name: railEntry.modelData.icon
                                        color: railEntry.selected ? AppColor.link : AppColor.textSecondary
                                    }
                                }
                                Label {
                                    width: parent.width
                                    horizontalAlignment: Text.AlignHCenter
                                    text: railEntry.modelData.label
                                    font.pixelSize: 11
                                    font.bold: railEntry.selected
                                    color: railEntry.selected ? AppColor.link : AppColor.textSecondary
                                    elide: Text.ElideRight
                                }
                            }
                        }
                        onItemAdded: (index, item) => {
                            item.selected = Qt.binding(() => index === root.selectedIndex)
                            item.clicked.connect(() => root.controller.onTabTapped(index))
                        }
                    }
                }
            }
            Column {
                id: railFooter
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom; bottomMargin: 8 }
                spacing: 4
                Rectangle { width: parent.width; height: 1; color: AppColor.divider }
                AppIconButton {
                    anchors.horizontalCenter: parent.horizontalCenter
                    iconName: "storefront"
                    iconColor: AppColor.link
                    accessibleName: "Back to Marketplace"
                    ToolTip.visible: hovered
                    ToolTip.text: "Back to Marketplace"
                    onClicked: root.controller.goToMarketplace()
                }
            }
        }
        Rectangle {
            visible: root.wide
            Layout.fillHeight: true
            Layout.preferredWidth: 1
            color: AppColor.divider
        }

        // The pull banner above the open tab
        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            Rectangle {
                objectName: "syncBanner"
                visible: root.controller.isSyncing
                Layout.fillWidth: true
                Layout.preferredHeight: visible ? 40 : 0
                color: AppColor.alpha(AppColor.primary, 0.1)
                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 16
                    anchors.rightMargin: 16
                    spacing: 10
                    AppBusyIndicator { running: parent.visible; Layout.preferredWidth: 20; Layout.preferredHeight: 20; padding: 0 }
                    Label {
                        Layout.fillWidth: true
                        text: root.controller.syncBannerText
                        color: AppColor.label
                        Accessible.role: Accessible.StatusBar
                        Accessible.name: text
                    }
                    ProgressBar { Layout.preferredWidth: 100; from: 0; to: 1; value: root.controller.syncProgress }
                }
            }
            Item {
                id: bodyHolder
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
            }
        }
    }

    // While the queue is sent before a switch or sign-out.
    BusyOverlay {
        anchors.fill: parent
        busy: ChangeQueueFlush.sending
    }
}
