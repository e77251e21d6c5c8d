import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tradvale

// The profile screen: avatar, e-mail verification reminder, personal details,
// two-factor sign-in and identity check. In view mode the details are plain
// read-only boxes; in edit mode they are fields with the first one focused,
// and Enter in a field saves.
AppPage {
    id: page

    required property ProfileController controller
    readonly property ProfileController c: controller

    title: "My Profile"
    onBackRequested: Navigator.pop()

    Connections {
        target: page.c
        function onIsEditingChanged() {
            if (page.c.isEditing)
                firstNameField.forceActiveFocus(Qt.TabFocusReason)
        }
    }

    scrollArea: scroller.contentItem as Flickable

    ScrollView {
        id: scroller
        anchors.fill: parent
        contentWidth: availableWidth

        FocusScope {
            x: (scroller.availableWidth - width) / 2
            width: scroller.availableWidth > 800 ? Math.min(600, scroller.availableWidth) : scroller.availableWidth
            implicitHeight: content.implicitHeight
            focus: true
            Keys.onReturnPressed: if (page.c.isEditing) page.c.saveProfile()
            Keys.onEnterPressed: if (page.c.isEditing) page.c.saveProfile()

        ColumnLayout {
            id: content
            width: parent.width
            spacing: 16

            // Banner with the avatar at its lower centre.
            Item {
                Layout.fillWidth: true
                implicitHeight: 190
                Rectangle {
                    width: parent.width
                    height: 130
                    Accessible.ignored: true
                    gradient: Gradient {
                        orientation: Gradient.Horizontal
                        GradientStop { position: 0; color: AppColor.brandStart }
                        GradientStop { position: 1; color: AppColor.brandEnd }
                    }
                }
                AbstractButton {
                    id: avatar
                    objectName: "avatar"
                    width: 110
                    height: 110
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: 75
                    focusPolicy: Qt.StrongFocus
                    Accessible.role: Accessible.Button
                    Accessible.name: "Change profile picture"
                    onClicked: page.c.selectAndUploadAvatar()
                    Keys.onReturnPressed: event => { event.accepted = true; avatar.clicked() }

                    background: Rectangle {
                        radius: width / 2
                        color: AppColor.accent
                        border.color: AppColor.surface
                        border.width: 4
                    }
                    Label {
                        anchors.centerIn: parent
                        visible: picture.status !== Image.Ready
                        text: page.c.initials
                        color: AppColor.onAccent
                        font.pixelSize: 36
                        font.bold: true
                    }
                    FittedImage {
                        id: picture
                        anchors.fill: parent
                        anchors.margins: 4
                        imageSource: page.c.avatarUrl
                        fillMode: Image.PreserveAspectCrop
                        visible: status === Image.Ready
                        Accessible.ignored: true
                    }
                    AppBusyIndicator {
                        anchors.centerIn: parent
                        running: picture.status === Image.Loading
                        visible: running
                        width: 28
                        height: 28
                        Material.accent: AppColor.onAccent
                    }
                    FocusRing {
                        control: avatar
                        shown: avatar.visualFocus
                        cornerRadius: avatar.width / 2
                    }
                    Rectangle {
                        anchors.right: parent.right
                        anchors.bottom: parent.bottom
                        width: 32
                        height: 32
                        radius: 16
                        color: AppColor.info
                        border.color: AppColor.surface
                        border.width: 2
                        AppIcon {
                            anchors.centerIn: parent
                            name: "photo_camera"
                            size: 16
                            color: AppColor.onInfo
                        }
                    }
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.margins: 16
                spacing: 16

                // E-mail verification reminder.
                Rectangle {
                    objectName: "emailVerificationCard"
                    visible: !page.c.isEmailVerified
                    Layout.fillWidth: true
                    implicitHeight: emailColumn.implicitHeight + 32
                    radius: 16
                    color: AppColor.warningSurface
                    border.color: AppColor.warning
                    ColumnLayout {
                        id: emailColumn
                        anchors.fill: parent
                        anchors.margins: 16
                        spacing: 10
                        RowLayout {
                            Layout.fillWidth: true
                            AppIcon { name: "warning"; color: AppColor.warning; size: 22 }
                            Label {
                                Layout.fillWidth: true
                                text: "Email Address Not Verified"
                                font.bold: true
                                color: AppColor.onWarningSurface
                                wrapMode: Text.Wrap
                            }
                            Rectangle {
                                implicitWidth: badgeText.implicitWidth + 12
                                implicitHeight: badgeText.implicitHeight + 4
                                radius: 6
                                color: "transparent"
                                border.color: AppColor.warning
                                Label {
                                    id: badgeText
                                    anchors.centerIn: parent
                                    text: "UNVERIFIED"
                                    font.pixelSize: 11
                                    font.bold: true
                                    color: AppColor.warning
                                }
                            }
                        }
                        Label {
                            Layout.fillWidth: true
                            wrapMode: Text.Wrap
                            color: AppColor.onWarningSurface
                            text: "Please verify your email address to unlock online checkout, business creation, and wallet withdrawals."
                        }
                        AppButton {
                            objectName: "resendButton"
                            iconName: "mark_email_unread"
                            text: "Resend Verification Email"
                            busyText: "Sending Email..."
                            busy: page.c.isResendingEmail
                            onClicked: page.c.resendVerificationEmail()
                        }
                    }
                }

                SectionCard {
                    title: "Personal Details"
                    trailing: AppButton {
                        objectName: "editButton"
                        variant: "text"
                        iconName: page.c.isEditing ? "close" : "edit"
                        text: page.c.isEditing ? "Cancel" : "Edit"
                        onClicked: page.c.toggleEditMode()
                    }

                    GridLayout {
                        Layout.fillWidth: true
                        columns: width > 420 ? 2 : 1
                        columnSpacing: 12
                        rowSpacing: 12
                        AppTextField {
                            id: firstNameField
                            objectName: "firstNameField"
                            Layout.preferredWidth: 1
                            label: "First Name"
                            leadingIcon: "person"
                            readOnly: !page.c.isEditing
                            field.activeFocusOnTab: page.c.isEditing
                            text: page.c.firstName
                            onTextEdited: page.c.firstName = text
                        }
                        AppTextField {
                            objectName: "lastNameField"
                            Layout.preferredWidth: 1
                            label: "Last Name"
                            leadingIcon: "person"
                            readOnly: !page.c.isEditing
                            field.activeFocusOnTab: page.c.isEditing
                            text: page.c.lastName
                            onTextEdited: page.c.lastName = text
                        }
                    }
                    Label {
                        text: "Phone Number"
                        color: AppColor.label
                        font.pixelSize: 13
                        font.bold: true
                    }
                    RowLayout {
                        visible: page.c.isEditing
                        Layout.fillWidth: true
                        spacing: 12
                        PhoneCountryPickerButton {
                            objectName: "dialCodePicker"
                            picker: page.c.dialCodePicker
                        }
                        AppTextField {
                            objectName: "phoneField"
                            leadingIcon: "phone"
                            placeholderText: "Phone Number"
                            inputMethodHints: Qt.ImhDialableCharactersOnly
                            text: page.c.phone
                            onTextEdited: page.c.phone = text
                        }
                    }
                    AppTextField {
                        visible: !page.c.isEditing
                        leadingIcon: "phone"
                        readOnly: true
                        field.activeFocusOnTab: false
                        placeholderText: "Phone Number"
                        text: (page.c.phoneCountryCode + " " + page.c.phone).trim()
                    }
                    AppTextField {
                        label: "E-mail Address"
                        leadingIcon: "mail"
                        readOnly: true
                        field.activeFocusOnTab: false
                        text: page.c.email
                        AppIcon {
                            name: "lock"
                            size: 18
                            color: AppColor.textSecondary
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        Item { width: 8; height: 1 }
                    }
                    RowLayout {
                        spacing: 6
                        AppIcon { name: "lock_clock"; size: 14; color: AppColor.textSecondary }
                        Label {
                            text: "Email cannot be changed directly"
                            font.pixelSize: 12
                            color: AppColor.textSecondary
                        }
                    }
                }

                SectionCard {
                    title: "Security & Authentication"
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 12
                        AppIcon {
                            name: page.c.is2FAEnabled ? "verified_user" : "gpp_maybe"
                            size: 28
                            color: page.c.is2FAEnabled ? AppColor.success : AppColor.warning
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            Label {
                                Layout.fillWidth: true
                                text: "Two-Factor Authentication (2FA)"
                                font.bold: true
                                color: AppColor.label
                                wrapMode: Text.Wrap
                            }
                            Label {
                                Layout.fillWidth: true
                                wrapMode: Text.Wrap
                                color: AppColor.textSecondary
                                text: page.c.is2FAEnabled ? "Enabled: Secure login protection active"
                                                          : "Disabled: Enable to secure your account"
                            }
                        }
                        AppSwitch {
                            objectName: "twoFactorSwitch"
                            Accessible.name: "Two-Factor Authentication (2FA)"
                            checked: page.c.is2FAEnabled
                            // The switch follows the flag: a cancelled or failed
                            // flow leaves it where it was.
                            onToggled: {
                                const wanted = checked
                                checked = Qt.binding(() => page.c.is2FAEnabled)
                                page.c.toggle2FA(wanted)
                            }
                        }
                    }
                }

                SectionCard {
                    title: "Identity Verification (KYC)"
                    trailing: Rectangle {
                        objectName: "kycBadge"
                        implicitWidth: kycText.implicitWidth + 14
                        implicitHeight: kycText.implicitHeight + 6
                        radius: 8
                        color: page.c.kycBadgeBackground
                        border.color: page.c.kycBadgeBorder
                        Label {
                            id: kycText
                            anchors.centerIn: parent
                            text: page.c.kycStatus.toUpperCase()
                            font.pixelSize: 11
                            font.bold: true
                            color: page.c.kycBadgeText
                        }
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 12
                        Rectangle {
                            implicitWidth: 44
                            implicitHeight: 44
                            radius: 22
                            color: AppColor.alpha(page.c.isKycVerified ? AppColor.success : AppColor.warning, 0.12)
                            AppIcon {
                                anchors.centerIn: parent
                                name: page.c.isKycVerified ? "verified" : "badge"
                                color: page.c.isKycVerified ? AppColor.success : AppColor.warning
                                size: 22
                            }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            Label {
                                text: "Stripe Identity Check"
                                font.bold: true
                                color: AppColor.label
                            }
                            Label {
                                Layout.fillWidth: true
                                wrapMode: Text.Wrap
                                color: AppColor.textSecondary
                                text: page.c.isKycVerified ? "Identity verified. Wallet withdrawals unlocked."
                                                           : "Required before withdrawing funds from your wallet or business revenue."
                            }
                        }
                    }
                    AppButton {
                        objectName: "kycButton"
                        visible: !page.c.isKycVerified
                        variant: "info"
                        iconName: "verified_user"
                        text: "Verify Identity with Stripe"
                        busy: page.c.isKycLoading
                        onClicked: page.c.initiateUserKyc()
                    }
                }

                AppButton {
                    objectName: "saveButton"
                    visible: page.c.isEditing
                    text: "Save Changes"
                    busy: page.c.isLoading
                    onClicked: page.c.saveProfile()
                }
                Item { implicitHeight: 8 }
            }
        }
        }
    }

    BusyOverlay {
        busy: page.c.isLoading
    }

    TwoFactorSetupDialogView {
        objectName: "twoFactorSetupDialog"
        dialog: page.c.setupDialog
        setup: page.c.setupDialog
        title: "Setup 2FA"
        intro: "1. Scan this QR Code with your Authenticator app (Google Authenticator, Authy, etc.):"
        buttonLabel: "Verify and Enable"
    }

    TwoFactorSetupDialogView {
        objectName: "twoFactorDisableDialog"
        dialog: page.c.disableDialog
        title: "Disable 2FA"
        intro: "To disable two-factor authentication, enter the current 6-digit code from your Authenticator app:"
        buttonLabel: "Verify and Disable"
        destructive: true
    }

    ProfileConfirmDialogView {
        objectName: "kycConfirmDialog"
        dialog: page.c.kycDialog
    }
}
