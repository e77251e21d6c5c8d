import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tradvale

// The product mark on the brand gradient while the launch is decided. No
// controls: the controller moves on by itself.
Page {
    id: page
    required property SplashController controller

    background: SplashBackground {}

    GlassContainer {
        anchors.centerIn: parent
        padding: 32

        ColumnLayout {
            spacing: 16
            opacity: page.controller.opacity
            scale: page.controller.scale

            Image {
                Layout.alignment: Qt.AlignHCenter
                source: "qrc:/assets/images/icon.svg"
                sourceSize.width: 120
                sourceSize.height: 120
            }
            Label {
                Layout.alignment: Qt.AlignHCenter
                text: "Tradvale"
                color: "white"
                font.pixelSize: 32
                font.bold: true
            }
        }
    }
}
