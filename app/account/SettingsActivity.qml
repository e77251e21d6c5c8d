import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tradvale

// The account settings screen: cards of list rows, the password sheet and the
// account-deletion dialog. The sheet and the dialog follow the controller;
// closing them by Escape, Cancel or a press outside tells it in turn.
AppPage {
    id: page

    required property SettingsController controller
    readonly property SettingsController c: controller

    title: "Settings"
    onBackRequested: page.c.back()

    component SectionHeader: Label {
        Layout.topMargin: 8
        font.bold: true
        font.pixelSize: 12
        color: AppColor.textSecondary
        Accessible.role: Accessible.Heading
    }

    scrollArea: scroller.contentItem as Flickable

    ScrollView {
        id: scroller
        anchors.fill: parent
        contentWidth: availableWidth

        ColumnLayout {
            x: (scroller.availableWidth - width) / 2
            width: (scroller.availableWidth > 800 ? Math.min(600, scroller.availableWidth) : scroller.availableWidth) - 32
            spacing: 10

            SectionHeader { text: "ACCOUNT & SECURITY" }
            SectionCard {
                contentSpacing: 2
                ListRow {
                    id: firstRow
                    objectName: "editProfileRow"
                    focus: true
                    iconName: "person"
                    title: "Edit Profile Details"
                    subtitle: "Manage your name, phone, and contact details"
                    onClicked: page.c.openProfile()
                }
                ListRow {
                    objectName: "changePasswordRow"
                    iconName: "lock_reset"
                    title: "Change Password"
                    subtitle: "Update your security credentials"
                    onClicked: page.c.openPasswordSheet()
                }
            }

            SectionHeader { text: "NOTIFICATIONS" }
            SectionCard {
                contentSpacing: 2
                ListRow {
                    objectName: "pushRow"
                    iconName: "notifications"
                    title: "Push Notifications"
                    subtitle: "Receive real-time alerts on your device"
                    isSwitch: true
                    switchOn: page.c.pushNotifications
                    onToggledTo: (on) => page.c.setPushNotifications(on)
                }
                ListRow {
                    objectName: "emailRow"
                    iconName: "email"
                    title: "Email Updates"
                    subtitle: "Get invoices and checkout confirmations"
                    isSwitch: true
                    switchOn: page.c.emailNotifications
                    onToggledTo: (on) => page.c.setEmailNotifications(on)
                }
            }

            SectionHeader { text: "PREFERENCES" }
            SectionCard {
                contentSpacing: 2
                ListRow {
                    objectName: "darkModeRow"
                    iconName: "dark_mode"
                    title: "Dark Mode"
                    subtitle: "Switch to visual dark layout theme"
                    isSwitch: true
                    switchOn: page.c.isDarkMode
                    onToggledTo: (on) => page.c.toggleDarkMode(on)
                }
            }

            SectionHeader { text: "INFO & SUPPORT" }
            SectionCard {
                contentSpacing: 2
                ListRow {
                    objectName: "termsRow"
                    iconName: "description"
                    title: "Terms of Service"
                    subtitle: "Read our platform utilization rules"
                    onClicked: page.c.openTerms()
                }
                ListRow {
                    objectName: "privacyRow"
                    iconName: "privacy_tip"
                    title: "Privacy Policy"
                    subtitle: "How we manage and protect your data"
                    onClicked: page.c.openPrivacyPolicy()
                }
                ListRow {
                    objectName: "versionRow"
                    iconName: "info"
                    title: "App Version"
                    trailingText: page.c.appVersionText
                }
            }

            SectionHeader {
                text: "DANGER ZONE"
                color: AppColor.danger
            }
            SectionCard {
                title: "Account Deletion"
                Label {
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    color: AppColor.textSecondary
                    text: "Permanently remove all your profile data and transactions from Tradvale. This is irreversible."
                }
                AppButton {
                    objectName: "deleteAccountButton"
                    variant: "destructiveOutlined"
                    iconName: "delete_forever"
                    enabled: !page.c.isLoading
                    text: "Delete My Account"
                    onClicked: page.c.deleteDialog.show()
                }
            }
            Item { implicitHeight: 24 }
        }
    }

    Component.onCompleted: firstRow.forceActiveFocus()

    // The password sheet keeps its text while the screen stays open.
    AppSheet {
        id: passwordSheet
        objectName: "passwordSheet"
        shown: page.c.passwordSheetOpen
        title: "Change Password"
        subtitle: "Kindly fill in details to update your security credentials."
        acceptsEnter: true
        firstFocus: currentPasswordField
        onAccepted: page.c.updatePassword()
        onCancelled: page.c.closePasswordSheet()

        AppPasswordField {
            id: currentPasswordField
            objectName: "currentPasswordField"
            placeholderText: "Current Password"
            text: page.c.currentPassword
            onTextEdited: page.c.currentPassword = text
        }
        AppPasswordField {
            objectName: "newPasswordField"
            placeholderText: "New Password"
            text: page.c.newPassword
            onTextEdited: page.c.newPassword = text
        }
        AppPasswordField {
            objectName: "confirmPasswordField"
            placeholderText: "Confirm New Password"
            text: page.c.confirmPassword
            onTextEdited: page.c.confirmPassword = text
        }
        AppButton {
            objectName: "updatePasswordButton"
            text: "Update Password"
            busy: page.c.isLoading
            onClicked: page.c.updatePassword()
        }
    }

    AppDialog {
        id: deleteDialog
        objectName: "deleteDialog"
        readonly property SettingsDeleteDialog d: page.c.deleteDialog
        shown: d.open
        preferredWidth: 420
        closeOnOutside: true
        title: "Delete Account"
        iconName: "delete_forever"
        iconColor: AppColor.danger
        titleColor: AppColor.danger
        acceptText: "Confirm Delete"
        acceptVariant: "destructive"
        acceptButton.objectName: "confirmDeleteButton"
        busy: page.c.isLoading
        firstFocus: deletePasswordField
        onAccepted: d.confirm()
        onCancelled: d.cancel()

        Label {
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            color: AppColor.label
            text: "This action is irreversible. To confirm deletion, please enter your current password."
        }
        AppPasswordField {
            id: deletePasswordField
            objectName: "deletePasswordField"
            placeholderText: "Current Password"
            revealed: deleteDialog.d.passwordVisible
            externalToggle: true
            onToggleRequested: deleteDialog.d.togglePasswordVisible()
            text: deleteDialog.d.password
            onTextEdited: deleteDialog.d.password = text
        }
        Label {
            visible: page.c.is2FAEnabled
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            color: AppColor.label
            text: "Two-factor authentication is enabled. Please enter the OTP code sent to your email or authenticator app."
        }
        AppTextField {
            objectName: "deleteCodeField"
            visible: page.c.is2FAEnabled
            placeholderText: "2FA Verification Code"
            inputMethodHints: Qt.ImhDigitsOnly
            maximumLength: 6
            text: deleteDialog.d.code
            onTextEdited: deleteDialog.d.code = text
        }
    }
}
