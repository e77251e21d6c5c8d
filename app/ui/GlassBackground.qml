import QtQuick
import Tradvale

// The look of the frosted card: a translucent fill with a thin light border
// and a soft shadow around it. GlassContainer draws its card with it; pages
// that must show before the control types are loaded (the splash) use it
// under their own content.
Item {
    id: root

    property real radius: 24
    property color fill: AppColor.glassFill

    // The shadow: the card's shape grown by 2 px, black at 5 %, blurred by
    // 10 px. The shape itself is drawn outside the canvas so that only its
    // blurred shadow, shifted back into place, shows.
    Canvas {
        readonly property real spread: 2
        readonly property real blur: 10
        readonly property real reach: spread + 2 * blur
        readonly property real cornerRadius: root.radius
        x: -reach
        y: -reach
        width: root.width + 2 * reach
        height: root.height + 2 * reach
        onWidthChanged: requestPaint()
        onHeightChanged: requestPaint()
        onCornerRadiusChanged: requestPaint()
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            ctx.shadowColor = AppColor.alpha(AppColor.shadow, 0.05)
            ctx.shadowBlur = blur
            ctx.shadowOffsetX = width
            ctx.fillStyle = AppColor.shadow
            ctx.beginPath()
            ctx.roundedRect(reach - spread - width, reach - spread, root.width + 2 * spread,
                            root.height + 2 * spread, cornerRadius + spread, cornerRadius + spread)
            ctx.fill()
        }
    }
    Rectangle {
        anchors.fill: parent
        radius: root.radius
        color: root.fill
        border.width: 1
        border.color: AppColor.glassBorder
    }
}
