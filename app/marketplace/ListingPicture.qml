import QtQuick
import QtQuick.Controls
import Tradvale

// A listing card's picture with its badges: type (top left), "Ad" (top
// right) and distance (bottom left). `d` is ListingCard.derive's map.
Rectangle {
    id: picture

    property var d: ({})

    color: AppColor.inputBackground
    clip: true

    FittedImage {
        id: image
        anchors.fill: parent
        imageSource: picture.d.imageUrl || ""
        fillMode: Image.PreserveAspectCrop
        cache: true
        visible: image.status === Image.Ready
    }
    // A spinner while the picture loads; an icon when there is none or it failed.
    AppBusyIndicator {
        anchors.centerIn: parent
        visible: image.status === Image.Loading
        running: visible
        implicitWidth: 28
        implicitHeight: 28
        Accessible.ignored: true
    }
    AppIcon {
        anchors.centerIn: parent
        visible: image.status === Image.Null || image.status === Image.Error
        name: image.status === Image.Error ? "broken_image" : "image"
        size: 32
        color: AppColor.textSecondary
    }
    Rectangle {
        x: 6
        y: 6
        radius: 6
        color: picture.d.type === "SERVICE" ? AppColor.warning : AppColor.success
        width: typeText.implicitWidth + 10
        height: typeText.implicitHeight + 4
        Label { id: typeText; anchors.centerIn: parent; text: picture.d.type || ""; font.pixelSize: 10; font.bold: true; color: AppColor.onAccent }
    }
    Rectangle {
        visible: picture.d.isSponsored === true
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 6
        radius: 6
        color: AppColor.scrim
        width: adText.implicitWidth + 10
        height: adText.implicitHeight + 4
        Label { id: adText; anchors.centerIn: parent; text: "Ad"; font.pixelSize: 10; font.bold: true; color: AppColor.onNotice }
    }
    Rectangle {
        visible: (picture.d.distanceText || "").length > 0
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.margins: 6
        radius: 6
        color: AppColor.scrim
        width: distanceRow.implicitWidth + 10
        height: distanceRow.implicitHeight + 4
        Row {
            id: distanceRow
            anchors.centerIn: parent
            spacing: 2
            AppIcon { name: "place"; size: 12; color: AppColor.onNotice }
            Label { text: picture.d.distanceText || ""; font.pixelSize: 10; color: AppColor.onNotice }
        }
    }
}
