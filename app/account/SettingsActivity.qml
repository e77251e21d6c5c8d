import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tradvale

// The account settings screen.
Page {
    id: page

    required property SettingsController controller
    readonly property SettingsController c: controller

    background: Rectangle { color: AppColor.background }

    header: ToolBar {
        implicitHeight: 56
        background: Item {}
        RowLayout {
            anchors.fill: parent
            ToolButton {
                text: "\u2190"
                visible: page.StackView.index > 0
                onClicked: page.c.back()
            }
            Label {
                Layout.fillWidth: true
                Layout.leftMargin: 16
                text: "Settings"
                font.bold: true
                font.pixelSize: 18
                color: AppColor.label
            }
        }
    }

    component PasswordField: TextField {
        Layout.fillWidth: true
        echoMode: TextInput.Password
        background: Rectangle {
            radius: 10
            color: AppColor.inputBackground
        }
    }

    component SectionHeader: Label {
        Layout.topMargin: 8
        font.bold: true
        font.pixelSize: 12
        color: AppColor.sublabel
    }

    ScrollView {
        id: scroller
        anchors.fill: parent
        contentWidth: availableWidth

        ColumnLayout {
            x: (scroller.availableWidth - width) / 2
            width: (scroller.availableWidth > 800 ? Math.min(600, scroller.availableWidth) : scroller.availableWidth) - 32
            spacing: 10

            SectionHeader { text: "ACCOUNT & SECURITY" }
            ProfileCard {
                SettingsRow {
                    objectName: "editProfileRow"
                    symbol: "\u263A"
                    title: "Edit Profile Details"
                    subtitle: "Manage your name, phone, and contact details"
                    onClicked: page.c.openProfile()
                }
                SettingsRow {
                    objectName: "changePasswordRow"
                    symbol: "\u2699"
                    title: "Change Password"
                    subtitle: "Update your security credentials"
                    onClicked: page.c.openPasswordSheet()
                }
            }

            SectionHeader { text: "NOTIFICATIONS" }
            ProfileCard {
                SettingsRow {
                    objectName: "pushRow"
                    symbol: "\u2691"
                    title: "Push Notifications"
                    subtitle: "Receive real-time alerts on your device"
                    isSwitch: true
                    switchOn: page.c.pushNotifications
                    onToggledTo: (on) => page.c.setPushNotifications(on)
                }
                SettingsRow {
                    objectName: "emailRow"
                    symbol: "\u2709"
                    title: "Email Updates"
                    subtitle: "Get invoices and checkout confirmations"
                    isSwitch: true
                    switchOn: page.c.emailNotifications
                    onToggledTo: (on) => page.c.setEmailNotifications(on)
                }
            }

            SectionHeader { text: "PREFERENCES" }
            ProfileCard {
                SettingsRow {
                    objectName: "darkModeRow"
                    symbol: "\u263E"
                    title: "Dark Mode"
                    subtitle: "Switch to visual dark layout theme"
                    isSwitch: true
                    switchOn: page.c.isDarkMode
                    onToggledTo: (on) => page.c.toggleDarkMode(on)
                }
            }

            SectionHeader { text: "INFO & SUPPORT" }
            ProfileCard {
                SettingsRow {
                    symbol: "\u2637"
                    title: "Terms of Service"
                    subtitle: "Read our platform utilization rules"
                    onClicked: page.c.openTerms()
                }
                SettingsRow {
                    symbol: "\u2690"
                    title: "Privacy Policy"
                    subtitle: "How we manage and protect your data"
                    onClicked: page.c.openPrivacyPolicy()
                }
                SettingsRow {
                    objectName: "versionRow"
                    symbol: "\u2139"
                    title: "App Version"
                    trailingText: page.c.appVersionText
                    enabled: false
                }
            }

            SectionHeader {
                text: "DANGER ZONE"
                color: Theme.error
            }
            ProfileCard {
                title: "Account Deletion"
                Label {
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    color: AppColor.sublabel
                    text: "Permanently remove all your profile data and transactions from Tradvale. This is irreversible."
                }
                Button {
                    id: deleteButton
                    objectName: "deleteAccountButton"
                    Layout.fillWidth: true
                    enabled: !page.c.isLoading
                    text: "\u2716  Delete My Account"
                    onClicked: page.c.deleteDialog.show()
                    background: Rectangle {
                        radius: 12
                        color: "transparent"
                        border.color: Theme.error
                        opacity: deleteButton.enabled ? 1 : 0.5
                    }
                    contentItem: Label {
                        text: deleteButton.text
                        color: Theme.error
                        font.bold: true
                        horizontalAlignment: Text.AlignHCenter
                    }
                }
            }
            Item { implicitHeight: 24 }
        }
    }

    // The sheet and the dialog follow the controller; closing them by a tap
    // outside tells the controller in turn.
    Connections {
        target: page.c
        function onPasswordSheetOpenChanged() {
            if (page.c.passwordSheetOpen)
                passwordSheet.open()
            else
                passwordSheet.close()
        }
    }
    Connections {
        target: page.c.deleteDialog
        function onOpenChanged() {
            if (page.c.deleteDialog.open)
                deleteDialog.open()
            else
                deleteDialog.close()
        }
    }

    // The password sheet keeps its text while the screen stays open.
    Drawer {
        id: passwordSheet
        edge: Qt.BottomEdge
        width: page.width
        height: Math.min(sheetColumn.implicitHeight + 48, page.height)
        onClosed: page.c.closePasswordSheet()
        background: Rectangle {
            color: Theme.surface
            radius: 16
        }

        ColumnLayout {
            id: sheetColumn
            anchors.fill: parent
            anchors.margins: 24
            spacing: 12
            Label {
                text: "Change Password"
                font.bold: true
                font.pixelSize: 18
                color: AppColor.label
            }
            Label {
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                color: AppColor.sublabel
                text: "Kindly fill in details to update your security credentials."
            }
            PasswordField {
                objectName: "currentPasswordField"
                placeholderText: "Current Password"
                text: page.c.currentPassword
                onTextEdited: page.c.currentPassword = text
            }
            PasswordField {
                objectName: "newPasswordField"
                placeholderText: "New Password"
                text: page.c.newPassword
                onTextEdited: page.c.newPassword = text
            }
            PasswordField {
                objectName: "confirmPasswordField"
                placeholderText: "Confirm New Password"
                text: page.c.confirmPassword
                onTextEdited: page.c.confirmPassword = text
            }
            LoginButton {
                objectName: "updatePasswordButton"
                text: "Update Password"
                busy: page.c.isLoading
                onClicked: page.c.updatePassword()
            }
        }
    }

    Popup {
        id: deleteDialog
        readonly property SettingsDeleteDialog d: page.c.deleteDialog
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(420, page.width - 32)
        modal: true
        onClosed: if (d.open) d.cancel()
        padding: 20
        background: Rectangle {
            radius: 16
            color: Theme.surface
        }

        contentItem: ColumnLayout {
            spacing: 12
            Label {
                text: "Delete Account"
                font.bold: true
                font.pixelSize: 18
                color: Theme.error
            }
            Label {
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                color: AppColor.label
                text: "This action is irreversible. To confirm deletion, please enter your current password."
            }
            RowLayout {
                Layout.fillWidth: true
                TextField {
                    objectName: "deletePasswordField"
                    Layout.fillWidth: true
                    placeholderText: "Current Password"
                    echoMode: deleteDialog.d.passwordVisible ? TextInput.Normal : TextInput.Password
                    text: deleteDialog.d.password
                    onTextEdited: deleteDialog.d.password = text
                }
                ToolButton {
                    text: deleteDialog.d.passwordVisible ? "\u25CE" : "\u25C9"
                    onClicked: deleteDialog.d.togglePasswordVisible()
                }
            }
            Label {
                visible: page.c.is2FAEnabled
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                color: AppColor.label
                text: "Two-factor authentication is enabled. Please enter the OTP code sent to your email or authenticator app."
            }
            TextField {
                objectName: "deleteCodeField"
                visible: page.c.is2FAEnabled
                Layout.fillWidth: true
                placeholderText: "2FA Verification Code"
                inputMethodHints: Qt.ImhDigitsOnly
                maximumLength: 6
                text: deleteDialog.d.code
                onTextEdited: deleteDialog.d.code = text
            }
            RowLayout {
                Layout.alignment: Qt.AlignRight
                Button {
                    flat: true
                    text: "Cancel"
                    onClicked: deleteDialog.d.cancel()
                }
                Button {
                    objectName: "confirmDeleteButton"
                    text: "Confirm Delete"
                    palette.button: Theme.error
                    palette.buttonText: "white"
                    onClicked: deleteDialog.d.confirm()
                }
            }
        }
    }
}
