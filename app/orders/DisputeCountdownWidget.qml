import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tradvale

// A small pill counting down to a dispute deadline, an appeal window or a
// wallet disbursement: "2d 0h 5m 3s", red "Expired" once it has passed.
Rectangle {
    id: pill

    required property date deadline
    required property string label

    implicitWidth: row.implicitWidth + 20
    implicitHeight: row.implicitHeight + 14
    radius: 10
    color: ticker.pillColor(ticker.expired, "background")
    border.color: ticker.pillColor(ticker.expired, "border")
    Accessible.role: Accessible.StaticText
    Accessible.name: pill.label + " " + ticker.pillText

    CountdownState {
        id: ticker
        target: pill.deadline
    }

    RowLayout {
        id: row
        anchors.centerIn: parent
        spacing: 8
        AppIcon {
            name: ticker.expired ? "timer_off" : "timer"
            color: ticker.pillColor(ticker.expired, "icon")
            size: 20
        }
        ColumnLayout {
            spacing: 0
            Label {
                text: pill.label
                color: ticker.pillColor(ticker.expired, "label")
                font.pixelSize: 11
                font.weight: Font.Bold
            }
            Label {
                text: ticker.pillText
                color: ticker.pillColor(ticker.expired, "time")
                font.family: "monospace"
                font.pixelSize: 15
                font.weight: Font.ExtraBold
            }
        }
    }
}
