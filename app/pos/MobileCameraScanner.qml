import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tradvale

// The camera page: the live picture under a 250 x 250 framing square; the
// first code read closes the page with it. The desktop counter does not open
// it (the keyboard-wedge scanner is its scanner).
Rectangle {
    id: page
    required property MobileCameraController controller

    color: AppColor.shadow

    CameraFrameView {
        anchors.fill: parent
        source: page.controller
    }

    Rectangle {
        anchors.centerIn: parent
        width: 250
        height: 250
        radius: 16
        color: "transparent"
        border.width: 3
        border.color: AppColor.link
    }

    Label {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 20
        anchors.bottomMargin: 40
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        color: AppColor.onBrand
        text: page.controller.errorText.length > 0 ? page.controller.errorText
                                                    : "Align the QR / Barcode inside the box to scan"
    }

    RowLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 8
        spacing: 8

        AppIconButton {
            iconName: "close"
            iconColor: AppColor.onBrand
            accessibleName: "Close scanner"
            onClicked: page.controller.dismiss()
        }
        Label {
            Layout.fillWidth: true
            text: "Scan QR / Barcode"
            color: AppColor.onBrand
            font.pixelSize: 18
            font.bold: true
            elide: Text.ElideRight
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        AppIconButton {
            iconName: page.controller.torchOn ? "flash_on" : "flash_off"
            iconColor: page.controller.torchOn ? AppColor.warning : AppColor.onBrand
            accessibleName: "Torch"
            onClicked: page.controller.toggleTorch()
        }
        AppIconButton {
            iconName: page.controller.facesUser ? "camera_front" : "camera_rear"
            iconColor: AppColor.onBrand
            accessibleName: "Switch camera"
            onClicked: page.controller.switchCamera()
        }
    }
}
