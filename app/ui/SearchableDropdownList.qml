import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tradvale

// The inside of a searchable picker's sheet or dialog: title and close button,
// the search field, and the rows that pass the search (built as they scroll
// into view), or a "No results" note.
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
        width: 40
        height: 4
        radius: 2
        color: "#BDBDBD"
    }
    RowLayout {
        Layout.fillWidth: true
        Label {
            Layout.fillWidth: true
            text: root.sheet ? root.sheet.title : ""
            font.bold: true
            font.pixelSize: 18
            color: Theme.onSurface
        }
        ToolButton {
            contentItem: LoginIcon { name: "close"; color: Theme.onSurface }
            onClicked: root.dismissed()
        }
    }
    TextField {
        id: search
        Layout.fillWidth: true
        leftPadding: 36
        rightPadding: 36
        focus: true
        placeholderText: root.sheet ? root.sheet.searchHint : ""
        text: root.sheet ? root.sheet.searchText : ""
        onTextEdited: root.sheet.searchText = text

        LoginIcon {
            name: "search"
            size: 18
            anchors.left: parent.left
            anchors.leftMargin: 10
            anchors.verticalCenter: parent.verticalCenter
        }
        ToolButton {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            visible: search.text.length > 0
            contentItem: LoginIcon { name: "close"; size: 16; color: "#9E9E9E" }
            onClicked: root.sheet.searchText = ""
        }
    }
    Rectangle {
        Layout.fillWidth: true
        height: 1
        color: Theme.onSurface
        opacity: 0.15
    }
    ListView {
        id: rows
        Layout.fillWidth: true
        Layout.fillHeight: true
        clip: true
        visible: root.sheet !== null && root.sheet.count > 0
        model: root.sheet
        delegate: ItemDelegate {
            id: row

            required property string value
            required property string name
            required property string subtitle
            required property string leading
            required property bool selected
            required property int index

            width: ListView.view.width
            // The sheet state hands the choice back through its chosen() signal.
            onClicked: (ListView.view.model as SearchableBottomSheet).choose(row.index)

            contentItem: RowLayout {
                spacing: 12
                Label {
                    visible: row.leading.length > 0
                    text: row.leading
                    padding: 6
                    color: Theme.primary
                    background: Rectangle {
                        radius: 6
                        color: Theme.primary
                        opacity: 0.12
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label {
                        Layout.fillWidth: true
                        text: row.name
                        elide: Text.ElideRight
                        color: row.selected ? Theme.primary : Theme.onSurface
                        font.bold: row.selected
                    }
                    Label {
                        Layout.fillWidth: true
                        visible: row.subtitle.length > 0
                        text: row.subtitle
                        elide: Text.ElideRight
                        color: Theme.onSurface
                        opacity: 0.6
                        font.pixelSize: 12
                    }
                }
                LoginIcon {
                    visible: row.selected
                    name: "check"
                }
            }
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: Theme.onSurface
                opacity: 0.08
            }
        }
    }
    ColumnLayout {
        Layout.fillWidth: true
        Layout.fillHeight: true
        visible: root.sheet !== null && root.sheet.count === 0
        Item { Layout.fillHeight: true }
        LoginIcon {
            Layout.alignment: Qt.AlignHCenter
            name: "searchOff"
            size: 48
            color: "#9E9E9E"
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: root.sheet ? root.sheet.noResultsText : ""
            color: "#9E9E9E"
        }
        Item { Layout.fillHeight: true }
    }
}
