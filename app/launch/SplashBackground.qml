import QtQuick
import QtQuick.Shapes
import Tradvale

// The brand gradient behind the splash and update screens: teal at the top
// left to blue at the bottom right.
Shape {
    id: root

    ShapePath {
        strokeWidth: -1
        fillGradient: LinearGradient {
            x1: 0
            y1: 0
            x2: root.width
            y2: root.height
            GradientStop { position: 0; color: AppColor.brandStart }
            GradientStop { position: 1; color: AppColor.brandEnd }
        }
        startX: 0
        startY: 0
        PathLine { x: root.width; y: 0 }
        PathLine { x: root.width; y: root.height }
        PathLine { x: 0; y: root.height }
        PathLine { x: 0; y: 0 }
    }
}
