pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tradvale

// A sub-order's event history: a marker on a rail and a card per event, in
// the order given. It does not scroll by itself; it lives inside the
// sub-order page's scrolling column.
ColumnLayout {
    id: timeline

    required property var events
    readonly property var rows: TimelineFormat.rows(timeline.events)

    spacing: 0

    ColumnLayout {
        Layout.fillWidth: true
        Layout.topMargin: 16
        Layout.bottomMargin: 16
        visible: timeline.rows.length === 0
        spacing: 8
        AppIcon {
            Layout.alignment: Qt.AlignHCenter
            name: "history"
            size: 36
            color: AppColor.textSecondary
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: "No timeline events recorded yet."
            color: AppColor.textSecondary
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    Repeater {
        model: timeline.rows
        delegate: RowLayout {
            id: eventRow
            required property var modelData
            required property int index
            readonly property bool first: eventRow.index === 0
            readonly property bool last: eventRow.index === timeline.rows.length - 1

            Layout.fillWidth: true
            spacing: 12

            Item {
                Layout.fillHeight: true
                Layout.preferredWidth: 36
                Rectangle {
                    id: marker
                    width: 36
                    height: 36
                    radius: 18
                    color: eventRow.modelData.backgroundColor
                    border.color: eventRow.modelData.borderColor
                    border.width: 2
                    AppIcon {
                        anchors.centerIn: parent
                        name: eventRow.modelData.icon
                        color: eventRow.modelData.color
                        size: 18
                    }
                }
                Rectangle {
                    visible: !eventRow.last
                    anchors.top: marker.bottom
                    anchors.bottom: parent.bottom
                    anchors.horizontalCenter: marker.horizontalCenter
                    width: 2.5
                    color: eventRow.first ? AppColor.alpha(eventRow.modelData.color, 0.4) : AppColor.divider
                }
            }

            Item {
                Layout.fillWidth: true
                implicitHeight: card.implicitHeight + (eventRow.last ? 4 : 16)
                Rectangle {
                    id: card
                    width: parent.width
                    implicitHeight: cardColumn.implicitHeight + 24
                    radius: 12
                    color: AppColor.surface
                    border.color: eventRow.first ? eventRow.modelData.borderColor : AppColor.divider
                    border.width: eventRow.first ? 1.5 : 1
                    ColumnLayout {
                        id: cardColumn
                        anchors.fill: parent
                        anchors.margins: 12
                        spacing: 6
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 8
                            Label {
                                Layout.fillWidth: true
                                text: eventRow.modelData.label
                                color: eventRow.modelData.color
                                font.weight: Font.Bold
                                wrapMode: Text.Wrap
                                Accessible.role: Accessible.StaticText
                                Accessible.name: text
                            }
                            Rectangle {
                                implicitWidth: badge.implicitWidth + 12
                                implicitHeight: badge.implicitHeight + 6
                                radius: 8
                                color: AppColor.alpha(eventRow.modelData.color, 0.08)
                                border.color: AppColor.alpha(eventRow.modelData.color, 0.2)
                                Label {
                                    id: badge
                                    anchors.centerIn: parent
                                    text: eventRow.modelData.badge
                                    color: eventRow.modelData.color
                                    font.pixelSize: 11
                                    font.weight: Font.DemiBold
                                    Accessible.role: Accessible.StaticText
                                    Accessible.name: text
                                }
                            }
                        }
                        Label {
                            Layout.fillWidth: true
                            visible: text.length > 0
                            text: eventRow.modelData.description
                            color: AppColor.label
                            wrapMode: Text.Wrap
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                        }
                        RowLayout {
                            spacing: 4
                            AppIcon { name: "schedule"; size: 14; color: AppColor.textSecondary }
                            Label {
                                text: eventRow.modelData.date
                                color: AppColor.textSecondary
                                font.pixelSize: 12
                            }
                        }
                        AiReasoningCard {
                            Layout.fillWidth: true
                            visible: eventRow.modelData.reasoning !== undefined
                            reasoning: eventRow.modelData.reasoning || ""
                            winner: eventRow.modelData.winner || "DECIDED"
                        }
                    }
                }
            }
        }
    }
}
