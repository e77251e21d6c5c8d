pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tradvale

// A listing's pictures one at a time on black (in both schemes: a photo is
// judged on black), each zoomable and movable, with arrows for several.
AppPage {
    id: page

    required property FullScreenImageViewerController controller
    readonly property FullScreenImageViewerController c: controller

    // Photos are judged on black in both schemes.
    backgroundColor: "black"
    showAppBar: false
    objectName: "imageViewer"
    onBackRequested: page.c.goBack()

    ListView {
        id: pager
        objectName: "viewerPager"
        anchors.fill: parent
        anchors.topMargin: 56
        orientation: ListView.Horizontal
        snapMode: ListView.SnapOneItem
        highlightRangeMode: ListView.StrictlyEnforceRange
        highlightMoveDuration: page.c.stepDuration
        highlightMoveVelocity: -1
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        model: page.c.imageUrls
        currentIndex: page.c.initialIndex
        Component.onCompleted: pager.positionViewAtIndex(page.c.initialIndex, ListView.Beginning)
        delegate: Flickable {
            id: zoom
            required property string modelData
            width: pager.width
            height: pager.height
            contentWidth: Math.max(width, picture.width * picture.scale)
            contentHeight: Math.max(height, picture.height * picture.scale)
            interactive: picture.scale > 1
            clip: true
            Image {
                id: picture
                anchors.centerIn: parent
                width: zoom.width
                height: zoom.height
                source: zoom.modelData
                fillMode: Image.PreserveAspectFit
                asynchronous: true
                Accessible.ignored: true
            }
            PinchHandler { target: picture; minimumScale: 1; maximumScale: 4 }
            WheelHandler {
                acceptedModifiers: Qt.ControlModifier
                onWheel: event => picture.scale = Math.max(1, Math.min(4, picture.scale * (event.angleDelta.y > 0 ? 1.1 : 0.9)))
            }
            AppBusyIndicator { anchors.centerIn: parent; running: picture.status === Image.Loading; visible: running }
            AppIcon {
                anchors.centerIn: parent
                visible: picture.status === Image.Error
                name: "broken_image"
                size: 64
                color: "white"
            }
        }
    }

    RowLayout {
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 8 }
        AppIconButton {
            iconName: "arrow_back"
            iconColor: "white"
            accessibleName: "Close"
            onClicked: page.c.goBack()
        }
        Item { Layout.fillWidth: true }
        Label {
            text: (pager.currentIndex + 1) + " / " + page.c.imageUrls.length
            color: "white"
        }
    }

    ArrowButton {
        objectName: "previousPicture"
        visible: page.c.showsArrows
        anchors { left: parent.left; leftMargin: 16; verticalCenter: pager.verticalCenter }
        iconName: "arrow_back_ios"
        accessibleName: "Previous picture"
        onClicked: pager.currentIndex = page.c.previousIndex(pager.currentIndex)
    }
    ArrowButton {
        objectName: "nextPicture"
        visible: page.c.showsArrows
        anchors { right: parent.right; rightMargin: 16; verticalCenter: pager.verticalCenter }
        iconName: "arrow_forward_ios"
        accessibleName: "Next picture"
        onClicked: pager.currentIndex = page.c.nextIndex(pager.currentIndex)
    }

    component ArrowButton: AppIconButton {
        iconColor: "white"
        background: Rectangle { radius: width / 2; color: Qt.rgba(0, 0, 0, 0.5) }
    }
}
