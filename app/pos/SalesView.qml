import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tradvale

// The sales dashboard: the range pill, three figures and the sale cards of
// the range; a card opens its details sheet. A sales representative sees
// their own referral sales and commissions.
Item {
    id: root
    objectName: "salesView"

    readonly property SalesController sales: SalesController { objectName: "salesController" }
    property var openedSale: null

    function openDetails(sale) {
        root.openedSale = sale
        details.open()
    }

    Component.onCompleted: root.sales.start()
    Component.onDestruction: root.sales.stop()

    Flickable {
        id: page
        anchors.fill: parent
        contentWidth: width
        contentHeight: content.implicitHeight + 32
        // Scrolls even when the content fits.
        boundsBehavior: Flickable.DragAndOvershootBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: content
            x: 16
            y: 16
            width: page.width - 32
            spacing: 16

            RowLayout {
                Layout.fillWidth: true
                Label {
                    Layout.fillWidth: true
                    text: root.sales.title
                    font.pixelSize: 22
                    font.bold: true
                    color: AppColor.label
                    wrapMode: Text.Wrap
                    Accessible.role: Accessible.Heading
                }
                AppIconButton {
                    iconName: "refresh"
                    accessibleName: "Refresh"
                    onClicked: root.sales.refresh()
                }
            }

            Button {
                id: pill
                objectName: "rangePill"
                flat: true
                Accessible.name: "Date range " + root.sales.rangeLabel
                onClicked: rangePicker.openWith(root.sales.startDate, root.sales.endDate)
                background: Rectangle {
                    radius: height / 2
                    color: AppColor.alpha(AppColor.accent, 0.12)
                    border.color: AppColor.alpha(AppColor.accent, 0.4)
                }
                contentItem: RowLayout {
                    spacing: 6
                    AppIcon { name: "event"; size: 18; color: AppColor.accent }
                    Label { text: root.sales.rangeLabel; color: AppColor.label; font.bold: true }
                    AppIcon { name: "arrow_drop_down"; size: 20; color: AppColor.accent }
                }
            }

            // One row of three from 600 pixels; below, two and then one.
            GridLayout {
                id: cards
                objectName: "metricCards"
                Layout.fillWidth: true
                readonly property bool wide: content.width >= 600
                columns: cards.wide ? 3 : 2
                columnSpacing: 12
                rowSpacing: 12
                Repeater {
                    model: root.sales.cards
                    delegate: Rectangle {
                        id: metric
                        required property var modelData
                        required property int index
                        Layout.fillWidth: true
                        // Below 600 pixels the third card takes the row beneath the first two.
                        Layout.columnSpan: metric.index === 2 && (metric.parent as GridLayout)?.columns === 2 ? 2 : 1
                        Layout.preferredWidth: 1
                        implicitHeight: cardColumn.implicitHeight + 28
                        radius: 12
                        color: AppColor.surface
                        border.color: AppColor.border
                        ColumnLayout {
                            id: cardColumn
                            anchors.fill: parent
                            anchors.margins: 14
                            spacing: 6
                            Label { Layout.fillWidth: true; text: metric.modelData.label; color: AppColor.textSecondary; elide: Text.ElideRight }
                            Label {
                                Layout.fillWidth: true
                                text: metric.modelData.value
                                font.pixelSize: 20
                                font.bold: true
                                color: AppColor.label
                                elide: Text.ElideRight
                                Accessible.name: metric.modelData.label + " " + metric.modelData.value
                            }
                        }
                    }
                }
            }

            AppBusyIndicator {
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 24
                visible: root.sales.isLoading
                running: visible
                Material.accent: AppColor.accent
                Accessible.name: "Loading sales"
            }
            StateView {
                Layout.fillWidth: true
                Layout.preferredHeight: implicitHeight
                state: !root.sales.isLoading && root.sales.sales.length === 0 ? "empty" : ""
                iconName: "receipt_long"
                title: root.sales.emptyText
            }
            Repeater {
                model: root.sales.isLoading ? [] : root.sales.sales
                onItemAdded: (index, item) => {
                    item.sales = root.sales
                    item.opened.connect(sale => root.openDetails(sale))
                }
                delegate: Rectangle {
                    id: saleCard
                    required property var modelData
                    property SalesController sales
                    signal opened(var sale)
                    readonly property var view: saleCard.sales ? saleCard.sales.saleView(saleCard.modelData)
                                                               : ({ orderNum: "", amount: "", customer: "", status: "", commission: "", date: "" })
                    function ink(tint) {
                        return Theme.dark ? Qt.lighter(tint, 1.3) : Qt.darker(tint, 1.5)
                    }
                    Layout.fillWidth: true
                    implicitHeight: saleColumn.implicitHeight + 28
                    radius: 12
                    color: tap.hovered ? AppColor.alpha(AppColor.accent, 0.06) : AppColor.surface
                    border.color: AppColor.border

                    // The whole card opens the sale's details.
                    Button {
                        id: tap
                        anchors.fill: parent
                        flat: true
                        background: null
                        Accessible.name: "Sale " + saleCard.view.orderNum
                        onClicked: saleCard.opened(saleCard.modelData)
                    }
                    ColumnLayout {
                        id: saleColumn
                        anchors.fill: parent
                        anchors.margins: 14
                        spacing: 8
                        RowLayout {
                            Layout.fillWidth: true
                            Label { Layout.fillWidth: true; text: saleCard.view.orderNum; font.bold: true; color: AppColor.label; elide: Text.ElideRight }
                            Label { text: saleCard.view.amount; font.bold: true; color: AppColor.label }
                        }
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 6
                            AppIcon { name: "person"; size: 16; color: AppColor.textSecondary }
                            Label { Layout.fillWidth: true; text: saleCard.view.customer; color: AppColor.textSecondary; elide: Text.ElideRight }
                            Rectangle {
                                implicitWidth: statusText.implicitWidth + 16
                                implicitHeight: statusText.implicitHeight + 6
                                radius: height / 2
                                color: AppColor.alpha(AppColor.success, 0.14)
                                Label {
                                    id: statusText
                                    anchors.centerIn: parent
                                    text: saleCard.view.status
                                    font.pixelSize: 11
                                    font.bold: true
                                    color: saleCard.ink(AppColor.success)
                                }
                            }
                        }
                        Label {
                            visible: saleCard.view.commission.length > 0
                            text: "Earned Commission: " + saleCard.view.commission
                            color: saleCard.ink(AppColor.success)
                            font.bold: true
                        }
                        RowLayout {
                            Layout.fillWidth: true
                            Label { Layout.fillWidth: true; text: saleCard.view.date; color: AppColor.textSecondary; font.pixelSize: 12 }
                            Label { text: "Details"; color: AppColor.link; font.pixelSize: 12 }
                            AppIcon { name: "chevron_right"; size: 16; color: AppColor.link }
                        }
                    }
                }
            }
        }
    }

    DateRangePicker {
        id: rangePicker
        objectName: "rangePicker"
        onPicked: (start, end) => root.sales.setDateRange(start, end)
    }

    SaleDetailsSheet {
        id: details
        sales: root.sales
        sale: root.openedSale
    }
}
