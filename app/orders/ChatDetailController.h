#pragma once

#include "core/KeyedListModel.h"
#include "net/SocketService.h"
#include "ui/Controller.h"

#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <chrono>

// "/chat-detail": one conversation ("conversation_id", "title",
// "is_business"). The messages load over REST; then the screen joins the
// room and listens, in that order, and never when it was closed before the
// messages came. Closing removes its own listener, then leaves the room (the
// socket service counts rooms, so another open screen keeps its own).
//
// A sent message shows at once as a temporary entry ("pending"). Over the
// socket it goes when the socket is connected, and stays until its own echo
// comes back (same sender and text; the oldest such entry goes first); over
// REST otherwise, and the reply's record takes its place. A refused or
// failed REST send, or a socket send without an echo within echoTimeout,
// marks the entry failed; retryMessage sends it again.
class ChatDetailController : public Controller
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its route")
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(QString avatarLetter READ avatarLetter NOTIFY titleChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool isConnected READ isConnected NOTIFY isConnectedChanged)
    Q_PROPERTY(QString connectionText READ connectionText NOTIFY isConnectedChanged)
    Q_PROPERTY(KeyedListModel *messages READ messages CONSTANT)
    Q_PROPERTY(QString composeText READ composeText WRITE setComposeText NOTIFY composeTextChanged)

public:
    static constexpr std::chrono::milliseconds echoTimeout{10000};

    explicit ChatDetailController(QObject *parent = nullptr);
    ~ChatDetailController() override;

    void init() override;
    void close() override;

    QString conversationId() const { return m_conversationId; }
    QString title() const { return m_title; }
    QString avatarLetter() const;
    bool isBusiness() const { return m_isBusiness; }
    bool isLoading() const { return m_isLoading; }
    bool isConnected() const;
    QString connectionText() const;
    KeyedListModel *messages() { return &m_messages; }
    QString composeText() const { return m_composeText; }
    void setComposeText(const QString &text);
    bool hasJoined() const { return m_joined; }

    Q_INVOKABLE void sendMessage();
    Q_INVOKABLE void retryMessage(const QString &tempId);

    // Whether the message is shown on the user's own side.
    bool isOwn(const QVariantMap &message) const;
    void onMessageReceived(const QVariantMap &message);

Q_SIGNALS:
    // The page is built before init() reads the title from the arguments.
    void titleChanged();
    void isLoadingChanged();
    void isConnectedChanged();
    void composeTextChanged();
    // The view scrolls to the newest message.
    void scrollToBottom();

private:
    QCoro::Task<> initChat();
    QCoro::Task<> fetchMessages();
    QCoro::Task<> deliver(QString tempId);
    QCoro::Task<> awaitEcho(QString tempId, quint64 attempt);
    QVariantMap shown(QVariantMap message) const;
    void markFailed(const QString &tempId);
    SocketService *socket() const;

    QString m_conversationId;
    QString m_title;
    bool m_isBusiness = false;
    QString m_senderId;
    bool m_senderKnown = false;
    bool m_isLoading = true;
    bool m_joined = false;
    QString m_composeText;
    KeyedListModel m_messages;
    QPointer<SocketService> m_socket;
    SocketService::ListenerId m_listener = 0;
    quint64 m_tempCounter = 0;
    quint64 m_attempts = 0;
    QHash<QString, quint64> m_pendingAttempt; // temp id -> the attempt waiting for its echo
};
