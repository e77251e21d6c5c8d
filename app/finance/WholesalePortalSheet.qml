pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tradvale

// The wholesale hub: the secret link, the price list's scope and the PDF,
// and the portal's settings. It rises as a sheet over the screen that opened
// it, which stays as it was beneath; Close, Escape and a press outside leave
// it like Back.
AppSheet {
    id: sheet
    objectName: "wholesaleSheet"
    required property WholesalePortalController controller

    shown: true
    title: "Wholesale Hub"
    subtitle: "Secret Wholesale Link & PDF Price List"
    iconName: "lock"
    iconColor: AppColor.accent
    cancelText: "Close"
    maximumWidth: 640
    onCancelled: Navigator.pop()

    Item {
        Layout.fillWidth: true
        Layout.preferredHeight: 250
        visible: sheet.controller.loading
        AppBusyIndicator {
            anchors.centerIn: parent
            running: parent.visible
        }
    }

    ColumnLayout {
        Layout.fillWidth: true
        visible: !sheet.controller.loading
        spacing: 14

        SectionCard {
            Layout.fillWidth: true
            title: "UNIQUE WHOLESALE LINK"
            trailing: Label {
                text: "Protected"
                color: AppColor.success
                font.weight: Font.Bold
            }
            RowLayout {
                Layout.fillWidth: true
                Label {
                    objectName: "wholesaleLink"
                    Layout.fillWidth: true
                    text: sheet.controller.link
                    font.family: "monospace"
                    color: AppColor.label
                    elide: Text.ElideRight
                    Accessible.role: Accessible.StaticText
                    Accessible.name: "Wholesale link " + text
                }
                AppButton {
                    Layout.fillWidth: false
                    variant: "text"
                    text: "Copy"
                    enabled: sheet.controller.link.length > 0
                    onClicked: sheet.controller.copyLink()
                }
            }
            Flow {
                Layout.fillWidth: true
                spacing: 8
                AppButton {
                    variant: "outlined"
                    iconName: "content_copy"
                    text: "Copy Wholesale Link"
                    enabled: sheet.controller.link.length > 0
                    onClicked: sheet.controller.copyLink()
                }
                AppButton {
                    variant: "destructiveOutlined"
                    iconName: "refresh"
                    text: "Revoke & Regenerate"
                    busy: sheet.controller.regenerating
                    onClicked: sheet.controller.askRegenerate()
                }
            }
        }

        SectionCard {
            Layout.fillWidth: true
            title: "PDF PRICE LIST SCOPE"
            Label { text: "Category Scope"; color: AppColor.textSecondary }
            ComboBox {
                Layout.fillWidth: true
                model: sheet.controller.categoryChoices
                textRole: "name"
                valueRole: "id"
                currentIndex: Math.max(0, indexOfValue(sheet.controller.categoryId))
                onActivated: sheet.controller.categoryId = currentValue
                Accessible.name: "Category Scope"
            }
            Label {
                visible: sheet.controller.subcategoryChoices.length > 0
                text: "Subcategory Scope"
                color: AppColor.textSecondary
            }
            ComboBox {
                Layout.fillWidth: true
                visible: sheet.controller.subcategoryChoices.length > 0
                model: sheet.controller.subcategoryChoices
                textRole: "name"
                valueRole: "id"
                currentIndex: Math.max(0, indexOfValue(sheet.controller.subcategoryId))
                onActivated: sheet.controller.subcategoryId = currentValue
                Accessible.name: "Subcategory Scope"
            }
            AppButton {
                Layout.fillWidth: true
                iconName: "download"
                text: "Save PDF"
                busy: sheet.controller.generating
                busyText: "Generating PDF..."
                enabled: sheet.controller.link.length > 0
                onClicked: sheet.controller.generatePdf()
            }
            AppButton {
                objectName: "printButton"
                Layout.fillWidth: true
                variant: "outlined"
                iconName: "print"
                text: "Print"
                enabled: sheet.controller.link.length > 0 && !sheet.controller.generating
                onClicked: sheet.controller.askPrint()
            }
        }

        SectionCard {
            Layout.fillWidth: true
            title: "PORTAL CONFIGURATION"
            RowLayout {
                Layout.fillWidth: true
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label {
                        Layout.fillWidth: true
                        text: "Enable Wholesale Portal"
                        color: AppColor.label
                    }
                    Label {
                        Layout.fillWidth: true
                        text: "Disable to temporarily block wholesale access"
                        color: AppColor.textSecondary
                        font.pixelSize: 12
                        wrapMode: Text.Wrap
                    }
                }
                AppSwitch {
                    checked: sheet.controller.portalEnabled
                    onToggled: sheet.controller.portalEnabled = checked
                    Accessible.name: "Enable Wholesale Portal"
                }
            }
            AppTextField {
                Layout.fillWidth: true
                label: sheet.controller.minimumLabel
                placeholderText: "e.g. 50000.00"
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                text: sheet.controller.minimumText
                onTextEdited: sheet.controller.minimumText = text
            }
            Label { text: "Wholesale Terms & Conditions"; color: AppColor.textSecondary }
            TextArea {
                Layout.fillWidth: true
                Layout.preferredHeight: 80
                wrapMode: TextEdit.Wrap
                placeholderText: "e.g. 100% upfront payment. Valid for 7 days. Minimum 10 units."
                text: sheet.controller.termsText
                onTextChanged: if (text !== sheet.controller.termsText) sheet.controller.termsText = text
                Accessible.name: "Wholesale Terms & Conditions"
            }
            AppButton {
                Layout.fillWidth: true
                variant: "outlined"
                text: "Save Settings"
                busy: sheet.controller.saving
                onClicked: sheet.controller.saveSettings()
            }
        }
    }

    AppDialog {
        shown: sheet.controller.confirmOpen
        title: "Regenerate Wholesale Link?"
        iconName: "warning"
        iconColor: AppColor.danger
        acceptText: "Regenerate Link"
        acceptVariant: "destructive"
        onCancelled: sheet.controller.cancelRegenerate()
        onAccepted: sheet.controller.confirmRegenerate()
        Label {
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            color: AppColor.label
            text: "Any previously shared wholesale links will immediately stop working. Only customers with the new link will have access."
        }
    }

    AppDialog {
        shown: sheet.controller.printPickerOpen
        title: "Print Price List"
        iconName: "print"
        iconColor: AppColor.accent
        acceptText: "Print"
        onCancelled: sheet.controller.cancelPrint()
        onAccepted: sheet.controller.confirmPrint()
        Label {
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            color: AppColor.textSecondary
            text: "Choose the printer for the wholesale price list."
        }
        Repeater {
            model: sheet.controller.printerChoices
            RadioButton {
                required property var modelData
                required property int index
                Layout.fillWidth: true
                text: modelData.is_default ? modelData.name + " (default)" : modelData.name
                checked: sheet.controller.printerIndex === index
                onClicked: sheet.controller.printerIndex = index
            }
        }
    }
}
