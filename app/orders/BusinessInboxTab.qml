import QtQuick
import Tradvale

// The business home's "inbox" tab: the business's conversations with customers.
ChatListBody {
    chats: OrdersTabs.businessInbox()
}
