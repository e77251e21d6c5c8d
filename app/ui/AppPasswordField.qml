import QtQuick
import Tradvale

// A password field with the eye toggle at its end. The toggle is in the Tab
// order after the field; `revealed` may be bound to a controller's flag.
AppTextField {
    id: root

    property bool revealed: false

    signal toggleRequested()

    leadingIcon: "lock"
    echoMode: root.revealed ? TextInput.Normal : TextInput.Password
    field.inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhHiddenText

    AppIconButton {
        objectName: root.objectName.length > 0 ? root.objectName + "Toggle" : ""
        width: 36
        height: 36
        iconSize: 20
        iconName: root.revealed ? "visibility_off" : "visibility"
        iconColor: AppColor.textSecondary
        accessibleName: root.revealed ? "Hide password" : "Show password"
        onClicked: root.toggleRequested()
    }

    // Set when a controller owns the flag (bound to `revealed`) and hears of
    // the toggle through toggleRequested(); otherwise the field flips itself.
    property bool externalToggle: false
    onToggleRequested: if (!externalToggle) revealed = !revealed
}
