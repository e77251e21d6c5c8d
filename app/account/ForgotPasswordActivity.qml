import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tradvale

// The password recovery screen.
AppPage {
    id: page

    required property ForgotPasswordController controller

    background: null
    onBackRequested: page.controller.back()

    LoginFormFrame {
        anchors.fill: parent
        cardWidth: 540
        canGoBack: page.canGoBack
        busy: page.controller.isLoading
        firstFocus: emailField
        onBack: page.backRequested()
        onSubmit: page.controller.requestPasswordReset()

        Label {
            text: "Reset Password"
            font.pixelSize: 28
            font.bold: true
            color: AppColor.label
            Accessible.role: Accessible.Heading
        }
        Label {
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: "Enter your email and we'll send you a reset link."
            color: AppColor.textSecondary
        }
        AppTextField {
            id: emailField
            objectName: "emailField"
            leadingIcon: "mail"
            placeholderText: "Email Address"
            text: page.controller.email
            onTextEdited: page.controller.email = text
        }
        AppButton {
            objectName: "sendButton"
            text: "Send Reset Link"
            busy: page.controller.isLoading
            onClicked: page.controller.requestPasswordReset()
        }
        LinkLine {
            question: "Remember your password?"
            link: "Log In"
            linkObjectName: "loginLink"
            onActivated: page.backRequested()
        }
    }
}
