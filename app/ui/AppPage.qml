import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tradvale

// The page of a screen. With a `title` it has the transparent app bar of the
// account screens: the back button (when `canGoBack`) and the title. The
// window's Back conventions (Alt+Left, the mouse's back button) call
// backRequested() exactly when the back button would be offered, so a page
// with no way back (the forced update) ignores them.
Page {
    id: page

    property bool canGoBack: StackView.index > 0
    property bool showAppBar: title.length > 0
    property color backgroundColor: AppColor.background
    // Items placed at the right end of the app bar.
    property alias actions: actionRow.data

    // The page's scrolling area, if any: the control that takes the keyboard
    // focus is scrolled into view, so Tab never lands on something unseen.
    property Flickable scrollArea: null

    signal backRequested()

    // Whether `item` lies inside `container`.
    function holds(container: Item, item: Item): bool {
        for (let up = item; up; up = up.parent) {
            if (up === container)
                return true
        }
        return false
    }

    function revealFocus() {
        const flick = page.scrollArea as Flickable
        const item = page.Window.activeFocusItem
        if (!flick || !item || !page.visible)
            return
        if (!page.holds(flick.contentItem, item))
            return
        const box = item.mapToItem(flick.contentItem, 0, 0, item.width, item.height)
        const margin = 16
        const top = box.y - margin
        const bottom = box.y + box.height + margin - flick.height
        const highest = Math.max(0, flick.contentHeight - flick.height)
        let target = flick.contentY
        if (top < target)
            target = top
        else if (bottom > target)
            target = bottom
        flick.contentY = Math.min(highest, Math.max(0, target))
    }

    Window.onActiveFocusItemChanged: page.revealFocus()

    Material.background: page.backgroundColor
    background: Rectangle { color: page.backgroundColor }

    header: ToolBar {
        visible: page.showAppBar
        implicitHeight: page.showAppBar ? 56 : 0
        Material.background: "transparent"
        Material.elevation: 0
        background: Item {}
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: 8
            spacing: 4
            AppIconButton {
                objectName: "backButton"
                visible: page.canGoBack
                iconName: "arrow_back"
                iconColor: AppColor.link
                accessibleName: "Back"
                onClicked: page.backRequested()
            }
            Label {
                Layout.fillWidth: true
                Layout.leftMargin: page.canGoBack ? 4 : 8
                text: page.title
                font.bold: true
                font.pixelSize: 18
                color: AppColor.label
                elide: Text.ElideRight
                Accessible.role: Accessible.Heading
            }
            RowLayout {
                id: actionRow
            }
        }
    }
}
