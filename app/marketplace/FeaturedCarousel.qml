import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tradvale

// The featured-ads band: 180 px of slides that turn every 4 s, wrapping.
Item {
    id: band

    property MarketplaceHomeController controller

    function activate(index) { show.activate(index) }

    implicitHeight: 180
    Layout.preferredHeight: 180

    FeaturedCarouselState {
        id: show
        controller: band.controller
        running: band.visible && band.controller !== null && !band.controller.featured.isLoading
        onCurrentIndexChanged: if (view.currentIndex !== show.currentIndex) view.currentIndex = show.currentIndex
    }

    AppBusyIndicator {
        anchors.centerIn: parent
        visible: band.controller !== null && band.controller.featured.isLoading
        running: visible
    }

    ListView {
        id: view
        anchors.fill: parent
        visible: band.controller !== null && !band.controller.featured.isLoading
        orientation: ListView.Horizontal
        snapMode: ListView.SnapOneItem
        highlightRangeMode: ListView.StrictlyEnforceRange
        highlightMoveDuration: 350
        highlightMoveVelocity: -1
        clip: true
        model: show.slides
        onCurrentIndexChanged: show.currentIndex = view.currentIndex
        delegate: Rectangle {
            id: slide
            required property var modelData
            required property int index
            width: ListView.view.width
            height: ListView.view.height
            radius: 16
            clip: true
            color: slide.modelData.kind === "knowledge" ? AppColor.info : AppColor.accent
            // Over a picture the veil is dark in both schemes, so the text is
            // light in both; on the plain fill it follows the fill.
            readonly property color ink: picture.visible ? AppColor.onBrand
                : slide.modelData.kind === "knowledge" ? AppColor.onInfo : AppColor.onAccent
            FittedImage {
                id: picture
                anchors.fill: parent
                visible: (slide.modelData.imageUrl || "").length > 0 && status === Image.Ready
                imageSource: slide.modelData.imageUrl || ""
                fillMode: Image.PreserveAspectCrop
            }
            Rectangle { anchors.fill: parent; visible: picture.visible; color: AppColor.scrim }
            RowLayout {
                anchors.fill: parent
                anchors.margins: 16
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 4
                    Label {
                        text: slide.modelData.kind === "ad" ? "FEATURED AD" : slide.modelData.tag
                        font.pixelSize: 11; font.bold: true
                        color: slide.ink
                    }
                    Label {
                        Layout.fillWidth: true
                        text: slide.modelData.title
                        font.pixelSize: 20; font.bold: true
                        color: slide.ink
                        elide: Text.ElideRight
                        maximumLineCount: 2
                        wrapMode: Text.Wrap
                    }
                    Label {
                        Layout.fillWidth: true
                        text: slide.modelData.kind === "ad" ? slide.modelData.priceLine : slide.modelData.text
                        font.pixelSize: 13
                        color: slide.ink
                        elide: Text.ElideRight
                        maximumLineCount: 2
                        wrapMode: Text.Wrap
                    }
                    Button {
                        id: slideButton
                        text: slide.modelData.buttonText
                        Accessible.name: slide.modelData.buttonText
                        onClicked: (slide.ListView.view.parent as FeaturedCarousel).activate(slide.index)
                        background: Rectangle { radius: 8; color: AppColor.background }
                        contentItem: Label { text: slideButton.text; font.bold: true; color: AppColor.link; horizontalAlignment: Text.AlignHCenter }
                    }
                }
                AppIcon {
                    visible: slide.modelData.kind !== "ad"
                    name: slide.modelData.icon || ""
                    size: 64
                    color: slide.ink
                    opacity: 0.8
                }
            }
        }
    }
}
