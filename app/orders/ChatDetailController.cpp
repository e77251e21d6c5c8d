/*
 * Keeps one conversation's list in step with the REST history, messages from the socket and the
 * user's own sends. init() starts initChat, which loads the history before joining the room and
 * listening. Entries are prepared by shown() and found by id, temporary ones under an id made in
 * sendMessage. deliver picks socket or REST, and an entry ends up replaced by the server's record
 * or marked failed. The list can change during any wait, so coroutines look rows up again by id
 * instead of keeping row numbers.
 */
#include "orders/ChatDetailController.h"

#include "api/ChatApi.h"
#include "core/Clock.h"
#include "core/Services.h"
#include "net/SessionManager.h"
#include "orders/ChatTime.h"

#include <QDebug>
#include <QSet>

namespace {

const QString kId = QStringLiteral("id");
const QString kContent = QStringLiteral("content");
const QString kSenderId = QStringLiteral("sender_id");
const QString kSenderType = QStringLiteral("sender_type");
const QString kState = QStringLiteral("state"); // "", "pending" or "failed"

// The prefix comes from sendMessage and stays when a send fails, so failed entries count as
// temporary too.
bool isTemp(const QVariantMap &message)
{
    return message.value(kId).toString().startsWith(QLatin1String("temp-"));
}

} // namespace

ChatDetailController::ChatDetailController(QObject *parent)
    : Controller(parent),
      m_messages(QStringLiteral("id"),
                 {QStringLiteral("id"), QStringLiteral("content"), QStringLiteral("time_text"), QStringLiteral("is_me"),
                  QStringLiteral("state")},
                 this)
{
}

ChatDetailController::~ChatDetailController()
{
    // In a destructor the virtual call runs this class's own close(). Repeating it is harmless, as
    // the listener and room marks are cleared once handled.
    close();
}

SocketService *ChatDetailController::socket() const
{
    return Services::find<SocketService>();
}

void ChatDetailController::init()
{
    const QVariantMap arguments = argumentMap();
    m_conversationId = arguments.value(QStringLiteral("conversation_id")).toString();
    m_title = arguments.value(QStringLiteral("title")).toString();
    Q_EMIT titleChanged();
    m_isBusiness = arguments.value(QStringLiteral("is_business")).toBool();
    // May be null when no socket service is found. The history still loads and messages go over
    // REST, but no room is joined.
    m_socket = socket();
    if (m_socket)
        connect(m_socket, &SocketService::isConnectedChanged, this, &ChatDetailController::isConnectedChanged);
    // The page bound the header before the socket was known; a socket that
    // is already up sends no signal of its own.
    Q_EMIT isConnectedChanged();
    launch(initChat(), QStringLiteral("Opening the conversation"));
}

void ChatDetailController::close()
{
    // Only this screen's listener and its own count of the room go.
    if (m_socket && m_listener) {
        // Must run before this object goes, since the listener's lambda captures this. Id 0 stands
        // for no listener.
        m_socket->offMessageReceived(m_listener);
        m_listener = 0;
    }
    if (m_socket && m_joined) {
        m_socket->leaveRoom(m_conversationId);
        m_joined = false;
    }
    m_composeText.clear();
}

QString ChatDetailController::avatarLetter() const
{
    return m_title.isEmpty() ? QStringLiteral("C") : m_title.left(1).toUpper();
}

bool ChatDetailController::isConnected() const
{
    return m_socket && m_socket->isConnected();
}

QString ChatDetailController::connectionText() const
{
    return isConnected() ? QStringLiteral("Real-Time Connected") : QStringLiteral("Connecting...");
}

void ChatDetailController::setComposeText(const QString &text)
{
    // Stops a text field bound both ways from setting off change after change with the same text.
    if (m_composeText == text)
        return;
    m_composeText = text;
    Q_EMIT composeTextChanged();
}

bool ChatDetailController::isOwn(const QVariantMap &message) const
{
    // The test for an empty id keeps messages without a sender_id from matching a user whose id is
    // unknown.
    if (m_senderKnown && message.value(kSenderId).toString() == m_senderId && !m_senderId.isEmpty())
        return true;
    // Falls back to the side of the conversation: in the business view a BUSINESS message from a
    // different sender id still counts as own.
    return message.value(kSenderType).toString()
        == (m_isBusiness ? QLatin1String("BUSINESS") : QLatin1String("USER"));
}

// Adds the fields the view needs. An existing state such as "pending" is kept; a server record
// without one gets the empty state.
QVariantMap ChatDetailController::shown(QVariantMap message) const
{
    message.insert(QStringLiteral("is_me"), isOwn(message));
    message.insert(QStringLiteral("time_text"), chatTimeOfDay(message.value(QStringLiteral("created_at")).toString()));
    if (!message.contains(kState))
        message.insert(kState, QString());
    return message;
}

QCoro::Task<> ChatDetailController::initChat()
{
    // Needed before the history loads, because shown() calls isOwn for each record. sendMessage
    // also refuses to run until the sender is known.
    m_senderId = SessionManager::getUserId();
    m_senderKnown = true;
    co_await fetchMessages();
    // Closed meanwhile: fetchMessages ended the flow (PageLeft) before here.
    if (!m_socket || m_conversationId.trimmed().isEmpty())
        co_return;
    m_socket->joinRoom(m_conversationId);
    m_joined = true;
    m_listener = m_socket->onMessageReceived([this](const QVariantMap &message) { onMessageReceived(message); }, this);
}

QCoro::Task<> ChatDetailController::fetchMessages()
{
    const ApiResult<QVariantList> history = co_await guarded(ChatApi::messages(m_conversationId));
    // Only the log depends on failed(). Without an ok result the list stays as it was, and loading
    // ends either way.
    if (history.failed())
        qDebug().noquote() << "Error fetching messages:" << history.message();
    if (history.ok()) {
        // With history 1, 2 and a list already holding 2, temp-a, the result is 1, 2, temp-a: ids
        // the history contains are not added again.
        QList<QVariantMap> records;
        QSet<QString> loaded;
        for (const QVariant &entry : history.value()) {
            records.append(shown(entry.toMap()));
            loaded.insert(records.last().value(kId).toString());
        }
        // Messages sent, failed or received while the history loaded stay
        // after it, with their marks; the history's copy of one wins.
        for (int row = 0; row < m_messages.count(); ++row) {
            const QVariantMap entry = m_messages.at(row);
            if (!loaded.contains(entry.value(kId).toString()))
                records.append(entry);
        }
        m_messages.replaceAll(records);
        Q_EMIT scrollToBottom();
    }
    m_isLoading = false;
    Q_EMIT isLoadingChanged();
}

void ChatDetailController::onMessageReceived(const QVariantMap &message)
{
    if (message.value(QStringLiteral("conversation_id")).toString() != m_conversationId)
        return;
    // Its own echo takes the place of the oldest temporary entry of the same
    // sender and text; another party's message leaves temporary entries alone.
    if (message.value(kSenderId).toString() == m_senderId) {
        for (int row = 0; row < m_messages.count(); ++row) {
            const QVariantMap entry = m_messages.at(row);
            // A failed entry's late echo proves it was delivered after all.
            if (isTemp(entry) && entry.value(kContent).toString() == message.value(kContent).toString()) {
                // Dropping the mark tells the waiting awaitEcho that this send is settled.
                m_pendingAttempt.remove(entry.value(kId).toString());
                m_messages.removeKey(entry.value(kId));
                // One echo settles one entry, and the removal has shifted the rows this loop
                // walks.
                break;
            }
        }
    }
    // The same id may already be listed, from a REST reply for instance; it is then moved to the
    // end instead of shown twice.
    m_messages.removeKey(message.value(kId));
    m_messages.append({shown(message)});
    Q_EMIT scrollToBottom();
}

void ChatDetailController::sendMessage()
{
    const QString text = m_composeText.trimmed();
    // Returns before the compose text is cleared, so nothing typed is lost while the sender is
    // unknown.
    if (text.isEmpty() || !m_senderKnown)
        return;
    setComposeText(QString());
    // The counter separates sends within the same millisecond, such as temp-5000-1 and
    // temp-5000-2.
    const QString tempId = QStringLiteral("temp-%1-%2").arg(Clock::instance().nowMs()).arg(++m_tempCounter);
    // Uses the field names of a server message, so isOwn and the echo match work on it. It must be
    // in the list before deliver starts, which reads the text from there.
    m_messages.append({shown(QVariantMap{
        {kId, tempId},
        {QStringLiteral("conversation_id"), m_conversationId},
        {kSenderType, m_isBusiness ? QStringLiteral("BUSINESS") : QStringLiteral("USER")},
        {kSenderId, m_senderId},
        {kContent, text},
        {QStringLiteral("created_at"), Clock::instance().nowUtc().toString(Qt::ISODateWithMs)},
        {kState, QStringLiteral("pending")},
    })});
    Q_EMIT scrollToBottom();
    launch(deliver(tempId), QStringLiteral("Sending a message"));
}

void ChatDetailController::retryMessage(const QString &tempId)
{
    const int row = m_messages.indexOfKey(tempId);
    // A second tap finds "pending" and returns, so one failure leads to one new send.
    if (row < 0 || m_messages.at(row).value(kState).toString() != QLatin1String("failed"))
        return;
    m_messages.patch(tempId, {{kState, QStringLiteral("pending")}});
    launch(deliver(tempId), QStringLiteral("Sending a message again"));
}

void ChatDetailController::markFailed(const QString &tempId)
{
    m_pendingAttempt.remove(tempId);
    // The entry may have been replaced by the server's record in the meantime.
    if (m_messages.indexOfKey(tempId) >= 0)
        m_messages.patch(tempId, {{kState, QStringLiteral("failed")}});
}

// tempId is taken by value because the coroutine outlives the caller's string once it suspends.
QCoro::Task<> ChatDetailController::deliver(QString tempId)
{
    const int row = m_messages.indexOfKey(tempId);
    if (row < 0)
        co_return;
    const QString text = m_messages.at(row).value(kContent).toString();
    if (m_socket && m_socket->isConnected()) {
        const quint64 attempt = ++m_attempts;
        // Recorded before sending, so that an echo handled during the call finds the mark and
        // clears it.
        m_pendingAttempt.insert(tempId, attempt);
        m_socket->sendMessage(m_conversationId, text, m_isBusiness ? QStringLiteral("BUSINESS") : QStringLiteral("USER"),
                              m_senderId);
        co_await awaitEcho(tempId, attempt);
        co_return;
    }
    const ApiResult<QVariantMap> sent = co_await guarded(ChatApi::send(m_conversationId, text));
    if (sent.ok()) {
        const int at = m_messages.indexOfKey(tempId);
        // When the entry is gone, an echo has already put the message in the list, and the reply
        // is dropped.
        if (at >= 0) {
            const QVariantMap record = shown(sent.value());
            m_messages.removeKey(tempId);
            // Its echo may have come over the socket first.
            m_messages.removeKey(record.value(kId));
            // The row was found before the removals. With three rows and the entry at row 2,
            // removing it and its echo leaves one row, so the record goes in at 1.
            m_messages.insert(qMin(at, m_messages.count()), record);
        }
        co_return;
    }
    if (sent.failed())
        qDebug().noquote() << "Error sending REST message:" << sent.message();
    markFailed(tempId);
}

QCoro::Task<> ChatDetailController::awaitEcho(QString tempId, quint64 attempt)
{
    co_await guarded(Clock::instance().sleep(echoTimeout));
    // After an echo the id is absent and value() gives 0. Attempts are numbered from 1, so the
    // comparison fails and the entry is left alone.
    if (m_pendingAttempt.value(tempId) == attempt)
        markFailed(tempId);
}
