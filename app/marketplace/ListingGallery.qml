pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Tradvale

// The pictures behind a listing's header: a pager with "Swipe for more" for
// several, one picture for one, a filler for none. A tap reports the index.
Item {
    id: gallery

    property var urls: []
    signal opened(int index)

    SwipeView {
        id: pager
        anchors.fill: parent
        visible: gallery.urls.length > 1
        clip: true
        Repeater {
            model: gallery.urls.length > 1 ? gallery.urls : []
            delegate: GalleryPicture {
                required property string modelData
                required property int index
                source: modelData
                onTapped: gallery.opened(index)
            }
        }
    }
    GalleryPicture {
        anchors.fill: parent
        visible: gallery.urls.length === 1
        source: gallery.urls.length === 1 ? gallery.urls[0] : ""
        onTapped: gallery.opened(0)
    }
    AppIcon {
        anchors.centerIn: parent
        visible: gallery.urls.length === 0
        name: "image"
        size: 72
        color: AppColor.onAccent
    }
    Rectangle {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: parent.height / 2
        gradient: Gradient {
            GradientStop { position: 0; color: "transparent" }
            GradientStop { position: 1; color: AppColor.alpha(AppColor.scrim, 0.5) }
        }
    }
    Rectangle {
        visible: gallery.urls.length > 1
        anchors { right: parent.right; bottom: parent.bottom; margins: 28 }
        radius: 12
        color: AppColor.alpha(AppColor.scrim, 0.7)
        width: swipeRow.implicitWidth + 16
        height: swipeRow.implicitHeight + 8
        Row {
            id: swipeRow
            anchors.centerIn: parent
            spacing: 4
            AppIcon { name: "photo_library"; size: 14; color: AppColor.onAccent }
            Label { text: "Swipe for more"; font.pixelSize: 12; color: AppColor.onAccent }
        }
    }

    component GalleryPicture: Rectangle {
        id: frame
        property alias source: image.imageSource
        signal tapped()
        color: AppColor.inputBackground
        FittedImage {
            id: image
            anchors.fill: parent
            fillMode: Image.PreserveAspectCrop
            visible: image.status === Image.Ready
        }
        TapHandler { onTapped: frame.tapped() }
        Accessible.role: Accessible.Button
        Accessible.name: "Open picture"
        Accessible.onPressAction: frame.tapped()
        activeFocusOnTab: true
        Keys.onReturnPressed: frame.tapped()
        Keys.onEnterPressed: frame.tapped()
        Keys.onSpacePressed: frame.tapped()
    }
}
