import QtQuick
import QtQuick.Controls
import QtQuick.Shapes
import Tradvale

// The map pin picker that forms embed: a tile map, one draggable pin, a line
// telling where the pin stands, and buttons to centre on the device and zoom.
// Every chosen position is reported through locationPicked(); the form keeps
// it and may hand it back through initialLatitude/initialLongitude.
Item {
    id: root

    property var initialLatitude
    property var initialLongitude
    readonly property LocationPickerMapWidget state: picker

    signal locationPicked(real latitude, real longitude)

    implicitHeight: 200
    clip: true

    // Both coordinates of one new configuration arrive one after the other:
    // they are applied together, once.
    onInitialLatitudeChanged: reconfigureLater.restart()
    onInitialLongitudeChanged: reconfigureLater.restart()
    Component.onCompleted: picker.configure(root.initialLatitude, root.initialLongitude)

    Timer {
        id: reconfigureLater
        interval: 0
        onTriggered: picker.configure(root.initialLatitude, root.initialLongitude)
    }

    component MapButton: AppIconButton {
        width: 36
        height: 36
        iconSize: 20
        iconColor: AppColor.label
        background: Rectangle {
            radius: 8
            color: AppColor.surface
            border.width: 1
            border.color: AppColor.border
        }
    }

    LocationPickerMapWidget {
        id: picker
        viewportWidth: map.width
        viewportHeight: map.height
        onLocationPicked: (latitude, longitude) => root.locationPicked(latitude, longitude)
    }

    TileMap {
        id: map
        objectName: "tileMap"
        anchors.fill: parent
        latitude: picker.cameraLatitude
        longitude: picker.cameraLongitude
        zoom: picker.zoom
        interactive: !picker.isDragging
        backgroundColor: AppColor.mapBackground
        Accessible.role: Accessible.Graphic
        Accessible.name: "Map"
        onTapped: (latitude, longitude) => picker.onTap(latitude, longitude)
        onCameraChangeRequested: (latitude, longitude, zoom) => picker.onCameraChangeRequested(latitude, longitude, zoom)
    }

    // The pin: its box stands above the point, so the tip marks it.
    Item {
        id: pin
        objectName: "pin"
        readonly property real boxSize: picker.isDragging ? 64 : 52
        width: boxSize
        height: boxSize
        x: picker.pinScreenPoint.x - width / 2
        y: picker.pinScreenPoint.y - height
        scale: picker.isDragging ? 1.25 : 1.0
        transformOrigin: Item.Bottom
        Behavior on scale { NumberAnimation { duration: 150 } }

        Rectangle {
            // The round shadow under the pin.
            anchors.horizontalCenter: parent.horizontalCenter
            y: parent.height - height / 2 + (picker.isDragging ? 8 : 2)
            width: picker.isDragging ? 22 : 16
            height: width / 2
            radius: height / 2
            color: AppColor.alpha(AppColor.shadow, picker.isDragging ? 0.4 : 0.2)
        }

        Shape {
            id: marker
            readonly property real size: picker.isDragging ? 54 : 46
            width: size * 0.7
            height: size
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            ShapePath {
                fillColor: picker.isDragging ? AppColor.accent : AppColor.primary
                strokeColor: AppColor.onBrand
                strokeWidth: 2
                startX: marker.width / 2
                startY: marker.height
                PathQuad { x: 0; y: marker.width / 2; controlX: 0; controlY: marker.height * 0.6 }
                PathArc { x: marker.width; y: marker.width / 2; radiusX: marker.width / 2; radiusY: marker.width / 2 }
                PathQuad { x: marker.width / 2; y: marker.height; controlX: marker.width; controlY: marker.height * 0.6 }
            }
            Rectangle {
                x: marker.width / 2 - width / 2
                y: marker.width / 2 - height / 2
                width: marker.width * 0.36
                height: width
                radius: width / 2
                color: AppColor.onBrand
            }
        }

        MouseArea {
            id: pinArea
            objectName: "pinArea"
            anchors.fill: parent
            preventStealing: true
            cursorShape: picker.isDragging ? Qt.ClosedHandCursor : Qt.OpenHandCursor
            property point last
            onPressed: (mouse) => {
                last = mapToItem(root, mouse.x, mouse.y)
                picker.onPointerDown()
            }
            onPositionChanged: (mouse) => {
                const now = mapToItem(root, mouse.x, mouse.y)
                picker.onPointerMove(now.x - last.x, now.y - last.y)
                last = now
            }
            onReleased: picker.onPointerUp()
            onCanceled: picker.onPointerCancel()
        }
    }

    // Said on the map when its tiles cannot be fetched.
    Rectangle {
        objectName: "tilesFailedNote"
        visible: map.tilesFailing
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, failedText.implicitWidth + 24)
        height: failedText.implicitHeight + 16
        radius: 8
        color: AppColor.surface
        border.width: 1
        border.color: AppColor.divider
        Label {
            id: failedText
            anchors.centerIn: parent
            width: parent.width - 24
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: "Map tiles could not be loaded. Check your connection."
            color: AppColor.label
            font.pixelSize: 12
        }
    }

    // The tile server's credit, as its terms ask.
    Label {
        objectName: "attribution"
        visible: text.length > 0
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        padding: 3
        leftPadding: 6
        rightPadding: 6
        text: map.attribution
        color: AppColor.label
        font.pixelSize: 10
        background: Rectangle { color: AppColor.alpha(AppColor.surface, 0.85) }
    }

    // Where the pin stands, or what to do.
    Rectangle {
        objectName: "infoChip"
        x: 8
        y: 8
        width: Math.min(implicitWidth, root.width - buttons.width - 24)
        implicitWidth: info.implicitWidth + 20
        height: info.implicitHeight + 10
        radius: height / 2
        color: AppColor.surface
        border.width: 1
        border.color: AppColor.divider
        Row {
            id: info
            objectName: "infoText"
            readonly property alias text: infoLabel.text
            anchors.fill: parent
            anchors.leftMargin: 10
            anchors.rightMargin: 10
            spacing: 4
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: picker.isDragging ? "pan_tool" : "touch_app"
                size: 14
                color: AppColor.link
            }
            Label {
                id: infoLabel
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 18
                text: picker.infoText
                color: picker.isDragging ? AppColor.link : AppColor.label
                font.pixelSize: 12
                elide: Text.ElideRight
            }
        }
    }

    Column {
        id: buttons
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 8
        spacing: 6

        MapButton {
            objectName: "centerButton"
            iconName: "my_location"
            accessibleName: "Center on My Location"
            onClicked: picker.centerOnDeviceLocation()
        }
        MapButton {
            objectName: "zoomInButton"
            iconName: "add"
            accessibleName: "Zoom In"
            onClicked: picker.zoomIn()
        }
        MapButton {
            objectName: "zoomOutButton"
            iconName: "remove"
            accessibleName: "Zoom Out"
            onClicked: picker.zoomOut()
        }
    }
}
