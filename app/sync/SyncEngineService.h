#pragma once

#include "sync/SyncStatusSource.h"

#include <QList>
#include <QVariantMap>

#include <QCoroTask>

class AppDatabase;
class PreferencesStore;

// A change the backend refused in the last push.
struct SyncFailureItem
{
    QString table;
    QString action;
    QString recordId;
    QString error;
    QVariantMap payload;
};

// The offline sync engine: pushes the change queue and pulls remote changes.
class SyncEngineService : public SyncStatusSource
{
    Q_OBJECT
public:
    SyncEngineService(AppDatabase *database, PreferencesStore *preferences, QObject *parent = nullptr);

    AppDatabase *database() const { return m_database; }
    PreferencesStore *preferences() const { return m_preferences; }
    QList<SyncFailureItem> failures() const { return m_failures; }

    // Pushes and pulls whenever connectivity comes back.
    void initializeConnectivityListener();

    QCoro::Task<> processSyncQueue();
    QCoro::Task<> syncFromRemote(bool force = false);

Q_SIGNALS:
    void failuresChanged();

private:
    AppDatabase *m_database;
    PreferencesStore *m_preferences;
    QList<SyncFailureItem> m_failures;
};
