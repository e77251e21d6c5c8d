import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tradvale

// The business settings: store profile, configuration, printing, staff,
// branches and verification, with the manual sync and the wholesale sheet in
// its header. Each opening makes its own controller, which loads afresh.
Item {
    id: root

    BusinessSettingsController { id: settings; objectName: "businessSettings" }
    Component.onCompleted: settings.open()
    Component.onDestruction: settings.leave()


    function toneColor(tone) {
        switch (tone) {
        case "success": return AppColor.success
        case "error": return AppColor.danger
        case "warning": return AppColor.warning
        case "info": return AppColor.link
        default: return AppColor.textSecondary
        }
    }

    // A text field of the form, bound to one of the controller's fields.
    component SettingField: AppTextField {
        required property BusinessSettingsController c
        required property string key
        Layout.fillWidth: true
        text: c.fields[key] ?? ""
        errorText: c.fieldErrors[key] ?? ""
        onTextEdited: c.setField(key, text)
    }

    // A labelled switch row of a card.
    component SwitchRow: RowLayout {
        id: switchRow
        property string iconName
        property string title
        property string subtitle
        property bool checked
        signal toggled(bool on)
        Layout.fillWidth: true
        spacing: 12
        AppIcon { name: switchRow.iconName; color: AppColor.link; Accessible.ignored: true }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label { Layout.fillWidth: true; text: switchRow.title; font.pixelSize: 14; font.weight: Font.DemiBold; color: AppColor.label; wrapMode: Text.Wrap }
            Label { Layout.fillWidth: true; text: switchRow.subtitle; font.pixelSize: 12; color: AppColor.textSecondary; wrapMode: Text.Wrap }
        }
        AppSwitch {
            checked: switchRow.checked
            Accessible.name: switchRow.title
            onToggled: switchRow.toggled(checked)
        }
    }

    // A page of the tabs that scrolls.
    component TabPage: Flickable {
        id: tabPage
        default property alias content: tabColumn.data
        contentHeight: tabColumn.implicitHeight + 48
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        ColumnLayout {
            id: tabColumn
            x: 16
            y: 16
            width: Math.min(tabPage.width - 32, 860)
            spacing: 16
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // The screen's own bar: its title and two actions.
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 8
            Layout.topMargin: 8
            spacing: 4
            Label {
                Layout.fillWidth: true
                text: "Business Settings"
                font.pixelSize: 20
                font.weight: Font.Bold
                color: AppColor.label
                elide: Text.ElideRight
                Accessible.role: Accessible.Heading
            }
            AppIconButton {
                iconName: "lock"
                accessibleName: "Wholesale Price List & Link"
                onClicked: Navigator.push("/wholesale-portal")
            }
            AppIconButton {
                objectName: "syncNowButton"
                iconName: "sync"
                accessibleName: "Sync Now"
                onClicked: settings.sync()
            }
        }

        TabBar {
            id: tabs
            objectName: "settingsTabs"
            Layout.fillWidth: true
            Material.accent: AppColor.link
            background: Rectangle { color: "transparent" }
            Repeater {
                model: ["Store Profile", "Configuration", "Print Settings", "Staff", "Locations", "Verification"]
                TabButton {
                    required property string modelData
                    text: modelData
                    width: implicitWidth
                    Accessible.name: modelData
                }
            }
        }
        Rectangle { Layout.fillWidth: true; height: 1; color: AppColor.divider }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            AppBusyIndicator {
                anchors.centerIn: parent
                running: settings.isLoading
                visible: settings.isLoading
                Material.accent: AppColor.link
                Accessible.name: "Loading settings"
            }

            StackLayout {
                anchors.fill: parent
                visible: !settings.isLoading
                currentIndex: tabs.currentIndex

                // ---- Store profile ----
                TabPage {
                    SectionCard {
                        Layout.fillWidth: true
                        title: "Store Profile Details"
                        Label { Layout.fillWidth: true; text: "This information is displayed publicly on your storefront."; font.pixelSize: 12; color: AppColor.textSecondary; wrapMode: Text.Wrap }
                        SettingField { c: settings; key: "nameController"; label: "Business Name"; placeholderText: "e.g. Apex Gaming Gear"; leadingIcon: "store" }
                        SettingField { c: settings; key: "subdomainController"; label: "Subdomain Slug"; placeholderText: "e.g. apex-gaming"; leadingIcon: "language" }
                        Label {
                            Layout.fillWidth: true
                            text: "Store Description"
                            color: AppColor.label
                            font.pixelSize: 13
                            font.bold: true
                            Accessible.ignored: true
                        }
                        // Three lines of room; a longer description scrolls.
                        ScrollView {
                            Layout.fillWidth: true
                            Layout.preferredHeight: descriptionArea.topPadding + descriptionArea.bottomPadding
                                                    + 3 * descriptionMetrics.lineSpacing
                            TextArea {
                                id: descriptionArea
                                objectName: "storeDescriptionField"
                                wrapMode: TextEdit.Wrap
                                placeholderText: "A short description of what your business does..."
                                placeholderTextColor: AppColor.textSecondary
                                color: AppColor.label
                                font.family: Theme.fontFamily
                                font.pixelSize: 15
                                text: settings.fields["descriptionController"] ?? ""
                                onTextChanged: settings.setField("descriptionController", text)
                                Accessible.name: "Store Description"
                                background: Rectangle {
                                    radius: 8
                                    color: AppColor.inputBackground
                                    border.width: descriptionArea.activeFocus ? 2 : 1
                                    border.color: descriptionArea.activeFocus ? AppColor.focus : AppColor.border
                                }
                            }
                        }
                        FontMetrics {
                            id: descriptionMetrics
                            font: descriptionArea.font
                        }
                        SettingField { c: settings; key: "logoUrlController"; label: "Logo Image URL"; placeholderText: "https://..."; leadingIcon: "image" }
                        SettingField { c: settings; key: "bannerUrlController"; label: "Banner Image URL"; placeholderText: "https://..."; leadingIcon: "image" }
                        SettingField { c: settings; key: "operatingHoursController"; label: "Operating Hours"; placeholderText: "e.g. Mon - Sat: 9:00 AM - 6:00 PM"; leadingIcon: "schedule" }
                        SettingField { c: settings; key: "addressController"; label: "Business Address"; placeholderText: "e.g. 123 Main Street, Lagos, Nigeria"; leadingIcon: "place" }
                        SettingField { c: settings; key: "phoneController"; label: "Support Phone Number"; placeholderText: "e.g. +234 800 000 0000"; leadingIcon: "phone"; inputMethodHints: Qt.ImhDialableCharactersOnly }
                        SettingField { c: settings; key: "emailController"; label: "Support Email Address"; placeholderText: "e.g. support@yourstore.com"; leadingIcon: "email"; inputMethodHints: Qt.ImhEmailCharactersOnly }
                        Label { Layout.topMargin: 8; text: "Social Links"; font.pixelSize: 15; font.weight: Font.Bold; color: AppColor.label; Accessible.role: Accessible.Heading }
                        SettingField { c: settings; key: "facebookController"; label: "Facebook Profile URL"; placeholderText: "e.g. https://facebook.com/yourstore"; leadingIcon: "public" }
                        SettingField { c: settings; key: "instagramController"; label: "Instagram Profile URL"; placeholderText: "e.g. https://instagram.com/yourstore"; leadingIcon: "public" }
                        SettingField { c: settings; key: "twitterController"; label: "Twitter Profile URL"; placeholderText: "e.g. https://twitter.com/yourstore"; leadingIcon: "public" }
                        SettingField { c: settings; key: "linkedinController"; label: "LinkedIn Profile URL"; placeholderText: "e.g. https://linkedin.com/company/yourstore"; leadingIcon: "public" }
                    }
                }

                // ---- Configuration ----
                TabPage {
                    SectionCard {
                        Layout.fillWidth: true
                        title: "Business Configuration"
                        Label { Layout.fillWidth: true; text: "Configure operational rules and tax rates."; font.pixelSize: 12; color: AppColor.textSecondary; wrapMode: Text.Wrap }
                        Label { text: "Default Currency"; font.pixelSize: 13; font.weight: Font.DemiBold; color: AppColor.label }
                        RowLayout {
                            Layout.fillWidth: true
                            visible: settings.currencyItems.length === 0
                            spacing: 8
                            AppIcon { name: "monetization_on"; color: AppColor.textSecondary; Accessible.ignored: true }
                            Label { Layout.fillWidth: true; text: "Loading supported currencies..."; color: AppColor.textSecondary; wrapMode: Text.Wrap }
                        }
                        ComboBox {
                            id: currencyBox
                            Layout.fillWidth: true
                            visible: settings.currencyItems.length > 0
                            model: settings.currencyItems
                            textRole: "label"
                            valueRole: "value"
                            currentIndex: settings.currencyIndex
                            displayText: settings.currencyIndex >= 0 ? settings.currencyItems[settings.currencyIndex].label : ""
                            Accessible.name: "Default Currency: " + currencyBox.displayText
                            onActivated: index => settings.defaultCurrency = settings.currencyItems[index].value
                        }
                        Label { text: "Payment Gateway Fee Bearer"; font.pixelSize: 13; font.weight: Font.DemiBold; color: AppColor.label }
                        ComboBox {
                            id: feeBox
                            Layout.fillWidth: true
                            model: [{ "value": "BUSINESS", "label": "Store / Business" }, { "value": "CUSTOMER", "label": "Customer / Buyer" }]
                            textRole: "label"
                            valueRole: "value"
                            currentIndex: settings.feeBearer === "CUSTOMER" ? 1 : 0
                            Accessible.name: "Payment Gateway Fee Bearer: " + feeBox.displayText
                            onActivated: index => settings.feeBearer = index === 1 ? "CUSTOMER" : "BUSINESS"
                        }
                        SettingField { c: settings; key: "vatController"; label: "VAT Percentage (%)"; placeholderText: "e.g. 0.0 or 7.5"; leadingIcon: "receipt_long"; inputMethodHints: Qt.ImhFormattedNumbersOnly }
                    }
                    SectionCard {
                        Layout.fillWidth: true
                        title: "Voucher Rewards"
                        Label { Layout.fillWidth: true; text: "Configure automated cashback vouchers for loyal customers."; font.pixelSize: 12; color: AppColor.textSecondary; wrapMode: Text.Wrap }
                        SwitchRow {
                            iconName: "redeem"
                            title: "Enable Vouchers"
                            subtitle: "Allow customers to earn and redeem vouchers"
                            checked: settings.enableVouchers
                            onToggled: on => settings.enableVouchers = on
                        }
                        SettingField { visible: settings.enableVouchers; c: settings; key: "voucherSpendController"; label: "Spend Amount (Profit)"; placeholderText: "e.g. 1000"; leadingIcon: MoneyFormat.icon(settings.defaultCurrency); inputMethodHints: Qt.ImhFormattedNumbersOnly }
                        SettingField { visible: settings.enableVouchers; c: settings; key: "voucherRewardController"; label: "Reward Amount"; placeholderText: "e.g. 10"; leadingIcon: "redeem"; inputMethodHints: Qt.ImhFormattedNumbersOnly }
                        SettingField { visible: settings.enableVouchers; c: settings; key: "voucherMaxUsageController"; label: "Max Usage (%) per Order"; placeholderText: "e.g. 100.0"; leadingIcon: "bar_chart"; inputMethodHints: Qt.ImhFormattedNumbersOnly }
                    }
                }

                // ---- Print settings ----
                TabPage {
                    SectionCard {
                        Layout.fillWidth: true
                        title: "QR Code & Barcode Label Printer"
                        Label { Layout.fillWidth: true; text: "Configure output properties for catalog label printing."; font.pixelSize: 12; color: AppColor.textSecondary; wrapMode: Text.Wrap }
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 12
                            SettingField { c: settings; key: "labelWidthController"; label: "Width (mm)"; placeholderText: "50.0"; inputMethodHints: Qt.ImhFormattedNumbersOnly }
                            SettingField { c: settings; key: "labelHeightController"; label: "Height (mm)"; placeholderText: "30.0"; inputMethodHints: Qt.ImhFormattedNumbersOnly }
                        }
                        Label { text: "Label Print Style"; font.pixelSize: 13; font.weight: Font.DemiBold; color: AppColor.label }
                        ComboBox {
                            id: styleBox
                            Layout.fillWidth: true
                            model: ["QR Code", "Barcode"]
                            currentIndex: settings.labelPrintType === "barcode" ? 1 : 0
                            Accessible.name: "Label Print Style: " + styleBox.displayText
                            onActivated: index => settings.labelPrintType = index === 1 ? "barcode" : "qrcode"
                        }
                        SwitchRow {
                            iconName: "monetization_on"
                            title: "Show Selling Price"
                            subtitle: "Include price digits on the printed label sheet."
                            checked: settings.labelShowPrice
                            onToggled: on => settings.labelShowPrice = on
                        }
                        Rectangle { Layout.fillWidth: true; height: 1; color: AppColor.divider }
                        SwitchRow {
                            iconName: "description"
                            title: "Show Listing Name"
                            subtitle: "Print listing title on the label description text."
                            checked: settings.labelShowName
                            onToggled: on => settings.labelShowName = on
                        }
                    }
                    SectionCard {
                        Layout.fillWidth: true
                        title: "POS Receipt Printer"
                        Label { Layout.fillWidth: true; text: "Select the default thermal printer for POS checkouts."; font.pixelSize: 12; color: AppColor.textSecondary; wrapMode: Text.Wrap }
                        Label { visible: settings.printers.length > 0; text: "Default POS Printer"; font.pixelSize: 13; font.weight: Font.DemiBold; color: AppColor.label }
                        ComboBox {
                            id: printerBox
                            Layout.fillWidth: true
                            visible: settings.printers.length > 0
                            model: settings.printers
                            textRole: "name"
                            currentIndex: settings.selectedPrinterIndex
                            displayText: settings.selectedPrinterIndex < 0 ? "Select a printer"
                                                                           : settings.printers[settings.selectedPrinterIndex].name
                            Accessible.name: "Default POS Printer: " + printerBox.displayText
                            onActivated: index => settings.choosePrinter(index)
                        }
                        Label {
                            Layout.fillWidth: true
                            visible: settings.printers.length === 0
                            text: "No system printers found. Receipts can then be saved as PDF files."
                            color: AppColor.textSecondary
                            wrapMode: Text.Wrap
                        }
                        AppButton {
                            Layout.alignment: Qt.AlignRight
                            variant: "text"
                            iconName: "close"
                            text: "Clear Default Printer"
                            onClicked: settings.clearPrinter()
                        }
                    }
                }

                // ---- Staff ----
                BusinessStaffTab { settings: settings }

                // ---- Locations ----
                BusinessLocationsTab { settings: settings }

                // ---- Verification ----
                TabPage {
                    SectionCard {
                        Layout.fillWidth: true
                        title: "Business Verification (KYC)"
                        Label { Layout.fillWidth: true; text: "Verify your identity to enable withdrawals and build trust with customers."; font.pixelSize: 12; color: AppColor.textSecondary; wrapMode: Text.Wrap }
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 12
                            AppIcon {
                                name: settings.kycTone === "success" ? "verified" : settings.kycTone === "error" ? "error_outline" : "hourglass_empty"
                                size: 32
                                color: root.toneColor(settings.kycTone)
                                Accessible.ignored: true
                            }
                            ColumnLayout {
                                spacing: 2
                                Label { text: "Current Status"; font.pixelSize: 14; color: AppColor.textSecondary }
                                Label {
                                    objectName: "kycStatusLabel"
                                    text: settings.kycLabel
                                    font.pixelSize: 18
                                    font.weight: Font.Bold
                                    color: root.toneColor(settings.kycTone)
                                }
                            }
                        }
                        AppButton {
                            Layout.fillWidth: true
                            Layout.preferredHeight: 50
                            visible: settings.kycStatus !== "VERIFIED"
                            text: "Start Verification"
                            busy: settings.runningActions.startVerification === true
                            onClicked: settings.startVerification()
                        }
                    }
                }
            }
        }

        // The save bar of the three settings tabs.
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 74
            visible: tabs.currentIndex < 3 && !settings.isLoading
            color: AppColor.surface
            Rectangle { width: parent.width; height: 1; color: AppColor.divider }
            AppButton {
                objectName: "saveChangesButton"
                anchors.fill: parent
                anchors.margins: 12
                text: "Save Changes"
                busy: settings.isSaving || settings.runningActions.saveSettings === true
                enabled: settings.canSave
                onClicked: settings.save()
            }
        }
    }

    AppDialog {
        objectName: "syncFailureDialog"
        shown: settings.syncFailuresShown
        title: "Sync Incomplete"
        iconName: "warning"
        iconColor: AppColor.warning
        showCancel: false
        closeOnOutside: true
        acceptText: "OK"
        onAccepted: settings.dismissSyncFailures()
        onCancelled: settings.dismissSyncFailures()

        Label {
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            color: AppColor.label
            visible: settings.syncFailures.length > 0
            text: "The following item(s) could not be pushed to the server and will remain queued for retry:"
        }
        ListView {
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(contentHeight, 240)
            clip: true
            model: settings.syncFailures
            delegate: ColumnLayout {
                id: failureRow
                required property var modelData
                required property int index
                width: failureRow.ListView.view.width
                spacing: 2
                Rectangle { Layout.fillWidth: true; height: 1; color: AppColor.divider; visible: failureRow.index > 0 }
                Label { Layout.fillWidth: true; text: failureRow.modelData.title; font.weight: Font.Bold; color: AppColor.label; wrapMode: Text.Wrap }
                Label { Layout.fillWidth: true; text: failureRow.modelData.reason; font.pixelSize: 12; color: AppColor.danger; wrapMode: Text.Wrap }
            }
        }
        Label {
            Layout.fillWidth: true
            visible: settings.syncNeedAttention > 0
            wrapMode: Text.Wrap
            color: AppColor.label
            text: settings.syncNeedAttentionText
        }
        AppButton {
            objectName: "needsAttentionButton"
            visible: settings.syncNeedAttention > 0
            Layout.fillWidth: false
            variant: "outlined"
            text: "Needs attention"
            onClicked: settings.openNeedsAttention()
        }
    }
}
