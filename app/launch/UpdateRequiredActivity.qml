import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tradvale

// The forced update: a card on the brand gradient with one way on, the
// download page. The page swallows the back keys.
Page {
    id: page
    required property UpdateRequiredController controller

    focus: true
    Keys.onEscapePressed: page.controller.back()
    Keys.onBackPressed: page.controller.back()

    background: SplashBackground {}

    GlassContainer {
        anchors.centerIn: parent
        width: Math.min(page.width - 48, 400)
        padding: 28

        ColumnLayout {
            width: parent.width
            spacing: 16

            Rectangle {
                Layout.alignment: Qt.AlignHCenter
                width: 88
                height: 88
                radius: 44
                color: "#33FFFFFF"
                Image {
                    anchors.centerIn: parent
                    source: "qrc:/assets/images/update/system_update.svg"
                    sourceSize.width: 48
                    sourceSize.height: 48
                }
            }
            Label {
                Layout.fillWidth: true
                text: page.controller.title
                color: "white"
                font.pixelSize: 24
                font.bold: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
            Label {
                Layout.fillWidth: true
                text: page.controller.message
                color: "#E6FFFFFF"
                font.pixelSize: 15
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
            Label {
                Layout.alignment: Qt.AlignHCenter
                visible: page.controller.installedVersion.length > 0
                text: "Installed Version: v" + page.controller.installedVersion
                color: "white"
                font.pixelSize: 13
                leftPadding: 12
                rightPadding: 12
                topPadding: 6
                bottomPadding: 6
                background: Rectangle {
                    radius: height / 2
                    color: "#26FFFFFF"
                }
            }
            Button {
                id: updateButton
                Layout.fillWidth: true
                Layout.preferredHeight: 52
                enabled: !page.controller.opening
                onClicked: page.controller.updateApp()

                background: Rectangle {
                    radius: 14
                    color: "white"
                    opacity: updateButton.enabled ? 1 : 0.7
                }
                contentItem: Item {
                    implicitHeight: 24
                    BusyIndicator {
                        anchors.centerIn: parent
                        width: 24
                        height: 24
                        running: page.controller.opening
                        visible: running
                    }
                    RowLayout {
                        anchors.centerIn: parent
                        visible: !page.controller.opening
                        spacing: 8
                        Image {
                            source: "qrc:/assets/images/update/download.svg"
                            sourceSize.width: 20
                            sourceSize.height: 20
                        }
                        Label {
                            text: "Update App Now"
                            color: "#2F65F6"
                            font.pixelSize: 16
                            font.bold: true
                        }
                    }
                }
            }
        }
    }
}
