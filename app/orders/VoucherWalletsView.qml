pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tradvale

// "/voucher-wallets": the vouchers the buyer earned from businesses.
AppPage {
    id: page
    required property VoucherWalletsController controller

    title: "My Voucher Wallets"
    onBackRequested: Navigator.pop()

    StateView {
        anchors.fill: parent
        state: page.controller.isLoading ? "loading"
             : page.controller.errorMessage.length > 0 ? "error"
             : page.controller.wallets.length === 0 ? "empty" : ""
        iconName: state === "error" ? "error_outline" : "redeem"
        title: state === "empty" ? "You have no voucher wallets yet.\nMake purchases from businesses to earn vouchers!" : ""
        message: state === "error" ? page.controller.errorMessage : ""
        onRetry: page.controller.retry()
    }

    ListView {
        id: list
        objectName: "voucherWallets"
        anchors.fill: parent
        anchors.margins: 16
        visible: !page.controller.isLoading && page.controller.errorMessage.length === 0 && count > 0
        spacing: 12
        clip: true
        model: page.controller.wallets
        ScrollBar.vertical: ScrollBar {}
        // Pull to refresh: dragging past the top reloads.
        onDragEnded: if (contentY < -60) page.controller.retry()
        delegate: Rectangle {
            id: card
            required property var modelData
            width: Math.min(list.width, 720)
            x: (list.width - width) / 2
            implicitHeight: column.implicitHeight + 32
            radius: 14
            color: AppColor.surface
            border.color: AppColor.border
            ColumnLayout {
                id: column
                anchors.fill: parent
                anchors.margins: 16
                spacing: 8
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    Label {
                        Layout.fillWidth: true
                        text: card.modelData.businessName
                        font.bold: true
                        font.pixelSize: 17
                        color: AppColor.label
                        elide: Text.ElideRight
                    }
                    Rectangle {
                        implicitWidth: code.implicitWidth + 16
                        implicitHeight: 26
                        radius: 13
                        color: AppColor.alpha(AppColor.accent, 0.14)
                        Label { id: code; anchors.centerIn: parent; text: card.modelData.code; color: AppColor.link; font.pixelSize: 13 }
                    }
                }
                Label { text: "Available Balance"; color: AppColor.textSecondary }
                Label { text: card.modelData.balanceText; font.pixelSize: 26; font.bold: true; color: AppColor.label }
                RowLayout {
                    spacing: 6
                    visible: card.modelData.updatedText.length > 0
                    AppIcon { name: "info_outline"; size: 16; color: AppColor.textSecondary }
                    Label { text: card.modelData.updatedText; color: AppColor.textSecondary; font.pixelSize: 13 }
                }
            }
        }
    }
}
