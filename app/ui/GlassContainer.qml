import QtQuick
import QtQuick.Controls
import Tradvale

// The frosted card of the splash, update and account screens: a translucent
// white fill with a thin light border and a soft shadow around its content.
// Qt Quick 6.4 has no backdrop blur without extra shader tooling, so the card
// is translucent rather than blurred.
Pane {
    id: root

    property real radius: 24
    // The fill over the backdrop: white at 10 % on the account backdrops; the
    // brand-gradient screens pass AppColor.glassOnBrand, a darker veil that
    // keeps their white text readable on the light end of the gradient.
    property color fill: AppColor.glassFill

    padding: 0

    background: GlassBackground {
        radius: root.radius
        fill: root.fill
    }
}
