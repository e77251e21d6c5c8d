import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tradvale

// The sign-in screen.
Page {
    id: page

    required property LoginController controller

    background: null

    LoginFormFrame {
        anchors.fill: parent
        cardWidth: 500
        canGoBack: page.StackView.index > 0
        onBack: page.controller.back()

        Label {
            text: "Login"
            font.pixelSize: 28
            font.bold: true
            color: Theme.onSurface
        }
        Label {
            text: "Welcome back, kindly login"
            color: Theme.onSurface
            opacity: 0.7
        }
        LoginTextField {
            objectName: "emailField"
            icon: "mail"
            placeholderText: "E-mail/Username"
            text: page.controller.email
            onTextEdited: page.controller.email = text
        }
        LoginTextField {
            objectName: "passwordField"
            icon: "lock"
            placeholderText: "Password"
            echoMode: TextInput.Password
            text: page.controller.password
            onTextEdited: page.controller.password = text
            onAccepted: page.controller.login()
        }
        Label {
            Layout.alignment: Qt.AlignRight
            text: "Forgot Password?"
            color: Theme.primary
            TapHandler {
                onTapped: page.controller.openForgotPassword()
            }
        }
        LoginButton {
            objectName: "loginButton"
            text: "Login"
            busy: page.controller.isLoading
            onClicked: page.controller.login()
        }
        LoginLinkLine {
            question: "Don't have an account?"
            link: "Register"
            onActivated: page.controller.openRegister()
        }
    }

    TwoFactorLoginDialogView {
        dialog: page.controller.twoFactorDialog
    }
}
