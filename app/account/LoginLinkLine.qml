import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tradvale

// "Question? Link" under an account form.
RowLayout {
    id: line

    property string question
    property string link

    signal activated()

    Layout.alignment: Qt.AlignHCenter
    spacing: 4

    Label {
        text: line.question
        color: Theme.onSurface
    }
    Label {
        text: line.link
        color: Theme.primary
        font.bold: true
        TapHandler {
            onTapped: line.activated()
        }
    }
}
