import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Templates as T
import Tradvale

// The application shell: the page stack that mirrors the navigator, and the
// notice layer above it. The window stays hidden until start-up shows it.
// The Material style takes its scheme and colours from the palette here, so
// every page, dialog and sheet follows the one theme switch.
ApplicationWindow {
    id: window
    title: "Tradvale"
    visible: false
    width: 450
    height: 800
    color: "transparent"
    font.family: Theme.fontFamily

    Material.theme: Theme.dark ? Material.Dark : Material.Light
    Material.primary: AppColor.primary
    Material.accent: AppColor.accent
    Material.foreground: AppColor.label

    palette.window: AppColor.background
    palette.windowText: AppColor.label
    palette.base: AppColor.surface
    palette.text: AppColor.label
    palette.button: AppColor.accent
    palette.buttonText: AppColor.onAccent
    palette.highlight: AppColor.accent
    palette.highlightedText: AppColor.onAccent

    // Back where the page's own back button would go: Alt+Left (the
    // desktop's Back key) and the mouse's back button.
    function goBack() {
        if (window.sheetOnTop()) {
            Navigator.pop()
            return
        }
        const page = stack.currentItem as AppPage
        if (page && page.canGoBack)
            page.backRequested()
    }

    // Routes that rise as sheets over the page that opened them: that page
    // stays in view, and as it was, beneath. Each sheet stands over the page
    // stack at the depth it had when the sheet opened, so a pop takes the
    // sheet away before any page.
    property var sheets: []
    property var sheetDepths: []
    readonly property AppSheet currentSheet: window.sheets.length > 0 ? window.sheets[window.sheets.length - 1] as AppSheet : null

    function sheetOnTop(): bool {
        return window.sheets.length > 0 && window.sheetDepths[window.sheetDepths.length - 1] === stack.depth
    }

    function openSheet(qml: url, controller: QtObject) {
        const component = Qt.createComponent(qml)
        const sheet = component.status === Component.Ready
            ? component.createObject(window.contentItem, { controller: controller }) as AppSheet : null
        if (!sheet) {
            console.warn("Could not open sheet", qml, component.errorString())
            return
        }
        Navigator.adopt(controller, sheet)
        window.sheetDepths = window.sheetDepths.concat([stack.depth])
        window.sheets = window.sheets.concat([sheet])
    }

    // The sheet goes once its exit has run (Escape and a press outside have
    // closed it already).
    function closeTopSheet() {
        const sheet = window.currentSheet
        window.sheets = window.sheets.slice(0, -1)
        window.sheetDepths = window.sheetDepths.slice(0, -1)
        const closing = sheet.visible
        sheet.shown = false
        sheet.destroy(closing ? 400 : 0)
    }

    function closeAllSheets() {
        while (window.sheets.length > 0)
            window.closeTopSheet()
    }

    Shortcut {
        sequences: KeyBindings.back
        onActivated: window.goBack()
    }

    StackView {
        id: stack
        objectName: "pageStack"
        anchors.fill: parent
        // Beside a notice that keeps a strip of the window for itself.
        anchors.topMargin: ToastHelper.reservedTop
        anchors.bottomMargin: ToastHelper.reservedBottom

        property int nextTransition: Navigator.Fade

        // A page pushed over another takes the keyboard, unless it took it
        // itself (a form focusing its first field): the stack would leave
        // it on the page underneath, and Tab would walk a hidden page.
        onCurrentItemChanged: {
            const page = stack.currentItem
            if (!page)
                return
            for (let item = window.activeFocusItem; item; item = item.parent) {
                if (item === page)
                    return
            }
            page.forceActiveFocus()
        }

        function show(operation: string, qml: url, controller: QtObject, transition: int) {
            nextTransition = transition
            let item
            if (operation === "push")
                item = stack.push(qml, { controller: controller })
            else if (operation === "replace")
                item = stack.replace(stack.currentItem, qml, { controller: controller })
            else
                item = stack.replace(null, qml, { controller: controller })
            if (item)
                Navigator.adopt(controller, item)
            else
                console.warn("Could not open page", qml)
        }

        pushEnter: stack.nextTransition === Navigator.Slide ? slideIn : fadeIn
        replaceEnter: stack.nextTransition === Navigator.Slide ? slideIn : fadeIn
        pushExit: holdStill
        replaceExit: fadeOut
        popExit: stack.nextTransition === Navigator.Slide ? slideOut : fadeOut
        popEnter: holdStill

        Transition {
            id: fadeIn
            NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 250; easing.type: Easing.OutCubic }
        }
        Transition {
            id: fadeOut
            NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 200; easing.type: Easing.InCubic }
        }
        Transition {
            id: slideIn
            XAnimator { from: stack.width; to: 0; duration: 280; easing.type: Easing.OutCubic }
        }
        Transition {
            id: slideOut
            XAnimator { from: 0; to: stack.width; duration: 240; easing.type: Easing.InCubic }
        }
        Transition {
            id: holdStill
        }
    }

    // The mouse's back button, over every page: this area takes only that
    // button, so every other press goes through to the page below (scroll
    // areas would otherwise swallow it before a handler on the stack).
    MouseArea {
        anchors.fill: parent
        z: 1000
        acceptedButtons: Qt.BackButton
        onClicked: window.goBack()
    }

    // The app-wide dialog that screens raise when the account needs verifying.
    VerificationRequiredDialogView {}
    UnsentChangesDialogView {}

    // Notices float above every page, sheet and dialog. Only drawn: the
    // overlay hands a pointer event that lands on an item of its own outside
    // the open modal popup to that popup, which swallows it, so a layer
    // taking pointer events above the popups would keep the mouse wheel from
    // ever scrolling a sheet or a dialog.
    Toast {
        parent: Overlay.overlay
        anchors.fill: parent
        z: 1000
        enabled: false
    }

    // The one tooltip every control shares, in the palette's inverse colours.
    // The style draws it dark in both schemes and its text in the window's
    // foreground, which is dark in the light scheme; and it stands a
    // finger's width above its control. Here it reads in both schemes, just
    // under the control.
    readonly property T.ToolTip sharedToolTip: stack.ToolTip.toolTip
    Binding { target: window.sharedToolTip; property: "y"; value: (window.sharedToolTip.parent ? window.sharedToolTip.parent.height : 0) + 4 }
    Binding { target: window.sharedToolTip.background; property: "color"; value: AppColor.label }
    Binding { target: window.sharedToolTip.background; property: "opacity"; value: 1 }
    Binding { target: window.sharedToolTip.contentItem; property: "color"; value: AppColor.background }

    // The keyboard focus ring of every control that draws none itself; only
    // drawn, like the notices.
    FocusIndicator {
        parent: Overlay.overlay
        anchors.fill: parent
        z: 1001
        enabled: false
    }

    Connections {
        target: Navigator
        function onPushRequested(qml: url, controller: QtObject, transition: int) {
            if (transition === Navigator.Sheet)
                window.openSheet(qml, controller)
            else
                stack.show("push", qml, controller, transition)
        }
        // A sheet on top is what a replace takes away; the page beneath it
        // stays.
        function onReplaceRequested(qml: url, controller: QtObject, transition: int) {
            const overPage = window.sheetOnTop()
            if (overPage)
                window.closeTopSheet()
            if (transition === Navigator.Sheet) {
                if (!overPage && stack.depth > 1)
                    stack.pop()
                else if (!overPage)
                    stack.clear()
                window.openSheet(qml, controller)
            } else {
                stack.show(overPage ? "push" : "replace", qml, controller, transition)
            }
        }
        function onReplaceAllRequested(qml: url, controller: QtObject, transition: int) {
            window.closeAllSheets()
            if (transition === Navigator.Sheet) {
                stack.clear()
                window.openSheet(qml, controller)
            } else {
                stack.show("replaceAll", qml, controller, transition)
            }
        }
        function onPopRequested() {
            if (window.sheetOnTop())
                window.closeTopSheet()
            else
                stack.pop()
        }
    }
}
