import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtWebEngine
import Tradvale

// One web page inside the application under an app bar.
Page {
    id: page

    required property CustomWebviewController controller

    background: Rectangle { color: Theme.screenBackground }

    header: ToolBar {
        background: Rectangle {
            color: Theme.screenBackground
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: "#1A000000"
            }
        }
        RowLayout {
            anchors.fill: parent
            ToolButton {
                contentItem: LoginIcon { name: "back"; size: 24 }
                onClicked: page.controller.back()
            }
            Label {
                Layout.fillWidth: true
                text: page.controller.title
                font.pixelSize: 18
                color: Theme.dark ? "#F5F5F5" : "#1A1A1A"
                elide: Text.ElideRight
            }
        }
    }

    WebEngineView {
        anchors.fill: parent
        url: page.controller.url
        onLoadingChanged: loadingInfo => {
            if (loadingInfo.status === WebEngineView.LoadSucceededStatus
                    || loadingInfo.status === WebEngineView.LoadFailedStatus)
                page.controller.pageFinished()
        }
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: page.controller.isLoading
        running: visible
        palette.dark: Theme.primary
    }
}
