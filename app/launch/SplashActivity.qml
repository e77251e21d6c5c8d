import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tradvale

// The product mark on the brand gradient while the launch is decided. No
// controls: the controller moves on by itself.
AppPage {
    id: page
    required property SplashController controller

    canGoBack: false
    background: SplashBackground {}

    GlassContainer {
        anchors.centerIn: parent
        padding: 32
        fill: AppColor.glassOnBrand

        ColumnLayout {
            spacing: 16
            opacity: page.controller.opacity
            scale: page.controller.scale

            Image {
                Layout.alignment: Qt.AlignHCenter
                source: "qrc:/assets/images/icon.svg"
                sourceSize.width: 120
                sourceSize.height: 120
                Accessible.ignored: true
            }
            Label {
                Layout.alignment: Qt.AlignHCenter
                text: "Tradvale"
                color: AppColor.onBrand
                font.pixelSize: 32
                font.bold: true
            }
        }
    }
}
