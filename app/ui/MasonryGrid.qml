import QtQuick
import Tradvale

// A grid of cards in columns, laid out by MasonryLayout: it takes its full
// height (the page's one scroll area scrolls it), places appended rows
// without moving the others, and shows only the delegates near the visible
// band of `viewTop`..`viewBottom` (in the grid's own coordinates).
// A delegate positions itself with `grid.rectAt(index)` and counts itself in
// `createdCount` when it is made.
Item {
    id: grid

    property alias model: repeater.model
    property alias delegate: repeater.delegate
    property alias columns: layout.columns
    property alias spacing: layout.spacing
    property alias heightRole: layout.heightRole
    property alias fixedHeight: layout.fixedHeight
    property alias extraHeight: layout.extraHeight
    property real viewTop: 0
    property real viewBottom: height
    // How far outside the visible band delegates are still shown.
    property real overscan: 600
    property int createdCount: 0
    readonly property int revision: layout.revision

    function rectAt(index) {
        return grid.revision >= 0 ? layout.rectAt(index) : Qt.rect(0, 0, 0, 0)
    }
    function isNearView(index) {
        const r = grid.rectAt(index)
        return r.y + r.height >= grid.viewTop - grid.overscan && r.y <= grid.viewBottom + grid.overscan
    }

    implicitHeight: layout.contentHeight

    MasonryLayout {
        id: layout
        model: repeater.model
        width: grid.width
    }

    Repeater {
        id: repeater
    }
}
