#pragma once

#include "sync/SyncRun.h"
#include "sync/SyncStatusSource.h"

#include <QDateTime>
#include <QJsonArray>
#include <QStringList>

#include <QCoroTask>

#include <memory>
#include <optional>

class AppDatabase;
class PreferencesStore;

// Brings the backend's copy of the business's data into the store: each
// entity's changes since its cursor, then the business's customers and the
// sales of the last 30 days. Its busy flag, progress and message are the
// pull's own.
//
// Pulls run one at a time; a caller that asks while one runs for the same
// business waits for it and gets its outcome.
class SyncPull : public SyncStatusSource
{
    Q_OBJECT
public:
    SyncPull(AppDatabase *database, PreferencesStore *preferences, QObject *parent = nullptr);

    // See SyncEngineService.
    QCoro::Task<bool> syncFromRemote(bool force = false);
    QCoro::Task<bool> syncFromRemoteAfterChange();
    QString lastPullError() const { return m_pullError; }
    std::optional<QDateTime> lastSyncTime() const { return m_lastSyncTime; }
    static QString cursorKey(const QString &businessId, const QString &entityPath);
    QCoro::Task<> applyDeltaList(QString entityPath, QJsonArray list, QString businessId = {});
    void forgetCursorsOfAnotherStore(const QString &businessId, const QStringList &entities);

Q_SIGNALS:
    void pullFinished();

private:
    struct PullRun : SyncRun
    {
        QString businessId;
    };

    QCoro::Task<bool> pull(bool force, QString businessId);
    QCoro::Task<bool> syncEntity(QString entityPath, QString businessId);
    QCoro::Task<bool> pullCustomers(QString businessId);
    QCoro::Task<bool> pullSales(QString businessId);
    void notePullError(const QString &error);

    AppDatabase *m_database;
    PreferencesStore *m_preferences;
    std::optional<QDateTime> m_lastSyncTime;
    std::shared_ptr<PullRun> m_currentPull;
    QString m_pullError;
};
