import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tradvale

// "Question? Link" under an account form; the link is a text button, so it
// is in the Tab order and a screen reader reads it as a button.
RowLayout {
    id: line

    property string question
    property string link
    property string linkObjectName

    signal activated()

    Layout.alignment: Qt.AlignHCenter
    spacing: 2

    Label {
        text: line.question
        color: AppColor.label
    }
    AppButton {
        objectName: line.linkObjectName
        variant: "text"
        text: line.link
        onClicked: line.activated()
    }
}
