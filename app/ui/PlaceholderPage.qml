import QtQuick
import QtQuick.Controls
import Tradvale

// The page of a route whose screen is not built yet.
AppPage {
    id: page
    required property PlaceholderController controller

    title: page.controller.route
    canGoBack: Navigator.currentRoute === page.controller.route && StackView.index > 0
    onBackRequested: Navigator.pop()

    StateView {
        anchors.fill: parent
        state: "empty"
        iconName: "schedule"
        title: "Coming soon"
        message: page.controller.details
    }

    AppButton {
        objectName: "createStoreButton"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 32
        visible: page.controller.offersCreateStore
        iconName: "storefront"
        text: "Create store"
        Accessible.name: text
        onClicked: Navigator.push("/create-business")
    }
}
