import QtQuick
import QtQuick.Controls
import Tradvale

// A store's logo in a circle, or the first letter of its name.
Rectangle {
    id: avatar

    property var store: ({})
    property int size: 40

    width: avatar.size
    height: avatar.size
    radius: avatar.size / 2
    color: AppColor.alpha(AppColor.primary, 0.2)
    clip: true

    FittedImage {
        id: logo
        anchors.fill: parent
        imageSource: avatar.store.logo_url || ""
        fillMode: Image.PreserveAspectCrop
        visible: logo.status === Image.Ready
    }
    Label {
        anchors.centerIn: parent
        visible: !logo.visible
        text: ((avatar.store.name || "S").charAt(0) || "S").toUpperCase()
        font.bold: true
        color: AppColor.link
    }
}
