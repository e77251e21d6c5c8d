import QtQuick
import Tradvale

// The product mark on the brand gradient while the launch is decided. No
// controls: the controller moves on by itself.
//
// The page is the first thing a start draws, and the first frame waits for
// every type it creates. So it is built from Qt Quick items alone, not on
// AppPage or GlassContainer: those pull in the control and style types,
// which the pages after it load instead. With no app bar and no way back it
// looks the same; Back finds no AppPage here and does nothing, as before.
Item {
    id: page
    required property SplashController controller

    SplashBackground {
        anchors.fill: parent
    }

    // The frosted card as GlassContainer draws it, 32 px around the content.
    Item {
        readonly property real padding: 32
        anchors.centerIn: parent
        width: content.width + 2 * padding
        height: content.height + 2 * padding

        GlassBackground {
            anchors.fill: parent
            fill: AppColor.glassOnBrand
        }

        Column {
            id: content
            x: parent.padding
            y: parent.padding
            spacing: 16
            opacity: page.controller.opacity
            scale: page.controller.scale

            Image {
                id: mark
                objectName: "splashMark"
                // The entrance starts from nothing, so the first frame shows
                // no mark: it is asked for once that frame is out, and then
                // decoded off the UI thread, so neither the decoding nor the
                // picture plug-in it loads competes with the first frame. The
                // fixed size keeps the card from growing when it arrives.
                property bool wanted: false
                anchors.horizontalCenter: parent.horizontalCenter
                asynchronous: true
                width: 120
                height: 120
                source: mark.wanted ? "qrc:/assets/images/icon.svg" : ""
                sourceSize.width: 120
                sourceSize.height: 120
                Accessible.ignored: true

                Connections {
                    target: page.Window.window
                    enabled: !mark.wanted
                    function onFrameSwapped() {
                        mark.wanted = true
                    }
                }
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Tradvale"
                color: AppColor.onBrand
                font.pixelSize: 32
                font.bold: true
            }
        }
    }
}
