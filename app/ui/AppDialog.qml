import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tradvale

// The kit's modal dialog: an optional icon and title with a close button, the
// content, and a row with a visible Cancel and the accept button. Escape,
// the close button and Cancel all end in cancelled(); Enter anywhere in the
// dialog (outside a button, which takes Enter itself) ends in accepted().
// The caller's state object decides: bind `shown` to its open flag, and
// call its cancel/confirm from cancelled()/accepted(). The first field
// (`firstFocus`) takes the focus on opening.
Popup {
    id: dialog

    property bool shown: false
    property string title
    property string iconName
    property color iconColor: AppColor.link
    property color titleColor: AppColor.label
    property string acceptText: "OK"
    property string acceptVariant: "filled"
    property string cancelText: "Cancel"
    property bool showCancel: true
    property bool showAccept: true
    property bool showClose: true
    property bool acceptEnabled: true
    property bool busy: false
    property bool closeOnOutside: false
    property Item firstFocus: null
    property real preferredWidth: 440
    default property alias content: body.data
    readonly property alias acceptButton: acceptButton
    readonly property alias cancelButton: cancelButton

    signal accepted()
    signal cancelled()

    function accept() {
        if (dialog.showAccept && dialog.acceptEnabled && !dialog.busy)
            dialog.accepted()
    }

    parent: Overlay.overlay
    // Centred in the window, beside a notice that keeps a strip for itself.
    readonly property real freeHeight: (parent ? parent.height : 800) - ToastHelper.reservedTop - ToastHelper.reservedBottom
    x: parent ? (parent.width - width) / 2 : 0
    y: ToastHelper.reservedTop + (dialog.freeHeight - height) / 2
    width: Math.min(dialog.preferredWidth, (parent ? parent.width : dialog.preferredWidth) - 32)
    height: Math.min(implicitHeight, dialog.freeHeight - 48)
    modal: true
    focus: true
    padding: 20
    closePolicy: dialog.closeOnOutside ? (Popup.CloseOnEscape | Popup.CloseOnPressOutside) : Popup.CloseOnEscape
    Material.background: AppColor.surface
    Material.foreground: AppColor.label

    // Opened and closed by the state it shows; closing by itself (Escape, a
    // press outside) counts as Cancel.
    onShownChanged: shown ? open() : close()
    Component.onCompleted: if (shown) open()
    onClosed: if (shown) cancelled()
    onOpened: {
        if (dialog.firstFocus)
            dialog.firstFocus.forceActiveFocus(Qt.TabFocusReason)
        else
            scope.forceActiveFocus()
    }

    Overlay.modal: Rectangle { color: AppColor.scrim }

    background: Rectangle {
        radius: 16
        color: AppColor.surface
        border.width: Theme.dark ? 1 : 0
        border.color: AppColor.divider
    }

    FocusScope {
        id: scope
        anchors.fill: parent
        implicitWidth: layout.implicitWidth
        implicitHeight: layout.implicitHeight
        Keys.onReturnPressed: dialog.accept()
        Keys.onEnterPressed: dialog.accept()
        // A field reached by Tab below the visible part of a long form
        // scrolls into view, never staying hidden under the buttons.
        Window.onActiveFocusItemChanged: if (dialog.opened) ControlGeometry.reveal(flick, Window.activeFocusItem)
        Accessible.role: Accessible.Dialog
        Accessible.name: dialog.title

        ColumnLayout {
            id: layout
            anchors.fill: parent
            spacing: 14

            RowLayout {
                Layout.fillWidth: true
                visible: dialog.title.length > 0 || dialog.showClose
                spacing: 10
                AppIcon {
                    visible: dialog.iconName.length > 0
                    name: dialog.iconName
                    size: 24
                    color: dialog.iconColor
                }
                Label {
                    Layout.fillWidth: true
                    text: dialog.title
                    font.bold: true
                    font.pixelSize: 18
                    color: dialog.titleColor
                    wrapMode: Text.Wrap
                    Accessible.role: Accessible.Heading
                }
                AppIconButton {
                    objectName: "closeButton"
                    visible: dialog.showClose
                    iconName: "close"
                    accessibleName: "Close"
                    onClicked: dialog.cancelled()
                }
            }

            Flickable {
                id: flick
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredHeight: body.implicitHeight
                Layout.minimumHeight: Math.min(body.implicitHeight, 80)
                contentWidth: width
                contentHeight: body.implicitHeight
                clip: contentHeight > height
                boundsBehavior: Flickable.StopAtBounds
                interactive: contentHeight > height
                ScrollBar.vertical: ScrollBar { policy: flick.interactive ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff }

                ColumnLayout {
                    id: body
                    width: flick.width
                    spacing: 12
                }
            }

            RowLayout {
                Layout.fillWidth: true
                visible: dialog.showCancel || dialog.showAccept
                spacing: 12
                Item { Layout.fillWidth: true }
                AppButton {
                    id: cancelButton
                    objectName: "cancelButton"
                    visible: dialog.showCancel
                    Layout.fillWidth: false
                    variant: "outlined"
                    text: dialog.cancelText
                    onClicked: dialog.cancelled()
                }
                AppButton {
                    id: acceptButton
                    objectName: "acceptButton"
                    visible: dialog.showAccept
                    Layout.fillWidth: false
                    variant: dialog.acceptVariant
                    text: dialog.acceptText
                    enabled: dialog.acceptEnabled && !dialog.busy
                    busy: dialog.busy
                    onClicked: dialog.accept()
                }
            }
        }
    }
}
