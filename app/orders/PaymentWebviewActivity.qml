import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtWebEngine
import Tradvale

// The payment provider's hosted page. Every navigation, redirects and inner
// frames included, is shown to the controller first; the one that ends the
// flow is refused and the page closes with its result.
AppPage {
    id: page

    required property PaymentWebviewController controller

    title: page.controller.title
    canGoBack: true
    onBackRequested: page.controller.back()

    WebEngineView {
        id: web
        objectName: "paymentWebView"
        anchors.fill: parent
        url: page.controller.paymentLink
        onNavigationRequested: request => {
            if (!page.controller.navigationRequested(request.url))
                request.reject()
        }
        onLoadingChanged: loadingInfo => {
            if (loadingInfo.status === WebEngineView.LoadStartedStatus)
                page.controller.pageStarted()
            else
                page.controller.pageFinished()
        }
    }

    AppBusyIndicator {
        anchors.centerIn: parent
        visible: page.controller.isLoading
        running: visible
        Material.accent: AppColor.accent
        Accessible.name: "Loading payment page"
    }
}
