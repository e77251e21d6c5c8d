pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tradvale

// The business home's "campaigns" tab: the ad credit balance with its funding
// sheets, the campaigns with their figures, and the launch sheet.
Item {
    id: root
    readonly property AdCampaignsController ads: FinanceTabs.campaigns()
    property bool launchOpen: false
    property bool fundOpen: false
    property bool otpOpen: false
    property string fundMethod: "wallet"
    property string selectedListing: ""

    function openLaunch() {
        budgetField.text = "10.00"
        bidField.text = "0.10"
        featuredSwitch.checked = false
        root.selectedListing = root.ads.publishedListings.length > 0 ? root.ads.publishedListings[0].id : ""
        root.launchOpen = true
    }
    function openFunding() {
        amountField.text = ""
        root.fundMethod = "wallet"
        root.fundOpen = true
    }

    Connections {
        target: root.ads
        function onLaunchSucceeded() { root.launchOpen = false }
        function onFundingContinued(next: string) {
            if (!root.fundOpen)
                return
            root.fundOpen = false
            if (next === "otp") {
                otpField.text = ""
                root.otpOpen = true
            }
        }
        function onOtpAccepted() { root.otpOpen = false }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            Label {
                Layout.fillWidth: true
                text: "Ad Campaigns"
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
                onClicked: root.ads.fetchData()
            }
            AppButton {
                Layout.fillWidth: false
                iconName: "add"
                text: "New Campaign"
                onClicked: root.openLaunch()
            }
        }

        AppBusyIndicator {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 40
            visible: root.ads.loading
            running: visible
        }

        ScrollView {
            id: scroller
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: !root.ads.loading
            contentWidth: availableWidth
            clip: true

            ColumnLayout {
                width: scroller.availableWidth
                spacing: 10

                Rectangle {
                    Layout.fillWidth: true
                    implicitHeight: balanceRow.implicitHeight + 32
                    radius: 12
                    color: AppColor.surface
                    border.color: AppColor.border
                    RowLayout {
                        id: balanceRow
                        anchors.fill: parent
                        anchors.margins: 16
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 4
                            Label {
                                text: "Ad Credit Balance:"
                                color: AppColor.textSecondary
                            }
                            Label {
                                objectName: "adCreditBalance"
                                Layout.fillWidth: true
                                text: root.ads.balanceText
                                font.pixelSize: 24
                                font.weight: Font.Bold
                                color: AppColor.label
                                elide: Text.ElideRight
                                Accessible.role: Accessible.StaticText
                                Accessible.name: "Ad Credit Balance: " + text
                            }
                        }
                        AppButton {
                            Layout.fillWidth: false
                            text: "Fund"
                            iconName: "add"
                            onClicked: root.openFunding()
                        }
                    }
                }

                Label {
                    Layout.fillWidth: true
                    Layout.topMargin: 24
                    visible: root.ads.campaigns.length === 0
                    horizontalAlignment: Text.AlignHCenter
                    text: "No active campaigns."
                    color: AppColor.textSecondary
                }

                Repeater {
                    model: root.ads.campaigns
                    delegate: Rectangle {
                        id: card
                        required property var modelData
                        Layout.fillWidth: true
                        implicitHeight: cardColumn.implicitHeight + 24
                        radius: 12
                        color: AppColor.surface
                        border.color: AppColor.border
                        Accessible.role: Accessible.ListItem
                        Accessible.name: card.modelData.listingName + ", " + card.modelData.status
                        ColumnLayout {
                            id: cardColumn
                            anchors.fill: parent
                            anchors.margins: 12
                            spacing: 6
                            RowLayout {
                                Layout.fillWidth: true
                                Label {
                                    Layout.fillWidth: true
                                    text: card.modelData.listingName
                                    font.weight: Font.Bold
                                    color: AppColor.label
                                    elide: Text.ElideRight
                                }
                                Rectangle {
                                    readonly property color tone: card.modelData.statusColor
                                    implicitWidth: badge.implicitWidth + 16
                                    implicitHeight: badge.implicitHeight + 6
                                    radius: height / 2
                                    color: Qt.rgba(tone.r, tone.g, tone.b, 0.1)
                                    Label {
                                        id: badge
                                        anchors.centerIn: parent
                                        text: card.modelData.status
                                        font.pixelSize: 11
                                        font.weight: Font.Bold
                                        color: parent.tone
                                    }
                                }
                            }
                            Label {
                                text: "Launched: " + card.modelData.launched
                                color: AppColor.textSecondary
                                font.pixelSize: 12
                            }
                            GridLayout {
                                Layout.fillWidth: true
                                columns: 4
                                columnSpacing: 8
                                Repeater {
                                    model: [["Impressions", card.modelData.impressions],
                                            ["Clicks", card.modelData.clicks],
                                            ["Spend", card.modelData.spend],
                                            ["Budget", card.modelData.budget]]
                                    delegate: ColumnLayout {
                                        id: stat
                                        required property var modelData
                                        Layout.fillWidth: true
                                        Layout.preferredWidth: 1
                                        spacing: 2
                                        Label {
                                            Layout.fillWidth: true
                                            text: stat.modelData[0]
                                            font.pixelSize: 11
                                            color: AppColor.textSecondary
                                            elide: Text.ElideRight
                                        }
                                        Label {
                                            Layout.fillWidth: true
                                            text: stat.modelData[1]
                                            font.weight: Font.Bold
                                            color: AppColor.label
                                            elide: Text.ElideRight
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    AppSheet {
        id: launchSheet
        objectName: "launchSheet"
        shown: root.launchOpen
        title: "Launch New Campaign"
        acceptsEnter: true
        onCancelled: root.launchOpen = false
        onAccepted: launchButton.clicked()

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 12
            Label {
                Layout.fillWidth: true
                visible: root.ads.publishedListings.length > 0
                text: "Select Listing"
                color: AppColor.textSecondary
            }
            ComboBox {
                id: listingBox
                Layout.fillWidth: true
                visible: root.ads.publishedListings.length > 0
                model: root.ads.publishedListings
                textRole: "name"
                valueRole: "id"
                currentIndex: Math.max(0, indexOfValue(root.selectedListing))
                displayText: currentText === "" ? "Unknown Listing" : currentText
                onActivated: root.selectedListing = currentValue
                Accessible.name: "Select Listing"
            }
            Label {
                Layout.fillWidth: true
                visible: root.ads.publishedListings.length === 0
                wrapMode: Text.Wrap
                text: "No published listings available. Publish a product first."
                color: AppColor.danger
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                AppTextField {
                    id: budgetField
                    Layout.fillWidth: true
                    label: "Daily Budget (" + root.ads.currency + ")"
                    inputMethodHints: Qt.ImhFormattedNumbersOnly
                }
                AppTextField {
                    id: bidField
                    Layout.fillWidth: true
                    label: "Max CPC Bid (" + root.ads.currency + ")"
                    inputMethodHints: Qt.ImhFormattedNumbersOnly
                }
            }
            RowLayout {
                Layout.fillWidth: true
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label {
                        Layout.fillWidth: true
                        text: "Feature on Home Page Carousel"
                        color: AppColor.label
                        wrapMode: Text.Wrap
                    }
                    Label {
                        Layout.fillWidth: true
                        text: "Showcase your ad prominently on the marketplace front page."
                        color: AppColor.textSecondary
                        font.pixelSize: 12
                        wrapMode: Text.Wrap
                    }
                }
                AppSwitch {
                    id: featuredSwitch
                    Accessible.name: "Feature on Home Page Carousel"
                }
            }
            AppButton {
                id: launchButton
                Layout.fillWidth: true
                text: "Launch Campaign"
                busy: root.ads.submitting
                enabled: !root.ads.submitting && root.ads.publishedListings.length > 0
                onClicked: root.ads.submitLaunch(root.selectedListing, budgetField.text, bidField.text,
                                                 featuredSwitch.checked)
            }
        }
    }

    AppSheet {
        id: fundSheet
        objectName: "fundSheet"
        shown: root.fundOpen
        title: "Fund Ad Credits"
        subtitle: "Select your preferred payment method and amount."
        acceptsEnter: true
        firstFocus: amountField
        onCancelled: root.fundOpen = false
        onAccepted: continueButton.clicked()

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 12
            RowLayout {
                Layout.fillWidth: true
                RadioButton {
                    text: "Wallet"
                    checked: root.fundMethod === "wallet"
                    onClicked: root.fundMethod = "wallet"
                }
                RadioButton {
                    text: "Gateway"
                    checked: root.fundMethod === "gateway"
                    onClicked: root.fundMethod = "gateway"
                }
            }
            AppTextField {
                id: amountField
                Layout.fillWidth: true
                label: "Amount (" + root.ads.currency + ")"
                placeholderText: "0.00"
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                accessibleName: "Amount (" + root.ads.currency + ")"
                // The currency's symbol stays in front of what is typed.
                field.leftPadding: 12 + amountSymbol.implicitWidth + 6
                Label {
                    id: amountSymbol
                    parent: amountField.field
                    x: 12
                    anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                    text: root.ads.currencySymbol
                    font: amountField.field.font
                    color: AppColor.textSecondary
                    Accessible.ignored: true
                }
            }
            AppButton {
                id: continueButton
                Layout.fillWidth: true
                text: "Continue"
                busy: root.ads.submitting
                onClicked: root.ads.submitFunding(root.fundMethod, amountField.text)
            }
        }
    }

    AppSheet {
        id: otpSheet
        objectName: "otpSheet"
        shown: root.otpOpen
        title: "Verify OTP"
        subtitle: "Enter the 6-digit OTP sent to your email to confirm the funding."
        acceptsEnter: true
        closeOnOutside: false
        firstFocus: otpField
        onCancelled: root.otpOpen = false
        onAccepted: verifyButton.clicked()

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 12
            AppTextField {
                id: otpField
                Layout.fillWidth: true
                label: "OTP"
                maximumLength: 6
                inputMethodHints: Qt.ImhDigitsOnly
            }
            AppButton {
                id: verifyButton
                Layout.fillWidth: true
                text: "Verify & Fund"
                busy: root.ads.submitting
                onClicked: root.ads.submitOtp(otpField.text)
            }
        }
    }
}
