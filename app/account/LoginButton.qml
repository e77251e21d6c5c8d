import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tradvale

// The main button of an account form: disabled while its request runs, with a
// small white ring in place of its label.
Button {
    id: button

    property bool busy: false

    Layout.fillWidth: true
    Layout.preferredHeight: 48
    enabled: !busy

    background: Rectangle {
        radius: 12
        color: Theme.primary
        opacity: button.enabled || button.busy ? 1 : 0.5
    }

    contentItem: Item {
        implicitHeight: 24
        Label {
            anchors.centerIn: parent
            visible: !button.busy
            text: button.text
            color: "white"
            font.bold: true
        }
        BusyIndicator {
            anchors.centerIn: parent
            visible: button.busy
            running: button.busy
            width: 22
            height: 22
            palette.dark: "white"
        }
    }
}
