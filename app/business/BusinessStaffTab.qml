import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tradvale

// The business's staff: a card per member with its role, invitation and
// account badges and its permissions, the add and edit dialogs, and the
// remove confirmation.
Item {
    id: tab
    required property StaffDirectoryController staff
    property string removeId
    property string removeName

    function toneColor(tone) {
        switch (tone) {
        case "success": return AppColor.success
        case "error": return AppColor.danger
        case "warning": return AppColor.warning
        case "info": return AppColor.link
        default: return AppColor.textSecondary
        }
    }
    // The role's colour as ink: deeper on light pages, brighter on dark ones.
    function roleInk(color) {
        return Theme.dark ? Qt.lighter(color, 1.3) : Qt.darker(color, 1.5)
    }

    StateView {
        anchors.fill: parent
        visible: tab.staff.staffMembers.count === 0
        state: "empty"
        iconName: "people_outline"
        title: "No Staff Members"
        message: "Invite team members to manage your store operations."
    }

    ListView {
        id: list
        anchors.fill: parent
        anchors.bottomMargin: 72
        visible: tab.staff.staffMembers.count > 0
        clip: true
        spacing: 12
        topMargin: 16
        model: tab.staff.staffMembers
        ScrollBar.vertical: ScrollBar {}
        delegate: SectionCard {
            id: card
            readonly property BusinessStaffTab owner: card.ListView.view.parent as BusinessStaffTab
            required property string id
            required property string name
            required property string rawName
            required property string initial
            required property string email
            required property string rawEmail
            required property string phone
            required property string roleLabel
            required property color roleColor
            required property string inviteLabel
            required property string inviteTone
            required property string accountLabel
            required property string accountTone
            required property bool canResend
            required property var permissionChips
            x: 16
            width: Math.min(card.ListView.view.width - 32, 860)

            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                Rectangle {
                    Layout.preferredWidth: 44
                    Layout.preferredHeight: 44
                    Layout.alignment: Qt.AlignTop
                    radius: 22
                    color: AppColor.alpha(card.roleColor, 0.12)
                    Label { anchors.centerIn: parent; text: card.initial; font.pixelSize: 18; font.weight: Font.Bold; color: card.owner.roleInk(card.roleColor) }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label { Layout.fillWidth: true; text: card.name; font.pixelSize: 15; font.weight: Font.Bold; color: AppColor.label; elide: Text.ElideRight }
                    Label { Layout.fillWidth: true; text: card.email; font.pixelSize: 13; color: AppColor.textSecondary; elide: Text.ElideRight }
                    RowLayout {
                        visible: card.phone.length > 0
                        spacing: 4
                        AppIcon { name: "phone"; size: 14; color: AppColor.textSecondary; Accessible.ignored: true }
                        Label { text: card.phone; font.pixelSize: 12; color: AppColor.textSecondary }
                    }
                }
                AppIconButton {
                    id: menuButton
                    iconName: "menu"
                    accessibleName: "Actions for " + card.name
                    onClicked: menu.open()
                    Menu {
                        id: menu
                        MenuItem { text: "Resend Invite"; visible: card.canResend; height: visible ? implicitHeight : 0; onTriggered: card.owner.staff.resend(card.rawEmail) }
                        MenuItem { text: "Edit Staff"; onTriggered: card.owner.staff.openStaffForm(card.id) }
                        MenuItem {
                            text: "Remove Staff"
                            palette.windowText: AppColor.danger
                            onTriggered: { card.owner.removeName = card.rawName; card.owner.removeId = card.id }
                        }
                    }
                }
            }
            Flow {
                Layout.fillWidth: true
                spacing: 6
                Repeater {
                    model: [{ "text": card.roleLabel, "ink": card.owner.roleInk(card.roleColor) },
                            { "text": card.inviteLabel, "ink": card.owner.toneColor(card.inviteTone) },
                            { "text": card.accountLabel, "ink": card.owner.toneColor(card.accountTone) }]
                    Rectangle {
                        required property var modelData
                        width: badgeText.implicitWidth + 16
                        height: badgeText.implicitHeight + 6
                        radius: 6
                        color: AppColor.alpha(modelData.ink, 0.12)
                        Label { id: badgeText; anchors.centerIn: parent; text: parent.modelData.text; font.pixelSize: 12; font.weight: Font.DemiBold; color: parent.modelData.ink }
                    }
                }
            }
            Rectangle { Layout.fillWidth: true; height: 1; color: AppColor.divider; visible: card.permissionChips.length > 0 }
            Label { visible: card.permissionChips.length > 0; text: "Permissions:"; font.pixelSize: 12; color: AppColor.textSecondary }
            Flow {
                Layout.fillWidth: true
                visible: card.permissionChips.length > 0
                spacing: 6
                Repeater {
                    model: card.permissionChips
                    Rectangle {
                        required property string modelData
                        width: chipText.implicitWidth + 14
                        height: chipText.implicitHeight + 6
                        radius: 10
                        color: AppColor.inputBackground
                        border.color: AppColor.border
                        Label { id: chipText; anchors.centerIn: parent; text: parent.modelData; font.pixelSize: 11; color: AppColor.label }
                    }
                }
            }
        }
    }

    AppButton {
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        iconName: "add"
        text: "Add Staff"
        onClicked: tab.staff.openStaffForm("")
    }

    AppDialog {
        id: staffDialog
        objectName: "staffDialog"
        readonly property StaffForm form: tab.staff.staffForm
        shown: form !== null
        closeOnOutside: true
        title: form && form.editing ? "Edit Staff Member" : "Add Staff Member"
        acceptText: form && form.editing ? "Save" : "Add"
        busy: form ? form.busy : false
        firstFocus: emailField
        onAccepted: if (form) form.submit()
        onCancelled: tab.staff.closeStaffForm()

        AppTextField {
            Layout.fillWidth: true
            visible: staffDialog.form !== null && staffDialog.form.editing
            label: "Name"
            readOnly: true
            text: staffDialog.form ? staffDialog.form.name : ""
        }
        AppTextField {
            id: emailField
            Layout.fillWidth: true
            label: "Email"
            placeholderText: "e.g. staff@yourstore.com"
            leadingIcon: "email"
            inputMethodHints: Qt.ImhEmailCharactersOnly
            readOnly: staffDialog.form !== null && staffDialog.form.editing
            text: staffDialog.form ? staffDialog.form.email : ""
            onTextEdited: if (staffDialog.form) staffDialog.form.email = text
        }
        AppTextField {
            Layout.fillWidth: true
            visible: staffDialog.form !== null && staffDialog.form.editing
            label: "Phone"
            readOnly: true
            text: staffDialog.form ? staffDialog.form.phone : ""
        }
        Label { text: "Role"; font.pixelSize: 13; font.weight: Font.DemiBold; color: AppColor.label }
        ComboBox {
            id: roleBox
            Layout.fillWidth: true
            model: staffDialog.form ? staffDialog.form.roleLabels : []
            currentIndex: staffDialog.form ? staffDialog.form.roleIndex : -1
            // Shown from the form's state: a model set after the index would reset it.
            displayText: !staffDialog.form || staffDialog.form.roleIndex < 0 ? "Select a role"
                                                                              : staffDialog.form.roleLabels[staffDialog.form.roleIndex]
            Accessible.name: "Role: " + roleBox.displayText
            onActivated: index => staffDialog.form.chooseRoleAt(index)
        }
        RowLayout {
            Layout.fillWidth: true
            visible: staffDialog.form !== null && staffDialog.form.editing
            Label { Layout.fillWidth: true; text: "Active Account"; color: AppColor.label }
            AppSwitch {
                checked: staffDialog.form ? staffDialog.form.active : false
                Accessible.name: "Active Account"
                onToggled: staffDialog.form.active = checked
            }
        }
        Label { text: "Permissions:"; font.pixelSize: 13; font.weight: Font.DemiBold; color: AppColor.label }
        Flow {
            Layout.fillWidth: true
            spacing: 4
            Repeater {
                model: staffDialog.form ? staffDialog.form.permissionChoices : []
                delegate: CheckBox {
                    id: permissionBox
                    required property var modelData
                    text: permissionBox.modelData.label
                    checked: permissionBox.modelData.checked
                    Accessible.name: permissionBox.modelData.label
                }
                // The choice goes back through the form (the delegate knows only its entry).
                onItemAdded: (index, item) => (item as CheckBox).toggled.connect(
                    () => staffDialog.form.setPermission(staffDialog.form.permissionKeys[index], (item as CheckBox).checked))
            }
        }
    }

    AppDialog {
        objectName: "removeStaffDialog"
        shown: tab.removeId.length > 0
        closeOnOutside: true
        title: "Remove Staff"
        acceptText: "Remove"
        acceptVariant: "destructive"
        onAccepted: tab.staff.confirmRemoveStaff(tab.removeId)
        onCancelled: tab.removeId = ""
        Label {
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            color: AppColor.label
            text: "Are you sure you want to remove " + (tab.removeName.length > 0 ? tab.removeName : "this staff member")
                  + "? This will soft-delete their staff row."
        }
    }

    Connections {
        target: tab.staff
        function onStaffRemoved() { tab.removeId = "" }
    }
}
