pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tradvale

// "/chat-detail": one conversation, live.
AppPage {
    id: page
    required property ChatDetailController controller

    title: " "
    onBackRequested: Navigator.pop()

    header: ToolBar {
        implicitHeight: 60
        Material.background: AppColor.surface
        Material.elevation: 0
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: 8
            spacing: 10
            AppIconButton {
                objectName: "backButton"
                visible: page.canGoBack
                iconName: "arrow_back"
                iconColor: AppColor.link
                accessibleName: "Back"
                onClicked: page.backRequested()
            }
            Rectangle {
                implicitWidth: 38
                implicitHeight: 38
                radius: 19
                color: AppColor.alpha(AppColor.accent, 0.16)
                Label { anchors.centerIn: parent; text: page.controller.avatarLetter; font.bold: true; color: AppColor.label }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0
                Label {
                    Layout.fillWidth: true
                    text: page.controller.title
                    font.bold: true
                    font.pixelSize: 16
                    color: AppColor.label
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                RowLayout {
                    spacing: 6
                    Rectangle {
                        implicitWidth: 8
                        implicitHeight: 8
                        radius: 4
                        color: page.controller.isConnected ? AppColor.success : AppColor.textSecondary
                    }
                    Label {
                        text: page.controller.connectionText
                        font.pixelSize: 12
                        color: page.controller.isConnected ? AppColor.success : AppColor.textSecondary
                    }
                }
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            AppBusyIndicator {
                anchors.centerIn: parent
                visible: page.controller.isLoading
                running: visible
                Material.accent: AppColor.accent
                Accessible.name: "Loading messages"
            }
            Label {
                anchors.centerIn: parent
                visible: !page.controller.isLoading && list.count === 0
                text: "Say hello to start the conversation!"
                color: AppColor.textSecondary
            }

            ListView {
                id: list
                objectName: "messages"
                anchors.fill: parent
                anchors.margins: 12
                visible: !page.controller.isLoading
                spacing: 8
                clip: true
                model: page.controller.messages
                ScrollBar.vertical: ScrollBar {}
                // After the new row is laid out.
                Timer { id: scrollTimer; interval: 0; onTriggered: list.positionViewAtEnd() }
                Connections {
                    target: page.controller
                    function onScrollToBottom() { scrollTimer.restart() }
                }
                delegate: Item {
                    id: bubbleRow
                    required property string id
                    required property string content
                    required property string time_text
                    required property bool is_me
                    required property string state
                    width: list.width
                    implicitHeight: bubble.height + (retry.visible ? retry.height + 4 : 0)
                    Rectangle {
                        id: bubble
                        anchors.right: bubbleRow.is_me ? parent.right : undefined
                        anchors.left: bubbleRow.is_me ? undefined : parent.left
                        width: Math.min(list.width * 0.78, Math.max(text.implicitWidth, stamp.implicitWidth) + 28)
                        height: text.implicitHeight + (stamp.visible ? stamp.implicitHeight + 4 : 0) + 20
                        radius: 16
                        color: bubbleRow.is_me ? AppColor.accent : AppColor.surface
                        border.color: bubbleRow.is_me ? "transparent" : AppColor.border
                        opacity: bubbleRow.state === "pending" ? 0.75 : 1
                        // The bottom corner at the bubble's own side is sharper.
                        Rectangle {
                            width: 16
                            height: 16
                            radius: 4
                            color: bubble.color
                            border.color: bubble.border.color
                            visible: bubbleRow.is_me
                            anchors.bottom: parent.bottom
                            anchors.right: bubbleRow.is_me ? parent.right : undefined
                            anchors.left: bubbleRow.is_me ? undefined : parent.left
                            z: -1
                        }
                        Label {
                            id: text
                            x: 14
                            y: 10
                            width: Math.min(implicitWidth, list.width * 0.78 - 28)
                            text: bubbleRow.content
                            wrapMode: Text.Wrap
                            color: bubbleRow.is_me ? AppColor.onAccent : AppColor.label
                        }
                        Label {
                            id: stamp
                            visible: bubbleRow.time_text.length > 0
                            anchors.right: parent.right
                            anchors.rightMargin: 14
                            anchors.top: text.bottom
                            anchors.topMargin: 4
                            text: bubbleRow.time_text
                            font.pixelSize: 11
                            color: bubbleRow.is_me ? AppColor.onAccent : AppColor.textSecondary
                        }
                    }
                    AppButton {
                        id: retry
                        visible: bubbleRow.state === "failed"
                        anchors.top: bubble.bottom
                        anchors.topMargin: 4
                        anchors.right: bubbleRow.is_me ? parent.right : undefined
                        variant: "text"
                        iconName: "refresh"
                        text: "Retry"
                        Accessible.name: "Retry sending"
                        onClicked: page.controller.retryMessage(bubbleRow.id)
                    }
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: composer.implicitHeight + 16
            color: AppColor.surface
            Rectangle { anchors.top: parent.top; width: parent.width; height: 1; color: AppColor.divider }
            RowLayout {
                id: composer
                anchors.fill: parent
                anchors.margins: 8
                spacing: 8
                AppTextField {
                    id: field
                    objectName: "messageField"
                    Layout.fillWidth: true
                    placeholderText: "Type a message..."
                    label: ""
                    text: page.controller.composeText
                    onTextEdited: page.controller.composeText = field.text
                    onAccepted: page.controller.sendMessage()
                    focus: true
                    Accessible.name: "Type a message..."
                }
                AppIconButton {
                    objectName: "sendButton"
                    iconName: "send"
                    iconColor: AppColor.link
                    accessibleName: "Send"
                    onClicked: page.controller.sendMessage()
                }
            }
        }
    }
}
