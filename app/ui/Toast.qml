import QtQuick
import QtQuick.Controls
import Tradvale

// The current notice of the notice bus: a bold title over a lighter message,
// at the top or bottom of the area it fills, in the colours and margins the
// poster chose. The root view lays it over the popup overlay, so it shows
// above every sheet and dialog. A bottom notice that would cover the control
// holding the keyboard focus (the button that was just pressed) moves to the
// top instead. It never takes pointer events from what lies below.
Item {
    id: root

    // Where the focused control is, in this item's coordinates, when the
    // current notice arrived.
    property rect focusRect: Qt.rect(0, 0, 0, 0)
    readonly property real bottomY: root.height - card.height - ToastHelper.marginBottom
    readonly property bool coversFocus: !ToastHelper.atTop && root.focusRect.width > 0
                                        && root.focusRect.y + root.focusRect.height > bottomY
                                        && root.focusRect.y < root.height - ToastHelper.marginBottom
    readonly property bool shownAtTop: ToastHelper.atTop || coversFocus

    Connections {
        target: ToastHelper
        function onCurrentChanged() {
            const focused = root.Window.activeFocusItem
            if (ToastHelper.showing && focused && focused.visible)
                root.focusRect = focused.mapToItem(root, 0, 0, focused.width, focused.height)
            else
                root.focusRect = Qt.rect(0, 0, 0, 0)
        }
    }

    Rectangle {
        id: card
        objectName: "toastCard"
        visible: ToastHelper.showing
        x: ToastHelper.marginLeft
        y: root.shownAtTop ? Math.max(ToastHelper.marginTop, ToastHelper.atTop ? 0 : ToastHelper.marginBottom)
                           : root.bottomY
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
