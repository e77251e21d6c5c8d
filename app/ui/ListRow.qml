import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tradvale

// One row of a card or list: an icon, a title and a subtitle, and at the end
// a chevron (the row opens something), a switch (the row toggles something)
// or a fixed text (the row only informs, and is not in the Tab order).
// Enter or Space activates it; a switch row toggles.
// A plain button underneath, not a list delegate: Qt Quick 6.4 reads a
// control by its own type's role over the one it declares, and a delegate
// reads as a list item, which a screen reader does not announce as
// something to press.
AbstractButton {
    id: row

    property string iconName
    property color iconColor: AppColor.link
    property string title
    property string subtitle
    property bool isSwitch: false
    property bool switchOn: false
    property string trailingText
    readonly property bool informational: !isSwitch && trailingText.length > 0

    signal toggledTo(bool on)

    Layout.fillWidth: true
    padding: 10
    focusPolicy: informational ? Qt.NoFocus : Qt.StrongFocus
    hoverEnabled: !informational
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    Accessible.role: isSwitch ? Accessible.CheckBox : Accessible.Button
    // A row that only informs is no control: its title and text are read
    // as they stand.
    Accessible.ignored: informational
    Accessible.name: title
    Accessible.description: subtitle
    Accessible.checkable: isSwitch
    Accessible.checked: isSwitch && switchOn

    onClicked: if (isSwitch) toggledTo(!switchOn)
    Keys.onReturnPressed: event => { event.accepted = true; row.clicked() }
    Keys.onEnterPressed: event => { event.accepted = true; row.clicked() }

    background: Rectangle {
        radius: 10
        color: row.down ? AppColor.alpha(AppColor.label, 0.10)
                        : row.hovered ? AppColor.alpha(AppColor.label, 0.05) : "transparent"
    }

    contentItem: RowLayout {
        spacing: 12
        AppIcon {
            visible: row.iconName.length > 0
            name: row.iconName
            size: 22
            color: row.iconColor
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                Layout.fillWidth: true
                text: row.title
                font.bold: true
                color: AppColor.label
                elide: Text.ElideRight
            }
            Label {
                Layout.fillWidth: true
                visible: row.subtitle.length > 0
                text: row.subtitle
                color: AppColor.textSecondary
                font.pixelSize: 12
                wrapMode: Text.Wrap
            }
        }
        AppSwitch {
            visible: row.isSwitch
            checked: row.switchOn
            // The row takes the focus and the keys; a press on the switch
            // itself toggles too.
            focusPolicy: Qt.NoFocus
            Accessible.name: row.title
            onToggled: {
                const wanted = checked
                checked = Qt.binding(() => row.switchOn)
                row.toggledTo(wanted)
            }
        }
        Label {
            visible: row.informational
            text: row.trailingText
            color: AppColor.textSecondary
            font.pixelSize: 13
        }
        AppIcon {
            visible: !row.isSwitch && !row.informational
            name: "chevron_right"
            size: 22
            color: AppColor.textSecondary
        }
    }

    FocusRing {
        control: row
        shown: row.visualFocus
        inset: 0
        cornerRadius: 10
    }
}
