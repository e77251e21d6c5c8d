pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tradvale

// The conversation list itself, shared by the route's page and the two homes' inbox tabs.
Item {
    id: root
    required property ChatListController chats

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: header.implicitHeight + 24
            color: AppColor.surface
            RowLayout {
                id: header
                anchors.fill: parent
                anchors.margins: 12
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                spacing: 12
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label {
                        Layout.fillWidth: true
                        text: root.chats.title
                        font.pixelSize: 20
                        font.bold: true
                        color: AppColor.label
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                    Label { Layout.fillWidth: true; text: root.chats.subtitle; color: AppColor.textSecondary; elide: Text.ElideRight }
                }
                Rectangle {
                    implicitWidth: Math.max(28, countLabel.implicitWidth + 14)
                    implicitHeight: 28
                    radius: 14
                    color: AppColor.accent
                    Label { id: countLabel; anchors.centerIn: parent; text: root.chats.isLoading ? "0" : String(root.chats.conversationCount); color: AppColor.onAccent; font.bold: true }
                    Accessible.name: root.chats.conversationCount + " conversations"
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            StateView {
                anchors.fill: parent
                state: root.chats.isLoading ? "loading" : root.chats.conversationCount === 0 ? "empty" : ""
                iconName: "chat_bubble_outline"
                title: root.chats.emptyText
            }

            ListView {
                id: list
                objectName: "conversations"
                anchors.fill: parent
                visible: !root.chats.isLoading && list.count > 0
                clip: true
                model: root.chats.conversations
                ScrollBar.vertical: ScrollBar {}
                onDragEnded: if (contentY < -60) root.chats.refresh()
                delegate: ItemDelegate {
                    id: row
                    required property var modelData
                    width: list.width
                    padding: 12
                    leftPadding: 16
                    rightPadding: 16
                    Accessible.name: row.modelData.name
                    onClicked: root.chats.openConversation(row.modelData.index)
                    contentItem: RowLayout {
                        spacing: 12
                        Rectangle {
                            implicitWidth: 44
                            implicitHeight: 44
                            radius: 22
                            color: AppColor.alpha(AppColor.accent, 0.16)
                            Label { anchors.centerIn: parent; text: row.modelData.avatar; font.bold: true; font.pixelSize: 18; color: AppColor.label }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            RowLayout {
                                Layout.fillWidth: true
                                Label { Layout.fillWidth: true; text: row.modelData.name; font.bold: true; color: AppColor.label; elide: Text.ElideRight; maximumLineCount: 1 }
                                Label { visible: row.modelData.time.length > 0; text: row.modelData.time; color: AppColor.textSecondary; font.pixelSize: 12 }
                            }
                            Label { Layout.fillWidth: true; text: row.modelData.preview; color: AppColor.textSecondary; elide: Text.ElideRight; maximumLineCount: 1 }
                        }
                    }
                }
            }
        }
    }
}
