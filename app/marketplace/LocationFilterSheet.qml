import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tradvale

// The place, radius and sort filter. Works on a copy: nothing changes the
// feed until "Apply Location Filters".
AppSheet {
    id: sheet

    signal applied()

    title: "Filter Market by Location"
    objectName: "locationFilterSheet"
    onCancelled: sheet.shown = false
    onAboutToShow: filter.load()
    onClosed: filter.closed()

    LocationFilterSheetState { id: filter }

    RowLayout {
        Layout.fillWidth: true
        Item { Layout.fillWidth: true }
        AppButton { variant: "text"; text: "Reset All"; onClicked: filter.resetAll() }
    }
    ListRow {
        Layout.fillWidth: true
        iconName: "my_location"
        title: "Use Current GPS Location"
        subtitle: filter.locationLabel
        onClicked: filter.useCurrentLocation()
    }
    RowLayout {
        Layout.fillWidth: true
        Label { Layout.fillWidth: true; text: "Distance Radius (Kilometers)"; font.bold: true; color: AppColor.label }
        Label { text: filter.radiusHeading; color: AppColor.link }
    }
    Slider {
        Layout.fillWidth: true
        from: 5; to: 100; stepSize: 5; snapMode: Slider.SnapAlways
        value: filter.sliderValue
        Accessible.name: "Distance radius: " + filter.radiusText
        onMoved: filter.moveSlider(Math.round(value))
    }
    Label { text: "Filter by Administrative Region"; font.bold: true; color: AppColor.label }
    Label { text: "Country"; font.pixelSize: 12; color: AppColor.textSecondary }
    ComboBox {
        id: selectedCountryBox
        Layout.fillWidth: true
        model: filter.countryNames
        enabled: filter.countryNames.length > 0
        currentIndex: filter.countryIndex
        displayText: filter.selectedCountry.length > 0 ? filter.selectedCountry : (filter.isLoading && filter.countryNames.length === 0 ? "Loading countries..." : "Select Country")
        Accessible.name: "Country: " + selectedCountryBox.displayText
        onActivated: index => filter.selectedCountry = filter.countryNames[index]
    }
    Label { text: "State / Region"; font.pixelSize: 12; color: AppColor.textSecondary }
    ComboBox {
        id: selectedStateBox
        Layout.fillWidth: true
        model: filter.stateNames
        enabled: filter.stateNames.length > 0
        currentIndex: filter.stateIndex
        displayText: filter.selectedState.length > 0 ? filter.selectedState : (filter.stateNames.length === 0 ? (filter.selectedCountry.length === 0 ? "Select Country first" : "No states available") : "Select State")
        Accessible.name: "State / Region: " + selectedStateBox.displayText
        onActivated: index => filter.selectedState = filter.stateNames[index]
    }
    Label { text: "City / Municipality"; font.pixelSize: 12; color: AppColor.textSecondary }
    ComboBox {
        id: selectedCityBox
        Layout.fillWidth: true
        model: filter.cityNames
        enabled: filter.cityNames.length > 0
        currentIndex: filter.cityIndex
        displayText: filter.selectedCity.length > 0 ? filter.selectedCity : (filter.cityNames.length === 0 && filter.selectedState.length === 0 ? "Select State first" : "Select City")
        Accessible.name: "City / Municipality: " + selectedCityBox.displayText
        onActivated: index => filter.selectedCity = filter.cityNames[index]
    }
    Label { text: "Sort Listings By"; font.bold: true; color: AppColor.label }
    Flow {
        Layout.fillWidth: true
        spacing: 8
        AppChip {
            id: sort_distance_asc
            checkable: true
            checked: filter.sortBy === "distance_asc"
            text: "Nearest to Me"
            Accessible.name: "Nearest to Me"
            onClicked: { filter.sortBy = "distance_asc"; sort_distance_asc.checked = Qt.binding(() => filter.sortBy === "distance_asc") }
        }
        AppChip {
            id: sort_newest
            checkable: true
            checked: filter.sortBy === "newest"
            text: "Newest"
            Accessible.name: "Newest"
            onClicked: { filter.sortBy = "newest"; sort_newest.checked = Qt.binding(() => filter.sortBy === "newest") }
        }
        AppChip {
            id: sort_price_asc
            checkable: true
            checked: filter.sortBy === "price_asc"
            text: "Price: Low to High"
            Accessible.name: "Price: Low to High"
            onClicked: { filter.sortBy = "price_asc"; sort_price_asc.checked = Qt.binding(() => filter.sortBy === "price_asc") }
        }
        AppChip {
            id: sort_price_desc
            checkable: true
            checked: filter.sortBy === "price_desc"
            text: "Price: High to Low"
            Accessible.name: "Price: High to Low"
            onClicked: { filter.sortBy = "price_desc"; sort_price_desc.checked = Qt.binding(() => filter.sortBy === "price_desc") }
        }
        AppChip {
            id: sort_popular
            checkable: true
            checked: filter.sortBy === "popular"
            text: "Most Popular"
            Accessible.name: "Most Popular"
            onClicked: { filter.sortBy = "popular"; sort_popular.checked = Qt.binding(() => filter.sortBy === "popular") }
        }
    }
    AppButton {
        Layout.fillWidth: true
        objectName: "applyLocationFilters"
        text: "Apply Location Filters"
        onClicked: { filter.apply(); sheet.shown = false; sheet.applied() }
    }
}
