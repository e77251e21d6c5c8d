import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tradvale

// The business's customers: heading and "Add Customer", the search field,
// and an expandable card per customer; the dialog that links a registered
// user. Pull the list down to reload it.
Item {
    id: root
    objectName: "customersView"

    readonly property CustomersController customers: CustomersController { objectName: "customersController" }

    // The first load runs once the page has been drawn.
    Timer {
        interval: 0
        running: true
        onTriggered: root.customers.start()
    }
    Component.onDestruction: root.customers.stop()

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label {
                    Layout.fillWidth: true
                    text: "Customers"
                    font.pixelSize: 22
                    font.bold: true
                    color: AppColor.label
                    Accessible.role: Accessible.Heading
                }
                Label {
                    Layout.fillWidth: true
                    text: "Manage customer profiles and transaction histories"
                    color: AppColor.textSecondary
                    wrapMode: Text.Wrap
                }
            }
            AppButton {
                Layout.fillWidth: false
                objectName: "addCustomerButton"
                text: "Add Customer"
                iconName: "person_add"
                onClicked: root.customers.openAddDialog()
            }
        }

        AppTextField {
            id: searchField
            objectName: "customerSearchField"
            Layout.fillWidth: true
            leadingIcon: "search"
            placeholderText: "Search by name, phone or email..."
            onTextEdited: root.customers.searchQuery = searchField.text
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            AppBusyIndicator {
                anchors.centerIn: parent
                visible: root.customers.showsSpinner
                running: visible
                Material.accent: AppColor.accent
                Accessible.name: "Loading customers"
            }
            StateView {
                anchors.fill: parent
                state: !root.customers.showsSpinner && root.customers.customerCount === 0 ? "empty" : ""
                iconName: "people"
                title: "No customers found"
                message: "Add a customer or try adjusting your search query"
            }
            ListView {
                id: list
                objectName: "customerList"
                anchors.fill: parent
                visible: root.customers.customerCount > 0
                clip: true
                spacing: 10
                model: root.customers.filteredCustomers
                boundsBehavior: Flickable.DragOverBounds
                ScrollBar.vertical: ScrollBar {}
                // Pulled down past the top and let go: reload.
                onDragEnded: if (list.contentY < list.originY - 64) root.customers.refresh()

                delegate: Rectangle {
                    id: tile
                    required property var modelData
                    property bool expanded: false
                    width: ListView.view.width
                    height: tileColumn.implicitHeight + 24
                    radius: 12
                    color: AppColor.surface
                    border.color: AppColor.border

                    ColumnLayout {
                        id: tileColumn
                        x: 12
                        y: 12
                        width: tile.width - 24
                        spacing: 8

                        ItemDelegate {
                            Layout.fillWidth: true
                            padding: 0
                            Accessible.role: Accessible.Button
                            Accessible.name: tile.modelData.name
                            onClicked: tile.expanded = !tile.expanded
                            contentItem: RowLayout {
                                spacing: 12
                                Rectangle {
                                    Layout.preferredWidth: 40
                                    Layout.preferredHeight: 40
                                    radius: 20
                                    color: AppColor.alpha(AppColor.accent, 0.15)
                                    AppIcon { anchors.centerIn: parent; name: "person"; color: AppColor.accent }
                                }
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    spacing: 2
                                    Label {
                                        Layout.fillWidth: true
                                        text: tile.modelData.name
                                        font.bold: true
                                        color: AppColor.label
                                        elide: Text.ElideRight
                                    }
                                    Label {
                                        Layout.fillWidth: true
                                        text: tile.modelData.subtitle
                                        color: AppColor.textSecondary
                                        elide: Text.ElideRight
                                    }
                                }
                                AppIcon {
                                    name: tile.expanded ? "expand_less" : "expand_more"
                                    color: AppColor.textSecondary
                                }
                            }
                        }
                        Repeater {
                            model: tile.expanded ? tile.modelData.details : []
                            delegate: RowLayout {
                                id: detailRow
                                required property var modelData
                                Layout.fillWidth: true
                                spacing: 8
                                AppIcon { name: detailRow.modelData.icon; size: 18; color: AppColor.textSecondary }
                                Label {
                                    Layout.fillWidth: true
                                    text: detailRow.modelData.label + ": " + detailRow.modelData.value
                                    color: AppColor.label
                                    wrapMode: Text.Wrap
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    AppDialog {
        id: addDialog
        objectName: "addCustomerDialog"
        shown: root.customers.addDialogOpen
        title: "Add Registered Customer"
        showAccept: false
        cancelText: "Close"
        firstFocus: userQuery
        preferredWidth: 480
        onCancelled: root.customers.closeAddDialog()
        // A new, empty field each time the dialog opens.
        onOpened: userQuery.text = ""

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            AppTextField {
                id: userQuery
                objectName: "userSearchField"
                Layout.fillWidth: true
                label: "Search by phone or email"
                placeholderText: "Enter phone or email"
                onAccepted: root.customers.searchUsers(userQuery.text)
            }
            AppIconButton {
                iconName: "search"
                accessibleName: "Search users"
                onClicked: root.customers.searchUsers(userQuery.text)
            }
        }
        AppBusyIndicator {
            Layout.alignment: Qt.AlignHCenter
            visible: root.customers.isSearching
            running: visible
            Material.accent: AppColor.accent
        }
        Label {
            Layout.fillWidth: true
            visible: !root.customers.isSearching && root.customers.foundUsers.length === 0
            text: "No users found. Try a different query."
            color: AppColor.textSecondary
            wrapMode: Text.Wrap
        }
        ScrollView {
            id: userList
            objectName: "foundUserList"
            Layout.fillWidth: true
            Layout.preferredHeight: 200
            visible: !root.customers.isSearching && root.customers.foundUsers.length > 0
            clip: true
            contentWidth: availableWidth
            ColumnLayout {
                width: userList.availableWidth
                spacing: 8
                Repeater {
                    model: root.customers.foundUsers
                    onItemAdded: (index, item) => {
                        item.busy = Qt.binding(() => root.customers.isLoading)
                        item.add.connect(id => root.customers.addUser(id))
                    }
                    delegate: RowLayout {
                        id: userRow
                        required property var modelData
                        property bool busy: false
                        signal add(string id)
                        Layout.fillWidth: true
                        spacing: 10
                        Rectangle {
                            Layout.preferredWidth: 36
                            Layout.preferredHeight: 36
                            radius: 18
                            color: AppColor.alpha(AppColor.accent, 0.15)
                            AppIcon { anchors.centerIn: parent; name: "person"; color: AppColor.accent }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 0
                            Label { Layout.fillWidth: true; text: userRow.modelData.name; color: AppColor.label; elide: Text.ElideRight }
                            Label {
                                Layout.fillWidth: true
                                visible: text.length > 0
                                text: userRow.modelData.line
                                color: AppColor.textSecondary
                                elide: Text.ElideRight
                            }
                        }
                        AppButton {
                            Layout.fillWidth: false
                            text: "Add"
                            Accessible.name: "Add " + userRow.modelData.name
                            enabled: !userRow.busy
                            onClicked: userRow.add(userRow.modelData.id)
                        }
                    }
                }
            }
        }
    }
}
