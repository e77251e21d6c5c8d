import QtQuick
import QtQuick.Controls
import Tradvale

// A small labelled chip of a listing card (type, stock, approval), tinted
// with its ink colour; a tappable one acts as a button.
Rectangle {
    id: chip
    property string text
    property string iconName
    property color ink: AppColor.link
    property bool tappable: false
    signal tapped()
    implicitWidth: chipRow.implicitWidth + 16
    implicitHeight: 26
    radius: 13
    color: Qt.rgba(chip.ink.r, chip.ink.g, chip.ink.b, 0.14)
    border.color: Qt.rgba(chip.ink.r, chip.ink.g, chip.ink.b, 0.3)
    Accessible.role: chip.tappable ? Accessible.Button : Accessible.StaticText
    Accessible.name: chip.text
    // A tappable chip is a control of the keyboard and the screen reader too.
    activeFocusOnTab: chip.tappable
    Accessible.onPressAction: if (chip.tappable) chip.tapped()
    Keys.onReturnPressed: if (chip.tappable) chip.tapped()
    Keys.onEnterPressed: if (chip.tappable) chip.tapped()
    Keys.onSpacePressed: if (chip.tappable) chip.tapped()
    Row {
        id: chipRow
        anchors.centerIn: parent
        spacing: 4
        AppIcon {
            visible: chip.iconName.length > 0
            name: chip.iconName
            size: 14
            color: AppColor.label
            anchors.verticalCenter: parent.verticalCenter
        }
        Label {
            text: chip.text
            font.pixelSize: 12
            font.weight: Font.DemiBold
            color: AppColor.label
            anchors.verticalCenter: parent.verticalCenter
        }
    }
    TapHandler {
        enabled: chip.tappable
        onTapped: chip.tapped()
    }
}
