import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Shapes
import Tradvale

// The first-launch slides: a tinted upper part in the slide's colour, a white
// panel below, the page view in a 600-wide column and the bottom bar with
// "Skip" and the round button in its progress ring.
Page {
    id: page
    required property OnboardingController controller

    readonly property real columnWidth: Math.min(page.width, 600)

    background: Rectangle { color: "white" }

    Rectangle {
        id: tint
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: parent.height * 0.6
        color: page.controller.backgroundColor
        Behavior on color { ColorAnimation { duration: 600 } }
    }

    Rectangle {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: parent.height * 0.4
        color: "white"
    }

    ListView {
        id: pages
        objectName: "onboardingPages"
        anchors { top: parent.top; bottom: bottomBar.top; horizontalCenter: parent.horizontalCenter }
        width: page.columnWidth
        clip: true
        orientation: ListView.Horizontal
        snapMode: ListView.SnapOneItem
        highlightRangeMode: ListView.StrictlyEnforceRange
        highlightMoveDuration: 500
        highlightMoveVelocity: -1
        boundsBehavior: Flickable.StopAtBounds
        model: page.controller.slides
        onCurrentIndexChanged: page.controller.onPageChanged(currentIndex)

        delegate: Item {
            id: slide
            required property var modelData
            width: ListView.view.width
            height: ListView.view.height

            ColumnLayout {
                anchors.fill: parent
                anchors.margins: 24
                spacing: 16

                Item { Layout.fillHeight: true }
                // The row's height is the side of each square picture.
                Row {
                    Layout.alignment: Qt.AlignHCenter
                    Layout.preferredHeight: Math.min(slide.height * 0.5,
                                                     (slide.width - 48 - 8 * 2) / slide.modelData.pictures.length)
                    spacing: 8
                    Repeater {
                        model: slide.modelData.pictures
                        delegate: Item {
                            id: picture
                            required property string modelData
                            width: parent ? parent.height : 0
                            height: width
                            Image {
                                id: image
                                anchors.fill: parent
                                source: picture.modelData
                                sourceSize.width: picture.width
                                sourceSize.height: picture.height
                                fillMode: Image.PreserveAspectFit
                                asynchronous: true
                            }
                            // The outline placeholder until (or unless) the picture loads.
                            Rectangle {
                                anchors.centerIn: parent
                                width: 48
                                height: 40
                                radius: 6
                                color: "transparent"
                                border.color: AppColor.sublabel
                                border.width: 2
                                visible: image.status !== Image.Ready
                            }
                        }
                    }
                }
                Item { Layout.fillHeight: true }
                Label {
                    Layout.fillWidth: true
                    text: slide.modelData.title
                    color: Theme.primary
                    font.pixelSize: 26
                    font.bold: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                }
                Label {
                    Layout.fillWidth: true
                    text: slide.modelData.description
                    color: AppColor.label
                    font.pixelSize: 16
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                }
            }
        }
    }

    Connections {
        target: page.controller
        function onPageRequested(index: int) {
            pages.currentIndex = index
        }
    }

    Item {
        id: bottomBar
        anchors { bottom: parent.bottom; horizontalCenter: parent.horizontalCenter; bottomMargin: 24 }
        width: page.columnWidth - 48
        height: 72

        Label {
            id: skip
            anchors { left: parent.left; verticalCenter: parent.verticalCenter }
            text: "Skip"
            color: AppColor.sublabel
            font.pixelSize: 16
            // Faded out on the last slide, yet still pressable.
            opacity: page.controller.onLastPage ? 0 : 1
            Behavior on opacity { NumberAnimation { duration: 300 } }
            TapHandler { onTapped: page.controller.finishOnboarding() }
        }

        Item {
            id: ring
            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
            width: 72
            height: 72

            property real shown: page.controller.progress
            Behavior on shown { NumberAnimation { duration: 300; easing.type: Easing.OutCubic } }

            Shape {
                anchors.fill: parent
                ShapePath {
                    strokeColor: Theme.primary
                    strokeWidth: 3
                    fillColor: "transparent"
                    capStyle: ShapePath.RoundCap
                    PathAngleArc {
                        centerX: ring.width / 2
                        centerY: ring.height / 2
                        radiusX: ring.width / 2 - 2
                        radiusY: ring.height / 2 - 2
                        startAngle: -90
                        sweepAngle: 360 * ring.shown
                    }
                }
            }

            RoundButton {
                anchors.centerIn: parent
                width: 56
                height: 56
                text: page.controller.onLastPage ? "\u2713" : "\u2192"
                Accessible.role: Accessible.Button
                Accessible.name: page.controller.onLastPage ? "Get started" : "Next"
                font.pixelSize: 22
                palette.button: Theme.primary
                palette.buttonText: "white"
                onClicked: page.controller.nextPage()
            }
        }
    }
}
