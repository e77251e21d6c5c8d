/*
 * Loads the conversations of one side, buyer or business, and shapes them into display rows for
 * QML. init(), refresh() and the return from an opened chat all go through fetchConversations(),
 * which replaces m_conversations and signals the change. rows() is rebuilt from that list at every
 * read and keeps its order, so a row's position is also its index in m_conversations;
 * openConversation() depends on this.
 */
#include "orders/ChatListController.h"

#include "api/ChatApi.h"
#include "core/Services.h"
#include "orders/ChatTime.h"
#include "orders/OrdersRouteNames.h"
#include "sync/SyncSupport.h"
#include "ui/Navigator.h"
#include "ui/SessionScope.h"
#include "ui/ToastHelper.h"

#include <QDateTime>

QString chatTimeOfDay(const QString &serverTime)
{
    if (serverTime.trimmed().isEmpty())
        return QString();
    const std::optional<QDateTime> parsed = syncutil::parseServerTime(serverTime);
    if (!parsed)
        return QString();
    const QTime time = parsed->toLocalTime().time();
    // Hours 0 and 12 both leave remainder 0 and have to read as 12: 00:05 gives "12:05 AM", 12:05
    // gives "12:05 PM" and 13:07 gives "1:07 PM".
    const int hour = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    return QStringLiteral("%1:%2 %3")
        .arg(hour)
        .arg(time.minute(), 2, 10, QLatin1Char('0'))
        .arg(time.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

ChatListController::ChatListController(bool isBusiness, QObject *parent) : Controller(parent), m_isBusiness(isBusiness) {}

ChatListController *ChatListController::obtain(bool isBusiness)
{
    // The tag keeps the two sides apart in the registry, so a buyer and a business controller can
    // exist side by side.
    const QString tag = isBusiness ? QStringLiteral("business") : QStringLiteral("buyer");
    if (auto *registered = Services::find<ChatListController>(tag))
        return registered;
    auto *made = new ChatListController(isBusiness);
    Services::add<ChatListController>(made, tag);
    // Registration and the tie to the session come before init(), so a lookup made while the first
    // load is starting finds this controller instead of making a second one.
    SessionScope::endWithOwner(made, isBusiness ? DataOwner::Business : DataOwner::Account, tag);
    made->init();
    return made;
}

void ChatListController::init()
{
    launch(fetchConversations(), QStringLiteral("Loading conversations"));
}

QString ChatListController::title() const
{
    return m_isBusiness ? QStringLiteral("Customer Inquiries") : QStringLiteral("Conversations");
}

QString ChatListController::subtitle() const
{
    return m_isBusiness ? QStringLiteral("Manage real-time customer chats") : QStringLiteral("Chat with stores and sellers");
}

QString ChatListController::emptyText() const
{
    return m_isBusiness ? QStringLiteral("No customer messages received yet.") : QStringLiteral("No active conversations yet.");
}

QVariantList ChatListController::rows() const
{
    QVariantList rows;
    for (int i = 0; i < m_conversations.size(); ++i) {
        const QVariantMap conversation = m_conversations.at(i).toMap();
        const QString key = m_isBusiness ? QStringLiteral("customer_name") : QStringLiteral("business_name");
        const QVariant nameValue = conversation.value(key);
        const QString name = nameValue.isValid() && !nameValue.isNull()
                                 ? nameValue.toString()
                                 : (m_isBusiness ? QStringLiteral("Customer") : QStringLiteral("Store"));
        const QString preview = conversation.value(QStringLiteral("last_message")).toString();
        rows.append(QVariantMap{
            {QStringLiteral("index"), i},
            {QStringLiteral("id"), conversation.value(QStringLiteral("id")).toString()},
            {QStringLiteral("name"), name},
            {QStringLiteral("avatar"), name.isEmpty() ? QStringLiteral("C") : name.left(1).toUpper()},
            {QStringLiteral("time"), chatTimeOfDay(conversation.value(QStringLiteral("updated_at")).toString())},
            {QStringLiteral("preview"), preview.isEmpty() ? QStringLiteral("Tap to open chat") : preview},
        });
    }
    return rows;
}

// m_isLoading is not raised again here, so the present rows stay visible until the reply replaces
// them.
void ChatListController::refresh()
{
    launch(fetchConversations(), QStringLiteral("Loading conversations"));
}

QCoro::Task<> ChatListController::fetchConversations()
{
    // The spinner shows only for the first load; later loads keep the list.
    const ApiResult<QVariantList> conversations = co_await guarded(ChatApi::conversations(m_isBusiness));
    // A failed load keeps the old rows and shows a toast. A result that is neither ok() nor
    // failed() changes nothing and stays silent.
    if (conversations.ok()) {
        m_conversations = conversations.value();
        Q_EMIT conversationsChanged();
    } else if (conversations.failed()) {
        ToastHelper::showError(QStringLiteral("Failed to load conversations: ") + conversations.message());
    }
    if (m_isLoading) {
        m_isLoading = false;
        Q_EMIT isLoadingChanged();
    }
}

void ChatListController::openConversation(int index)
{
    // The index comes from the view and the list can be replaced between loads, so it is checked
    // against the current size; this also covers an empty list.
    if (index < 0 || index >= m_conversations.size())
        return;
    const QVariantMap row = rows().at(index).toMap();
    launch(open(QVariantMap{{QStringLiteral("conversation_id"), row.value(QStringLiteral("id"))},
                            {QStringLiteral("title"), row.value(QStringLiteral("name"))},
                            {QStringLiteral("is_business"), m_isBusiness}}),
           QStringLiteral("Opening a conversation"));
}

// The arguments are taken by value because a coroutine keeps its parameters in its frame; a
// reference to the caller's temporary map would dangle after the first suspension.
QCoro::Task<> ChatListController::open(QVariantMap arguments)
{
    // The result of the pushed screen is not used. Waiting for it only places the reload after the
    // chat, when the last message may have changed.
    co_await guarded(Navigator::instance().pushForResult(QString::fromLatin1(OrdersRoutes::chatDetail), arguments));
    co_await fetchConversations();
}
