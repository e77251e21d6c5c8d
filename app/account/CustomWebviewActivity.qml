import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import QtWebEngine
import Tradvale

// One web page inside the application under an app bar: a spinner while it
// loads, and when it cannot load, what went wrong with a Retry button.
AppPage {
    id: page

    required property CustomWebviewController controller
    // The last load's failure, shown over the page until a retry.
    property string loadError

    title: page.controller.title
    canGoBack: true
    onBackRequested: page.controller.back()

    WebEngineView {
        id: web
        anchors.fill: parent
        visible: page.loadError.length === 0
        url: page.controller.url
        onLoadingChanged: loadingInfo => {
            if (loadingInfo.status === WebEngineView.LoadStartedStatus)
                page.loadError = ""
            if (loadingInfo.status === WebEngineView.LoadFailedStatus)
                page.loadError = loadingInfo.errorString.length > 0 ? loadingInfo.errorString
                                                                    : "The page could not be loaded."
            if (loadingInfo.status === WebEngineView.LoadSucceededStatus
                    || loadingInfo.status === WebEngineView.LoadFailedStatus)
                page.controller.pageFinished()
        }
    }

    StateView {
        objectName: "webState"
        anchors.fill: parent
        state: page.loadError.length > 0 ? "error" : page.controller.isLoading ? "loading" : ""
        title: page.loadError.length > 0 ? "Could not load the page" : ""
        message: page.loadError
        onRetry: {
            page.loadError = ""
            web.reload()
        }
    }
}
