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
    // The content scrolls under a fixed "Apply", so a short window never
    // cuts the button off.
    maximumHeightRatio: 0.85
    scrollsItself: true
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
    Flickable {
        id: scroller
        objectName: "locationFilterScroller"
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.minimumHeight: 120
        Layout.preferredHeight: content.implicitHeight
        contentWidth: width
        contentHeight: content.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: scroller.contentHeight > scroller.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded }

        ColumnLayout {
            id: content
            width: scroller.width - (scroller.contentHeight > scroller.height ? 12 : 0)
            spacing: 12

            // The GPS tile: a spinner while the position is being found.
            ItemDelegate {
                id: gpsTile
                Layout.fillWidth: true
                padding: 10
                Accessible.role: Accessible.Button
                Accessible.name: "Use Current GPS Location"
                Accessible.description: filter.isDetecting ? "Detecting location" : filter.locationLabel
                onClicked: filter.useCurrentLocation()
                Keys.onReturnPressed: event => { event.accepted = true; gpsTile.clicked() }
                Keys.onEnterPressed: event => { event.accepted = true; gpsTile.clicked() }
                background: Rectangle {
                    radius: 10
                    color: gpsTile.down ? AppColor.alpha(AppColor.label, 0.10)
                                        : gpsTile.hovered ? AppColor.alpha(AppColor.label, 0.05) : "transparent"
                }
                contentItem: RowLayout {
                    spacing: 12
                    AppIcon { name: "my_location"; size: 22; color: AppColor.link }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Label { Layout.fillWidth: true; text: "Use Current GPS Location"; font.bold: true; color: AppColor.label; elide: Text.ElideRight }
                        Label { Layout.fillWidth: true; text: filter.locationLabel; color: AppColor.textSecondary; font.pixelSize: 12; wrapMode: Text.Wrap }
                    }
                    AppBusyIndicator {
                        objectName: "gpsSpinner"
                        visible: filter.isDetecting
                        running: filter.isDetecting
                        implicitWidth: 24
                        implicitHeight: 24
                        Accessible.ignored: true
                    }
                    AppIcon { visible: !filter.isDetecting; name: "chevron_right"; size: 22; color: AppColor.textSecondary }
                }
            }
            RowLayout {
                Layout.fillWidth: true
                Label { Layout.fillWidth: true; text: "Distance Radius (Kilometers)"; font.bold: true; color: AppColor.label; wrapMode: Text.Wrap }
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
            SearchableDropdownField {
                objectName: "countryPicker"
                Layout.fillWidth: true
                label: "Country"
                items: filter.countryItems
                value: filter.selectedCountry.length > 0 ? filter.selectedCountry : null
                hint: filter.countryHint
                onChanged: value => filter.selectedCountry = value
            }
            SearchableDropdownField {
                objectName: "statePicker"
                Layout.fillWidth: true
                label: "State / Region"
                items: filter.stateItems
                value: filter.selectedState.length > 0 ? filter.selectedState : null
                hint: filter.stateHint
                onChanged: value => filter.selectedState = value
            }
            SearchableDropdownField {
                objectName: "cityPicker"
                Layout.fillWidth: true
                label: "City / Municipality"
                items: filter.cityItems
                value: filter.selectedCity.length > 0 ? filter.selectedCity : null
                hint: filter.cityHint
                onChanged: value => filter.selectedCity = value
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
        }
    }
    AppButton {
        Layout.fillWidth: true
        objectName: "applyLocationFilters"
        text: "Apply Location Filters"
        onClicked: { filter.apply(); sheet.shown = false; sheet.applied() }
    }
}
