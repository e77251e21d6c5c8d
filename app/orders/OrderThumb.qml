import QtQuick
import QtQuick.Controls
import Tradvale

// A square picture of an order or cart line: the image cropped to fill, a
// placeholder while it loads, and an image icon when there is none or it
// cannot be loaded.
Rectangle {
    id: thumb

    property string source
    property real size: 60
    property string missingIcon: "image"

    implicitWidth: thumb.size
    implicitHeight: thumb.size
    radius: 8
    color: AppColor.inputBackground
    clip: true

    Image {
        id: image
        anchors.fill: parent
        source: thumb.source
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        cache: true
        sourceSize.width: thumb.size * 2
        sourceSize.height: thumb.size * 2
        visible: image.status === Image.Ready
    }
    AppBusyIndicator {
        anchors.centerIn: parent
        width: thumb.size / 2
        height: thumb.size / 2
        visible: image.status === Image.Loading
        running: visible
    }
    AppIcon {
        anchors.centerIn: parent
        visible: image.status === Image.Null || image.status === Image.Error
        name: image.status === Image.Error ? "broken_image" : thumb.missingIcon
        size: thumb.size / 2.4
        color: AppColor.textSecondary
    }
}
