import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Shapes
import Tradvale

// The first-launch slides: a tinted upper part in the slide's colour, a
// panel in the screen's surface colour below, the page view in a 600-wide
// column and the bottom bar with "Skip" and the round button in its progress
// ring. Left and Right move between slides; the next button has the focus.
AppPage {
    id: page
    required property OnboardingController controller

    readonly property real columnWidth: Math.min(page.width, 600)

    backgroundColor: AppColor.surface
    canGoBack: false
    Component.onCompleted: nextButton.forceActiveFocus()
    Keys.onRightPressed: page.controller.nextPage()
    Keys.onLeftPressed: if (pages.currentIndex > 0) pages.currentIndex = pages.currentIndex - 1

    Rectangle {
        id: tint
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: parent.height * 0.6
        color: page.controller.backgroundColor
        // The slide's tint is a light wash; in the dark scheme it is laid
        // faintly over the dark surface so the texts on it stay readable.
        opacity: Theme.dark ? 0.14 : 1
        Behavior on color { ColorAnimation { duration: 600 } }
    }

    Rectangle {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: parent.height * 0.4
        color: AppColor.surface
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
        Accessible.role: Accessible.PageTabList
        Accessible.name: "Introduction"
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
                                Accessible.ignored: true
                            }
                            // The outline placeholder until (or unless) the picture loads.
                            Rectangle {
                                anchors.centerIn: parent
                                width: 48
                                height: 40
                                radius: 6
                                color: "transparent"
                                border.color: AppColor.border
                                border.width: 2
                                visible: image.status !== Image.Ready
                                Accessible.ignored: true
                            }
                        }
                    }
                }
                Item { Layout.fillHeight: true }
                Label {
                    Layout.fillWidth: true
                    text: slide.modelData.title
                    color: AppColor.link
                    Accessible.role: Accessible.Heading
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

        AppButton {
            id: skip
            objectName: "skipButton"
            anchors { left: parent.left; verticalCenter: parent.verticalCenter }
            variant: "text"
            text: "Skip"
            // Faded out on the last slide, yet still pressable.
            opacity: page.controller.onLastPage ? 0 : 1
            Behavior on opacity { NumberAnimation { duration: 300 } }
            onClicked: page.controller.finishOnboarding()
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
                    strokeColor: AppColor.accent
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

            AppIconButton {
                id: nextButton
                objectName: "nextButton"
                anchors.centerIn: parent
                width: 56
                height: 56
                iconName: page.controller.onLastPage ? "check" : "arrow_forward"
                iconColor: AppColor.onAccent
                iconSize: 26
                accessibleName: page.controller.onLastPage ? "Get started" : "Next"
                background: Rectangle {
                    radius: width / 2
                    color: nextButton.down ? Qt.darker(AppColor.accent, 1.15) : AppColor.accent
                }
                onClicked: page.controller.nextPage()
            }
        }
    }
}
