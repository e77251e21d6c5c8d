import QtQuick
import QtQuick.Templates as T
import QtQuick.Controls.Material
import QtQuick.Controls.Material.impl

// The spinner of every screen. The style's own fades in and out through an
// animator; one started while its spinner was being made or was out of the
// scene (a picture arriving as its card is built, a card leaving the view)
// did not always end, and the window then drew frame after frame while
// nothing moved: a core of the processor spent on nothing, for as long as the
// screen stayed open. This one shows and hides at once.
T.BusyIndicator {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    padding: 6

    contentItem: BusyIndicatorImpl {
        implicitWidth: control.Material.touchTarget
        implicitHeight: control.Material.touchTarget
        color: control.Material.accentColor
        running: control.running
        visible: control.running
    }
}
