import QtQuick
import Tradvale

// "/chat-list": the conversation list with its own app bar (buyer side).
AppPage {
    id: page
    required property ChatListController controller

    title: page.controller.isBusiness ? "" : page.controller.title
    onBackRequested: Navigator.pop()

    ChatListBody {
        anchors.fill: parent
        chats: page.controller
    }
}
