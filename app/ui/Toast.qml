import QtQuick
import QtQuick.Controls
import Tradvale

// The current notice of the notice bus: a bold title over a lighter message,
// at the top or bottom of the area it fills, in the colours and margins the
// poster chose. It never takes pointer events from the page below.
Item {
    id: root

    Rectangle {
        id: card
        objectName: "toastCard"
        visible: ToastHelper.showing
        x: ToastHelper.marginLeft
        y: ToastHelper.atTop ? ToastHelper.marginTop
                             : root.height - height - ToastHelper.marginBottom
        width: Math.max(0, root.width - ToastHelper.marginLeft - ToastHelper.marginRight)
        height: lines.implicitHeight + 2 * lines.anchors.margins
        radius: 8
        color: ToastHelper.background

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
