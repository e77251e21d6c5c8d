#pragma once

#include "ui/Controller.h"

#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The signed-in user's conversations: the buyer's with stores (the
// marketplace home's "inbox" tab and "/chat-list"), or the active business's
// with its customers (the business home's "inbox" tab). Opening one pushes
// "/chat-detail"; the list reloads when it closes.
class ChatListController : public Controller
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its route or obtained through OrdersTabs")
    Q_PROPERTY(bool isBusiness READ isBusiness CONSTANT)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(QVariantList conversations READ rows NOTIFY conversationsChanged)
    Q_PROPERTY(int conversationCount READ conversationCount NOTIFY conversationsChanged)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString subtitle READ subtitle CONSTANT)
    Q_PROPERTY(QString emptyText READ emptyText CONSTANT)

public:
    explicit ChatListController(bool isBusiness = false, QObject *parent = nullptr);
    // The tab's controller of that side, made and registered on first use.
    static ChatListController *obtain(bool isBusiness);

    void init() override;

    bool isBusiness() const { return m_isBusiness; }
    bool isLoading() const { return m_isLoading; }
    const QVariantList &conversations() const { return m_conversations; }
    int conversationCount() const { return int(m_conversations.size()); }
    // Rows: "id", "name", "avatar", "time", "preview", "index".
    QVariantList rows() const;
    QString title() const;
    QString subtitle() const;
    QString emptyText() const;

    Q_INVOKABLE void refresh();
    Q_INVOKABLE void openConversation(int index);

    QCoro::Task<> fetchConversations();

Q_SIGNALS:
    void isLoadingChanged();
    void conversationsChanged();

private:
    QCoro::Task<> open(QVariantMap arguments);

    bool m_isBusiness = false;
    bool m_isLoading = true;
    QVariantList m_conversations;
};
