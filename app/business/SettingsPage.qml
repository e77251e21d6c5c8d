import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tradvale

// A page of the settings tabs: a column of cards that scrolls.
Flickable {
    id: page
    default property alias content: tabColumn.data
    contentHeight: tabColumn.implicitHeight + 48
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {}
    ColumnLayout {
        id: tabColumn
        x: 16
        y: 16
        width: Math.min(page.width - 32, 860)
        spacing: 16
    }
}
