import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tradvale

// The profile screen: avatar, e-mail verification reminder, personal details,
// two-factor sign-in and identity check.
Page {
    id: page

    required property ProfileController controller
    readonly property ProfileController c: controller

    background: Rectangle { color: AppColor.background }

    header: ToolBar {
        implicitHeight: 56
        background: Item {}
        RowLayout {
            anchors.fill: parent
            ToolButton {
                text: "\u2190"
                visible: page.StackView.index > 0
                onClicked: Navigator.pop()
            }
            Label {
                Layout.fillWidth: true
                Layout.leftMargin: 16
                text: "My Profile"
                font.bold: true
                font.pixelSize: 18
                color: AppColor.label
            }
        }
    }

    ScrollView {
        id: scroller
        anchors.fill: parent
        contentWidth: availableWidth

        ColumnLayout {
            x: (scroller.availableWidth - width) / 2
            width: scroller.availableWidth > 800 ? Math.min(600, scroller.availableWidth) : scroller.availableWidth
            spacing: 16

            // Banner with the avatar at its lower centre.
            Item {
                Layout.fillWidth: true
                implicitHeight: 190
                Rectangle {
                    width: parent.width
                    height: 130
                    gradient: Gradient {
                        orientation: Gradient.Horizontal
                        GradientStop { position: 0; color: Theme.primary }
                        GradientStop { position: 1; color: Theme.secondary }
                    }
                }
                Rectangle {
                    id: avatar
                    objectName: "avatar"
                    width: 110
                    height: 110
                    radius: 55
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: 75
                    color: Theme.primary
                    border.color: "white"
                    border.width: 4
                    clip: true
                    Label {
                        anchors.centerIn: parent
                        visible: picture.status !== Image.Ready
                        text: page.c.initials
                        color: "white"
                        font.pixelSize: 36
                        font.bold: true
                    }
                    Image {
                        id: picture
                        anchors.fill: parent
                        anchors.margins: 4
                        source: page.c.avatarUrl
                        fillMode: Image.PreserveAspectCrop
                        asynchronous: true
                        visible: status === Image.Ready
                    }
                    BusyIndicator {
                        anchors.centerIn: parent
                        running: picture.status === Image.Loading
                        visible: running
                        width: 28
                        height: 28
                    }
                    TapHandler {
                        onTapped: page.c.selectAndUploadAvatar()
                    }
                }
                Rectangle {
                    anchors.right: avatar.right
                    anchors.bottom: avatar.bottom
                    width: 30
                    height: 30
                    radius: 15
                    color: Theme.secondary
                    Label {
                        anchors.centerIn: parent
                        text: "\u270E"
                        font.pixelSize: 14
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
                    color: "#FFF8E1"
                    border.color: "#FFCA28"
                    ColumnLayout {
                        id: emailColumn
                        anchors.fill: parent
                        anchors.margins: 16
                        spacing: 10
                        RowLayout {
                            Layout.fillWidth: true
                            Label { text: "\u26A0"; color: "#F57C00"; font.pixelSize: 18 }
                            Label {
                                Layout.fillWidth: true
                                text: "Email Address Not Verified"
                                font.bold: true
                                color: "#5D4037"
                                elide: Text.ElideRight
                            }
                            Rectangle {
                                implicitWidth: badgeText.implicitWidth + 12
                                implicitHeight: badgeText.implicitHeight + 4
                                radius: 6
                                color: "#FFE0B2"
                                Label {
                                    id: badgeText
                                    anchors.centerIn: parent
                                    text: "UNVERIFIED"
                                    font.pixelSize: 10
                                    font.bold: true
                                    color: "#E65100"
                                }
                            }
                        }
                        Label {
                            Layout.fillWidth: true
                            wrapMode: Text.Wrap
                            color: "#5D4037"
                            text: "Please verify your email address to unlock online checkout, business creation, and wallet withdrawals."
                        }
                        LoginButton {
                            objectName: "resendButton"
                            text: "\u2709  Resend Verification Email"
                            busy: page.c.isResendingEmail
                            onClicked: page.c.resendVerificationEmail()
                        }
                    }
                }

                ProfileCard {
                    title: "Personal Details"
                    trailing: Button {
                        objectName: "editButton"
                        flat: true
                        palette.buttonText: Theme.primary
                        text: page.c.isEditing ? "\u2715 Cancel" : "\u270E Edit"
                        onClicked: page.c.toggleEditMode()
                    }

                    TextField {
                        objectName: "firstNameField"
                        Layout.fillWidth: true
                        placeholderText: "First Name"
                        enabled: page.c.isEditing
                        text: page.c.firstName
                        onTextEdited: page.c.firstName = text
                    }
                    TextField {
                        objectName: "lastNameField"
                        Layout.fillWidth: true
                        placeholderText: "Last Name"
                        enabled: page.c.isEditing
                        text: page.c.lastName
                        onTextEdited: page.c.lastName = text
                    }
                    Label {
                        text: "Phone Number"
                        color: AppColor.sublabel
                    }
                    RowLayout {
                        visible: page.c.isEditing
                        Layout.fillWidth: true
                        PhoneCountryPickerButton {
                            picker: page.c.dialCodePicker
                        }
                        TextField {
                            objectName: "phoneField"
                            Layout.fillWidth: true
                            inputMethodHints: Qt.ImhDialableCharactersOnly
                            text: page.c.phone
                            onTextEdited: page.c.phone = text
                        }
                    }
                    TextField {
                        visible: !page.c.isEditing
                        Layout.fillWidth: true
                        readOnly: true
                        text: "\u260E  " + (page.c.phoneCountryCode + " " + page.c.phone).trim()
                    }
                    TextField {
                        Layout.fillWidth: true
                        enabled: false
                        placeholderText: "E-mail Address"
                        text: "\u2709  " + page.c.email
                    }
                    Label {
                        text: "Email cannot be changed directly"
                        font.pixelSize: 11
                        color: AppColor.hint
                    }
                }

                ProfileCard {
                    title: "Security & Authentication"
                    RowLayout {
                        Layout.fillWidth: true
                        Label {
                            // Filled when on, outlined when off.
                            text: page.c.is2FAEnabled ? "\u2605" : "\u2606"
                            font.pixelSize: 24
                            color: page.c.is2FAEnabled ? "#388E3C" : "#F57C00"
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            Label {
                                Layout.fillWidth: true
                                text: "Two-Factor Authentication (2FA)"
                                font.bold: true
                                color: AppColor.label
                                elide: Text.ElideRight
                            }
                            Label {
                                Layout.fillWidth: true
                                wrapMode: Text.Wrap
                                color: AppColor.sublabel
                                text: page.c.is2FAEnabled ? "Enabled: Secure login protection active"
                                                          : "Disabled: Enable to secure your account"
                            }
                        }
                        AppSwitch {
                            objectName: "twoFactorSwitch"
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

                ProfileCard {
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
                            width: 44
                            height: 44
                            radius: 22
                            color: page.c.isKycVerified ? "#1A388E3C" : "#1AF57C00"
                            Label {
                                anchors.centerIn: parent
                                text: page.c.isKycVerified ? "\u2714" : "\u263A"
                                color: page.c.isKycVerified ? "#388E3C" : "#F57C00"
                                font.pixelSize: 18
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
                                color: AppColor.sublabel
                                text: page.c.isKycVerified ? "Identity verified. Wallet withdrawals unlocked."
                                                           : "Required before withdrawing funds from your wallet or business revenue."
                            }
                        }
                    }
                    Button {
                        objectName: "kycButton"
                        visible: !page.c.isKycVerified
                        Layout.fillWidth: true
                        Layout.preferredHeight: 46
                        enabled: !page.c.isKycLoading
                        onClicked: page.c.initiateUserKyc()
                        background: Rectangle {
                            radius: 12
                            color: "#1E88E5"
                            opacity: parent.enabled || page.c.isKycLoading ? 1 : 0.5
                        }
                        contentItem: Item {
                            implicitHeight: 24
                            Label {
                                anchors.centerIn: parent
                                visible: !page.c.isKycLoading
                                text: "\u2714  Verify Identity with Stripe"
                                color: "white"
                                font.bold: true
                            }
                            BusyIndicator {
                                anchors.centerIn: parent
                                visible: page.c.isKycLoading
                                running: visible
                                width: 22
                                height: 22
                            }
                        }
                    }
                }

                LoginButton {
                    objectName: "saveButton"
                    visible: page.c.isEditing
                    text: "Save Changes"
                    busy: page.c.isLoading
                    onClicked: page.c.saveProfile()
                }
            }
        }
    }

    TwoFactorSetupDialogView {
        dialog: page.c.setupDialog
        setup: page.c.setupDialog
        title: "Setup 2FA"
        intro: "1. Scan this QR Code with your Authenticator app (Google Authenticator, Authy, etc.):"
        buttonLabel: "Verify and Enable"
    }

    TwoFactorSetupDialogView {
        dialog: page.c.disableDialog
        title: "Disable 2FA"
        intro: "To disable two-factor authentication, enter the current 6-digit code from your Authenticator app:"
        buttonLabel: "Verify and Disable"
        accent: Theme.error
    }

    ProfileConfirmDialogView {
        dialog: page.c.kycDialog
    }
}
