import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tradvale

// The inside of a searchable picker's sheet or dialog: title and close button,
// the search field, and the rows that pass the search (built as they scroll
// into view), or a "No results" note. From the search field, Down moves into
// the list; Up and Down move between rows, Enter or Space picks, Escape
// closes (the popup around it), Find (Ctrl+F) goes back to the search.
ColumnLayout {
    id: root

    property SearchableBottomSheet sheet

    signal picked(string value)
    signal dismissed()

    spacing: 8

    Connections {
        target: root.sheet
        function onChosen(value: string) {
            root.picked(value)
        }
    }

    function focusSearch() {
        search.forceActiveFocus()
    }

    Rectangle {
        Layout.alignment: Qt.AlignHCenter
        implicitWidth: 40
        implicitHeight: 4
        radius: 2
        color: AppColor.border
        Accessible.ignored: true
    }

    Shortcut {
        sequences: KeyBindings.find
        enabled: root.visible
        onActivated: search.forceActiveFocus()
    }
    RowLayout {
        Layout.fillWidth: true
        Label {
            Layout.fillWidth: true
            text: root.sheet ? root.sheet.title : ""
            font.bold: true
            font.pixelSize: 18
            color: AppColor.label
            Accessible.role: Accessible.Heading
        }
        AppButton {
            objectName: "dropdownCancelButton"
            variant: "text"
            text: "Cancel"
            onClicked: root.dismissed()
        }
    }
    AppTextField {
        id: search
        objectName: "searchField"
        focus: true
        leadingIcon: "search"
        placeholderText: root.sheet ? root.sheet.searchHint : ""
        text: root.sheet ? root.sheet.searchText : ""
        onTextEdited: root.sheet.searchText = text
        onDownPressed: {
            if (rows.visible) {
                rows.currentIndex = Math.max(0, rows.currentIndex)
                rows.forceActiveFocus()
            }
        }
        // Enter in the search picks the only row left.
        onAccepted: if (root.sheet && root.sheet.count === 1) root.sheet.choose(0)

        AppIconButton {
            visible: search.text.length > 0
            width: 36
            height: 36
            iconName: "close"
            iconSize: 18
            iconColor: AppColor.textSecondary
            accessibleName: "Clear search"
            onClicked: root.sheet.searchText = ""
        }
    }
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: 1
        color: AppColor.divider
        Accessible.ignored: true
    }
    ListView {
        id: rows
        Layout.fillWidth: true
        Layout.fillHeight: true
        objectName: "dropdownRows"
        clip: true
        visible: root.sheet !== null && root.sheet.count > 0
        model: root.sheet
        keyNavigationEnabled: true
        activeFocusOnTab: true
        currentIndex: -1
        highlightMoveDuration: 0
        Accessible.role: Accessible.List
        Accessible.name: root.sheet ? root.sheet.title : ""
        Keys.onUpPressed: event => {
            if (rows.currentIndex <= 0)
                search.forceActiveFocus()
            else
                event.accepted = false
        }
        Keys.onReturnPressed: if (rows.currentIndex >= 0) root.sheet.choose(rows.currentIndex)
        Keys.onEnterPressed: if (rows.currentIndex >= 0) root.sheet.choose(rows.currentIndex)
        Keys.onSpacePressed: if (rows.currentIndex >= 0) root.sheet.choose(rows.currentIndex)
        delegate: ItemDelegate {
            id: row

            required property string value
            required property string name
            required property string subtitle
            required property string leading
            required property string spoken
            required property bool selected
            required property int index

            width: ListView.view.width
            focusPolicy: Qt.NoFocus
            highlighted: ListView.isCurrentItem
            Accessible.role: Accessible.ListItem
            Accessible.name: row.spoken
            Accessible.selected: row.selected
            // The sheet state hands the choice back through its chosen() signal.
            onClicked: (ListView.view.model as SearchableBottomSheet).choose(row.index)

            background: Rectangle {
                color: row.highlighted ? AppColor.alpha(AppColor.accent, 0.14)
                                       : row.hovered ? AppColor.alpha(AppColor.label, 0.05) : "transparent"
                border.width: row.highlighted && row.ListView.view.activeFocus ? 2 : 0
                border.color: AppColor.focus
                Rectangle {
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: 1
                    color: AppColor.divider
                }
            }

            contentItem: RowLayout {
                spacing: 12
                // A leading picture (a flag) when the item names one, else its text.
                Image {
                    visible: row.leading.startsWith("qrc:")
                    source: visible ? row.leading : ""
                    sourceSize.width: 32
                    sourceSize.height: 24
                    Layout.preferredWidth: 32
                    Layout.preferredHeight: 24
                    fillMode: Image.PreserveAspectFit
                    Accessible.ignored: true
                }
                Label {
                    visible: row.leading.length > 0 && !row.leading.startsWith("qrc:")
                    text: row.leading
                    padding: 6
                    color: AppColor.link
                    background: Rectangle {
                        radius: 6
                        color: AppColor.alpha(AppColor.primary, 0.12)
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label {
                        Layout.fillWidth: true
                        text: row.name
                        elide: Text.ElideRight
                        color: row.selected ? AppColor.link : AppColor.label
                        font.bold: row.selected
                    }
                    Label {
                        Layout.fillWidth: true
                        visible: row.subtitle.length > 0
                        text: row.subtitle
                        elide: Text.ElideRight
                        color: AppColor.textSecondary
                        font.pixelSize: 12
                    }
                }
                AppIcon {
                    visible: row.selected
                    name: "check"
                    color: AppColor.link
                }
            }
        }
    }
    ColumnLayout {
        Layout.fillWidth: true
        Layout.fillHeight: true
        visible: root.sheet !== null && root.sheet.count === 0
        Item { Layout.fillHeight: true }
        AppIcon {
            Layout.alignment: Qt.AlignHCenter
            name: "search_off"
            size: 48
            color: AppColor.textSecondary
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: root.sheet ? root.sheet.noResultsText : ""
            color: AppColor.textSecondary
        }
        Item { Layout.fillHeight: true }
    }
}
