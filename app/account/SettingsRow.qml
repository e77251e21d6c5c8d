import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tradvale

// One row of a settings card: icon, title, subtitle and, at the end, a
// chevron (link), a switch or a fixed text.
ItemDelegate {
    id: row

    property string symbol
    property string title
    property string subtitle
    property bool isSwitch: false
    property bool switchOn: false
    property string trailingText

    signal toggledTo(bool on)

    Layout.fillWidth: true
    padding: 10

    contentItem: RowLayout {
        spacing: 12
        Label {
            Layout.preferredWidth: 24
            horizontalAlignment: Text.AlignHCenter
            text: row.symbol
            font.pixelSize: 18
            color: Theme.primary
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
                color: AppColor.sublabel
                font.pixelSize: 12
                wrapMode: Text.Wrap
            }
        }
        AppSwitch {
            visible: row.isSwitch
            checked: row.switchOn
            onToggled: {
                const wanted = checked
                checked = Qt.binding(() => row.switchOn)
                row.toggledTo(wanted)
            }
        }
        Label {
            visible: !row.isSwitch
            text: row.trailingText.length > 0 ? row.trailingText : "\u203A"
            color: AppColor.sublabel
            font.pixelSize: row.trailingText.length > 0 ? 13 : 20
        }
    }
}
