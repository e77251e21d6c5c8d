import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tradvale

// "Create a Business": the store's identity, currency and first branch.
AppPage {
    id: page
    required property CreateBusinessController controller

    title: "Create a Business"
    onBackRequested: Navigator.pop()

    Flickable {
        id: scroller
        anchors.fill: parent
        contentHeight: form.implicitHeight + 48
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: form
            width: Math.min(500, scroller.width - 32)
            x: (scroller.width - width) / 2
            y: 16
            spacing: 14

            Label {
                Layout.fillWidth: true
                text: "Set up your Tradvale Store"
                font.pixelSize: 22
                font.weight: Font.Black
                horizontalAlignment: Text.AlignHCenter
                color: AppColor.label
                wrapMode: Text.Wrap
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Label {
                Layout.fillWidth: true
                text: "Configure your store identity, operating currency, and primary location."
                font.pixelSize: 13
                horizontalAlignment: Text.AlignHCenter
                color: AppColor.textSecondary
                wrapMode: Text.Wrap
            }

            SectionCard {
                Layout.fillWidth: true

                Label { text: "1. Store Identity"; color: AppColor.link; font.pixelSize: 15; font.bold: true }
                AppTextField {
                    id: nameField
                    Layout.fillWidth: true
                    label: "Business / Store Name"
                    placeholderText: "e.g. Apex Supermarket"
                    leadingIcon: "storefront"
                    text: page.controller.name
                    onTextEdited: page.controller.name = nameField.text
                    Component.onCompleted: nameField.field.forceActiveFocus()
                }
                AppTextField {
                    id: subdomainField
                    Layout.fillWidth: true
                    label: "Store Web Address (Subdomain)"
                    placeholderText: "e.g. apex-store"
                    leadingIcon: "public"
                    text: page.controller.subdomain
                    onTextEdited: page.controller.subdomain = subdomainField.text
                    Label {
                        text: page.controller.storefrontSuffix
                        color: AppColor.link
                        font.bold: true
                    }
                }
                SearchableDropdownField {
                    Layout.fillWidth: true
                    label: "Default Currency"
                    hint: "Select currency"
                    items: page.controller.currencyItems
                    value: page.controller.selectedCurrency
                    onChanged: code => page.controller.chooseCurrency(code)
                }

                Rectangle { Layout.fillWidth: true; height: 1; color: AppColor.divider }

                RowLayout {
                    Layout.fillWidth: true
                    Label {
                        Layout.fillWidth: true
                        text: "2. Physical Store Location"
                        color: AppColor.link
                        font.pixelSize: 15
                        font.bold: true
                        wrapMode: Text.Wrap
                    }
                    AppButton {
                        objectName: "gpsButton"
                        variant: "text"
                        iconName: "my_location"
                        text: page.controller.gpsButtonText
                        busy: page.controller.isLocating
                        enabled: !page.controller.isLocating
                        onClicked: page.controller.captureCurrentLocation()
                    }
                }
                AppTextField {
                    id: outletField
                    Layout.fillWidth: true
                    label: "Location Outlet Name"
                    placeholderText: "e.g. Main Store / Lekki Outlet"
                    leadingIcon: "store"
                    text: page.controller.locationName
                    onTextEdited: page.controller.locationName = outletField.text
                }
                AppTextField {
                    id: addressField
                    Layout.fillWidth: true
                    label: "Physical Street Address"
                    placeholderText: "e.g. 14 Admiralty Way, Lekki Phase 1"
                    leadingIcon: "location_on"
                    text: page.controller.address
                    onTextEdited: page.controller.address = addressField.text
                }
                LocationPickerMap {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 200
                    initialLatitude: page.controller.latitude
                    initialLongitude: page.controller.longitude
                    onLocationPicked: (latitude, longitude) => page.controller.pickLocation(latitude, longitude)
                }
                GridLayout {
                    Layout.fillWidth: true
                    columns: form.width >= 420 ? 2 : 1
                    columnSpacing: 12
                    rowSpacing: 12
                    SearchableDropdownField {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        label: "Country"
                        hint: "Select country"
                        items: page.controller.countryItems
                        value: page.controller.countryName
                        onChanged: name => page.controller.chooseCountry(name)
                    }
                    SearchableDropdownField {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        label: "State / Region"
                        hint: "Select state"
                        items: page.controller.stateItems
                        value: page.controller.stateName
                        onChanged: name => page.controller.chooseState(name)
                    }
                }
                SearchableDropdownField {
                    Layout.fillWidth: true
                    label: "City / Municipality"
                    hint: "Select city"
                    items: page.controller.cityItems
                    value: page.controller.cityName
                    onChanged: name => page.controller.chooseCity(name)
                }
                AppTextField {
                    id: phoneField
                    Layout.fillWidth: true
                    label: "Store Contact Phone (Optional)"
                    placeholderText: "e.g. +234 800 000 0000"
                    leadingIcon: "phone"
                    inputMethodHints: Qt.ImhDialableCharactersOnly
                    text: page.controller.phone
                    onTextEdited: page.controller.phone = phoneField.text
                    onAccepted: page.controller.create()
                }
                AppButton {
                    objectName: "launchButton"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 52
                    text: "Launch My Store"
                    busy: page.controller.businessController.isLoading || page.controller.runningActions.create === true
                    onClicked: page.controller.create()
                }
            }
        }
    }
}
