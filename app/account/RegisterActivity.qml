import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tradvale

// The registration screen.
AppPage {
    id: page

    required property RegisterController controller

    background: null
    onBackRequested: page.controller.back()

    LoginFormFrame {
        anchors.fill: parent
        cardWidth: 600
        canGoBack: page.canGoBack
        busy: page.controller.isLoading
        firstFocus: firstNameField
        onBack: page.backRequested()
        onSubmit: page.controller.registerUser()

        Label {
            text: "Register"
            font.pixelSize: 28
            font.bold: true
            color: AppColor.label
            Accessible.role: Accessible.Heading
        }
        Label {
            Layout.fillWidth: true
            text: "Join Tradvale and discover a global marketplace"
            color: AppColor.textSecondary
            wrapMode: Text.Wrap
        }
        GridLayout {
            Layout.fillWidth: true
            columns: width > 420 ? 2 : 1
            columnSpacing: 12
            rowSpacing: 16
            AppTextField {
                id: firstNameField
                objectName: "firstNameField"
                Layout.preferredWidth: 1
                leadingIcon: "person"
                placeholderText: "First Name"
                text: page.controller.firstName
                onTextEdited: page.controller.firstName = text
            }
            AppTextField {
                objectName: "lastNameField"
                Layout.preferredWidth: 1
                leadingIcon: "person"
                placeholderText: "Last Name"
                text: page.controller.lastName
                onTextEdited: page.controller.lastName = text
            }
        }
        AppTextField {
            objectName: "emailField"
            leadingIcon: "mail"
            placeholderText: "E-mail Address"
            text: page.controller.email
            onTextEdited: page.controller.email = text
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            PhoneCountryPickerButton {
                objectName: "countryPicker"
                picker: page.controller.countryPicker
            }
            AppTextField {
                objectName: "phoneField"
                leadingIcon: "phone"
                placeholderText: "Phone Number (Optional)"
                inputMethodHints: Qt.ImhDialableCharactersOnly
                text: page.controller.phone
                onTextEdited: page.controller.phone = text
            }
        }
        AppPasswordField {
            objectName: "passwordField"
            placeholderText: "Password"
            text: page.controller.password
            onTextEdited: page.controller.password = text
        }
        // One centred line of four pieces; on a narrow window the opening
        // words take a centred line of their own above the links.
        ColumnLayout {
            id: legal
            readonly property bool fits: intro.implicitWidth + privacyLink.implicitWidth + andLabel.implicitWidth
                                         + termsLink.implicitWidth <= width
            Layout.fillWidth: true
            spacing: 0
            // Lets the column take the form's width (its other children keep
            // their own), so the lines centre in it.
            Item {
                Layout.fillWidth: true
                implicitHeight: 0
            }
            Label {
                Layout.alignment: Qt.AlignHCenter
                visible: !legal.fits
                color: AppColor.label
                text: intro.text
            }
            RowLayout {
                Layout.alignment: Qt.AlignHCenter
                spacing: 2
                Label {
                    id: intro
                    visible: legal.fits
                    color: AppColor.label
                    text: "By joining, you agree to our"
                }
                AppButton {
                    id: privacyLink
                    objectName: "privacyLink"
                    variant: "text"
                    text: "privacy policy"
                    onClicked: page.controller.openPrivacyPolicy()
                }
                Label {
                    id: andLabel
                    text: "and"
                    color: AppColor.label
                }
                AppButton {
                    id: termsLink
                    objectName: "termsLink"
                    variant: "text"
                    text: "terms of service"
                    onClicked: page.controller.openTerms()
                }
            }
        }
        AppButton {
            objectName: "registerButton"
            text: "Register"
            busy: page.controller.isLoading
            onClicked: page.controller.registerUser()
        }
        LinkLine {
            question: "Already have an account?"
            link: "Log In"
            linkObjectName: "loginLink"
            onActivated: page.backRequested()
        }
    }
}
