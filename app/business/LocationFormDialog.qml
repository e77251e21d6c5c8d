import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tradvale

// The branch form: name, address, country, state and city, the map pin, the
// phone and the main-branch flag. It closes only through Cancel or a save.
AppDialog {
    id: dialog
    objectName: "locationFormDialog"
    property LocationForm form: null

    shown: form !== null
    closeOnOutside: false
    preferredWidth: 520
    iconName: form && form.editing ? "edit" : "add_business"
    title: form && form.editing ? "Edit Store Location" : "Add Store Location"
    acceptText: form && form.editing ? "Update Location" : "Save Location"
    busy: form ? form.isSaving : false
    // While it saves nothing closes it, Escape included: hidden mid-save, a
    // refused save would leave the form open with no way back to it.
    closePolicy: dialog.busy ? Popup.NoAutoClose : Popup.CloseOnEscape
    firstFocus: nameField
    onAccepted: if (form) form.submit()
    onCancelled: if (form) form.cancel()

    AppTextField {
        id: nameField
        Layout.fillWidth: true
        label: "Branch / Location Name *"
        placeholderText: "e.g. Victoria Island Main Branch"
        leadingIcon: "store"
        text: dialog.form ? dialog.form.name : ""
        onTextEdited: dialog.form.name = text
    }
    AppTextField {
        Layout.fillWidth: true
        label: "Street Address"
        placeholderText: "e.g. 12 Adeola Odeku Street"
        leadingIcon: "place"
        text: dialog.form ? dialog.form.address : ""
        onTextEdited: dialog.form.address = text
    }
    GridLayout {
        Layout.fillWidth: true
        columns: dialog.width >= 440 ? 2 : 1
        columnSpacing: 12
        rowSpacing: 12
        SearchableDropdownField {
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            label: "Country"
            hint: "Select country"
            items: dialog.form ? dialog.form.countryItems : []
            value: dialog.form ? dialog.form.countryName : null
            onChanged: name => dialog.form.chooseCountry(name)
        }
        SearchableDropdownField {
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            label: "State / Region"
            hint: dialog.form ? dialog.form.stateHint : ""
            enabled: dialog.form !== null && dialog.form.stateItems.length > 0
            items: dialog.form ? dialog.form.stateItems : []
            value: dialog.form ? dialog.form.stateName : null
            onChanged: name => dialog.form.chooseState(name)
        }
    }
    SearchableDropdownField {
        Layout.fillWidth: true
        label: "City / District"
        hint: dialog.form ? dialog.form.cityHint : ""
        enabled: dialog.form !== null && dialog.form.cityItems.length > 0
        items: dialog.form ? dialog.form.cityItems : []
        value: dialog.form ? dialog.form.cityName : null
        onChanged: name => dialog.form.chooseCity(name)
    }
    RowLayout {
        Layout.fillWidth: true
        Label { Layout.fillWidth: true; text: "Store Location Map Pin"; font.weight: Font.DemiBold; color: AppColor.label; wrapMode: Text.Wrap }
        AppButton {
            variant: "text"
            iconName: "my_location"
            text: "Use Current GPS"
            busy: dialog.form ? dialog.form.isLocating : false
            busyText: "Acquiring..."
            onClicked: dialog.form.captureCurrentLocation()
        }
    }
    LocationPickerMap {
        Layout.fillWidth: true
        Layout.preferredHeight: 190
        initialLatitude: dialog.form ? dialog.form.latitude : null
        initialLongitude: dialog.form ? dialog.form.longitude : null
        onLocationPicked: (latitude, longitude) => dialog.form.pickLocation(latitude, longitude)
    }
    RowLayout {
        Layout.fillWidth: true
        Label { Layout.fillWidth: true; text: dialog.form ? dialog.form.coordinatesLine : ""; font.pixelSize: 12; color: AppColor.textSecondary; wrapMode: Text.Wrap }
        Label { visible: dialog.form !== null && dialog.form.hasCoordinates; text: "✓ Coordinates set"; font.pixelSize: 12; color: AppColor.success }
    }
    AppTextField {
        Layout.fillWidth: true
        label: "Branch Phone (Optional)"
        placeholderText: "e.g. +234 800 000 0000"
        leadingIcon: "phone"
        inputMethodHints: Qt.ImhDialableCharactersOnly
        text: dialog.form ? dialog.form.phone : ""
        onTextEdited: dialog.form.phone = text
    }
    CheckBox {
        text: "Set as Main / Default Outlet Branch for this Store"
        checked: dialog.form ? dialog.form.isPrimary : false
        Accessible.name: text
        onToggled: dialog.form.isPrimary = checked
    }
}
