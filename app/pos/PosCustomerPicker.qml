import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tradvale

// The customer of the counter sale: a search of the business's customers, or
// the chosen one with a button to drop them, and the "Add Registered
// Customer" dialog that links a marketplace user as a new customer.
ColumnLayout {
    id: picker

    required property PosScannerController pos

    spacing: 8

    // No customer: the heading, the search field and its results.
    RowLayout {
        Layout.fillWidth: true
        visible: !picker.pos.hasCustomer
        Label {
            Layout.fillWidth: true
            text: "Customer (Optional)"
            font.bold: true
            color: AppColor.label
        }
        AppButton {
            objectName: "newCustomerButton"
            variant: "text"
            iconName: "person_add"
            text: "New"
            onClicked: addDialog.openFresh()
        }
    }

    AppTextField {
        id: customerSearch
        objectName: "customerSearchField"
        Layout.fillWidth: true
        visible: !picker.pos.hasCustomer
        leadingIcon: "search"
        placeholderText: "Search by phone or name..."
        onTextEdited: picker.pos.searchCustomers(customerSearch.text)
        onAccepted: picker.pos.chooseOnlyCustomerHit()
        // Down moves into the hits; Up from the first comes back.
        onDownPressed: if (customerList.count > 0) {
            customerList.currentIndex = 0
            customerList.forceActiveFocus(Qt.TabFocusReason)
        }
    }

    ListView {
        id: customerList
        objectName: "customerList"
        Layout.fillWidth: true
        Layout.preferredHeight: Math.min(contentHeight, 150)
        visible: !picker.pos.hasCustomer && count > 0
        clip: true
        model: picker.pos.customerResults
        ScrollBar.vertical: ScrollBar {}
        keyNavigationEnabled: true
        Accessible.role: Accessible.List
        Accessible.name: "Customers found"
        Keys.onUpPressed: event => {
            event.accepted = customerList.currentIndex <= 0
            if (event.accepted)
                customerSearch.forceActiveFocus(Qt.TabFocusReason)
            else
                customerList.decrementCurrentIndex()
        }
        Keys.onReturnPressed: customerList.model.actAt(customerList.currentIndex)
        Keys.onEnterPressed: customerList.model.actAt(customerList.currentIndex)
        delegate: ItemDelegate {
            id: customerRow
            required property string id
            required property string name
            required property string contact
            width: ListView.view.width
            text: customerRow.name
            Accessible.name: customerRow.name
            onClicked: customerRow.ListView.view.model.act(customerRow.id)
            contentItem: ColumnLayout {
                spacing: 2
                Label {
                    text: customerRow.name
                    color: AppColor.label
                    font.bold: true
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
                Label {
                    text: customerRow.contact
                    color: AppColor.textSecondary
                    font.pixelSize: 12
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
            }
        }
    }

    // The chosen customer.
    Rectangle {
        objectName: "customerCard"
        Layout.fillWidth: true
        visible: picker.pos.hasCustomer
        implicitHeight: chosen.implicitHeight + 20
        radius: 8
        color: AppColor.alpha(AppColor.link, 0.14)
        RowLayout {
            id: chosen
            x: 12
            y: 10
            width: parent.width - 24
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label {
                    objectName: "chosenCustomer"
                    Layout.fillWidth: true
                    text: "Customer: " + (picker.pos.selectedCustomer.name || "")
                    font.bold: true
                    color: AppColor.label
                    // On one line: a name that wrapped as the row sized it
                    // made the row lay itself out again without end.
                    elide: Text.ElideRight
                }
                Label {
                    Layout.fillWidth: true
                    visible: (picker.pos.selectedCustomer.phone || "").length > 0
                    text: picker.pos.selectedCustomer.phone || ""
                    color: AppColor.textSecondary
                }
            }
            AppIconButton {
                objectName: "removeCustomerButton"
                iconName: "close"
                accessibleName: "Remove customer"
                onClicked: {
                    customerSearch.text = ""
                    picker.pos.clearSelectedCustomer()
                }
            }
        }
    }

    AppDialog {
        id: addDialog
        objectName: "addCustomerDialog"
        property bool wanted: false
        function openFresh() {
            userQuery.text = ""
            picker.pos.searchUsersForLinking("")
            addDialog.wanted = true
        }
        shown: addDialog.wanted
        closeOnOutside: true
        title: "Add Registered Customer"
        iconName: "person_add"
        showAccept: false
        cancelText: "Close"
        firstFocus: userQuery.field
        preferredWidth: 480
        onCancelled: addDialog.wanted = false

        Connections {
            target: picker.pos
            // "Link" closes the dialog once linking has finished, whatever
            // came of it.
            function onLinkFinished() { addDialog.wanted = false }
        }

        ColumnLayout {
            width: parent ? parent.width : 400
            spacing: 12

            RowLayout {
                Layout.fillWidth: true
                AppTextField {
                    id: userQuery
                    objectName: "userQueryField"
                    Layout.fillWidth: true
                    label: "Search by phone or email"
                    placeholderText: "Enter phone or email"
                    onAccepted: if (userQuery.text.trim().length > 0) picker.pos.searchUsersForLinking(userQuery.text.trim())
                }
                AppIconButton {
                    iconName: "search"
                    accessibleName: "Search users"
                    onClicked: if (userQuery.text.trim().length > 0) picker.pos.searchUsersForLinking(userQuery.text.trim())
                }
            }

            AppBusyIndicator {
                Layout.alignment: Qt.AlignHCenter
                visible: picker.pos.isSearchingUsers
                running: visible
            }

            Label {
                objectName: "noUsersFound"
                Layout.fillWidth: true
                visible: !picker.pos.isSearchingUsers && users.count === 0
                text: "No users found. Try a different query."
                color: AppColor.textSecondary
                wrapMode: Text.Wrap
            }

            ListView {
                id: users
                Layout.fillWidth: true
                Layout.preferredHeight: Math.min(contentHeight, 260)
                visible: !picker.pos.isSearchingUsers && count > 0
                clip: true
                model: picker.pos.usersForLinking
                delegate: RowLayout {
                    id: userRow
                    required property string id
                    required property string name
                    required property string phone
                    required property string email
                    required property bool linking
                    width: ListView.view.width
                    spacing: 12
                    Rectangle {
                        width: 40
                        height: 40
                        radius: 20
                        color: AppColor.alpha(AppColor.link, 0.14)
                        AppIcon {
                            anchors.centerIn: parent
                            name: "person"
                            color: AppColor.link
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 0
                        Label { Layout.fillWidth: true; text: userRow.name; font.bold: true; color: AppColor.label; elide: Text.ElideRight }
                        Label { Layout.fillWidth: true; text: userRow.phone; color: AppColor.textSecondary; elide: Text.ElideRight }
                        Label { Layout.fillWidth: true; text: userRow.email; color: AppColor.textSecondary; elide: Text.ElideRight }
                    }
                    AppBusyIndicator {
                        visible: userRow.linking
                        running: visible
                        Layout.preferredWidth: 28
                        Layout.preferredHeight: 28
                    }
                    AppButton {
                        visible: !userRow.linking
                        variant: "outlined"
                        text: "Link"
                        Accessible.name: "Link " + userRow.name
                        onClicked: userRow.ListView.view.model.act(userRow.id)
                    }
                }
            }
        }
    }
}
