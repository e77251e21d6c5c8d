pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tradvale

// Every restock of the business, newest first, narrowed to one supplier.
AppPage {
    id: page
    required property RestockHistoryController controller

    title: "Restock History"
    onBackRequested: Navigator.pop()

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            AppIcon { name: "sort"; color: AppColor.textSecondary }
            Label { text: "Filter by Supplier:"; color: AppColor.label }
            SearchableDropdownField {
                Layout.fillWidth: true
                label: "Supplier"
                hint: "All Suppliers"
                items: page.controller.supplierOptions
                value: page.controller.supplierFilter
                onChanged: (value) => page.controller.supplierFilter = value
            }
        }

        StateView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: events.count === 0
            state: "empty"
            iconName: "receipt_long"
            title: "No restock events found."
        }

        ListView {
            id: events
            objectName: "restockEvents"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: count > 0
            clip: true
            spacing: 10
            model: page.controller.filteredEvents
            ScrollBar.vertical: ScrollBar {}
            delegate: Rectangle {
                id: card
                required property var model
                width: events.width
                implicitHeight: cardColumn.implicitHeight + 24
                radius: 12
                color: AppColor.surface
                border.color: AppColor.border
                ColumnLayout {
                    id: cardColumn
                    anchors.fill: parent
                    anchors.margins: 12
                    spacing: 8
                    RowLayout {
                        Layout.fillWidth: true
                        AppIcon { name: "schedule"; size: 16; color: AppColor.textSecondary }
                        Label { Layout.fillWidth: true; text: card.model.date_text; color: AppColor.textSecondary; elide: Text.ElideRight }
                        Rectangle {
                            implicitWidth: staffRow.implicitWidth + 12
                            implicitHeight: 24
                            radius: 12
                            color: Qt.rgba(AppColor.primary.r, AppColor.primary.g, AppColor.primary.b, 0.14)
                            Row {
                                id: staffRow
                                anchors.centerIn: parent
                                spacing: 4
                                AppIcon { name: "person"; size: 14; color: AppColor.label }
                                Label { text: card.model.staffName; font.pixelSize: 12; color: AppColor.label }
                            }
                        }
                    }
                    Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppColor.divider }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 10
                        AppIcon { name: "add_box"; color: AppColor.success }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Label { Layout.fillWidth: true; text: card.model.itemName; font.weight: Font.Bold; color: AppColor.label; elide: Text.ElideRight }
                            Label { Layout.fillWidth: true; text: card.model.supplierName; color: AppColor.textSecondary; elide: Text.ElideRight }
                        }
                    }
                    Rectangle {
                        Layout.fillWidth: true
                        implicitHeight: figures.implicitHeight + 16
                        radius: 8
                        color: AppColor.inputBackground
                        RowLayout {
                            id: figures
                            anchors.fill: parent
                            anchors.margins: 8
                            RestockMetric { label: "Quantity Added"; value: card.model.quantity_text; ink: AppColor.success }
                            RestockMetric { label: "Unit Cost"; value: card.model.unit_cost_text }
                            RestockMetric { label: "Total Value"; value: card.model.total_text; bold: true }
                        }
                    }
                    Label {
                        Layout.fillWidth: true
                        visible: card.model.notes.length > 0
                        text: "Note: " + card.model.notes
                        font.italic: true
                        wrapMode: Text.Wrap
                        color: AppColor.textSecondary
                    }
                }
            }
        }
    }
}
