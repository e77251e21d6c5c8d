import QtQuick
import QtQuick.Controls
import Tradvale

// The current notice of the notice bus: a bold title over a lighter message,
// at the top or bottom of the area it fills, in the colours and margins the
// poster chose. The root view lays it over the popup overlay, so it shows
// above every sheet and dialog. Where it would lie over a control (a search
// box, a dialog's buttons, a total), it keeps a strip of the window for
// itself instead: the pages, dialogs and sheets lay themselves out beside it
// (ToastHelper.reservedTop / reservedBottom), so it never hides one. It never
// takes pointer events from what lies below, and screen readers hear it.
Item {
    id: root

    // Whether the current notice keeps its strip free of the pages.
    property bool pushes: false
    readonly property real cardY: ToastHelper.atTop ? ToastHelper.marginTop
                                                    : root.height - card.height - ToastHelper.marginBottom
    readonly property real stripHeight: card.height + ToastHelper.marginTop + ToastHelper.marginBottom

    Binding {
        target: ToastHelper
        property: "reservedTop"
        value: ToastHelper.showing && root.pushes && ToastHelper.atTop ? root.stripHeight : 0
    }
    Binding {
        target: ToastHelper
        property: "reservedBottom"
        value: ToastHelper.showing && root.pushes && !ToastHelper.atTop ? root.stripHeight : 0
    }

    function place() {
        root.pushes = ToastHelper.showing
                && ControlGeometry.coversControl(root.Window.window,
                                                 Qt.rect(card.x, root.cardY, card.width, card.height), root)
        if (ToastHelper.showing)
            ControlGeometry.announce(card)
    }

    Connections {
        target: ToastHelper
        function onCurrentChanged() {
            root.pushes = false
            placer.restart()
        }
    }
    // Once the card has taken the new text's height.
    Timer {
        id: placer
        interval: 0
        onTriggered: root.place()
    }

    // The strip's own ground, where the page no longer lies.
    Rectangle {
        visible: ToastHelper.showing && root.pushes
        y: ToastHelper.atTop ? 0 : root.height - root.stripHeight
        width: root.width
        height: root.stripHeight
        color: AppColor.background
        Accessible.ignored: true
    }

    Rectangle {
        id: card
        objectName: "toastCard"
        visible: ToastHelper.showing
        x: ToastHelper.marginLeft
        y: root.cardY
        width: Math.max(0, Math.min(root.width - ToastHelper.marginLeft - ToastHelper.marginRight, 640))
        anchors.horizontalCenter: width < root.width - ToastHelper.marginLeft - ToastHelper.marginRight ? parent.horizontalCenter : undefined
        height: lines.implicitHeight + 2 * lines.anchors.margins
        radius: 8
        color: ToastHelper.background
        Accessible.role: Accessible.AlertMessage
        Accessible.name: ToastHelper.title
        Accessible.description: ToastHelper.message

        Column {
            id: lines
            anchors.fill: parent
            anchors.margins: 14
            spacing: 2

            Label {
                width: parent.width
                text: ToastHelper.title
                color: ToastHelper.textColor
                font.bold: true
                wrapMode: Text.Wrap
            }
            Label {
                width: parent.width
                text: ToastHelper.message
                color: ToastHelper.textColor
                font.weight: Font.Normal
                wrapMode: Text.Wrap
            }
        }
    }
}
