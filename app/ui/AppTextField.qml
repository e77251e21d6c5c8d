import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tradvale

// A text field with an optional label above it, an optional leading icon,
// and a helper line under it that turns into the error text when there is
// one. It is a focus scope: giving it the focus (or Tab) puts the caret in
// the field. Return is not handled here: it travels up to the form or the
// dialog, which submits.
FocusScope {
    id: root

    property string label
    // What a screen reader calls the field when its label alone is ambiguous
    // (one "Stock" field per branch); the label otherwise.
    property string accessibleName
    property alias text: input.text
    property alias placeholderText: input.placeholderText
    property alias echoMode: input.echoMode
    property alias readOnly: input.readOnly
    property alias inputMethodHints: input.inputMethodHints
    property alias maximumLength: input.maximumLength
    property alias horizontalAlignment: input.horizontalAlignment
    property alias field: input
    property string leadingIcon
    property string helperText
    property string errorText
    // Items placed at the right end inside the field (the password toggle).
    default property alias trailing: trailingRow.data
    property real fontPixelSize: 15

    signal textEdited()
    signal accepted()
    // Down in the field (a search above a list moves into the list).
    signal downPressed()

    Layout.fillWidth: true
    implicitWidth: 240
    implicitHeight: column.implicitHeight
    activeFocusOnTab: false
    Accessible.ignored: true

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 4

        Label {
            Layout.fillWidth: true
            visible: root.label.length > 0
            text: root.label
            color: root.enabled ? AppColor.label : AppColor.textSecondary
            font.pixelSize: 13
            font.bold: true
            elide: Text.ElideRight
            Accessible.ignored: true
        }

        TextField {
            id: input
            Layout.fillWidth: true
            focus: true
            activeFocusOnTab: true
            implicitHeight: 44
            topPadding: 8
            bottomPadding: 8
            leftPadding: root.leadingIcon.length > 0 ? 40 : 12
            rightPadding: 12 + trailingRow.width
            font.pixelSize: root.fontPixelSize
            // The style gives editors a font family of its own; the app has one.
            font.family: Theme.fontFamily
            color: AppColor.label
            selectedTextColor: AppColor.onAccent
            selectionColor: AppColor.accent
            placeholderTextColor: AppColor.textSecondary
            selectByMouse: true
            Material.accent: root.errorText.length > 0 ? AppColor.danger : AppColor.accent
            Accessible.name: root.accessibleName.length > 0 ? root.accessibleName
                           : root.label.length > 0 ? root.label : input.placeholderText
            Accessible.description: root.errorText.length > 0 ? root.errorText : root.helperText
            onTextEdited: root.textEdited()
            Keys.onDownPressed: root.downPressed()
            onAccepted: root.accepted()

            // A read-only value (a profile in view mode) is a quiet box with a
            // hairline; an editable field has the filled box and the 3:1 border.
            background: Rectangle {
                implicitHeight: 44
                radius: 8
                color: input.readOnly ? "transparent" : AppColor.inputBackground
                border.width: input.activeFocus ? 2 : 1
                border.color: root.errorText.length > 0 ? AppColor.danger
                            : input.activeFocus ? AppColor.focus
                            : input.readOnly ? AppColor.divider : AppColor.border
            }

            AppIcon {
                visible: root.leadingIcon.length > 0
                name: root.leadingIcon
                size: 20
                color: input.activeFocus ? AppColor.link : AppColor.textSecondary
                anchors.left: parent.left
                anchors.leftMargin: 12
                anchors.verticalCenter: parent.verticalCenter
            }
            Row {
                id: trailingRow
                anchors.right: parent.right
                anchors.rightMargin: 4
                anchors.verticalCenter: parent.verticalCenter
            }
        }

        Label {
            Layout.fillWidth: true
            visible: text.length > 0
            text: root.errorText.length > 0 ? root.errorText : root.helperText
            color: root.errorText.length > 0 ? AppColor.danger : AppColor.textSecondary
            font.pixelSize: 12
            wrapMode: Text.Wrap
        }
    }
}
