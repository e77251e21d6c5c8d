import QtQuick
import Tradvale

// A business-home tab whose screen is not built yet.
Item {
    id: root
    property BusinessHomeController controller

    StateView {
        anchors.fill: parent
        state: "empty"
        iconName: "schedule"
        title: "Coming soon"
        message: root.controller ? "The " + root.controller.visibleTabs[root.controller.currentIndex].label
                                   + " screen is on its way." : ""
    }
}
