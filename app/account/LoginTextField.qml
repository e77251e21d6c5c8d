import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tradvale

// A text field of the account forms with a small symbol in front.
TextField {
    id: field

    property string icon

    Layout.fillWidth: true
    Layout.preferredHeight: 44
    leftPadding: 40
    color: Theme.onSurface
    placeholderTextColor: Theme.dark ? "#8A8F98" : "#9E9E9E"

    LoginIcon {
        name: field.icon
        size: 18
        anchors.left: parent.left
        anchors.leftMargin: 12
        anchors.verticalCenter: parent.verticalCenter
    }
}
