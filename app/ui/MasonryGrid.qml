import QtQuick
import Tradvale

// A grid of cards in columns, laid out by MasonryLayout. It takes its full
// height (the page's one scroll area scrolls it) but makes delegates only for
// the cards near the visible band, `viewHeight` tall from `viewTop` (in the
// grid's own coordinates), one band's height above and below unless
// `overscan` says otherwise: cards that come near are made as the view
// scrolls, cards that leave are destroyed, and cards that stay keep their
// delegate. Appended rows are placed below without moving the others.
//
// A delegate reads its place from the required property `place` (rect) and
// its row in the model from `row`, besides the model's own roles; it counts
// itself in `createdCount` when it is made.
Item {
    id: grid

    property alias model: layout.model
    property alias delegate: repeater.delegate
    property alias columns: layout.columns
    property alias spacing: layout.spacing
    property alias heightRole: layout.heightRole
    property alias fixedHeight: layout.fixedHeight
    property alias extraHeight: layout.extraHeight
    property alias viewTop: layout.viewTop
    property alias viewHeight: layout.viewHeight
    property alias overscan: layout.overscan
    property int createdCount: 0
    // Delegates alive now.
    readonly property int shownCount: repeater.count
    readonly property int revision: layout.revision

    function rectAt(row: int): rect {
        return grid.revision >= 0 ? layout.rectAt(row) : Qt.rect(0, 0, 0, 0)
    }

    implicitHeight: layout.contentHeight

    MasonryLayout {
        id: layout
        width: grid.width
        viewHeight: grid.height
    }

    Repeater {
        id: repeater
        model: layout.shown
    }
}
