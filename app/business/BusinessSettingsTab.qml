import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tradvale

// The business settings: store profile, configuration, printing, staff,
// branches and verification, with the manual sync and the wholesale sheet in
// its header. Each opening makes its own controller, whose parts load afresh;
// each panel binds the part of its job.
Item {
    id: root

    BusinessSettingsController { id: settings; objectName: "businessSettings" }
    Component.onCompleted: settings.open()
    Component.onDestruction: settings.leave()
    // The settings form, which the profile, configuration and label cards edit.
    readonly property BusinessProfileController profile: settings.profile

    // A text field of the form, bound to one of the controller's fields.
    component SettingField: AppTextField {
        required property BusinessProfileController c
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
                onClicked: settings.manualSync.sync()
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
                running: root.profile.isLoading
                visible: root.profile.isLoading
                Material.accent: AppColor.link
                Accessible.name: "Loading settings"
            }

            StackLayout {
                anchors.fill: parent
                visible: !root.profile.isLoading
                currentIndex: tabs.currentIndex

                // ---- Store profile ----
                SettingsPage {
                    SectionCard {
                        Layout.fillWidth: true
                        title: "Store Profile Details"
                        Label { Layout.fillWidth: true; text: "This information is displayed publicly on your storefront."; font.pixelSize: 12; color: AppColor.textSecondary; wrapMode: Text.Wrap }
                        SettingField { c: root.profile; key: "nameController"; label: "Business Name"; placeholderText: "e.g. Apex Gaming Gear"; leadingIcon: "store" }
                        SettingField { c: root.profile; key: "subdomainController"; label: "Subdomain Slug"; placeholderText: "e.g. apex-gaming"; leadingIcon: "language" }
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
                                text: root.profile.fields["descriptionController"] ?? ""
                                onTextChanged: root.profile.setField("descriptionController", text)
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
                        SettingField { c: root.profile; key: "logoUrlController"; label: "Logo Image URL"; placeholderText: "https://..."; leadingIcon: "image" }
                        SettingField { c: root.profile; key: "bannerUrlController"; label: "Banner Image URL"; placeholderText: "https://..."; leadingIcon: "image" }
                        SettingField { c: root.profile; key: "operatingHoursController"; label: "Operating Hours"; placeholderText: "e.g. Mon - Sat: 9:00 AM - 6:00 PM"; leadingIcon: "schedule" }
                        SettingField { c: root.profile; key: "addressController"; label: "Business Address"; placeholderText: "e.g. 123 Main Street, Lagos, Nigeria"; leadingIcon: "place" }
                        SettingField { c: root.profile; key: "phoneController"; label: "Support Phone Number"; placeholderText: "e.g. +234 800 000 0000"; leadingIcon: "phone"; inputMethodHints: Qt.ImhDialableCharactersOnly }
                        SettingField { c: root.profile; key: "emailController"; label: "Support Email Address"; placeholderText: "e.g. support@yourstore.com"; leadingIcon: "email"; inputMethodHints: Qt.ImhEmailCharactersOnly }
                        Label { Layout.topMargin: 8; text: "Social Links"; font.pixelSize: 15; font.weight: Font.Bold; color: AppColor.label; Accessible.role: Accessible.Heading }
                        SettingField { c: root.profile; key: "facebookController"; label: "Facebook Profile URL"; placeholderText: "e.g. https://facebook.com/yourstore"; leadingIcon: "public" }
                        SettingField { c: root.profile; key: "instagramController"; label: "Instagram Profile URL"; placeholderText: "e.g. https://instagram.com/yourstore"; leadingIcon: "public" }
                        SettingField { c: root.profile; key: "twitterController"; label: "Twitter Profile URL"; placeholderText: "e.g. https://twitter.com/yourstore"; leadingIcon: "public" }
                        SettingField { c: root.profile; key: "linkedinController"; label: "LinkedIn Profile URL"; placeholderText: "e.g. https://linkedin.com/company/yourstore"; leadingIcon: "public" }
                    }
                }

                // ---- Configuration ----
                SettingsPage {
                    SectionCard {
                        Layout.fillWidth: true
                        title: "Business Configuration"
                        Label { Layout.fillWidth: true; text: "Configure operational rules and tax rates."; font.pixelSize: 12; color: AppColor.textSecondary; wrapMode: Text.Wrap }
                        Label { text: "Default Currency"; font.pixelSize: 13; font.weight: Font.DemiBold; color: AppColor.label }
                        RowLayout {
                            Layout.fillWidth: true
                            visible: root.profile.currencyItems.length === 0
                            spacing: 8
                            AppIcon { name: "monetization_on"; color: AppColor.textSecondary; Accessible.ignored: true }
                            Label { Layout.fillWidth: true; text: "Loading supported currencies..."; color: AppColor.textSecondary; wrapMode: Text.Wrap }
                        }
                        ComboBox {
                            id: currencyBox
                            Layout.fillWidth: true
                            visible: root.profile.currencyItems.length > 0
                            model: root.profile.currencyItems
                            textRole: "label"
                            valueRole: "value"
                            currentIndex: root.profile.currencyIndex
                            displayText: root.profile.currencyIndex >= 0 ? root.profile.currencyItems[root.profile.currencyIndex].label : ""
                            Accessible.name: "Default Currency: " + currencyBox.displayText
                            onActivated: index => root.profile.defaultCurrency = root.profile.currencyItems[index].value
                        }
                        Label { text: "Payment Gateway Fee Bearer"; font.pixelSize: 13; font.weight: Font.DemiBold; color: AppColor.label }
                        ComboBox {
                            id: feeBox
                            Layout.fillWidth: true
                            model: [{ "value": "BUSINESS", "label": "Store / Business" }, { "value": "CUSTOMER", "label": "Customer / Buyer" }]
                            textRole: "label"
                            valueRole: "value"
                            currentIndex: root.profile.feeBearer === "CUSTOMER" ? 1 : 0
                            Accessible.name: "Payment Gateway Fee Bearer: " + feeBox.displayText
                            onActivated: index => root.profile.feeBearer = index === 1 ? "CUSTOMER" : "BUSINESS"
                        }
                        SettingField { c: root.profile; key: "vatController"; label: "VAT Percentage (%)"; placeholderText: "e.g. 0.0 or 7.5"; leadingIcon: "receipt_long"; inputMethodHints: Qt.ImhFormattedNumbersOnly }
                    }
                    SectionCard {
                        Layout.fillWidth: true
                        title: "Voucher Rewards"
                        Label { Layout.fillWidth: true; text: "Configure automated cashback vouchers for loyal customers."; font.pixelSize: 12; color: AppColor.textSecondary; wrapMode: Text.Wrap }
                        SwitchRow {
                            iconName: "redeem"
                            title: "Enable Vouchers"
                            subtitle: "Allow customers to earn and redeem vouchers"
                            checked: root.profile.enableVouchers
                            onToggled: on => root.profile.enableVouchers = on
                        }
                        SettingField { visible: root.profile.enableVouchers; c: root.profile; key: "voucherSpendController"; label: "Spend Amount (Profit)"; placeholderText: "e.g. 1000"; leadingIcon: MoneyFormat.icon(root.profile.defaultCurrency); inputMethodHints: Qt.ImhFormattedNumbersOnly }
                        SettingField { visible: root.profile.enableVouchers; c: root.profile; key: "voucherRewardController"; label: "Reward Amount"; placeholderText: "e.g. 10"; leadingIcon: "redeem"; inputMethodHints: Qt.ImhFormattedNumbersOnly }
                        SettingField { visible: root.profile.enableVouchers; c: root.profile; key: "voucherMaxUsageController"; label: "Max Usage (%) per Order"; placeholderText: "e.g. 100.0"; leadingIcon: "bar_chart"; inputMethodHints: Qt.ImhFormattedNumbersOnly }
                    }
                }

                // ---- Print settings ----
                SettingsPage {
                    SectionCard {
                        Layout.fillWidth: true
                        title: "QR Code & Barcode Label Printer"
                        Label { Layout.fillWidth: true; text: "Configure output properties for catalog label printing."; font.pixelSize: 12; color: AppColor.textSecondary; wrapMode: Text.Wrap }
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 12
                            SettingField { c: root.profile; key: "labelWidthController"; label: "Width (mm)"; placeholderText: "50.0"; inputMethodHints: Qt.ImhFormattedNumbersOnly }
                            SettingField { c: root.profile; key: "labelHeightController"; label: "Height (mm)"; placeholderText: "30.0"; inputMethodHints: Qt.ImhFormattedNumbersOnly }
                        }
                        Label { text: "Label Print Style"; font.pixelSize: 13; font.weight: Font.DemiBold; color: AppColor.label }
                        ComboBox {
                            id: styleBox
                            Layout.fillWidth: true
                            model: ["QR Code", "Barcode"]
                            currentIndex: root.profile.labelPrintType === "barcode" ? 1 : 0
                            Accessible.name: "Label Print Style: " + styleBox.displayText
                            onActivated: index => root.profile.labelPrintType = index === 1 ? "barcode" : "qrcode"
                        }
                        SwitchRow {
                            iconName: "monetization_on"
                            title: "Show Selling Price"
                            subtitle: "Include price digits on the printed label sheet."
                            checked: root.profile.labelShowPrice
                            onToggled: on => root.profile.labelShowPrice = on
                        }
                        Rectangle { Layout.fillWidth: true; height: 1; color: AppColor.divider }
                        SwitchRow {
                            iconName: "description"
                            title: "Show Listing Name"
                            subtitle: "Print listing title on the label description text."
                            checked: root.profile.labelShowName
                            onToggled: on => root.profile.labelShowName = on
                        }
                    }
                    ReceiptPrinterCard { Layout.fillWidth: true; choice: settings.receiptPrinter }
                }

                // ---- Staff ----
                BusinessStaffTab { staff: settings.staff }

                // ---- Locations ----
                BusinessLocationsTab { branches: settings.branches }

                // ---- Verification ----
                BusinessVerificationTab { identity: settings.identity }
            }
        }

        // The save bar of the three settings tabs.
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 74
            visible: tabs.currentIndex < 3 && !root.profile.isLoading
            color: AppColor.surface
            Rectangle { width: parent.width; height: 1; color: AppColor.divider }
            AppButton {
                objectName: "saveChangesButton"
                anchors.fill: parent
                anchors.margins: 12
                text: "Save Changes"
                busy: root.profile.isSaving || root.profile.runningActions.saveSettings === true
                enabled: root.profile.canSave
                onClicked: root.profile.save()
            }
        }
    }

    SyncFailuresDialog { manualSync: settings.manualSync }
}
