import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tradvale

// The dispute arbiter's reasoning under its decision, folded until tapped.
Rectangle {
    id: card

    required property string reasoning
    property string winner: "DECIDED"
    property bool expanded: false

    implicitHeight: column.implicitHeight + 20
    radius: 10
    color: TimelineFormat.reasoningColor("background")
    border.color: TimelineFormat.reasoningColor("border")
    Accessible.role: Accessible.Button
    Accessible.name: "AI Arbitration Reasoning"
    Accessible.onPressAction: card.expanded = !card.expanded

    TapHandler { onTapped: card.expanded = !card.expanded }

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 10
        spacing: 8
        RowLayout {
            Layout.fillWidth: true
            spacing: 6
            AppIcon { name: "auto_awesome"; size: 16; color: TimelineFormat.reasoningColor("icon") }
            Label {
                Layout.fillWidth: true
                text: "AI Arbitration Reasoning"
                color: TimelineFormat.reasoningColor("title")
                font.weight: Font.Bold
                elide: Text.ElideRight
            }
            Rectangle {
                implicitWidth: winnerLabel.implicitWidth + 12
                implicitHeight: winnerLabel.implicitHeight + 6
                radius: 8
                color: AppColor.alpha(TimelineFormat.reasoningColor("icon"), 0.12)
                Label {
                    id: winnerLabel
                    anchors.centerIn: parent
                    text: "Winner: " + card.winner
                    color: TimelineFormat.reasoningColor("title")
                    font.pixelSize: 11
                    font.weight: Font.Bold
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
            AppIcon {
                name: card.expanded ? "expand_less" : "expand_more"
                size: 18
                color: TimelineFormat.reasoningColor("title")
            }
        }
        Rectangle {
            Layout.fillWidth: true
            visible: card.expanded
            implicitHeight: 1
            color: TimelineFormat.reasoningColor("border")
        }
        Label {
            Layout.fillWidth: true
            visible: card.expanded
            text: card.reasoning
            color: TimelineFormat.reasoningColor("text")
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
