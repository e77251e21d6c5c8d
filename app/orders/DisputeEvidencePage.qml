pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tradvale

// Both dispute screens: opening a dispute or adding evidence to one, and
// the business's response. The texts come from the controller.
AppPage {
    id: page
    required property DisputeEvidenceController controller

    title: page.controller.title
    onBackRequested: Navigator.pop()
    scrollArea: flick

    Flickable {
        id: flick
        anchors.fill: parent
        anchors.bottomMargin: submitBar.height
        contentWidth: width
        contentHeight: body.implicitHeight + 32
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: body
            x: Math.max(16, (flick.width - width) / 2)
            y: 16
            width: Math.min(flick.width - 32, 720)
            spacing: 14

            Rectangle {
                Layout.fillWidth: true
                implicitHeight: banner.implicitHeight + 24
                radius: 12
                color: AppColor.alpha(AppColor.info, 0.12)
                border.color: AppColor.alpha(AppColor.info, 0.4)
                RowLayout {
                    id: banner
                    anchors.fill: parent
                    anchors.margins: 12
                    spacing: 12
                    AppIcon { Layout.alignment: Qt.AlignTop; name: "smart_toy"; size: 28; color: AppColor.link }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 4
                        Label { Layout.fillWidth: true; text: "AI-Powered Resolution — Free"; font.bold: true; color: AppColor.label; wrapMode: Text.Wrap }
                        Label { Layout.fillWidth: true; text: page.controller.bannerText; color: AppColor.textSecondary; wrapMode: Text.Wrap }
                    }
                }
            }

            Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppColor.divider }
            Label {
                text: "Your Evidence"
                font.pixelSize: 18
                font.bold: true
                color: AppColor.label
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Label { Layout.fillWidth: true; text: page.controller.hintText; color: AppColor.textSecondary; wrapMode: Text.Wrap }

            Rectangle {
                Layout.fillWidth: true
                visible: page.controller.evidence.length === 0
                implicitHeight: 64
                radius: 10
                color: AppColor.surface
                border.color: AppColor.divider
                Label { anchors.centerIn: parent; text: "No evidence added yet."; color: AppColor.textSecondary }
            }

            Repeater {
                model: page.controller.evidence
                delegate: Rectangle {
                    id: card
                    required property var modelData
                    required property int index
                    Layout.fillWidth: true
                    implicitHeight: cardRow.implicitHeight + 20
                    radius: 10
                    color: AppColor.surface
                    border.color: AppColor.border
                    RowLayout {
                        id: cardRow
                        anchors.fill: parent
                        anchors.margins: 10
                        spacing: 10
                        AppIcon { name: card.modelData.icon; color: AppColor.link }
                        Label {
                            Layout.fillWidth: true
                            text: card.modelData.title
                            color: AppColor.label
                            wrapMode: Text.Wrap
                            maximumLineCount: 4
                            elide: Text.ElideRight
                        }
                        Image {
                            visible: card.modelData.type === "image"
                            Layout.preferredWidth: 30
                            Layout.preferredHeight: 30
                            sourceSize.width: 60
                            sourceSize.height: 60
                            fillMode: Image.PreserveAspectCrop
                            source: card.modelData.type === "image" ? "file://" + card.modelData.path : ""
                            Accessible.ignored: true
                        }
                        AppIconButton {
                            iconName: "delete_outline"
                            iconColor: AppColor.danger
                            accessibleName: "Remove evidence " + (card.index + 1)
                            onClicked: page.controller.removeEvidence(card.index)
                        }
                    }
                }
            }

            Rectangle {
                Layout.fillWidth: true
                implicitHeight: compose.implicitHeight + 16
                radius: 10
                color: AppColor.inputBackground
                border.color: AppColor.border
                ColumnLayout {
                    id: compose
                    anchors.fill: parent
                    anchors.margins: 8
                    spacing: 6
                    TextArea {
                        id: composeField
                        objectName: "evidenceText"
                        Layout.fillWidth: true
                        Layout.preferredHeight: Math.max(implicitHeight, 84)
                        placeholderText: "Type your explanation here..."
                        wrapMode: TextEdit.Wrap
                        color: AppColor.label
                        placeholderTextColor: AppColor.textSecondary
                        background: Item {}
                        text: page.controller.composeText
                        onTextChanged: if (text !== page.controller.composeText) page.controller.composeText = text
                        focus: true
                        Accessible.name: "Evidence text"
                    }
                    Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppColor.divider }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 4
                        AppIconButton {
                            iconName: "photo_camera"
                            iconColor: AppColor.link
                            accessibleName: "Add Photo"
                            ToolTip.visible: hovered
                            ToolTip.text: "Add Photo"
                            onClicked: page.controller.pickMedia()
                        }
                        AppIconButton {
                            iconName: "attach_file"
                            iconColor: AppColor.link
                            accessibleName: "Add Video/PDF"
                            ToolTip.visible: hovered
                            ToolTip.text: "Add Video/PDF"
                            onClicked: page.controller.pickFile()
                        }
                        Item { Layout.fillWidth: true }
                        AppButton {
                            Layout.fillWidth: false
                            variant: "text"
                            iconName: "add"
                            text: "Add Text"
                            onClicked: page.controller.addTextEvidence()
                        }
                    }
                }
            }
        }
    }

    Rectangle {
        id: submitBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 74
        color: AppColor.background
        Rectangle { anchors.top: parent.top; width: parent.width; height: 1; color: AppColor.divider }
        AppButton {
            objectName: "submitEvidence"
            anchors.fill: parent
            anchors.margins: 12
            implicitHeight: 50
            variant: "destructive"
            text: page.controller.submitLabel
            busy: page.controller.isSubmitting
            onClicked: {
                submitBar.forceActiveFocus()
                page.controller.submit()
            }
        }
    }
}
