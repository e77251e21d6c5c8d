import QtQuick
import QtQuick.Controls
import Tradvale

// One listing of the business's own catalogue.
AppPage {
    id: page
    required property ListingDetailController controller

    title: "Listing Detail"
    onBackRequested: Navigator.pop()

    Label {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 480)
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        color: AppColor.label
        text: "Listing details for " + page.controller.listingId + "\n\n(Work in progress)"
    }
}
