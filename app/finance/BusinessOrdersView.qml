pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tradvale

// The business home's "orders" tab: incoming sub-orders by status, with the
// seller's two moves (in transit, delivered with the buyer's PIN).
Item {
    id: root
    readonly property BusinessOrdersController hub: FinanceTabs.orders()
    property string confirmId
    property string pinId
    property bool confirmOpen: false
    property bool pinOpen: false

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12
        visible: root.hub !== null

        RowLayout {
            Layout.fillWidth: true
            Label {
                Layout.fillWidth: true
                text: "Orders Hub"
                font.pixelSize: 20
                font.weight: Font.Bold
                color: AppColor.label
                elide: Text.ElideRight
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            AppIconButton {
                iconName: "refresh"
                accessibleName: "Refresh orders"
                onClicked: root.hub.refresh()
            }
        }

        Flickable {
            Layout.fillWidth: true
            Layout.preferredHeight: chips.implicitHeight
            contentWidth: chips.implicitWidth
            flickableDirection: Flickable.HorizontalFlick
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            Row {
                id: chips
                spacing: 8
                Repeater {
                    model: root.hub ? root.hub.tabs : []
                    delegate: AppButton {
                        id: chip
                        required property var modelData
                        readonly property bool selected: root.hub.currentStatus === chip.modelData.status
                        text: chip.modelData.label
                        variant: chip.selected ? "filled" : "text"
                        font.weight: chip.selected ? Font.Bold : Font.Normal
                        Accessible.name: chip.modelData.label
                        onClicked: root.hub.setTab(chip.modelData.status)
                    }
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            AppBusyIndicator {
                anchors.centerIn: parent
                visible: root.hub && root.hub.isLoading
                running: visible
            }
            Label {
                anchors.centerIn: parent
                visible: root.hub && !root.hub.isLoading && list.count === 0
                text: "No orders found for this status."
                color: AppColor.textSecondary
            }
            ListView {
                id: list
                objectName: "ordersHubList"
                anchors.fill: parent
                visible: root.hub && !root.hub.isLoading
                clip: true
                spacing: 12
                model: root.hub ? root.hub.orders : null
                ScrollBar.vertical: ScrollBar {}
                delegate: Rectangle {
                    id: card
                    required property var model
                    width: list.width
                    implicitHeight: cardColumn.implicitHeight + 24
                    radius: 12
                    color: AppColor.surface
                    border.color: AppColor.border
                    ColumnLayout {
                        id: cardColumn
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.top: parent.top
                        anchors.margins: 12
                        spacing: 6
                        RowLayout {
                            Layout.fillWidth: true
                            Label {
                                Layout.fillWidth: true
                                text: card.model.title
                                font.weight: Font.Bold
                                color: AppColor.label
                                elide: Text.ElideRight
                            }
                            Rectangle {
                                radius: 6
                                color: card.model.badge_bg
                                implicitWidth: badgeText.implicitWidth + 16
                                implicitHeight: badgeText.implicitHeight + 6
                                Label {
                                    id: badgeText
                                    anchors.centerIn: parent
                                    text: card.model.badge
                                    color: card.model.badge_fg
                                    font.pixelSize: 12
                                    font.weight: Font.Bold
                                }
                            }
                        }
                        Label {
                            Layout.fillWidth: true
                            text: card.model.customer
                            color: AppColor.label
                            elide: Text.ElideRight
                        }
                        Label {
                            Layout.fillWidth: true
                            text: card.model.date
                            color: AppColor.textSecondary
                            elide: Text.ElideRight
                        }
                        RowLayout {
                            Layout.fillWidth: true
                            Label {
                                Layout.fillWidth: true
                                text: "Total Amount:"
                                color: AppColor.label
                            }
                            Label {
                                text: card.model.total
                                font.weight: Font.Bold
                                color: AppColor.label
                            }
                        }
                        DisputeCountdownWidget {
                            Layout.fillWidth: true
                            visible: !isNaN(card.model.countdown)
                            label: "Wallet disbursement in:"
                            deadline: card.model.countdown
                        }
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 8
                            AppButton {
                                Layout.fillWidth: true
                                Layout.preferredWidth: 1
                                variant: "outlined"
                                text: "View Details"
                                Accessible.name: "View Details, " + card.model.title
                                onClicked: root.hub.openDetails(card.model.id)
                            }
                            AppButton {
                                Layout.fillWidth: true
                                Layout.preferredWidth: 2
                                visible: card.model.action !== ""
                                text: card.model.action
                                Accessible.name: card.model.action + ", " + card.model.title
                                busy: root.hub.isUpdating
                                onClicked: {
                                    if (card.model.badge === "PAID") {
                                        root.confirmId = card.model.id
                                        root.confirmOpen = true
                                    } else {
                                        root.pinId = card.model.id
                                        pinField.text = ""
                                        root.pinOpen = true
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    AppDialog {
        shown: root.confirmOpen
        title: "Confirm In-Transit"
        acceptText: "Yes, Mark In-Transit"
        onCancelled: root.confirmOpen = false
        onAccepted: {
            root.confirmOpen = false
            root.hub.markInTransit(root.confirmId)
        }
        Label {
            Layout.fillWidth: true
            text: "Are you sure you want to mark this order as In-Transit?"
            color: AppColor.label
            wrapMode: Text.Wrap
        }
    }

    AppDialog {
        shown: root.pinOpen
        title: "Verify Delivery PIN"
        acceptText: "Verify & Deliver"
        firstFocus: pinField
        onCancelled: root.pinOpen = false
        onAccepted: {
            if (root.hub.submitPin(root.pinId, pinField.text))
                root.pinOpen = false
        }
        Label {
            Layout.fillWidth: true
            text: "Enter the 4-digit PIN provided by the customer to confirm delivery:"
            color: AppColor.label
            wrapMode: Text.Wrap
        }
        AppTextField {
            id: pinField
            Layout.fillWidth: true
            label: "Delivery PIN"
            placeholderText: "••••"
            maximumLength: 4
            horizontalAlignment: TextInput.AlignHCenter
            inputMethodHints: Qt.ImhDigitsOnly
        }
    }
}
