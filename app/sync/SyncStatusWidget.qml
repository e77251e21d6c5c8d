import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Shapes
import Tradvale

// The merged sync state in the business home's coloured app bar: a spinner or
// a progress ring with the current message while anything syncs, a cloud with
// "Synced" otherwise. Without a sync manager it takes no room.
Item {
    id: root

    // What it is drawn in: the foreground of the bar it sits on.
    property color contentColor: AppColor.onAccent

    SyncStatusPresenter {
        id: status
    }

    visible: status.available
    implicitWidth: status.available ? row.implicitWidth : 0
    implicitHeight: status.available ? row.implicitHeight : 0

    Accessible.role: status.needAttention > 0 ? Accessible.Button : Accessible.StatusBar
    Accessible.name: status.text
    Accessible.onPressAction: status.openNeedsAttention()

    // Changes that need attention are one press away.
    MouseArea {
        anchors.fill: parent
        enabled: status.needAttention > 0
        cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: status.openNeedsAttention()
    }

    Row {
        id: row
        spacing: 6

        AppBusyIndicator {
            objectName: "syncSpinner"
            Accessible.ignored: true
            visible: status.busy && !status.determinate
            running: visible
            width: 18
            height: 18
            padding: 0
            anchors.verticalCenter: parent.verticalCenter
            Material.accent: root.contentColor
        }

        Shape {
            objectName: "syncProgress"
            visible: status.determinate
            width: 18
            height: 18
            anchors.verticalCenter: parent.verticalCenter
            ShapePath {
                strokeColor: root.contentColor
                strokeWidth: 2
                fillColor: "transparent"
                capStyle: ShapePath.RoundCap
                PathAngleArc {
                    centerX: 9
                    centerY: 9
                    radiusX: 8
                    radiusY: 8
                    startAngle: -90
                    sweepAngle: 360 * Math.min(1, status.progress)
                }
            }
        }

        Label {
            objectName: "syncedIcon"
            visible: !status.busy
            text: status.iconName
            font.family: IconMapper.fontFamily
            font.pixelSize: 18
            color: root.contentColor
            anchors.verticalCenter: parent.verticalCenter
            // A glyph of the icon font: the status reads its words, not the
            // glyph's ligature name.
            Accessible.ignored: true
        }

        Label {
            objectName: "syncText"
            text: status.text
            color: root.contentColor
            font.pointSize: 12
            elide: Text.ElideRight
            anchors.verticalCenter: parent.verticalCenter
            // The status itself carries the words.
            Accessible.ignored: true
        }
    }
}
