import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tradvale

// The forced update: a card on the brand gradient with one way on, the
// download page. The page swallows the back keys.
AppPage {
    id: page
    required property UpdateRequiredController controller

    // No way out: Back, Escape and Alt+Left do nothing here.
    canGoBack: false
    focus: true
    Keys.onEscapePressed: page.controller.back()
    Keys.onBackPressed: page.controller.back()
    Component.onCompleted: updateButton.forceActiveFocus()

    background: SplashBackground {}

    GlassContainer {
        anchors.centerIn: parent
        width: Math.min(page.width - 48, 400)
        padding: 28
        fill: AppColor.glassOnBrand

        ColumnLayout {
            width: parent.width
            spacing: 16

            Rectangle {
                Layout.alignment: Qt.AlignHCenter
                width: 88
                height: 88
                radius: 44
                color: AppColor.glassBorder
                Image {
                    anchors.centerIn: parent
                    source: "qrc:/assets/images/update/system_update.svg"
                    sourceSize.width: 48
                    sourceSize.height: 48
                    Accessible.ignored: true
                }
            }
            Label {
                Layout.fillWidth: true
                text: page.controller.title
                color: AppColor.onBrand
                font.pixelSize: 24
                font.bold: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
            Label {
                Layout.fillWidth: true
                text: page.controller.message
                color: AppColor.onBrand
                font.pixelSize: 15
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
            Label {
                Layout.alignment: Qt.AlignHCenter
                visible: page.controller.installedVersion.length > 0
                text: "Installed Version: v" + page.controller.installedVersion
                color: AppColor.onBrand
                font.pixelSize: 13
                leftPadding: 12
                rightPadding: 12
                topPadding: 6
                bottomPadding: 6
                background: Rectangle {
                    radius: height / 2
                    color: AppColor.glassFill
                }
            }
            AppButton {
                id: updateButton
                objectName: "updateButton"
                iconName: "download"
                text: "Update App Now"
                busy: page.controller.opening
                onClicked: page.controller.updateApp()
            }
        }
    }
}
