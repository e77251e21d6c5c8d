import QtQuick
import QtQuick.Window
import QtQuick.Controls
import QtQuick.Layouts
import Tradvale

// The business dashboard: greeting, the day's figures for the role, quick
// actions and the role chip. Wide above 800 pixels.
Item {
    id: root
    property BusinessHomeController controller
    // Wide is a matter of the window, not of the room left beside the rail.
    readonly property bool wide: root.Window.width > 800
    // The role's colour as ink: deeper on light pages, brighter on dark ones.
    readonly property color roleInk: root.controller ? (Theme.dark ? Qt.lighter(root.controller.roleColor, 1.3)
                                                                   : Qt.darker(root.controller.roleColor, 1.5))
                                                     : AppColor.label
    readonly property var cards: root.controller ? (root.wide ? root.controller.wideCards : root.controller.narrowCards) : []

    Flickable {
        anchors.fill: parent
        contentHeight: column.implicitHeight + 48
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: 24
            y: 24
            width: parent.width - 48
            spacing: 16
            visible: root.controller !== null

            Label {
                Layout.fillWidth: true
                textFormat: Text.StyledText
                text: root.controller ? "Welcome back, <font color=\"" + AppColor.link + "\">"
                                        + root.controller.greetingName.replace(/&/g, "&amp;").replace(/</g, "&lt;")
                                        + "</font>!" : ""
                font.pixelSize: 22
                font.weight: Font.ExtraBold
                color: AppColor.label
                wrapMode: Text.Wrap
                Accessible.role: Accessible.Heading
                Accessible.name: root.controller ? "Welcome back, " + root.controller.greetingName + "!" : ""
            }
            Label {
                Layout.fillWidth: true
                Layout.topMargin: -10
                text: root.controller ? root.controller.businessLine : ""
                font.pixelSize: 14
                color: AppColor.textSecondary
                elide: Text.ElideRight
            }

            GridLayout {
                Layout.fillWidth: true
                Layout.topMargin: 8
                visible: root.cards.length > 0
                columns: root.wide ? Math.max(1, root.cards.length) : 1
                columnSpacing: 16
                rowSpacing: 12

                Repeater {
                    onItemAdded: (index, item) => item.clicked.connect(() => root.controller.navigateToTabKey(item.modelData.target))
                    model: root.cards
                    delegate: AbstractButton {
                        id: cardButton
                        required property var modelData
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        implicitHeight: 84
                        Accessible.role: Accessible.Button
                        Accessible.name: cardButton.modelData.title + ": " + cardButton.modelData.value
                        background: Rectangle {
                            radius: 14
                            color: AppColor.surface
                            border.color: cardButton.hovered ? AppColor.alpha(cardButton.modelData.accent, 0.5) : AppColor.border
                        }
                        contentItem: RowLayout {
                            spacing: 12
                            Item { Layout.preferredWidth: 2 }
                            Rectangle {
                                width: 48; height: 48; radius: 12
                                color: AppColor.alpha(cardButton.modelData.accent, 0.14)
                                AppIcon { anchors.centerIn: parent; name: cardButton.modelData.icon; color: Theme.dark ? Qt.lighter(cardButton.modelData.accent, 1.5) : Qt.darker(cardButton.modelData.accent, 1.5); size: 24 }
                            }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 2
                                Label {
                                    Layout.fillWidth: true
                                    text: cardButton.modelData.value
                                    font.pixelSize: 19
                                    font.weight: Font.Black
                                    color: Theme.dark ? Qt.lighter(cardButton.modelData.accent, 1.5) : Qt.darker(cardButton.modelData.accent, 1.5)
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                }
                                Label {
                                    Layout.fillWidth: true
                                    text: cardButton.modelData.title
                                    font.pixelSize: 12
                                    color: AppColor.textSecondary
                                    elide: Text.ElideRight
                                }
                            }
                        }
                    }
                }
            }

            Label {
                Layout.topMargin: 8
                text: "Quick Actions"
                font.pixelSize: 16
                font.bold: true
                color: AppColor.label
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }

            Flow {
                Layout.fillWidth: true
                spacing: 12
                Repeater {
                    onItemAdded: (index, item) => item.clicked.connect(() => root.controller.navigateToTabKey(item.modelData.target))
                    model: root.controller ? root.controller.quickActions : []
                    delegate: AbstractButton {
                        id: tileButton
                        required property var modelData
                        width: 110
                        height: 100
                        Accessible.role: Accessible.Button
                        Accessible.name: tileButton.modelData.label
                        background: Rectangle {
                            radius: 14
                            color: AppColor.surface
                            border.color: tileButton.hovered ? AppColor.alpha(tileButton.modelData.accent, 0.5) : AppColor.border
                        }
                        contentItem: Column {
                            spacing: 8
                            topPadding: 12
                            Rectangle {
                                anchors.horizontalCenter: parent.horizontalCenter
                                width: 40; height: 40; radius: 10
                                color: AppColor.alpha(tileButton.modelData.accent, 0.14)
                                AppIcon { anchors.centerIn: parent; name: tileButton.modelData.icon; color: Theme.dark ? Qt.lighter(tileButton.modelData.accent, 1.5) : Qt.darker(tileButton.modelData.accent, 1.5); size: 22 }
                            }
                            Label {
                                width: parent.width
                                horizontalAlignment: Text.AlignHCenter
                                text: tileButton.modelData.label
                                font.pixelSize: 11
                                color: AppColor.label
                                wrapMode: Text.Wrap
                                maximumLineCount: 2
                                elide: Text.ElideRight
                            }
                        }
                    }
                }
            }

            Rectangle {
                Layout.topMargin: 8
                radius: 16
                implicitWidth: chipRow.implicitWidth + 24
                implicitHeight: chipRow.implicitHeight + 12
                color: root.controller ? AppColor.alpha(root.controller.roleColor, 0.12) : "transparent"
                border.color: root.controller ? AppColor.alpha(root.controller.roleColor, 0.4) : "transparent"
                RowLayout {
                    id: chipRow
                    anchors.centerIn: parent
                    spacing: 6
                    AppIcon { name: "verified_user"; color: root.roleInk; size: 16 }
                    Label {
                        text: root.controller ? "Role: " + root.controller.roleLabel : ""
                        font.bold: true
                        color: root.roleInk
                        Accessible.name: text
                    }
                }
            }
        }
    }
}
