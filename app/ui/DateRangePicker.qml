import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tradvale

// Picks a range of whole days between `firstDate` and `lastDate` (both
// included) on a month calendar: the first tap sets the start, the second
// the end (a tap before the start starts again from there). "Save" emits
// picked() with both days at 00:00 local time (a lone start is a range of
// one day); Cancel, Escape and a press outside change nothing.
Popup {
    id: picker

    property date firstDate: new Date(2020, 0, 1)
    property date lastDate: new Date()
    // The range being chosen (invalid dates: nothing chosen yet).
    property date startDate: new Date(NaN)
    property date endDate: new Date(NaN)
    // The month shown.
    property int month: new Date().getMonth()
    property int year: new Date().getFullYear()

    signal picked(date start, date end)

    function dayOf(value) {
        return new Date(value.getFullYear(), value.getMonth(), value.getDate())
    }
    function valid(value) {
        return value instanceof Date && !isNaN(value.getTime())
    }
    function selectable(day) {
        const d = dayOf(day)
        return d >= dayOf(firstDate) && d <= dayOf(lastDate)
    }
    // Opens with the current range preselected when both bounds are set.
    function openWith(start, end) {
        if (valid(start) && valid(end)) {
            startDate = dayOf(start)
            endDate = dayOf(end)
        } else {
            startDate = new Date(NaN)
            endDate = new Date(NaN)
        }
        const shown = valid(endDate) ? endDate : dayOf(lastDate)
        month = shown.getMonth()
        year = shown.getFullYear()
        open()
    }
    function choose(day) {
        if (!selectable(day))
            return
        const d = dayOf(day)
        if (!valid(startDate) || valid(endDate) || d < startDate) {
            startDate = d
            endDate = new Date(NaN)
        } else {
            endDate = d
        }
    }
    function shiftMonth(step) {
        let m = month + step
        let y = year
        if (m < 0) { m = 11; y -= 1 }
        if (m > 11) { m = 0; y += 1 }
        month = m
        year = y
    }
    // Six weeks from the Sunday on or before the 1st of the shown month. The
    // cells stay while a range is chosen; only their colours follow it.
    readonly property var cells: {
        const first = new Date(year, month, 1)
        const list = []
        for (let i = 0; i < 42; ++i) {
            const day = new Date(year, month, 1 - first.getDay() + i)
            list.push({ day: day, inMonth: day.getMonth() === month, selectable: selectable(day),
                        name: day.toLocaleDateString(Qt.locale("en_US"), "MMMM d, yyyy") })
        }
        return list
    }
    function isEdge(day) {
        return (valid(startDate) && day.getTime() === startDate.getTime())
            || (valid(endDate) && day.getTime() === endDate.getTime())
    }
    function isInside(day) {
        return valid(startDate) && valid(endDate) && day > startDate && day < endDate
    }
    readonly property bool canGoBack: new Date(year, month, 1) > dayOf(firstDate)
    readonly property bool canGoForward: new Date(year, month + 1, 1) <= dayOf(lastDate)
    function save() {
        if (!valid(startDate))
            return
        picked(startDate, valid(endDate) ? endDate : startDate)
        close()
    }
    function label(value) {
        return valid(value) ? value.toLocaleDateString(Qt.locale("en_US"), "MMM dd, yyyy") : "–"
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(380, (parent ? parent.width : 380) - 24)
    modal: true
    focus: true
    padding: 16
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    Material.background: AppColor.surface
    Material.foreground: AppColor.label

    Overlay.modal: Rectangle { color: AppColor.scrim }
    background: Rectangle {
        radius: 16
        color: AppColor.surface
        border.width: Theme.dark ? 1 : 0
        border.color: AppColor.divider
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 10

        Label {
            Layout.fillWidth: true
            text: "Select date range"
            font.bold: true
            font.pixelSize: 17
            color: AppColor.label
            Accessible.role: Accessible.Heading
        }
        Label {
            objectName: "rangeText"
            Layout.fillWidth: true
            text: picker.label(picker.startDate) + "  –  " + picker.label(picker.endDate)
            color: AppColor.textSecondary
        }
        RowLayout {
            Layout.fillWidth: true
            AppIconButton {
                objectName: "previousMonth"
                iconName: "chevron_left"
                accessibleName: "Previous month"
                enabled: picker.canGoBack
                onClicked: picker.shiftMonth(-1)
            }
            Label {
                objectName: "monthTitle"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: new Date(picker.year, picker.month, 1).toLocaleDateString(Qt.locale("en_US"), "MMMM yyyy")
                font.bold: true
                color: AppColor.label
            }
            AppIconButton {
                objectName: "nextMonth"
                iconName: "chevron_right"
                accessibleName: "Next month"
                enabled: picker.canGoForward
                onClicked: picker.shiftMonth(1)
            }
        }
        GridLayout {
            id: grid
            objectName: "monthGrid"
            Layout.fillWidth: true
            columns: 7
            rowSpacing: 2
            columnSpacing: 2
            Repeater {
                model: ["Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"]
                delegate: Label {
                    id: weekday
                    required property string modelData
                    Layout.fillWidth: true
                    text: weekday.modelData
                    horizontalAlignment: Text.AlignHCenter
                    color: AppColor.textSecondary
                    font.pixelSize: 12
                }
            }
            Repeater {
                model: picker.cells
                onItemAdded: (index, item) => {
                    item.edge = Qt.binding(() => picker.isEdge(item.modelData.day))
                    item.inside = Qt.binding(() => picker.isInside(item.modelData.day))
                    item.chosen.connect(day => picker.choose(day))
                }
                delegate: Rectangle {
                    id: cell
                    required property var modelData
                    property bool edge: false
                    property bool inside: false
                    signal chosen(date day)
                    objectName: cell.modelData.inMonth ? "day-" + cell.modelData.day.getDate() : ""
                    Layout.fillWidth: true
                    implicitWidth: 40
                    implicitHeight: 36
                    radius: 18
                    opacity: cell.modelData.inMonth ? 1 : 0
                    color: cell.edge ? AppColor.accent
                         : cell.inside ? AppColor.alpha(AppColor.accent, 0.18) : "transparent"
                    Accessible.role: Accessible.Button
                    Accessible.name: cell.modelData.name
                    Accessible.ignored: !cell.modelData.inMonth
                    Label {
                        anchors.centerIn: parent
                        text: cell.modelData.day.getDate()
                        color: cell.edge ? AppColor.onAccent
                             : cell.modelData.selectable ? AppColor.label : AppColor.hint
                    }
                    MouseArea {
                        anchors.fill: parent
                        enabled: cell.modelData.inMonth && cell.modelData.selectable
                        onClicked: cell.chosen(cell.modelData.day)
                    }
                }
            }
        }
        RowLayout {
            Layout.fillWidth: true
            Item { Layout.fillWidth: true }
            AppButton {
                objectName: "cancelRange"
                Layout.fillWidth: false
                variant: "text"
                text: "Cancel"
                onClicked: picker.close()
            }
            AppButton {
                objectName: "saveRange"
                Layout.fillWidth: false
                text: "Save"
                enabled: picker.valid(picker.startDate)
                onClicked: picker.save()
            }
        }
    }
}
