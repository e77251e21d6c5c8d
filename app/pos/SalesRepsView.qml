import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tradvale

// The business's sales representatives with their unpaid commission; "Pay"
// asks how to pay, then for the mailed code or the representative's permit
// code.
Item {
    id: root
    objectName: "salesRepsView"

    readonly property SalesRepsController reps: SalesRepsController { objectName: "salesRepsController" }

    Component.onCompleted: root.reps.start()
    Component.onDestruction: root.reps.stop()

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12

        Label {
            Layout.fillWidth: true
            text: "Sales Representatives"
            font.pixelSize: 22
            font.bold: true
            color: AppColor.label
            Accessible.role: Accessible.Heading
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            AppBusyIndicator {
                anchors.centerIn: parent
                visible: root.reps.isLoading
                running: visible
                Material.accent: AppColor.accent
                Accessible.name: "Loading sales representatives"
            }
            Label {
                anchors.centerIn: parent
                visible: !root.reps.isLoading && root.reps.reps.length === 0
                text: "No sales representatives found."
                color: AppColor.textSecondary
            }
            ScrollView {
                id: repList
                objectName: "salesRepList"
                anchors.fill: parent
                visible: !root.reps.isLoading && root.reps.reps.length > 0
                clip: true
                contentWidth: availableWidth
                ColumnLayout {
                    width: repList.availableWidth
                    spacing: 12
                    Repeater {
                        model: root.reps.reps
                        onItemAdded: (index, item) => item.pay.connect(id => root.reps.pay(id))
                        delegate: Rectangle {
                            id: card
                            required property var modelData
                            signal pay(string id)
                            Layout.fillWidth: true
                            implicitHeight: cardColumn.implicitHeight + 24
                            radius: 12
                            color: AppColor.surface
                            border.color: AppColor.border

                            ColumnLayout {
                                id: cardColumn
                                x: 12
                                y: 12
                                width: card.width - 24
                                spacing: 10

                                RowLayout {
                                    Layout.fillWidth: true
                                    spacing: 12
                                    Rectangle {
                                        Layout.preferredWidth: 44
                                        Layout.preferredHeight: 44
                                        radius: 22
                                        color: AppColor.alpha(AppColor.accent, 0.15)
                                        Label {
                                            anchors.centerIn: parent
                                            text: card.modelData.initial
                                            font.pixelSize: 18
                                            font.bold: true
                                            color: AppColor.accent
                                            Accessible.ignored: true
                                        }
                                    }
                                    ColumnLayout {
                                        Layout.fillWidth: true
                                        spacing: 2
                                        Label {
                                            Layout.fillWidth: true
                                            text: card.modelData.name
                                            font.bold: true
                                            color: AppColor.label
                                            elide: Text.ElideRight
                                        }
                                        Label {
                                            Layout.fillWidth: true
                                            visible: text.length > 0
                                            text: card.modelData.email
                                            color: AppColor.textSecondary
                                            elide: Text.ElideRight
                                        }
                                    }
                                    AppButton {
                                        Layout.fillWidth: false
                                        visible: card.modelData.canPay
                                        text: "Pay"
                                        iconName: card.modelData.icon
                                        Accessible.name: "Pay " + card.modelData.name
                                        Material.background: AppColor.success
                                        onClicked: card.pay(card.modelData.id)
                                    }
                                }
                                Flow {
                                    Layout.fillWidth: true
                                    spacing: 8
                                    Repeater {
                                        model: [
                                            { text: "Code: " + card.modelData.code, tint: AppColor.link },
                                            { text: card.modelData.active ? "Active" : "Inactive",
                                              tint: card.modelData.active ? AppColor.success : AppColor.danger }
                                        ]
                                        delegate: Rectangle {
                                            id: chip
                                            required property var modelData
                                            width: chipText.implicitWidth + 20
                                            height: chipText.implicitHeight + 8
                                            radius: height / 2
                                            color: AppColor.alpha(chip.modelData.tint, 0.14)
                                            Label {
                                                id: chipText
                                                anchors.centerIn: parent
                                                text: chip.modelData.text
                                                font.pixelSize: 12
                                                font.bold: true
                                                color: Theme.dark ? Qt.lighter(chip.modelData.tint, 1.3) : Qt.darker(chip.modelData.tint, 1.5)
                                            }
                                        }
                                    }
                                }
                                Rectangle { Layout.fillWidth: true; height: 1; color: AppColor.divider }
                                RowLayout {
                                    Layout.fillWidth: true
                                    Label { text: "Unpaid Commission:"; color: AppColor.textSecondary }
                                    Item { Layout.fillWidth: true }
                                    Label {
                                        text: card.modelData.amount
                                        font.bold: true
                                        color: card.modelData.amountMuted ? AppColor.textSecondary : AppColor.success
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
        objectName: "payoutMethodDialog"
        shown: root.reps.methodDialogOpen
        title: "Payout Method"
        showAccept: false
        closeOnOutside: true
        onCancelled: root.reps.dismissMethodDialog()

        Label {
            Layout.fillWidth: true
            text: "How would you like to pay this sales rep?"
            color: AppColor.label
            wrapMode: Text.Wrap
        }
        AppButton {
            Layout.fillWidth: true
            text: "Pay via Business Wallet"
            iconName: "account_balance_wallet"
            onClicked: root.reps.payViaWallet()
        }
        AppButton {
            Layout.fillWidth: true
            variant: "outlined"
            text: "Pay Manually (Cash)"
            iconName: root.reps.currencyIcon
            onClicked: root.reps.payInCash()
        }
    }

    OtpVerificationDialogView {
        dialog: root.reps.codeDialog
    }
}
