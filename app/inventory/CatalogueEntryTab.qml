pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tradvale

// One list of the catalogue's own categories or subcategories: heading,
// add button, rows with edit and delete, and the empty state.
Flickable {
    id: entryTab
    property string heading
    property string subheading
    property string addText
    property color addColor
    property string iconName
    property string emptyTitle
    property string emptyMessage
    property string createText
    property string editTip
    property string deleteTip
    property var entries
    property bool subcategories: false
    signal add()
    signal edit(string id, string parentId, string name)
    signal remove(string id, string name)

    clip: true
    contentHeight: entryColumn.implicitHeight + 32
    ScrollBar.vertical: ScrollBar {}

    ColumnLayout {
        id: entryColumn
        x: 16
        y: 16
        width: entryTab.width - 32
        spacing: 10
        RowLayout {
            Layout.fillWidth: true
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label {
                    Layout.fillWidth: true
                    text: entryTab.heading
                    font.pixelSize: 18
                    font.weight: Font.Bold
                    color: AppColor.label
                    Accessible.role: Accessible.Heading
                }
                Label {
                    Layout.fillWidth: true
                    text: entryTab.subheading
                    color: AppColor.textSecondary
                    wrapMode: Text.Wrap
                }
            }
            AppButton {
                Layout.fillWidth: false
                iconName: "add"
                text: entryTab.addText
                onClicked: entryTab.add()
            }
        }
        StateView {
            Layout.fillWidth: true
            Layout.preferredHeight: 260
            visible: entryRepeater.count === 0
            state: "empty"
            iconName: entryTab.iconName
            title: entryTab.emptyTitle
            message: entryTab.emptyMessage
        }
        AppButton {
            Layout.alignment: Qt.AlignHCenter
            visible: entryRepeater.count === 0
            variant: "outlined"
            text: entryTab.createText
            onClicked: entryTab.add()
        }
        Repeater {
            id: entryRepeater
            model: entryTab.entries
            delegate: Rectangle {
                id: entryRow
                required property var model
                Layout.fillWidth: true
                implicitHeight: entryLine.implicitHeight + 24
                radius: 12
                color: AppColor.surface
                border.color: AppColor.border
                RowLayout {
                    id: entryLine
                    anchors.fill: parent
                    anchors.margins: 12
                    spacing: 12
                    Rectangle {
                        implicitWidth: 40
                        implicitHeight: 40
                        radius: 8
                        color: Qt.rgba(entryTab.addColor.r, entryTab.addColor.g, entryTab.addColor.b, 0.14)
                        AppIcon {
                            anchors.centerIn: parent
                            name: entryTab.iconName
                            color: AppColor.link
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Label {
                            Layout.fillWidth: true
                            text: entryRow.model.name
                            font.weight: Font.Bold
                            color: AppColor.label
                            elide: Text.ElideRight
                        }
                        Label {
                            Layout.fillWidth: true
                            text: entryTab.subcategories ? entryRow.model.parent_line : "Slug: " + entryRow.model.slug
                            color: AppColor.textSecondary
                            elide: Text.ElideRight
                        }
                    }
                    AppIconButton {
                        iconName: "edit"
                        accessibleName: entryTab.editTip
                        onClicked: entryTab.edit(entryRow.model.record.id,
                                                 entryTab.subcategories ? entryRow.model.category_id : "",
                                                 entryRow.model.name)
                    }
                    AppIconButton {
                        iconName: "delete_outline"
                        iconColor: AppColor.danger
                        accessibleName: entryTab.deleteTip
                        onClicked: entryTab.remove(entryRow.model.record.id, entryRow.model.name)
                    }
                }
            }
        }
    }
}
