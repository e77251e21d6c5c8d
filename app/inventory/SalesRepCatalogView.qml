pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tradvale

// The sales representative's catalogue: the listings that pay a commission,
// with referral links, ready captions, a detail sheet and the link's QR code.
Flickable {
    id: root
    property InventoryController inventory
    property var detail: ({})
    property bool detailOpen: false
    property string qrLink
    property string qrName
    property bool qrOpen: false

    clip: true
    contentHeight: column.implicitHeight + 32
    ScrollBar.vertical: ScrollBar {}
    // The referral code is fixed each time the catalogue is shown.
    Component.onCompleted: if (root.visible && root.inventory) root.inventory.salesRep.fixReferralCode()
    onVisibleChanged: if (root.visible && root.inventory) root.inventory.salesRep.fixReferralCode()

    ColumnLayout {
        id: column
        x: 16
        y: 16
        width: root.width - 32
        spacing: 12

        Label {
            Layout.fillWidth: true
            text: "Affiliate Products Marketplace"
            font.pixelSize: 20
            font.weight: Font.Bold
            color: AppColor.label
            wrapMode: Text.Wrap
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }

        SectionCard {
            Layout.fillWidth: true
            title: "Your Referral Code"
            Label {
                Layout.fillWidth: true
                text: root.inventory.salesRep.referralCode
                font.pixelSize: 18
                font.weight: Font.Bold
                color: AppColor.link
            }
            Label {
                Layout.fillWidth: true
                text: "Promote products to earn instant commission on every customer purchase!"
                wrapMode: Text.Wrap
                color: AppColor.textSecondary
            }
            Flow {
                Layout.fillWidth: true
                spacing: 8
                AppButton {
                    text: "Copy Code"
                    iconName: "content_copy"
                    onClicked: root.inventory.salesRep.copyReferralCode()
                }
                AppButton {
                    variant: "outlined"
                    text: "Copy Store Link"
                    iconName: "store"
                    onClicked: root.inventory.salesRep.copyStoreLink()
                }
            }
        }

        AppTextField {
            Layout.fillWidth: true
            label: "Search affiliate products"
            leadingIcon: "search"
            placeholderText: "Search affiliate products by name, brand, or model..."
            text: root.inventory.cards.searchQuery
            onTextEdited: root.inventory.cards.searchQuery = text
        }

        StateView {
            Layout.fillWidth: true
            Layout.preferredHeight: 220
            visible: cards.count === 0
            state: "empty"
            iconName: "shopping_bag"
            title: "No affiliate products available for promotion yet."
        }

        Repeater {
            id: cards
            model: root.inventory.salesRep.affiliateListings
            delegate: Rectangle {
                id: card
                required property var model
                Layout.fillWidth: true
                implicitHeight: cardColumn.implicitHeight + 24
                radius: 12
                color: AppColor.surface
                border.color: AppColor.border
                ColumnLayout {
                    id: cardColumn
                    anchors.fill: parent
                    anchors.margins: 12
                    spacing: 8
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 12
                        Rectangle {
                            implicitWidth: 70
                            implicitHeight: 70
                            radius: 8
                            color: Qt.rgba(AppColor.primary.r, AppColor.primary.g, AppColor.primary.b, 0.14)
                            clip: true
                            AppIcon {
                                anchors.centerIn: parent
                                visible: thumb.status !== Image.Ready
                                name: thumb.status === Image.Error ? "broken_image" : "shopping_bag"
                                color: AppColor.link
                            }
                            FittedImage {
                                id: thumb
                                anchors.fill: parent
                                imageSource: card.model.thumbnail
                                fillMode: Image.PreserveAspectCrop
                                Accessible.ignored: true
                            }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 4
                            Label {
                                Layout.fillWidth: true
                                text: card.model.name
                                font.weight: Font.Bold
                                color: AppColor.label
                                maximumLineCount: 2
                                wrapMode: Text.Wrap
                                elide: Text.ElideRight
                            }
                            Label {
                                text: "Price: " + card.model.price_text
                                color: AppColor.textSecondary
                            }
                            Label {
                                text: "Earn " + card.model.commission_text + " / sale"
                                font.weight: Font.Bold
                                color: AppColor.success
                            }
                        }
                    }
                    Rectangle {
                        Layout.fillWidth: true
                        implicitHeight: 1
                        color: AppColor.divider
                    }
                    Flow {
                        Layout.fillWidth: true
                        spacing: 6
                        AppButton {
                            variant: "text"
                            text: "Copy Link"
                            iconName: "content_copy"
                            Accessible.name: "Copy Link " + card.model.name
                            onClicked: root.inventory.salesRep.copyProductLink(card.model.record.id)
                        }
                        AppButton {
                            variant: "text"
                            text: "Copy Ad Caption"
                            iconName: "campaign"
                            Accessible.name: "Copy Ad Caption " + card.model.name
                            onClicked: root.inventory.salesRep.copyShortCaption(card.model.record.id)
                        }
                        AppButton {
                            text: "Promote"
                            iconName: "open_in_new"
                            Accessible.name: "Promote " + card.model.name
                            onClicked: {
                                root.detail = root.inventory.salesRep.affiliateDetail(card.model.record.id)
                                root.detailOpen = true
                            }
                        }
                    }
                }
            }
        }
    }

    AppSheet {
        shown: root.detailOpen
        title: root.detail.name || ""
        subtitle: root.detail.brand_line || ""
        onCancelled: root.detailOpen = false
        onAccepted: root.detailOpen = false

        // The promotion details are taller than a small window: they scroll
        // inside the sheet, which stays within the window's height.
        Flickable {
            id: detailScroll
            Layout.fillWidth: true
            Layout.fillHeight: true
            implicitHeight: detailColumn.implicitHeight
            contentWidth: width
            contentHeight: detailColumn.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            ScrollBar.vertical: ScrollBar { id: detailBar; policy: detailScroll.contentHeight > detailScroll.height + 1 ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff }

            ColumnLayout {
                id: detailColumn
                width: detailScroll.width - (detailBar.policy === ScrollBar.AlwaysOn ? detailBar.width : 0)
                spacing: 12
                ListView {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 180
                    visible: (root.detail.media || []).length > 0
                    orientation: ListView.Horizontal
                    spacing: 8
                    clip: true
                    model: root.detail.media || []
                    delegate: Rectangle {
                        id: tile
                        required property string modelData
                        width: 180
                        height: 180
                        radius: 8
                        color: AppColor.inputBackground
                        clip: true
                        FittedImage {
                            anchors.fill: parent
                            imageSource: tile.modelData
                            fillMode: Image.PreserveAspectCrop
                            Accessible.ignored: true
                        }
                    }
                }
                AppButton {
                    Layout.fillWidth: true
                    variant: "outlined"
                    iconName: "download"
                    text: "Download Listing Images & Media for Ads"
                    onClicked: root.inventory.salesRep.openFirstMedia(root.detail.id || "")
                }
                RowLayout {
                    Layout.fillWidth: true
                    ColumnLayout {
                        Layout.fillWidth: true
                        Label { text: "Selling Price"; color: AppColor.textSecondary }
                        Label { text: root.detail.price_text || ""; font.weight: Font.Bold; color: AppColor.label }
                    }
                    ColumnLayout {
                        Label { text: "Commission / Sale"; color: AppColor.textSecondary }
                        Label { text: root.detail.commission_text || ""; font.weight: Font.Bold; color: AppColor.success }
                    }
                }
                Label { text: "Your Sales Earnings Potential"; font.weight: Font.Bold; color: AppColor.label }
                Flow {
                    Layout.fillWidth: true
                    spacing: 8
                    Repeater {
                        model: root.detail.earnings || []
                        delegate: Rectangle {
                            id: earning
                            required property var modelData
                            implicitWidth: earningColumn.implicitWidth + 20
                            implicitHeight: earningColumn.implicitHeight + 12
                            radius: 8
                            color: Qt.rgba(AppColor.success.r, AppColor.success.g, AppColor.success.b, 0.12)
                            Column {
                                id: earningColumn
                                anchors.centerIn: parent
                                Label { text: earning.modelData.label; font.pixelSize: 12; color: AppColor.textSecondary }
                                Label { text: earning.modelData.amount; font.weight: Font.Bold; color: AppColor.success }
                            }
                        }
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    Label { Layout.fillWidth: true; text: "High-Converting Ad Caption"; font.weight: Font.Bold; color: AppColor.label }
                    AppIconButton {
                        iconName: "content_copy"
                        accessibleName: "Copy ad caption"
                        onClicked: root.inventory.salesRep.copyLongCaption(root.detail.id || "")
                    }
                }
                Rectangle {
                    Layout.fillWidth: true
                    implicitHeight: captionText.implicitHeight + 20
                    radius: 8
                    color: AppColor.inputBackground
                    Label {
                        id: captionText
                        anchors.fill: parent
                        anchors.margins: 10
                        text: root.detail.long_caption || ""
                        wrapMode: Text.Wrap
                        color: AppColor.label
                    }
                }
                Label { text: "Your Referral Link"; font.weight: Font.Bold; color: AppColor.label }
                AppTextField {
                    Layout.fillWidth: true
                    label: "Referral link"
                    readOnly: true
                    text: root.detail.link || ""
                    AppIconButton {
                        iconName: "content_copy"
                        accessibleName: "Copy referral link"
                        onClicked: root.inventory.salesRep.copyLink(root.detail.link || "")
                    }
                }
                Flow {
                    Layout.fillWidth: true
                    spacing: 8
                    AppButton {
                        text: "Share on WhatsApp"
                        iconName: "chat"
                        onClicked: root.inventory.salesRep.shareOnWhatsApp(root.detail.id || "")
                    }
                    AppButton {
                        variant: "outlined"
                        text: "QR Code"
                        iconName: "grid_view"
                        onClicked: {
                            root.qrLink = root.detail.link || ""
                            root.qrName = root.detail.name || ""
                            root.qrOpen = true
                        }
                    }
                }
            }
        }
    }

    AppDialog {
        shown: root.qrOpen
        title: "QR Code: " + root.qrName
        closeOnOutside: true
        acceptText: "Copy Link"
        cancelText: "Close"
        onCancelled: root.qrOpen = false
        onAccepted: {
            root.inventory.salesRep.copyLink(root.qrLink)
            root.qrOpen = false
        }
        Label {
            Layout.fillWidth: true
            text: "Scan this QR code or add it to print flyers & posters:"
            wrapMode: Text.Wrap
            color: AppColor.label
        }
        Item {
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: 200
            implicitHeight: 200
            Image {
                id: qrImage
                objectName: "qrImage"
                anchors.fill: parent
                source: root.qrOpen ? root.inventory.salesRep.qrImageUrl(root.qrLink) : ""
                fillMode: Image.PreserveAspectFit
                Accessible.role: Accessible.Graphic
                Accessible.name: "QR code of the referral link"
            }
            AppBusyIndicator {
                anchors.fill: parent
                visible: qrImage.status === Image.Loading
                running: visible
            }
            AppIcon {
                anchors.centerIn: parent
                visible: qrImage.status === Image.Error
                name: "grid_view"
                size: 96
                color: AppColor.textSecondary
            }
        }
        TextEdit {
            Layout.fillWidth: true
            text: root.qrLink
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.WrapAnywhere
            horizontalAlignment: TextEdit.AlignHCenter
            color: AppColor.label
        }
    }
}
