import QtQuick
import Tradvale

// The splash page as the app shows it first, in a window of the start size.
Window {
    id: window
    required property SplashController controller
    width: 450
    height: 800
    visible: true

    SplashActivity {
        anchors.fill: parent
        controller: window.controller
    }
}
