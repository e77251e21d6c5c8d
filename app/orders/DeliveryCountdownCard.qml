pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tradvale

// The money-protection countdown of a sub-order: the time left to the
// target in days, hours, minutes and seconds, coloured by urgency, and, when
// offered and not expired, the way to ask for more delivery time.
Rectangle {
    id: card

    required property date targetDate
    required property string title
    property bool canExtend: false
    // Whether the caller answers extendRequested(); without it the row is
    // not offered.
    property bool extendable: false

    signal extendRequested()

    readonly property bool expired: ticker.expired

    implicitHeight: column.implicitHeight + 32
    radius: 16
    color: ticker.backgroundColor
    border.color: ticker.borderColor
    border.width: 1.5
    Accessible.role: Accessible.Grouping
    Accessible.name: card.title

    CountdownState {
        id: ticker
        target: card.targetDate
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 16
        spacing: 14

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Rectangle {
                Layout.preferredWidth: 40
                Layout.preferredHeight: 40
                radius: 20
                color: AppColor.alpha(ticker.mainColor, 0.12)
                AppIcon {
                    anchors.centerIn: parent
                    name: ticker.expired ? "timer_off" : "timer"
                    color: ticker.mainColor
                    size: 22
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label {
                    Layout.fillWidth: true
                    text: card.title
                    color: ticker.mainColor
                    font.weight: Font.Bold
                    font.pixelSize: 15
                    wrapMode: Text.Wrap
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                Label {
                    Layout.fillWidth: true
                    text: ticker.targetText
                    color: ticker.mainColor
                    opacity: 0.85
                    font.pixelSize: 12
                    wrapMode: Text.Wrap
                }
            }
            Rectangle {
                Layout.alignment: Qt.AlignTop
                implicitWidth: badgeLabel.implicitWidth + 16
                implicitHeight: badgeLabel.implicitHeight + 8
                radius: height / 2
                color: AppColor.alpha(ticker.mainColor, 0.12)
                border.color: AppColor.alpha(ticker.mainColor, 0.35)
                Label {
                    id: badgeLabel
                    anchors.centerIn: parent
                    text: ticker.badge
                    color: ticker.mainColor
                    font.pixelSize: 11
                    font.weight: Font.Bold
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
        }

        Label {
            Layout.fillWidth: true
            visible: ticker.expired
            text: "Auto-confirmation period has elapsed."
            color: ticker.mainColor
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font.weight: Font.DemiBold
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        RowLayout {
            Layout.fillWidth: true
            visible: !ticker.expired
            spacing: 4
            Repeater {
                model: [
                    { value: ticker.days, caption: "DAYS" },
                    { value: ticker.hours, caption: "HOURS" },
                    { value: ticker.minutes, caption: "MINS" },
                    { value: ticker.seconds, caption: "SECS" }
                ]
                delegate: RowLayout {
                    id: part
                    required property var modelData
                    required property int index
                    // Equal shares: the first box has no ":" before it.
                    Layout.fillWidth: true
                    Layout.preferredWidth: 80
                    spacing: 4
                    Label {
                        visible: part.index > 0
                        text: ":"
                        color: AppColor.alpha(ticker.mainColor, 0.6)
                        font.pixelSize: 20
                        font.weight: Font.Bold
                    }
                    Rectangle {
                        Layout.fillWidth: true
                        Layout.minimumWidth: box.implicitWidth + 8
                        implicitHeight: box.implicitHeight + 12
                        radius: 10
                        color: ticker.boxColor(Theme.dark)
                        border.color: AppColor.alpha(ticker.mainColor, 0.25)
                        ColumnLayout {
                            id: box
                            anchors.centerIn: parent
                            spacing: 0
                            Label {
                                Layout.alignment: Qt.AlignHCenter
                                text: part.modelData.value
                                color: ticker.mainColor
                                font.family: "monospace"
                                font.pixelSize: 22
                                font.weight: Font.Bold
                                Accessible.role: Accessible.StaticText
                                Accessible.name: part.modelData.value + " " + part.modelData.caption
                            }
                            Label {
                                Layout.alignment: Qt.AlignHCenter
                                text: part.modelData.caption
                                color: ticker.mainColor
                                font.pixelSize: 10
                                font.weight: Font.DemiBold
                            }
                        }
                    }
                }
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            visible: card.canExtend && card.extendable && !ticker.expired
            spacing: 8
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 1
                color: AppColor.alpha(ticker.mainColor, 0.25)
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Label {
                    Layout.fillWidth: true
                    text: "Need more delivery time?"
                    color: ticker.mainColor
                    wrapMode: Text.Wrap
                }
                Button {
                    id: extendButton
                    text: "Extend Delivery"
                    flat: true
                    Accessible.role: Accessible.Button
                    Accessible.name: text
                    contentItem: RowLayout {
                        spacing: 6
                        AppIcon { name: "more_time"; color: ticker.mainColor; size: 18 }
                        Label { text: extendButton.text; color: ticker.mainColor; font.weight: Font.DemiBold }
                    }
                    background: Rectangle {
                        radius: 8
                        color: AppColor.alpha(ticker.mainColor, 0)
                        border.color: ticker.mainColor
                        border.width: 1
                    }
                    onClicked: card.extendRequested()
                }
            }
        }
    }
}
