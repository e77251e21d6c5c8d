import QtQuick
import Tradvale

// The marketplace home's "inbox" tab: the buyer's conversations with stores.
ChatListBody {
    chats: OrdersTabs.buyerInbox()
}
