import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tradvale

// The kit's bottom sheet: it rises from the bottom edge, at most
// `maximumWidth` wide and centred on wide windows, with a handle, a title, a
// visible Cancel and the content. Escape, Cancel and a press outside (unless
// `closeOnOutside` is off) end in cancelled(); Enter outside a button ends in
// accepted() when the sheet has a form (`acceptsEnter`). Bind `shown` to the
// state's open flag.
Popup {
    id: sheet

    property bool shown: false
    property string title
    property string subtitle
    // An icon before the title, when the sheet has one.
    property string iconName
    property color iconColor: AppColor.link
    property string cancelText: "Cancel"
    property bool acceptsEnter: false
    property Item firstFocus: null
    property real maximumWidth: 560
    property real maximumHeightRatio: 0.9
    // Off for a sheet whose work a stray click must not lose (a code sent
    // by e-mail): then only Escape and Cancel close it.
    property bool closeOnOutside: true
    // On for content with a scrolling part of its own above a footer that
    // must stay in view (the location filter's "Apply"): the content is then
    // given the sheet's height instead of scrolling as a whole.
    property bool scrollsItself: false
    default property alias content: body.data

    signal accepted()
    signal cancelled()

    parent: Overlay.overlay
    x: parent ? (parent.width - width) / 2 : 0
    // On the window's bottom edge, or on a notice's strip there.
    y: parent ? parent.height - ToastHelper.reservedBottom - height : 0
    width: parent ? Math.min(parent.width, sheet.maximumWidth) : sheet.maximumWidth
    height: parent ? Math.min(implicitHeight, (parent.height - ToastHelper.reservedTop - ToastHelper.reservedBottom)
                                              * sheet.maximumHeightRatio) : implicitHeight
    modal: true
    focus: true
    padding: 20
    topPadding: 8
    closePolicy: sheet.closeOnOutside ? (Popup.CloseOnEscape | Popup.CloseOnPressOutside) : Popup.CloseOnEscape
    Material.background: AppColor.surface
    Material.foreground: AppColor.label

    onShownChanged: shown ? open() : close()
    Component.onCompleted: if (shown) open()
    onClosed: if (shown) cancelled()
    onOpened: {
        if (sheet.firstFocus)
            sheet.firstFocus.forceActiveFocus(Qt.TabFocusReason)
        else
            scope.forceActiveFocus()
    }

    enter: Transition {
        NumberAnimation { property: "y"; from: sheet.parent ? sheet.parent.height : 0; duration: 200; easing.type: Easing.OutCubic }
    }

    Overlay.modal: Rectangle { color: AppColor.scrim }

    background: Rectangle {
        color: AppColor.surface
        radius: 20
        // Square lower corners: the sheet stands on the window's edge.
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: parent.radius
            color: parent.color
        }
    }

    FocusScope {
        id: scope
        anchors.fill: parent
        implicitWidth: layout.implicitWidth
        implicitHeight: layout.implicitHeight
        Keys.onReturnPressed: if (sheet.acceptsEnter) sheet.accepted()
        Keys.onEnterPressed: if (sheet.acceptsEnter) sheet.accepted()
        Window.onActiveFocusItemChanged: if (sheet.opened) ControlGeometry.reveal(flick, Window.activeFocusItem)
        Accessible.role: Accessible.Dialog
        Accessible.name: sheet.title

        ColumnLayout {
            id: layout
            anchors.fill: parent
            spacing: 12

            Rectangle {
                Layout.alignment: Qt.AlignHCenter
                width: 40
                height: 4
                radius: 2
                color: AppColor.border
                Accessible.ignored: true
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                AppIcon {
                    visible: sheet.iconName.length > 0
                    name: sheet.iconName
                    size: 24
                    color: sheet.iconColor
                }
                Label {
                    Layout.fillWidth: true
                    text: sheet.title
                    font.bold: true
                    font.pixelSize: 18
                    color: AppColor.label
                    wrapMode: Text.Wrap
                    Accessible.role: Accessible.Heading
                }
                AppButton {
                    objectName: "sheetCancelButton"
                    variant: "text"
                    text: sheet.cancelText
                    onClicked: sheet.cancelled()
                }
            }
            Label {
                Layout.fillWidth: true
                visible: sheet.subtitle.length > 0
                text: sheet.subtitle
                color: AppColor.textSecondary
                wrapMode: Text.Wrap
            }
            // The content scrolls inside the sheet, which stays within the
            // window; a field reached by Tab scrolls into view.
            Flickable {
                id: flick
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredHeight: body.implicitHeight
                Layout.minimumHeight: Math.min(body.implicitHeight, 80)
                contentWidth: width
                contentHeight: body.height
                clip: contentHeight > height
                boundsBehavior: Flickable.StopAtBounds
                interactive: !sheet.scrollsItself && contentHeight > height
                ScrollBar.vertical: ScrollBar { policy: flick.interactive ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff }

                ColumnLayout {
                    id: body
                    width: flick.width
                    // Content that fills the sheet's height still does.
                    height: sheet.scrollsItself ? flick.height : Math.max(implicitHeight, flick.height)
                    spacing: 12
                }
            }
        }
    }
}
