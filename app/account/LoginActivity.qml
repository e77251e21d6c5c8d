import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tradvale

// The sign-in screen.
AppPage {
    id: page

    required property LoginController controller

    background: null
    onBackRequested: page.controller.back()

    LoginFormFrame {
        anchors.fill: parent
        cardWidth: 500
        canGoBack: page.canGoBack
        busy: page.controller.isLoading
        firstFocus: emailField
        onBack: page.backRequested()
        onSubmit: page.controller.login()

        Label {
            text: "Login"
            font.pixelSize: 28
            font.bold: true
            color: AppColor.label
            Accessible.role: Accessible.Heading
        }
        Label {
            Layout.fillWidth: true
            text: "Welcome back, kindly login"
            color: AppColor.textSecondary
            wrapMode: Text.Wrap
        }
        AppTextField {
            id: emailField
            objectName: "emailField"
            leadingIcon: "mail"
            placeholderText: "E-mail/Username"
            text: page.controller.email
            onTextEdited: page.controller.email = text
        }
        AppPasswordField {
            objectName: "passwordField"
            placeholderText: "Password"
            text: page.controller.password
            onTextEdited: page.controller.password = text
        }
        AppButton {
            objectName: "forgotPasswordLink"
            Layout.alignment: Qt.AlignRight
            variant: "text"
            text: "Forgot Password?"
            onClicked: page.controller.openForgotPassword()
        }
        AppButton {
            objectName: "loginButton"
            text: "Login"
            busy: page.controller.isLoading
            onClicked: page.controller.login()
        }
        LinkLine {
            question: "Don't have an account?"
            link: "Register"
            linkObjectName: "registerLink"
            onActivated: page.controller.openRegister()
        }
    }

    TwoFactorLoginDialogView {
        dialog: page.controller.twoFactorDialog
    }
}
