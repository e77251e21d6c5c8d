import QtQuick
import Tradvale

// The business home: the role's navigation around the open tab's view.
AppPage {
    id: page
    required property BusinessHomeController controller

    title: ""
    canGoBack: false

    BusinessScaffold {
        anchors.fill: parent
        controller: page.controller

        // The open tab's view; a view that declares `controller` gets the
        // business home's.
        Loader {
            id: body
            objectName: "tabBody"
            anchors.fill: parent
            source: page.controller.currentTabView
            onLoaded: {
                if (body.item && body.item.hasOwnProperty("controller"))
                    body.item.controller = page.controller
            }
        }
    }
}
