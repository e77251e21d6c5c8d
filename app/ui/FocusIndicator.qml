import QtQuick
import Tradvale

// The window's keyboard focus ring for every control without one of its
// own, drawn above pages, dialogs, sheets and menus (see KeyboardFocusRing).
Item {
    id: root

    KeyboardFocusRing {
        id: ring
        window: root.Window.window
    }

    Rectangle {
        objectName: "keyboardFocusRing"
        visible: ring.shown
        x: ring.box.x - 3
        y: ring.box.y - 3
        width: ring.box.width + 6
        height: ring.box.height + 6
        radius: ring.radius + 3
        color: "transparent"
        border.width: 2
        border.color: AppColor.focus
        Accessible.ignored: true
    }
}
