import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tradvale

// The password recovery screen.
Page {
    id: page

    required property ForgotPasswordController controller

    background: null

    LoginFormFrame {
        anchors.fill: parent
        cardWidth: 540
        canGoBack: page.StackView.index > 0
        onBack: page.controller.back()

        Label {
            text: "Reset Password"
            font.pixelSize: 28
            font.bold: true
            color: Theme.onSurface
        }
        Label {
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: "Enter your email and we'll send you a reset link."
            color: Theme.onSurface
            opacity: 0.7
        }
        LoginTextField {
            icon: "mail"
            placeholderText: "Email Address"
            text: page.controller.email
            onTextEdited: page.controller.email = text
            onAccepted: page.controller.requestPasswordReset()
        }
        LoginButton {
            text: "Send Reset Link"
            busy: page.controller.isLoading
            onClicked: page.controller.requestPasswordReset()
        }
        LoginLinkLine {
            question: "Remember your password?"
            link: "Log In"
            onActivated: page.controller.back()
        }
    }
}
