#pragma once

#include "ui/Controller.h"

#include <QJsonObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

class AppDatabase;
struct LocalSyncQueueItem;

// "Needs attention": the changes of the open business that the server
// refused and that were set aside, each told in words with the server's
// message and when it happened. "Retry" sends one again now (after its cause
// was mended); "Discard" drops it from the queue after a confirmation naming
// what is lost, keeping it in the device's journal. A counter sale is
// discarded only by an admin or the owner.
class NeedsAttentionController : public Controller
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the navigator")
    // One map per row: "id" (text), "title", "message", "when", "tries",
    // "canDiscard".
    Q_PROPERTY(QVariantList items READ items NOTIFY itemsChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY itemsChanged)
    // The row a Retry or a Discard is working on, empty when none: every
    // button waits for it.
    Q_PROPERTY(QString workingId READ workingId NOTIFY workingChanged)
    Q_PROPERTY(bool confirmShown READ confirmShown NOTIFY confirmChanged)
    Q_PROPERTY(QString confirmText READ confirmText NOTIFY confirmChanged)

public:
    explicit NeedsAttentionController(QObject *parent = nullptr);

    void init() override;
    void close() override;

    QVariantList items() const { return m_items; }
    bool isLoading() const { return m_loading; }
    QString workingId() const { return m_workingId; }
    bool confirmShown() const { return !m_pendingDiscard.isEmpty(); }
    QString confirmText() const { return m_confirmText; }

    Q_INVOKABLE void reload();
    Q_INVOKABLE void retry(const QString &id);
    Q_INVOKABLE void askDiscard(const QString &id);
    Q_INVOKABLE void confirmDiscard();
    Q_INVOKABLE void cancelDiscard();

    QCoro::Task<> load();
    QCoro::Task<> retryAsync(QString id);
    QCoro::Task<> discardAsync(QString id);

    // Whether this role may discard a counter sale: an admin or the owner.
    static bool maySettleSales(const QString &role);
    // What a queued change was, in words ("Counter sale TV-1, ₦12,722.50",
    // "Price of Garri 2kg", "Store settings").
    static QCoro::Task<QString> describe(AppDatabase *database, LocalSyncQueueItem row);

Q_SIGNALS:
    void itemsChanged();
    void workingChanged();
    void confirmChanged();

private:
    void setWorking(const QString &id);
    QVariantMap itemWithId(const QString &id) const;
    static QString currentRole();

    QVariantList m_items;
    bool m_loading = false;
    bool m_loadAgain = false;
    bool m_loadRunning = false;
    QString m_workingId;
    QString m_pendingDiscard;
    QString m_confirmText;
    QMetaObject::Connection m_watch;
};
