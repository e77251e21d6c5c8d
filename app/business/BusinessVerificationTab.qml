import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tradvale

// The identity check of the business's owner: its status, and the press that
// starts it.
SettingsPage {
    id: page
    required property IdentityCheckController identity

    function toneColor(tone) {
        switch (tone) {
        case "success": return AppColor.success
        case "error": return AppColor.danger
        default: return AppColor.warning
        }
    }

    SectionCard {
        Layout.fillWidth: true
        title: "Business Verification (KYC)"
        Label { Layout.fillWidth: true; text: "Verify your identity to enable withdrawals and build trust with customers."; font.pixelSize: 12; color: AppColor.textSecondary; wrapMode: Text.Wrap }
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            AppIcon {
                name: page.identity.kycTone === "success" ? "verified" : page.identity.kycTone === "error" ? "error_outline" : "hourglass_empty"
                size: 32
                color: page.toneColor(page.identity.kycTone)
                Accessible.ignored: true
            }
            ColumnLayout {
                spacing: 2
                Label { text: "Current Status"; font.pixelSize: 14; color: AppColor.textSecondary }
                Label {
                    objectName: "kycStatusLabel"
                    text: page.identity.kycLabel
                    font.pixelSize: 18
                    font.weight: Font.Bold
                    color: page.toneColor(page.identity.kycTone)
                }
            }
        }
        AppButton {
            Layout.fillWidth: true
            Layout.preferredHeight: 50
            visible: page.identity.kycStatus !== "VERIFIED"
            text: "Start Verification"
            busy: page.identity.runningActions.startVerification === true
            onClicked: page.identity.startVerification()
        }
    }
}
