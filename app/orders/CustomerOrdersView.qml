pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tradvale

// The marketplace home's "orders" tab: the buyer's sub-orders by status.
Item {
    id: root
    readonly property CustomerOrdersController orders: OrdersTabs.orders()

    ColumnLayout {
        anchors.fill: parent
        spacing: 8

        ListView {
            id: chips
            Layout.fillWidth: true
            Layout.topMargin: 8
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            implicitHeight: 40
            orientation: ListView.Horizontal
            spacing: 8
            clip: true
            model: root.orders.tabs
            delegate: Rectangle {
                id: chip
                required property var modelData
                readonly property bool selected: root.orders.selectedTab === chip.modelData.key
                implicitWidth: chipRow.implicitWidth + 24
                implicitHeight: 36
                radius: 18
                color: chip.selected ? AppColor.accent : AppColor.inputBackground
                border.color: chip.selected ? AppColor.accent : AppColor.border
                activeFocusOnTab: true
                Accessible.role: Accessible.PageTab
                Accessible.name: chip.modelData.label + " " + chip.modelData.count
                Accessible.selected: chip.selected
                Accessible.onPressAction: root.orders.changeTab(chip.modelData.key)
                Keys.onSpacePressed: root.orders.changeTab(chip.modelData.key)
                TapHandler { onTapped: root.orders.changeTab(chip.modelData.key) }
                RowLayout {
                    id: chipRow
                    anchors.centerIn: parent
                    spacing: 6
                    Label {
                        text: chip.modelData.label
                        color: chip.selected ? AppColor.onAccent : AppColor.label
                        font.weight: chip.selected ? Font.Bold : Font.Normal
                    }
                    Rectangle {
                        implicitWidth: Math.max(20, countLabel.implicitWidth + 10)
                        implicitHeight: 20
                        radius: 10
                        color: chip.selected ? AppColor.alpha(AppColor.onAccent, 0.25) : AppColor.alpha(AppColor.label, 0.1)
                        Label {
                            id: countLabel
                            anchors.centerIn: parent
                            text: chip.modelData.count
                            font.pixelSize: 11
                            color: chip.selected ? AppColor.onAccent : AppColor.label
                        }
                    }
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            AppBusyIndicator {
                anchors.centerIn: parent
                visible: root.orders.isLoading && list.count === 0
                running: visible
            }
            StateView {
                anchors.fill: parent
                state: !root.orders.isLoading && list.count === 0 ? "empty" : ""
                iconName: "shopping_bag"
                title: root.orders.emptyText
                message: "When you place an order, individual store purchases will appear here."
            }

            ListView {
                id: list
                objectName: "subOrdersList"
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 12
                visible: list.count > 0
                clip: true
                spacing: 12
                model: root.orders.subOrders
                ScrollBar.vertical: ScrollBar {}
                // Pull to refresh: released above the top.
                onDragEnded: if (list.contentY < -64) root.orders.refreshOrders()
                function check() {
                    root.orders.viewportChanged(list.contentY - list.originY, list.contentHeight, list.height)
                }
                onContentYChanged: list.check()
                onContentHeightChanged: list.check()
                onHeightChanged: list.check()
                footer: Item {
                    width: list.width
                    height: root.orders.hasMore ? 56 : 8
                    AppBusyIndicator {
                        anchors.centerIn: parent
                        visible: root.orders.hasMore
                        running: visible
                    }
                }
                delegate: Rectangle {
                    id: card
                    required property var model
                    required property int index
                    readonly property var c: card.model.card
                    width: list.width
                    implicitHeight: cardColumn.implicitHeight + 24
                    radius: 12
                    color: AppColor.surface
                    border.color: AppColor.divider
                    activeFocusOnTab: true
                    Accessible.role: Accessible.Button
                    Accessible.name: card.c.businessName + " " + card.c.numberText
                    Accessible.onPressAction: root.orders.openSubOrder(card.index)
                    Keys.onReturnPressed: root.orders.openSubOrder(card.index)
                    TapHandler { onTapped: root.orders.openSubOrder(card.index) }

                    ColumnLayout {
                        id: cardColumn
                        anchors.fill: parent
                        anchors.margins: 12
                        spacing: 8
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 8
                            AppIcon { name: "storefront"; color: AppColor.link }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 0
                                Label { Layout.fillWidth: true; text: card.c.businessName; elide: Text.ElideRight; font.weight: Font.Bold; color: AppColor.label }
                                Label { Layout.fillWidth: true; text: card.c.numberText; elide: Text.ElideRight; font.pixelSize: 12; color: AppColor.textSecondary }
                            }
                            StatusBadge { status: card.c.status; text: card.c.statusText }
                        }
                        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppColor.divider }
                        Repeater {
                            model: card.c.lines
                            delegate: RowLayout {
                                id: line
                                required property var modelData
                                Layout.fillWidth: true
                                spacing: 8
                                OrderThumb { source: line.modelData.imageUrl; size: 40; missingIcon: "shopping_bag" }
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    spacing: 0
                                    Label { Layout.fillWidth: true; text: line.modelData.name; elide: Text.ElideRight; color: AppColor.label }
                                    Label { text: line.modelData.quantityText; font.pixelSize: 12; color: AppColor.textSecondary }
                                }
                                Label { text: line.modelData.amountText; color: AppColor.label }
                            }
                        }
                        Label {
                            visible: card.c.moreText.length > 0
                            text: card.c.moreText
                            font.italic: true
                            color: AppColor.textSecondary
                        }
                        Rectangle {
                            Layout.fillWidth: true
                            implicitHeight: footerRow.implicitHeight + 12
                            radius: 8
                            color: AppColor.inputBackground
                            RowLayout {
                                id: footerRow
                                anchors.fill: parent
                                anchors.margins: 6
                                AppIcon { name: "calendar_today"; size: 16; color: AppColor.textSecondary }
                                Label { Layout.fillWidth: true; text: card.c.dateText; font.pixelSize: 12; elide: Text.ElideRight; color: AppColor.textSecondary }
                                Label { text: card.c.totalText; font.weight: Font.Bold; color: AppColor.label }
                            }
                        }
                        RowLayout {
                            Layout.fillWidth: true
                            Label { Layout.fillWidth: true; text: "View Details & Timeline"; color: AppColor.link; font.weight: Font.DemiBold }
                            AppIcon { name: "arrow_forward"; color: AppColor.link }
                        }
                    }
                }
            }
        }
    }
}
