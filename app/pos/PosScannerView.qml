import QtQuick
import QtQuick.Window
import QtQuick.Controls
import QtQuick.Layouts
import Tradvale

// The counter sale, the business home's "pos" tab: search and scans fill the
// cart; the cart pane holds the customer, the affiliate code, the figures, the
// voucher and "Submit Checkout"; the settings card the pricing mode, the
// branch and the price check. Two columns above 900 pixels of given width.
Item {
    id: root
    objectName: "posView"

    readonly property bool wide: root.width > 900

    // The counter of the business home: the sale in progress stays while
    // another tab is shown.
    readonly property PosScannerController pos: PosTabs.counter()

    // The wedge scanner listens on the window only while this tab is shown,
    // and only to keys bound for this screen (a dialog over it keeps its own).
    Component.onCompleted: root.pos.listenOn(root.shownIn, root)
    // The window the tab is in, once it is in one.
    readonly property QtObject shownIn: root.Window.window
    onShownInChanged: root.pos.listenOn(root.shownIn, root)
    Component.onDestruction: root.pos.listenOn(null, null)

    // ---- the layouts ----

    // Each pane exists once and moves between the two layouts, so a switch
    // of width keeps what the fields hold and where the focus is.
    PosLeftPane {
        id: leftPane
        pos: root.pos
        parent: root.wide ? wideLeftHolder : narrowLeftHolder
        width: parent ? parent.width : 0
        onEditPrice: (listingId, name) => editPrice.openFor(listingId, name)
    }
    PosCartPane {
        id: cartPane
        pos: root.pos
        parent: root.wide ? wideCartHolder : narrowCartHolder
        width: parent ? parent.width : 0
    }
    PosSettingsCard {
        id: settingsCard
        pos: root.pos
        parent: root.wide ? wideSettingsHolder : narrowSettingsHolder
        width: parent ? parent.width : 0
    }

    // Wide: the left pane, and beside it the cart pane over the settings.
    RowLayout {
        objectName: "posTwoColumns"
        anchors.fill: parent
        visible: root.wide
        spacing: 24

        Flickable {
            id: leftScroll
            Layout.fillHeight: true
            Layout.preferredWidth: (root.width - 24) * 3 / 5
            contentHeight: wideLeftHolder.height + 32
            clip: true
            ScrollBar.vertical: ScrollBar {}
            Item {
                id: wideLeftHolder
                x: 16
                y: 16
                width: leftScroll.width - 32
                height: root.wide ? leftPane.implicitHeight : 0
            }
        }
        Flickable {
            id: rightScroll
            Layout.fillHeight: true
            Layout.preferredWidth: (root.width - 24) * 2 / 5
            contentHeight: rightColumn.implicitHeight + 32
            clip: true
            ScrollBar.vertical: ScrollBar {}
            ColumnLayout {
                id: rightColumn
                x: 16
                y: 16
                width: rightScroll.width - 32
                spacing: 24
                Item {
                    id: wideCartHolder
                    Layout.fillWidth: true
                    implicitHeight: root.wide ? cartPane.implicitHeight : 0
                }
                Item {
                    id: wideSettingsHolder
                    Layout.fillWidth: true
                    implicitHeight: root.wide ? settingsCard.implicitHeight : 0
                }
            }
        }
    }

    // Narrow: one column, the settings first.
    Flickable {
        id: narrowScroll
        objectName: "posOneColumn"
        anchors.fill: parent
        visible: !root.wide
        contentHeight: narrowColumn.implicitHeight + 32
        clip: true
        ScrollBar.vertical: ScrollBar {}
        ColumnLayout {
            id: narrowColumn
            x: 16
            y: 16
            width: narrowScroll.width - 32
            spacing: 24
            Item {
                id: narrowSettingsHolder
                Layout.fillWidth: true
                implicitHeight: root.wide ? 0 : settingsCard.implicitHeight
            }
            Item {
                id: narrowLeftHolder
                Layout.fillWidth: true
                implicitHeight: root.wide ? 0 : leftPane.implicitHeight
            }
            Item {
                id: narrowCartHolder
                Layout.fillWidth: true
                implicitHeight: root.wide ? 0 : cartPane.implicitHeight
            }
        }
    }

    // ---- dialogs ----

    AppDialog {
        id: editPrice
        objectName: "editPriceDialog"
        property bool wanted: false
        property string listingId
        property string listingName
        function openFor(id, name) {
            editPrice.listingId = id
            editPrice.listingName = name
            priceField.text = root.pos.unitPriceText(id)
            editPrice.wanted = true
        }
        shown: editPrice.wanted
        closeOnOutside: true
        title: "Edit Price: " + editPrice.listingName
        acceptText: "Update"
        firstFocus: priceField.field
        onCancelled: editPrice.wanted = false
        onAccepted: {
            root.pos.applyEditedPrice(editPrice.listingId, priceField.text)
            editPrice.wanted = false
        }
        AppTextField {
            id: priceField
            objectName: "editPriceField"
            width: parent ? parent.width : 300
            label: "Selling Price (" + root.pos.currencySymbol + ")"
            inputMethodHints: Qt.ImhFormattedNumbersOnly
        }
    }

    AppDialog {
        objectName: "saveReceiptDialog"
        shown: root.pos.saveOfferOpen
        title: "No Printer Configured"
        iconName: "receipt_long"
        acceptText: "Save PDF"
        onAccepted: root.pos.answerSaveOffer(true)
        onCancelled: root.pos.answerSaveOffer(false)
        Label {
            width: parent ? parent.width : 300
            text: "No default POS printer has been selected in settings.\n\nWould you like to save this receipt as a PDF file instead?"
            wrapMode: Text.Wrap
            color: AppColor.label
        }
    }
}
