import QtQuick

// The baseline: a window of the splash's size with nothing in it.
Window {
    width: 450
    height: 800
    visible: true
}
