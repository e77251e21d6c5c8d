pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tradvale

// The wholesale hub: the secret link, the price list's scope and the PDF,
// and the portal's settings.
AppPage {
    id: page
    required property WholesalePortalController controller

    title: "Wholesale Hub"
    onBackRequested: Navigator.pop()

    AppBusyIndicator {
        anchors.centerIn: parent
        visible: page.controller.loading
        running: visible
    }

    ScrollView {
        id: scroller
        anchors.fill: parent
        visible: !page.controller.loading
        contentWidth: availableWidth
        clip: true

        ColumnLayout {
            x: Math.max(16, (scroller.availableWidth - width) / 2)
            width: Math.min(scroller.availableWidth - 32, 720)
            spacing: 14

            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 16
                spacing: 10
                AppIcon { name: "lock"; color: AppColor.accent }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label {
                        Layout.fillWidth: true
                        text: "Secret Wholesale Link & PDF Price List"
                        color: AppColor.textSecondary
                        wrapMode: Text.Wrap
                    }
                }
            }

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
                        text: page.controller.link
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
                        enabled: page.controller.link.length > 0
                        onClicked: page.controller.copyLink()
                    }
                }
                Flow {
                    Layout.fillWidth: true
                    spacing: 8
                    AppButton {
                        variant: "outlined"
                        iconName: "content_copy"
                        text: "Copy Wholesale Link"
                        enabled: page.controller.link.length > 0
                        onClicked: page.controller.copyLink()
                    }
                    AppButton {
                        variant: "destructiveOutlined"
                        iconName: "refresh"
                        text: "Revoke & Regenerate"
                        busy: page.controller.regenerating
                        onClicked: page.controller.askRegenerate()
                    }
                }
            }

            SectionCard {
                Layout.fillWidth: true
                title: "PDF PRICE LIST SCOPE"
                Label { text: "Category Scope"; color: AppColor.textSecondary }
                ComboBox {
                    Layout.fillWidth: true
                    model: page.controller.categoryChoices
                    textRole: "name"
                    valueRole: "id"
                    currentIndex: Math.max(0, indexOfValue(page.controller.categoryId))
                    onActivated: page.controller.categoryId = currentValue
                    Accessible.name: "Category Scope"
                }
                Label {
                    visible: page.controller.subcategoryChoices.length > 0
                    text: "Subcategory Scope"
                    color: AppColor.textSecondary
                }
                ComboBox {
                    Layout.fillWidth: true
                    visible: page.controller.subcategoryChoices.length > 0
                    model: page.controller.subcategoryChoices
                    textRole: "name"
                    valueRole: "id"
                    currentIndex: Math.max(0, indexOfValue(page.controller.subcategoryId))
                    onActivated: page.controller.subcategoryId = currentValue
                    Accessible.name: "Subcategory Scope"
                }
                AppButton {
                    Layout.fillWidth: true
                    iconName: "download"
                    text: "Save PDF"
                    busy: page.controller.generating
                    busyText: "Generating PDF..."
                    enabled: page.controller.link.length > 0
                    onClicked: page.controller.generatePdf()
                }
                AppButton {
                    objectName: "printButton"
                    Layout.fillWidth: true
                    variant: "outlined"
                    iconName: "print"
                    text: "Print"
                    enabled: page.controller.link.length > 0 && !page.controller.generating
                    onClicked: page.controller.askPrint()
                }
            }

            SectionCard {
                Layout.fillWidth: true
                Layout.bottomMargin: 16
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
                        checked: page.controller.portalEnabled
                        onToggled: page.controller.portalEnabled = checked
                        Accessible.name: "Enable Wholesale Portal"
                    }
                }
                AppTextField {
                    Layout.fillWidth: true
                    label: page.controller.minimumLabel
                    placeholderText: "e.g. 50000.00"
                    inputMethodHints: Qt.ImhFormattedNumbersOnly
                    text: page.controller.minimumText
                    onTextEdited: page.controller.minimumText = text
                }
                Label { text: "Wholesale Terms & Conditions"; color: AppColor.textSecondary }
                TextArea {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 80
                    wrapMode: TextEdit.Wrap
                    placeholderText: "e.g. 100% upfront payment. Valid for 7 days. Minimum 10 units."
                    text: page.controller.termsText
                    onTextChanged: if (text !== page.controller.termsText) page.controller.termsText = text
                    Accessible.name: "Wholesale Terms & Conditions"
                }
                AppButton {
                    Layout.fillWidth: true
                    variant: "outlined"
                    text: "Save Settings"
                    busy: page.controller.saving
                    onClicked: page.controller.saveSettings()
                }
            }
        }
    }

    AppDialog {
        shown: page.controller.confirmOpen
        title: "Regenerate Wholesale Link?"
        iconName: "warning"
        iconColor: AppColor.danger
        acceptText: "Regenerate Link"
        acceptVariant: "destructive"
        onCancelled: page.controller.cancelRegenerate()
        onAccepted: page.controller.confirmRegenerate()
        Label {
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            color: AppColor.label
            text: "Any previously shared wholesale links will immediately stop working. Only customers with the new link will have access."
        }
    }

    AppDialog {
        shown: page.controller.printPickerOpen
        title: "Print Price List"
        iconName: "print"
        iconColor: AppColor.accent
        acceptText: "Print"
        onCancelled: page.controller.cancelPrint()
        onAccepted: page.controller.confirmPrint()
        Label {
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            color: AppColor.textSecondary
            text: "Choose the printer for the wholesale price list."
        }
        Repeater {
            model: page.controller.printerChoices
            RadioButton {
                required property var modelData
                required property int index
                Layout.fillWidth: true
                text: modelData.is_default ? modelData.name + " (default)" : modelData.name
                checked: page.controller.printerIndex === index
                onClicked: page.controller.printerIndex = index
            }
        }
    }
}
