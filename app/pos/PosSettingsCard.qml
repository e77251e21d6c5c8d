import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tradvale

// The counter's settings: pricing mode, branch and the price check.
SectionCard {
    id: card
    required property PosScannerController pos

    title: "Settings"

    Label { text: "Pricing Mode"; font.bold: true; color: AppColor.label }
    ComboBox {
        Layout.fillWidth: true
        model: [{ value: "selling", text: "Selling" }, { value: "wholesale", text: "Wholesale" }]
        textRole: "text"
        valueRole: "value"
        objectName: "pricingModeBox"
        Accessible.name: "Pricing Mode"
        currentIndex: card.pos.pricingMode === "wholesale" ? 1 : 0
        onActivated: {
            card.pos.pricingMode = currentValue
            // A refused switch leaves the mode as it was: show that one.
            currentIndex = Qt.binding(() => card.pos.pricingMode === "wholesale" ? 1 : 0)
        }
    }

    Label { text: "Store Branch"; font.bold: true; color: AppColor.label }
    ComboBox {
        Layout.fillWidth: true
        visible: card.pos.branches.length > 0
        model: card.pos.branches
        textRole: "name"
        valueRole: "value"
        Accessible.name: "Store Branch"
        currentIndex: Math.max(0, indexOfValue(card.pos.selectedBranchId))
        onActivated: card.pos.selectedBranchId = currentValue
    }
    Label {
        visible: card.pos.branches.length === 0
        text: "Main Store"
        color: AppColor.textSecondary
    }

    Rectangle { Layout.fillWidth: true; height: 1; color: AppColor.divider }

    RowLayout {
        Layout.fillWidth: true
        Label { Layout.fillWidth: true; text: "Check Price Mode"; font.bold: true; color: AppColor.label }
        AppSwitch {
            Accessible.name: "Check Price Mode"
            checked: card.pos.isCheckPriceMode
            onToggled: card.pos.isCheckPriceMode = checked
        }
    }
}
