import QtQuick
import Tradvale

Item {
    id: root
    BusinessSettingsController { id: settings }
    Component.onCompleted: settings.open()
    Component.onDestruction: settings.leave()
}
