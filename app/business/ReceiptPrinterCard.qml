import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tradvale

// The counter's default receipt printer, chosen among the system's printers.
SectionCard {
    id: card
    required property ReceiptPrinterChoice choice
    title: "POS Receipt Printer"
    Label { Layout.fillWidth: true; text: "Select the default thermal printer for POS checkouts."; font.pixelSize: 12; color: AppColor.textSecondary; wrapMode: Text.Wrap }
    Label { visible: card.choice.printers.length > 0; text: "Default POS Printer"; font.pixelSize: 13; font.weight: Font.DemiBold; color: AppColor.label }
    ComboBox {
        id: printerBox
        Layout.fillWidth: true
        visible: card.choice.printers.length > 0
        model: card.choice.printers
        textRole: "name"
        currentIndex: card.choice.selectedPrinterIndex
        displayText: card.choice.selectedPrinterIndex < 0 ? "Select a printer"
                                                       : card.choice.printers[card.choice.selectedPrinterIndex].name
        Accessible.name: "Default POS Printer: " + printerBox.displayText
        onActivated: index => card.choice.choosePrinter(index)
    }
    Label {
        Layout.fillWidth: true
        visible: card.choice.printers.length === 0
        text: "No system printers found. Receipts can then be saved as PDF files."
        color: AppColor.textSecondary
        wrapMode: Text.Wrap
    }
    AppButton {
        Layout.alignment: Qt.AlignRight
        variant: "text"
        iconName: "close"
        text: "Clear Default Printer"
        onClicked: card.choice.clearPrinter()
    }
}
