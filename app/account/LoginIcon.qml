import QtQuick
import QtQuick.Shapes
import Tradvale

// The small line icons of the account forms and the pickers, drawn as paths
// so they need no icon font and stay sharp at any size.
Item {
    id: icon

    property string name
    property color color: Theme.primary
    property real size: 20

    readonly property var paths: ({
        "mail": "M3 6h18v12H3z M3 6l9 7 9-7",
        "lock": "M6 11h12v10H6z M8 11V8a4 4 0 0 1 8 0v3",
        "person": "M12 4a4 4 0 1 1 0 8a4 4 0 1 1 0-8z M4 21c0-4 4-6 8-6s8 2 8 6",
        "phone": "M6 3h4l2 5-2.5 1.5a11 11 0 0 0 5 5L16 12l5 2v4a2 2 0 0 1-2 2A16 16 0 0 1 4 5a2 2 0 0 1 2-2z",
        "shield": "M12 3l8 3v6c0 5-3.5 8-8 9-4.5-1-8-4-8-9V6z",
        "search": "M10 4a6 6 0 1 1 0 12a6 6 0 1 1 0-12z M15 15l5 5",
        "searchOff": "M10 4a6 6 0 1 1 0 12a6 6 0 1 1 0-12z M15 15l5 5 M3 3l18 18",
        "back": "M20 12H5 M11 6l-6 6 6 6",
        "close": "M6 6l12 12 M18 6L6 18",
        "check": "M5 12l5 5 9-10",
        "chevronDown": "M6 9l6 6 6-6"
    })

    implicitWidth: size
    implicitHeight: size

    Shape {
        width: 24
        height: 24
        scale: icon.width / 24
        transformOrigin: Item.TopLeft

        ShapePath {
            strokeColor: icon.color
            strokeWidth: 2
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            joinStyle: ShapePath.RoundJoin
            PathSvg { path: icon.paths[icon.name] ?? "" }
        }
    }
}
