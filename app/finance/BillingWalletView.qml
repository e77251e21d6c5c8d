pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tradvale

// The business home's "billing" tab: the revenue wallet, its payout bank and
// history, and the withdrawal and bank sheets; a sales representative sees
// the commission and the payout permit PIN instead.
Item {
    id: root
    readonly property PaymentsController payments: FinanceTabs.payments()
    readonly property WithdrawalController withdrawal: root.payments.withdrawal
    readonly property PayoutBanksController banks: root.payments.banks
    readonly property RevenueHistoryController history: root.payments.history
    readonly property PayoutPermitController permit: root.payments.permit
    readonly property PayoutBankForm form: root.banks.bankForm
    property bool withdrawOpen: false

    Connections {
        target: root.withdrawal
        function onWithdrawalSheetRequested() { root.withdrawOpen = true }
        function onWithdrawalDone() { root.withdrawOpen = false }
    }

    component Card: Rectangle {
        default property alias content: cardColumn.data
        Layout.fillWidth: true
        implicitHeight: cardColumn.implicitHeight + 32
        radius: 12
        color: AppColor.surface
        border.color: AppColor.border
        ColumnLayout {
            id: cardColumn
            anchors.fill: parent
            anchors.margins: 16
            spacing: 8
        }
    }

    component Heading: Label {
        Layout.fillWidth: true
        font.pixelSize: 16
        font.weight: Font.Bold
        color: AppColor.label
        wrapMode: Text.Wrap
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }

    component History: ColumnLayout {
        Layout.fillWidth: true
        spacing: 6
        Heading { text: "Wallet Activity History" }
        Label {
            visible: root.history.transactions.length === 0
            text: "No recent wallet transactions."
            color: AppColor.textSecondary
        }
        Repeater {
            model: root.history.transactions
            delegate: RowLayout {
                id: row
                required property var modelData
                Layout.fillWidth: true
                spacing: 10
                AppIcon {
                    name: row.modelData.credit ? "add" : "remove"
                    color: row.modelData.credit ? AppColor.success : AppColor.danger
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 0
                    Label { Layout.fillWidth: true; text: row.modelData.title; color: AppColor.label; elide: Text.ElideRight }
                    Label { Layout.fillWidth: true; text: row.modelData.subtitle; color: AppColor.textSecondary; font.pixelSize: 12 }
                }
                Label {
                    text: row.modelData.amount
                    font.weight: Font.Bold
                    color: row.modelData.credit ? AppColor.success : AppColor.danger
                }
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            Label {
                Layout.fillWidth: true
                text: root.payments.title
                font.pixelSize: 20
                font.weight: Font.Bold
                color: AppColor.label
                elide: Text.ElideRight
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            AppIconButton {
                iconName: "refresh"
                accessibleName: "Refresh"
                onClicked: root.payments.fetchData()
            }
        }

        AppBusyIndicator {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 40
            visible: root.payments.isLoading
            running: visible
        }

        ScrollView {
            id: scroller
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: !root.payments.isLoading
            contentWidth: availableWidth
            clip: true

            ColumnLayout {
                width: Math.min(scroller.availableWidth, 760)
                spacing: 12

                // The sales representative's commission and permit PIN.
                Card {
                    visible: root.payments.isSalesRep
                    RowLayout {
                        Layout.fillWidth: true
                        Heading { text: "Unpaid Commission Balance" }
                        Label { text: "Sales Rep Wallet"; color: AppColor.link; font.weight: Font.Bold }
                    }
                    Label {
                        text: root.permit.commissionText
                        font.pixelSize: 26
                        font.weight: Font.Bold
                        color: AppColor.label
                        Accessible.role: Accessible.StaticText
                        Accessible.name: "Unpaid Commission Balance " + text
                    }
                    Label {
                        Layout.fillWidth: true
                        wrapMode: Text.Wrap
                        color: AppColor.textSecondary
                        text: "Commissions earned from completed referral sales ready to be paid out by your Business Admin."
                    }
                    Label {
                        visible: root.permit.affiliateCode.length > 0
                        text: "Referral Code: " + root.permit.affiliateCode
                        color: AppColor.label
                    }
                }
                Card {
                    visible: root.payments.isSalesRep
                    Heading { text: "Payout Permit PIN" }
                    Label { Layout.fillWidth: true; wrapMode: Text.Wrap; color: AppColor.label; text: "Generate a PIN to receive cash/transfer payout" }
                    Label {
                        Layout.fillWidth: true
                        wrapMode: Text.Wrap
                        color: AppColor.textSecondary
                        text: "To get paid, tap below to generate a single-use 6-digit permit PIN. Show or send this PIN to your Business Admin to settle your unpaid commission balance."
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        visible: root.permit.permitPin.length > 0
                        Label { text: "YOUR SINGLE-USE PERMIT PIN"; color: AppColor.textSecondary; font.pixelSize: 12 }
                        RowLayout {
                            Label {
                                text: root.permit.permitPin
                                font.pixelSize: 30
                                font.letterSpacing: 8
                                font.weight: Font.Bold
                                color: AppColor.label
                                Accessible.role: Accessible.StaticText
                                Accessible.name: "Permit PIN " + text
                            }
                            AppIconButton {
                                iconName: "content_copy"
                                accessibleName: "Copy PIN"
                                onClicked: root.permit.copyPin()
                            }
                        }
                        Label { text: root.permit.permitExpiry; color: AppColor.warning }
                    }
                    AppButton {
                        Layout.fillWidth: true
                        visible: root.permit.permitPin.length === 0
                        text: "Generate Payout Permit PIN"
                        busy: root.permit.isGeneratingPin
                        busyText: "Generating PIN..."
                        onClicked: root.permit.generatePin()
                    }
                }

                // The business's revenue wallet.
                Label {
                    visible: !root.payments.isSalesRep
                    text: "BUSINESS REVENUE WALLET"
                    color: AppColor.textSecondary
                    font.weight: Font.Bold
                }
                Card {
                    visible: !root.payments.isSalesRep
                    RowLayout {
                        Layout.fillWidth: true
                        Heading { text: root.payments.walletCurrency + " Revenue Wallet" }
                        Label { text: "✓ Active"; color: AppColor.success; font.weight: Font.Bold }
                    }
                    Label { text: "Available Balance"; color: AppColor.textSecondary }
                    Label {
                        text: root.payments.balanceText
                        font.pixelSize: 28
                        font.weight: Font.Bold
                        color: AppColor.label
                        Accessible.role: Accessible.StaticText
                        Accessible.name: "Available Balance " + text
                    }
                    AppButton {
                        Layout.fillWidth: false
                        iconName: "account_balance_wallet"
                        text: "Withdraw"
                        onClicked: root.withdrawal.openWithdrawal()
                    }
                }

                Card {
                    visible: !root.payments.isSalesRep
                    RowLayout {
                        Layout.fillWidth: true
                        ColumnLayout {
                            Layout.fillWidth: true
                            Heading { text: "Payout Bank Accounts" }
                            Label {
                                Layout.fillWidth: true
                                wrapMode: Text.Wrap
                                color: AppColor.textSecondary
                                font.pixelSize: 12
                                text: "One bank account connected per wallet currency for direct automated withdrawals."
                            }
                        }
                        AppButton {
                            Layout.fillWidth: false
                            variant: "text"
                            text: root.banks.shownBankState === "" ? "Add Bank" : "Modify Account"
                            onClicked: root.form.open(root.banks.shownBank)
                        }
                    }
                    Label {
                        visible: root.banks.shownBankState === ""
                        text: "No payout bank account configured yet."
                        color: AppColor.textSecondary
                    }
                    AppButton {
                        visible: root.banks.shownBankState === ""
                        variant: "outlined"
                        text: "+ Add Bank Account Now"
                        onClicked: root.form.open({})
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        visible: root.banks.shownBankState !== ""
                        Label {
                            Layout.fillWidth: true
                            text: root.banks.shownBankName
                            font.weight: Font.Bold
                            color: AppColor.label
                            elide: Text.ElideRight
                        }
                        Label {
                            text: root.banks.shownBankState === "verified" ? "Verified Single Account"
                                  : root.banks.shownBankState === "pendingModification" ? "Pending Modification Verification"
                                  : "Pending Verification"
                            color: root.banks.shownBankState === "verified" ? AppColor.success : AppColor.warning
                            font.weight: Font.Bold
                        }
                        Label {
                            Layout.fillWidth: true
                            text: root.banks.shownBankLine
                            font.family: "monospace"
                            color: AppColor.label
                            elide: Text.ElideRight
                        }
                        Label {
                            visible: text.length > 0
                            text: root.banks.shownBankRouting
                            color: AppColor.textSecondary
                        }
                        Flow {
                            Layout.fillWidth: true
                            spacing: 8
                            AppButton {
                                visible: root.banks.shownBankState !== "verified"
                                text: root.banks.shownBankState === "pendingModification" ? "Verify Modification OTP" : "Verify with OTP"
                                onClicked: root.form.openVerification(root.banks.shownBankId)
                            }
                            AppButton {
                                variant: "outlined"
                                text: "Modify Account Details"
                                onClicked: root.form.open(root.banks.shownBank)
                            }
                        }
                    }
                }

                History {}
            }
        }
    }

    AppSheet {
        shown: root.withdrawOpen
        title: "Withdraw Funds"
        acceptsEnter: true
        onCancelled: root.withdrawOpen = false
        onAccepted: root.withdrawal.submitWithdrawal()
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 10
            Label { text: "Select Bank Account"; color: AppColor.textSecondary }
            ComboBox {
                Layout.fillWidth: true
                model: root.banks.payoutBanks
                textRole: "name"
                valueRole: "id"
                currentIndex: Math.max(0, indexOfValue(root.withdrawal.withdrawalBankId))
                onActivated: root.withdrawal.withdrawalBankId = currentValue
                Accessible.name: "Select Bank Account"
            }
            AppTextField {
                Layout.fillWidth: true
                label: "Amount (" + root.payments.walletCurrency + ")"
                placeholderText: "e.g. 50.00"
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                text: root.withdrawal.withdrawalAmountText
                onTextEdited: root.withdrawal.withdrawalAmountText = text
            }
            GridLayout {
                Layout.fillWidth: true
                visible: root.withdrawal.showsWithdrawalSummary
                columns: 2
                Label { Layout.fillWidth: true; text: "Withdrawal Amount:"; color: AppColor.textSecondary }
                Label { text: root.withdrawal.withdrawalAmountLine; color: AppColor.label }
                Label { Layout.fillWidth: true; text: "Gateway Transfer Fee:"; color: AppColor.textSecondary }
                Label { text: root.withdrawal.withdrawalFeeLine; color: AppColor.label }
                Label { Layout.fillWidth: true; text: "Total Wallet Debit:"; color: AppColor.label; font.weight: Font.Bold }
                Label { text: root.withdrawal.withdrawalTotalLine; color: AppColor.link; font.weight: Font.Bold }
            }
            AppButton {
                Layout.fillWidth: true
                text: "Submit Request"
                busy: root.withdrawal.runningActions.withdraw === true
                onClicked: root.withdrawal.submitWithdrawal()
            }
        }
    }

    AppSheet {
        shown: root.form.shown
        title: root.form.isModify ? "Modify Payout Bank Account" : "Add Payout Bank Account"
        onCancelled: root.form.dismiss()
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 10
            RowLayout {
                Layout.fillWidth: true
                spacing: 10
                ColumnLayout {
                    Layout.fillWidth: true
                    Label { text: "Country"; color: AppColor.textSecondary }
                    AppBusyIndicator { visible: root.form.loadingCountries; running: visible; implicitHeight: 32 }
                    ComboBox {
                        Layout.fillWidth: true
                        visible: !root.form.loadingCountries
                        model: root.form.countries
                        textRole: "label"
                        valueRole: "code"
                        currentIndex: indexOfValue(root.form.country)
                        onActivated: root.form.country = currentValue
                        Accessible.name: "Country"
                    }
                }
                AppTextField {
                    Layout.fillWidth: true
                    label: "Currency (Locked)"
                    text: root.form.currency
                    readOnly: true
                    enabled: false
                }
            }
            Label { text: "Bank Name"; color: AppColor.textSecondary }
            AppBusyIndicator { visible: root.form.loadingBanks; running: visible; implicitHeight: 32 }
            ComboBox {
                Layout.fillWidth: true
                visible: !root.form.loadingBanks && root.form.countryBanks.length > 0
                model: root.form.countryBanks
                textRole: "name"
                valueRole: "code"
                currentIndex: indexOfValue(root.form.bankCode)
                displayText: currentIndex < 0 ? "-- Select Bank Name --" : currentText
                onActivated: root.form.bankCode = currentValue
                Accessible.name: "Bank Name"
            }
            AppTextField {
                Layout.fillWidth: true
                visible: !root.form.loadingBanks && root.form.countryBanks.length === 0
                label: "Bank Name"
                placeholderText: "e.g. GTBank, Chase"
                text: root.form.bankName
                onTextEdited: root.form.bankName = text
            }
            AppTextField {
                Layout.fillWidth: true
                label: "Account Number / IBAN"
                placeholderText: "e.g. 0123456789"
                helperText: root.form.resolving ? "Resolving account name..." : ""
                text: root.form.accountNumber
                onTextEdited: root.form.accountNumber = text
            }
            AppTextField {
                Layout.fillWidth: true
                label: "Account Holder Name"
                placeholderText: "Official full name on account"
                text: root.form.accountName
                onTextEdited: root.form.accountName = text
            }
            AppTextField {
                Layout.fillWidth: true
                visible: root.form.routingLabel.length > 0
                label: root.form.routingLabel
                text: root.form.routingCode
                onTextEdited: root.form.routingCode = text
            }
            AppTextField {
                Layout.fillWidth: true
                visible: root.form.showsSwift
                label: "SWIFT / BIC Code"
                text: root.form.swiftCode
                onTextEdited: root.form.swiftCode = text
            }
            AppTextField {
                Layout.fillWidth: true
                visible: root.form.showsSwift
                label: "Beneficiary Address"
                placeholderText: "Street, City, Country"
                text: root.form.beneficiaryAddress
                onTextEdited: root.form.beneficiaryAddress = text
            }
            AppButton {
                Layout.fillWidth: true
                text: root.form.isModify ? "Send Email OTP to Modify" : "Send Email OTP Code"
                busy: root.form.submitting
                onClicked: root.form.submit()
            }
        }
    }

    AppSheet {
        shown: root.form.verifyShown
        title: "Verify Bank Account"
        acceptsEnter: true
        firstFocus: otpField
        onCancelled: root.form.dismissVerification()
        onAccepted: root.form.submitVerification(otpField.text)
        onShownChanged: if (shown) otpField.text = ""
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 10
            AppTextField {
                id: otpField
                Layout.fillWidth: true
                label: "Verification OTP"
                placeholderText: "Enter 6-digit OTP sent to your phone/email"
                inputMethodHints: Qt.ImhDigitsOnly
            }
            AppButton {
                Layout.fillWidth: true
                text: "Verify Account"
                busy: root.banks.isSubmitting
                onClicked: root.form.submitVerification(otpField.text)
            }
        }
    }

    AppDialog {
        shown: root.withdrawal.dialogTitle.length > 0
        title: root.withdrawal.dialogTitle
        iconName: "verified_user"
        acceptText: "Go to Profile"
        onCancelled: root.withdrawal.closeDialog(false)
        onAccepted: root.withdrawal.closeDialog(true)
        Label {
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            color: AppColor.label
            text: root.withdrawal.dialogBody
        }
    }
}
