import QtQuick
import Tradvale

// The brand gradient behind the splash and update screens: teal at the top
// left to blue at the bottom right.
//
// Drawn as a plain Rectangle's vertical gradient turned onto the diagonal,
// not as a Shape: the shapes module costs the splash's first frame a plug-in
// load. The rectangle's height is the diagonal, so its gradient runs from
// the top left corner to the bottom right one exactly as a linear gradient
// between those corners; its width, the diagonal too, covers the window
// whatever the turn, and the overhang is clipped.
Item {
    id: root
    clip: true

    Rectangle {
        readonly property real diagonal: Math.sqrt(root.width * root.width + root.height * root.height)
        anchors.centerIn: parent
        width: diagonal
        height: diagonal
        // Turns the gradient's downward direction onto the line from the
        // top left corner to the bottom right one.
        rotation: -Math.atan2(root.width, root.height) * 180 / Math.PI
        gradient: Gradient {
            GradientStop { position: 0; color: AppColor.brandStart }
            GradientStop { position: 1; color: AppColor.brandEnd }
        }
    }
}
