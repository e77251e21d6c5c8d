import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Shapes
import Tradvale

// The backdrop and layout of the account screens (sign-in, registration,
// password recovery): a diagonal gradient, a back arrow, and the form, which
// sits in a frosted card of cardWidth on windows wider than 800 and fills the
// width otherwise. The form is a focus scope: Enter in any field (not on a
// button or link, which take Enter themselves) submits it, and while `busy`
// an overlay blocks the whole screen, back arrow and links included.
Item {
    id: frame

    property real cardWidth: 500
    default property alias content: form.data
    readonly property bool wide: width > 800
    // The arrow shows only when there is a page to go back to.
    property bool canGoBack: true
    property bool busy: false
    // The field that takes the focus when the page opens.
    property Item firstFocus: null

    signal back()
    signal submit()

    Component.onCompleted: if (frame.firstFocus) frame.firstFocus.forceActiveFocus()

    Shape {
        anchors.fill: parent
        ShapePath {
            strokeWidth: -1
            fillGradient: LinearGradient {
                x1: 0
                y1: 0
                x2: frame.width
                y2: frame.height
                GradientStop { position: 0; color: AppColor.frameStart }
                GradientStop { position: 1; color: AppColor.frameEnd }
            }
            PathLine { x: frame.width; y: 0 }
            PathLine { x: frame.width; y: frame.height }
            PathLine { x: 0; y: frame.height }
            PathLine { x: 0; y: 0 }
        }
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, card.height + 96)
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        GlassContainer {
            id: card
            x: (flick.width - width) / 2
            y: Math.max(64, (flick.height - height) / 2)
            width: frame.wide ? frame.cardWidth : flick.width
            padding: frame.wide ? 32 : 24
            background.opacity: frame.wide ? 1 : 0

            FocusScope {
                width: parent.width
                implicitHeight: form.implicitHeight
                focus: true
                Keys.onReturnPressed: frame.submit()
                Keys.onEnterPressed: frame.submit()

                ColumnLayout {
                    id: form
                    width: parent.width
                    spacing: 16
                }
            }
        }
    }

    AppIconButton {
        objectName: "backButton"
        x: 8
        y: 8
        visible: frame.canGoBack
        iconName: "arrow_back"
        iconColor: AppColor.link
        accessibleName: "Back"
        onClicked: frame.back()
    }

    BusyOverlay {
        busy: frame.busy
    }
}
