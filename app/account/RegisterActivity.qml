import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tradvale

// The registration screen.
Page {
    id: page

    required property RegisterController controller

    background: null

    LoginFormFrame {
        anchors.fill: parent
        cardWidth: 600
        canGoBack: page.StackView.index > 0
        onBack: page.controller.back()

        Label {
            text: "Register"
            font.pixelSize: 28
            font.bold: true
            color: Theme.onSurface
        }
        Label {
            text: "Join Tradvale and discover a global marketplace"
            color: Theme.onSurface
            opacity: 0.7
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            LoginTextField {
                Layout.preferredWidth: 1
                icon: "person"
                placeholderText: "First Name"
                text: page.controller.firstName
                onTextEdited: page.controller.firstName = text
            }
            LoginTextField {
                Layout.preferredWidth: 1
                icon: "person"
                placeholderText: "Last Name"
                text: page.controller.lastName
                onTextEdited: page.controller.lastName = text
            }
        }
        LoginTextField {
            icon: "mail"
            placeholderText: "E-mail Address"
            text: page.controller.email
            onTextEdited: page.controller.email = text
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            PhoneCountryPickerButton {
                picker: page.controller.countryPicker
            }
            LoginTextField {
                icon: "phone"
                placeholderText: "Phone Number (Optional)"
                inputMethodHints: Qt.ImhDialableCharactersOnly
                text: page.controller.phone
                onTextEdited: page.controller.phone = text
            }
        }
        LoginTextField {
            icon: "lock"
            placeholderText: "Password"
            echoMode: TextInput.Password
            text: page.controller.password
            onTextEdited: page.controller.password = text
        }
        Label {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            color: Theme.onSurface
            textFormat: Text.StyledText
            linkColor: Theme.primary
            text: "By joining, you agree to our <a href=\"privacy\">privacy policy</a> and <a href=\"terms\">terms of service</a>"
            onLinkActivated: link => link === "privacy" ? page.controller.openPrivacyPolicy()
                                                        : page.controller.openTerms()
        }
        LoginButton {
            text: "Register"
            busy: page.controller.isLoading
            onClicked: page.controller.registerUser()
        }
        LoginLinkLine {
            question: "Already have an account?"
            link: "Log In"
            onActivated: page.controller.back()
        }
    }
}
