import QtQuick
import QtQuick.Controls
import Tradvale

// A sub-order or order status on its status colours. The caller decides
// how the word is written (the orders list turns "_" into blanks).
Rectangle {
    id: badge

    required property string status
    property string text: badge.status.toUpperCase()

    implicitWidth: label.implicitWidth + 16
    implicitHeight: label.implicitHeight + 8
    radius: height / 2
    color: AppColor.getStatusBgColor(badge.status)

    Label {
        id: label
        anchors.centerIn: parent
        text: badge.text
        color: AppColor.getStatusTextColor(badge.status)
        font.pixelSize: 11
        font.weight: Font.Bold
        Accessible.role: Accessible.StaticText
        Accessible.name: "Status " + text
    }
}
