import QtQuick
import Tradvale

// Shows mobileComponent when the width it is given is below the mobile
// breakpoint and desktopComponent from there on (there is no tablet band).
Item {
    id: root

    property Component mobileComponent
    property Component desktopComponent
    readonly property bool showsMobile: Breakpoints.showsMobile(width)

    implicitWidth: loader.implicitWidth
    implicitHeight: loader.implicitHeight

    Loader {
        id: loader
        anchors.fill: parent
        sourceComponent: root.showsMobile ? root.mobileComponent : root.desktopComponent
    }
}
