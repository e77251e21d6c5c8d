/*
 * Runs one push and one pull of the sync engine on request and reports how it went. A refused push
 * leads to a list of failures, built from the engine's current failures and from queue rows set
 * aside earlier; it stays until dismissed or replaced by a later list. The list and the attention
 * count are separate values announced by one signal, and either can be non-empty without the
 * other.
 */
#include "business/ManualSyncController.h"

#include "business/BusinessNotices.h"
#include "core/Services.h"
#include "net/SessionManager.h"
#include "storage/AppDatabase.h"
#include "sync/SyncEngineService.h"
#include "sync/SyncQueueOwners.h"
#include "sync/SyncRouteNames.h"
#include "ui/Navigator.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSet>

void ManualSyncController::sync() { launch(syncNow(), QStringLiteral("Syncing by hand")); }

void ManualSyncController::setRunning(bool on)
{
    if (on == m_isRunning)
        return;
    m_isRunning = on;
    Q_EMIT isRunningChanged();
}

QCoro::Task<> ManualSyncController::syncNow()
{
    // One run at a time: a second press would push the same queue again.
    if (m_isRunning)
        co_return;
    // The callback holds a QPointer, since the coroutine's scope may end after the controller is
    // gone. Tying the flag to a scope covers the early returns and exceptions below alike.
    BusyScope running([self = QPointer<ManualSyncController>(this)](bool on) {
        if (self)
            self->setRunning(on);
    });
    auto *engine = Services::find<SyncEngineService>();
    if (!engine) {
        showBusinessNotice(ToastHelper::Kind::Error, QStringLiteral("Error"),
                           QStringLiteral("Sync service not available."));
        co_return;
    }
    try {
        showBusinessNotice(ToastHelper::Kind::Info, QStringLiteral("Syncing"),
                           QStringLiteral("Syncing data with server..."));
        // The pull runs even when the push reported a failure, and the results are judged
        // afterwards. The push is tested first, so when both are false the user gets the failure
        // list.
        const bool pushed = co_await guarded(engine->processSyncQueue());
        const bool pulled = co_await guarded(engine->syncFromRemote(true));
        if (!pushed) {
            co_await listFailures(engine);
            co_return;
        }
        if (!pulled) {
            // The queue went out but the backend's changes did not all arrive:
            // that is no completed sync.
            showBusinessNotice(ToastHelper::Kind::Error, QStringLiteral("Sync Failed"),
                               QStringLiteral("Failed to sync with server: ") + engine->lastPullError());
            co_return;
        }
        showBusinessNotice(ToastHelper::Kind::Success, QStringLiteral("Success"),
                           QStringLiteral("Sync completed successfully."));
        // Reached only when push and pull both succeeded; an unset callback is skipped.
        if (m_afterSync)
            co_await m_afterSync();
    } catch (const std::exception &error) {
        showBusinessNotice(ToastHelper::Kind::Error, QStringLiteral("Sync Failed"),
                           QStringLiteral("Failed to sync with server: ") + QString::fromUtf8(error.what()));
    }
}

// Collects from two sources and may find a change in both, so listed remembers what the first one
// gave. With nothing to show, it ends in a notice and leaves the earlier list untouched.
QCoro::Task<> ManualSyncController::listFailures(SyncEngineService *engine)
{
    QVariantList failures;
    QSet<QString> listed;
    // The line break keeps the parts apart: without it, "ab" with "c" and "a" with "bc" would give
    // the same key.
    const auto key = [](const QString &table, const QString &action, const QString &recordId) {
        return table + u'\n' + action + u'\n' + recordId;
    };
    for (const SyncFailureItem &failure : engine->failures()) {
        failures << QVariantMap{{QStringLiteral("title"), failure.readableTitle()},
                                {QStringLiteral("reason"), QStringLiteral("Reason: ") + failure.error}};
        listed.insert(key(failure.table, failure.action, failure.recordId));
    }
    // The changes refused by earlier passes (set aside since) are listed
    // too, each with the server's reason.
    AppDatabase *db = engine->database();
    const QList<LocalSyncQueueItem> rows = co_await guarded(db->get(db->syncQueue().inQueueOrder()));
    const QHash<qint64, SyncQueueOwners::Owner> owners = co_await guarded(SyncQueueOwners::all(*db));
    for (const LocalSyncQueueItem &row : rows) {
        const auto owner = owners.find(row.id);
        // Skips rows with no owner entry, rows not set aside, rows of another business and rows
        // already listed. An owner entry without a business id counts as belonging to the current
        // business.
        if (owner == owners.end() || !owner->isSetAside()
            || owner->businessId.value_or(SessionManager::getBusinessId()) != SessionManager::getBusinessId()
            || listed.contains(key(row.targetTable, row.action, row.recordId)))
            continue;
        // Built as the same type as the engine's failures, so readableTitle words both kinds
        // alike. A payload that is not a JSON object becomes an empty map.
        const SyncFailureItem item{row.targetTable, row.action, row.recordId, owner->setAsideReason.value_or(QString()),
                                   QJsonDocument::fromJson(row.payload.toUtf8()).object().toVariantMap()};
        failures << QVariantMap{{QStringLiteral("title"), item.readableTitle()},
                                {QStringLiteral("reason"), QStringLiteral("Reason: ") + item.error}};
    }
    const SyncEngineService::QueueCounts counts = co_await guarded(
        SyncEngineService::countQueue(db, SessionManager::getBusinessId(), SessionManager::getUserId()));
    // The count comes from its own query, so it can be above zero with an empty list; both must be
    // empty before the user is told that a retry will follow.
    if (failures.isEmpty() && counts.needAttention == 0) {
        showBusinessNotice(ToastHelper::Kind::Info, QStringLiteral("Sync Alert"),
                           QStringLiteral("Some offline changes could not be pushed to the server. Will retry later."));
        co_return;
    }
    // Both values are in place before the signal, so a listener does not see a new list with an
    // old count.
    m_syncFailures = failures;
    m_syncNeedAttention = counts.needAttention;
    Q_EMIT syncFailuresChanged();
}

void ManualSyncController::dismissSyncFailures()
{
    // With nothing shown there is no change to announce, so openNeedsAttention can call this
    // freely.
    if (m_syncFailures.isEmpty() && m_syncNeedAttention == 0)
        return;
    m_syncFailures.clear();
    m_syncNeedAttention = 0;
    Q_EMIT syncFailuresChanged();
}

// A count of 0 gives an empty text, 1 the singular sentence, and 3 begins "3 changes were
// refused".
QString ManualSyncController::syncNeedAttentionText() const
{
    if (m_syncNeedAttention <= 0)
        return {};
    return m_syncNeedAttention == 1
        ? QStringLiteral("1 change was refused by the server and needs attention: retry it or discard it.")
        : QStringLiteral("%1 changes were refused by the server and need attention: retry or discard them.")
              .arg(m_syncNeedAttention);
}

void ManualSyncController::openNeedsAttention()
{
    // The list is cleared before the navigation, so it is no longer showing when the next page
    // opens.
    dismissSyncFailures();
    Navigator::instance().push(QString::fromLatin1(SyncRoutes::needsAttention));
}
