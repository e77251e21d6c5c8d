import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tradvale

// The kit's button. variant:
//   "filled"      the main action of a form or dialog (accent fill)
//   "outlined"    a second action beside a filled one
//   "text"        a quiet action or a link ("Forgot Password?", "Register")
//   "destructive" a filled red action that deletes or disables something
//   "destructiveOutlined"  a red outlined action that opens a destructive flow
//   "info"        the blue action of third-party checks (identity check)
// `text` is shown as written: an "&" is a character, never a mnemonic.
// While `busy` the button is disabled and shows a spinner in place of its
// label; Enter or Space activates it when it has the keyboard focus.
Button {
    id: control

    property string variant: "filled"
    property string iconName
    property bool busy: false
    // The label while busy (for example "Sending Email..."); empty: a spinner alone.
    property string busyText

    readonly property bool filled: variant === "filled" || variant === "destructive" || variant === "info"
    readonly property color fillColor: variant === "destructive" ? AppColor.danger
                                     : variant === "info" ? AppColor.info : AppColor.accent
    // Disabled and not busy: a neutral, quiet button in both schemes, so it
    // never reads as one of the coloured actions beside it.
    readonly property bool inactive: !enabled && !busy
    readonly property color contentColor: {
        if (inactive)
            return AppColor.hint
        if (filled)
            return variant === "destructive" ? AppColor.onDanger : variant === "info" ? AppColor.onInfo : AppColor.onAccent
        if (variant === "destructiveOutlined")
            return AppColor.danger
        return variant === "outlined" ? AppColor.link : AppColor.link
    }

    Layout.fillWidth: filled || variant === "outlined" || variant === "destructiveOutlined"
    implicitHeight: variant === "text" ? 36 : 44
    enabled: !busy
    flat: !filled
    focusPolicy: Qt.StrongFocus
    Material.background: filled ? fillColor : "transparent"
    Material.elevation: filled ? 1 : 0
    padding: variant === "text" ? 6 : 12
    leftPadding: variant === "text" ? 8 : 16
    rightPadding: variant === "text" ? 8 : 16
    Accessible.role: Accessible.Button
    Accessible.name: control.text

    Keys.onReturnPressed: event => { event.accepted = true; control.clicked() }
    Keys.onEnterPressed: event => { event.accepted = true; control.clicked() }

    contentItem: Item {
        implicitWidth: children[0].implicitWidth
        implicitHeight: Math.max(children[0].implicitHeight, 20)

        RowLayout {
            anchors.centerIn: parent
            width: Math.min(implicitWidth, parent.width)
            spacing: 8

            AppBusyIndicator {
                visible: control.busy
                running: control.busy
                Layout.preferredWidth: 20
                Layout.preferredHeight: 20
                Material.accent: control.contentColor
                Accessible.ignored: true
            }
            AppIcon {
                visible: !control.busy && control.iconName.length > 0
                name: control.iconName
                size: 18
                color: control.contentColor
            }
            Label {
                Layout.fillWidth: true
                visible: !control.busy || control.busyText.length > 0
                text: control.busy && control.busyText.length > 0 ? control.busyText : control.text
                textFormat: Text.PlainText
                color: control.contentColor
                font.bold: true
                font.pixelSize: 15
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignHCenter
                Accessible.ignored: true
            }
        }
    }

    background: Rectangle {
        implicitWidth: 64
        implicitHeight: control.implicitHeight
        radius: 10
        color: control.inactive && control.filled ? AppColor.alpha(AppColor.label, 0.1)
             : control.filled ? (control.enabled ? control.fillColor : AppColor.alpha(control.fillColor, 0.55))
                              : (control.down ? AppColor.alpha(control.contentColor, 0.16)
                                              : control.hovered ? AppColor.alpha(control.contentColor, 0.08) : "transparent")
        border.width: control.variant === "outlined" || control.variant === "destructiveOutlined" ? 1 : 0
        border.color: control.variant === "destructiveOutlined" && !control.inactive ? AppColor.danger : AppColor.border

        // Pressed and hovered tints of the filled variants.
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            visible: control.filled
            color: control.down ? AppColor.alpha(control.contentColor, 0.18)
                                : control.hovered ? AppColor.alpha(control.contentColor, 0.08) : "transparent"
        }
    }

    FocusRing {
        control: control
        shown: control.visualFocus
        cornerRadius: 10
    }
}
