pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tradvale

// The business home's "suppliers" tab: the supplier list with search, the
// add, edit and delete dialogs, and the ways to restock and to the history.
Item {
    id: root
    readonly property SuppliersController suppliers: InventoryTabs.suppliers()
    property string expandedId
    property bool addOpen: false
    property bool editOpen: false
    property bool deleteOpen: false
    property var editing: ({})

    Connections {
        target: root.suppliers
        function onAddDone() { root.addOpen = false }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12
        visible: root.suppliers !== null

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label {
                    Layout.fillWidth: true
                    text: "Suppliers"
                    font.pixelSize: 20
                    font.weight: Font.Bold
                    color: AppColor.label
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                Label {
                    Layout.fillWidth: true
                    text: "Manage your supply chain and restock inventory"
                    color: AppColor.textSecondary
                    elide: Text.ElideRight
                }
            }
            AppIconButton {
                iconName: "receipt_long"
                iconColor: AppColor.link
                accessibleName: "View Restock History"
                onClicked: root.suppliers.openHistory()
            }
            AppButton {
                Layout.fillWidth: false
                iconName: "add"
                text: "Add Supplier"
                onClicked: {
                    addName.text = ""
                    addPhone.text = ""
                    addEmail.text = ""
                    addAddress.text = ""
                    root.addOpen = true
                }
            }
        }

        AppTextField {
            Layout.fillWidth: true
            label: "Search suppliers"
            leadingIcon: "search"
            placeholderText: "Search suppliers by name, phone or email..."
            text: root.suppliers ? root.suppliers.searchQuery : ""
            onTextEdited: root.suppliers.searchQuery = text
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            AppBusyIndicator {
                anchors.centerIn: parent
                visible: root.suppliers && root.suppliers.isLoading && root.suppliers.supplierCount === 0
                running: visible
            }
            StateView {
                anchors.fill: parent
                visible: root.suppliers && !(root.suppliers.isLoading && root.suppliers.supplierCount === 0)
                         && list.count === 0
                state: "empty"
                iconName: "local_shipping"
                title: "No suppliers found"
                message: "Add a supplier or try adjusting your search query"
            }
            ListView {
                id: list
                objectName: "suppliersView"
                anchors.fill: parent
                clip: true
                spacing: 10
                model: root.suppliers ? root.suppliers.filteredSuppliers : null
                ScrollBar.vertical: ScrollBar {}
                delegate: Rectangle {
                    id: card
                    required property var model
                    readonly property bool expanded: root.expandedId === card.model.record.id
                    width: list.width
                    implicitHeight: cardColumn.implicitHeight + 24
                    radius: 12
                    color: AppColor.surface
                    border.color: AppColor.border
                    ColumnLayout {
                        id: cardColumn
                        anchors.fill: parent
                        anchors.margins: 12
                        spacing: 8
                        ItemDelegate {
                            Layout.fillWidth: true
                            padding: 0
                            Accessible.name: card.model.name
                            onClicked: root.expandedId = card.expanded ? "" : card.model.record.id
                            contentItem: RowLayout {
                                spacing: 12
                                AppIcon { name: "storefront"; color: AppColor.link; size: 28 }
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    spacing: 2
                                    Label {
                                        Layout.fillWidth: true
                                        text: card.model.name
                                        font.weight: Font.Bold
                                        color: AppColor.label
                                        elide: Text.ElideRight
                                    }
                                    Label {
                                        Layout.fillWidth: true
                                        text: card.model.phone_line
                                        color: AppColor.textSecondary
                                        elide: Text.ElideRight
                                    }
                                }
                                AppIcon { name: "expand_more"; color: AppColor.textSecondary; rotation: card.expanded ? 180 : 0 }
                            }
                        }
                        Label {
                            Layout.fillWidth: true
                            visible: card.expanded
                            text: "Email: " + card.model.email_line
                            color: AppColor.label
                            wrapMode: Text.Wrap
                        }
                        Label {
                            Layout.fillWidth: true
                            visible: card.expanded
                            text: "Address: " + card.model.address_line
                            color: AppColor.label
                            wrapMode: Text.Wrap
                        }
                        RowLayout {
                            Layout.fillWidth: true
                            visible: card.expanded
                            AppButton {
                                Layout.fillWidth: true
                                variant: "outlined"
                                text: "Restock from Supplier"
                                iconName: "add_box"
                                onClicked: root.suppliers.openRestock(card.model.record.id)
                            }
                            AppIconButton {
                                iconName: "edit"
                                accessibleName: "Edit Supplier"
                                onClicked: {
                                    root.editing = card.model.record
                                    editName.text = card.model.name
                                    editPhone.text = card.model.phone
                                    editEmail.text = card.model.email
                                    editAddress.text = card.model.address
                                    root.editOpen = true
                                }
                            }
                            AppIconButton {
                                iconName: "delete_outline"
                                iconColor: AppColor.danger
                                accessibleName: "Delete Supplier"
                                onClicked: {
                                    root.editing = card.model.record
                                    root.deleteOpen = true
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    AppDialog {
        shown: root.addOpen
        title: "Add Supplier"
        acceptText: "Save"
        firstFocus: addName.field
        onCancelled: root.addOpen = false
        busy: root.suppliers.runningActions.addSupplier === true
        onAccepted: root.suppliers.submitAdd(addName.text, addPhone.text, addEmail.text, addAddress.text)
        AppTextField { id: addName; Layout.fillWidth: true; label: "Supplier Name *" }
        AppTextField { id: addPhone; Layout.fillWidth: true; label: "Phone Number"; inputMethodHints: Qt.ImhDialableCharactersOnly }
        AppTextField { id: addEmail; Layout.fillWidth: true; label: "Email (Optional)"; inputMethodHints: Qt.ImhEmailCharactersOnly }
        AppTextField { id: addAddress; Layout.fillWidth: true; label: "Address (Optional)" }
    }

    AppDialog {
        shown: root.editOpen
        title: "Edit Supplier"
        acceptText: "Save Changes"
        firstFocus: editName.field
        onCancelled: root.editOpen = false
        onAccepted: {
            if (root.suppliers.submitEdit(root.editing.id, editName.text, editPhone.text, editEmail.text, editAddress.text))
                root.editOpen = false
        }
        AppTextField { id: editName; Layout.fillWidth: true; label: "Supplier Name *" }
        AppTextField { id: editPhone; Layout.fillWidth: true; label: "Phone Number"; inputMethodHints: Qt.ImhDialableCharactersOnly }
        AppTextField { id: editEmail; Layout.fillWidth: true; label: "Email (Optional)"; inputMethodHints: Qt.ImhEmailCharactersOnly }
        AppTextField { id: editAddress; Layout.fillWidth: true; label: "Address (Optional)" }
    }

    AppDialog {
        shown: root.deleteOpen
        title: "Delete Supplier"
        acceptText: "Delete"
        acceptVariant: "destructive"
        onCancelled: root.deleteOpen = false
        onAccepted: {
            root.deleteOpen = false
            root.suppliers.confirmDelete(root.editing.id)
        }
        Label {
            Layout.fillWidth: true
            text: "Are you sure you want to delete " + (root.editing.name || "") + "? This action cannot be undone."
            wrapMode: Text.Wrap
            color: AppColor.label
        }
    }
}
