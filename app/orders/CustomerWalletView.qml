pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tradvale

// The marketplace home's "wallets" tab: the buyer's currency wallets and the
// history of the selected one. Pulling down reloads.
Item {
    id: root
    readonly property CustomerWalletController wallet: OrdersTabs.wallet()

    AppBusyIndicator {
        anchors.centerIn: parent
        visible: root.wallet.isLoading
        running: visible
        Material.accent: AppColor.accent
        Accessible.name: "Loading wallets"
    }

    Flickable {
        id: flick
        anchors.fill: parent
        visible: !root.wallet.isLoading
        contentWidth: width
        contentHeight: body.implicitHeight + 32
        boundsBehavior: Flickable.DragOverBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}
        onDragEnded: if (contentY < -60) root.wallet.refresh()

        ColumnLayout {
            id: body
            x: 16
            y: 16
            width: flick.width - 32
            spacing: 16

            ListView {
                id: cards
                objectName: "walletCards"
                Layout.fillWidth: true
                Layout.preferredHeight: 170
                visible: root.wallet.hasWallets
                orientation: ListView.Horizontal
                spacing: 12
                clip: true
                model: root.wallet.wallets
                delegate: Rectangle {
                    id: card
                    required property var modelData
                    width: 280
                    height: 170
                    radius: 18
                    border.width: card.modelData.selected ? 3 : 0
                    border.color: AppColor.onNotice
                    Behavior on border.width { NumberAnimation { duration: 250 } }
                    gradient: Gradient {
                        orientation: Gradient.Horizontal
                        GradientStop { position: 0; color: card.modelData.gradientStart }
                        GradientStop { position: 1; color: card.modelData.gradientEnd }
                    }
                    Accessible.role: Accessible.Button
                    Accessible.name: card.modelData.title + (card.modelData.selected ? ", Active" : "")
                    Accessible.onPressAction: root.wallet.selectWalletAt(card.modelData.index)
                    activeFocusOnTab: true
                    Keys.onReturnPressed: root.wallet.selectWalletAt(card.modelData.index)
                    Keys.onEnterPressed: root.wallet.selectWalletAt(card.modelData.index)
                    Keys.onSpacePressed: root.wallet.selectWalletAt(card.modelData.index)
                    MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: root.wallet.selectWalletAt(card.modelData.index) }
                    ColumnLayout {
                        anchors.fill: parent
                        anchors.margins: 18
                        spacing: 4
                        RowLayout {
                            Layout.fillWidth: true
                            Label { Layout.fillWidth: true; text: card.modelData.title; color: AppColor.onNotice; font.bold: true; font.pixelSize: 16 }
                            Rectangle {
                                visible: card.modelData.selected
                                implicitWidth: active.implicitWidth + 16
                                implicitHeight: 24
                                radius: 12
                                color: AppColor.alpha(AppColor.onNotice, 0.25)
                                Row {
                                    id: active
                                    anchors.centerIn: parent
                                    spacing: 4
                                    AppIcon { name: "check"; size: 14; color: AppColor.onNotice }
                                    Label { text: "Active"; color: AppColor.onNotice; font.pixelSize: 12 }
                                }
                            }
                        }
                        Item { Layout.fillHeight: true }
                        Label { text: "Available Balance"; color: AppColor.onNotice; opacity: 0.9 }
                        Label { text: card.modelData.balanceText; color: AppColor.onNotice; font.pixelSize: 26; font.bold: true }
                    }
                }
            }

            Rectangle {
                Layout.fillWidth: true
                visible: !root.wallet.hasWallets
                implicitHeight: emptyWallet.implicitHeight + 32
                radius: 18
                color: AppColor.surface
                border.color: AppColor.border
                ColumnLayout {
                    id: emptyWallet
                    anchors.fill: parent
                    anchors.margins: 16
                    spacing: 6
                    AppIcon { Layout.alignment: Qt.AlignHCenter; name: "account_balance_wallet"; size: 36; color: AppColor.textSecondary }
                    Label { Layout.fillWidth: true; text: "No active wallet found"; font.bold: true; color: AppColor.label; horizontalAlignment: Text.AlignHCenter }
                    Label {
                        Layout.fillWidth: true
                        text: "You do not have any active currency wallets yet. Wallets are automatically initialized when you fund your account or perform transactions."
                        color: AppColor.textSecondary
                        wrapMode: Text.Wrap
                        horizontalAlignment: Text.AlignHCenter
                    }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                Label {
                    Layout.fillWidth: true
                    text: "Transaction History"
                    font.bold: true
                    font.pixelSize: 17
                    color: AppColor.label
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                AppBusyIndicator {
                    implicitWidth: 14
                    implicitHeight: 14
                    padding: 0
                    visible: root.wallet.isLoadingTransactions
                    running: visible
                    Material.accent: AppColor.accent
                }
            }

            AppBusyIndicator {
                Layout.alignment: Qt.AlignHCenter
                visible: root.wallet.isLoadingTransactions && root.wallet.transactions.length === 0
                running: visible
                Material.accent: AppColor.accent
            }

            ColumnLayout {
                Layout.fillWidth: true
                visible: !root.wallet.isLoadingTransactions && root.wallet.transactions.length === 0
                spacing: 8
                AppIcon { Layout.alignment: Qt.AlignHCenter; name: "receipt_long"; size: 36; color: AppColor.textSecondary }
                Label { Layout.alignment: Qt.AlignHCenter; text: "No transactions yet for this wallet."; color: AppColor.textSecondary }
            }

            Repeater {
                model: root.wallet.transactions
                delegate: ColumnLayout {
                    id: row
                    required property var modelData
                    required property int index
                    Layout.fillWidth: true
                    spacing: 8
                    Rectangle { Layout.fillWidth: true; visible: row.index > 0; implicitHeight: 1; color: AppColor.divider }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 12
                        Rectangle {
                            implicitWidth: 40
                            implicitHeight: 40
                            radius: 20
                            color: AppColor.alpha(row.modelData.isCredit ? AppColor.success : AppColor.danger, 0.14)
                            AppIcon {
                                anchors.centerIn: parent
                                name: row.modelData.isCredit ? "arrow_downward" : "arrow_upward"
                                color: row.modelData.isCredit ? AppColor.success : AppColor.danger
                            }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Label { Layout.fillWidth: true; text: row.modelData.description; color: AppColor.label; font.bold: true; elide: Text.ElideRight; maximumLineCount: 1 }
                            Label { Layout.fillWidth: true; text: row.modelData.timeText; color: AppColor.textSecondary; font.pixelSize: 13; elide: Text.ElideRight }
                            Label {
                                Layout.fillWidth: true
                                visible: row.modelData.reference.length > 0
                                text: "Ref: " + row.modelData.reference
                                color: AppColor.textSecondary
                                font.pixelSize: 12
                                elide: Text.ElideRight
                            }
                        }
                        Label {
                            text: row.modelData.amountText
                            font.bold: true
                            color: row.modelData.isCredit ? AppColor.success : AppColor.label
                        }
                    }
                }
            }
        }
    }
}
