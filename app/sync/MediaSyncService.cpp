/*
 * Uploads listing pictures that are still local files and swaps the returned addresses into the
 * stored listings. A network change or the delayed start triggers _syncMedia, which lets one run
 * through at a time and keeps the shown status; _run does the work. It goes through the listings
 * of the signed-in business one by one, uploads their local files, then rewrites the row and
 * queues the change in a single transaction. The push is asked for after that transaction has
 * committed.
 */
#include "sync/MediaSyncService.h"

#include "api/BusinessApi.h"
#include "core/Async.h"
#include "core/Clock.h"
#include "net/SessionManager.h"
#include "platform/Connectivity.h"
#include "platform/Platform.h"
#include "storage/AppDatabase.h"
#include "sync/LocalRepository.h"
#include "sync/SyncSupport.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>

using namespace std::chrono_literals;

namespace {

// Empty text, malformed JSON and JSON that is not an array (`{}`) all give nothing, so callers
// skip such a listing; `[]` gives an empty list.
std::optional<QJsonArray> mediaList(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isArray())
        return std::nullopt;
    return document.array();
}

} // namespace

MediaSyncService::MediaSyncService(AppDatabase *database, QObject *parent)
    : SyncStatusSource(parent), m_database(database)
{
}

// Both triggers may fire close together; the busy check in _syncMedia turns the second one away.
void MediaSyncService::onInit()
{
    if (auto *connectivity = Platform::find<Connectivity>()) {
        connect(connectivity, &Connectivity::changed, this, [this](const QList<ConnectionKind> &kinds) {
            if (Connectivity::isOnline(kinds))
                runDetached(_syncMedia(), QStringLiteral("Media sync failed"));
        });
    }
    // The pointer is a parameter, not a capture: parameters are copied into the coroutine frame,
    // while the captures of this temporary lambda would be gone after the sleep. It is tested
    // afterwards because the service may have been destroyed in those 5 seconds.
    runDetached([](QPointer<MediaSyncService> self) -> QCoro::Task<> {
        co_await Clock::instance().sleep(5s);
        if (self)
            co_await self->_syncMedia();
    }(this), QStringLiteral("Media sync failed"));
}

QCoro::Task<> MediaSyncService::_syncMedia()
{
    // Nothing is awaited between this check and setSyncing(true), so two triggers on one thread
    // cannot both get past it.
    if (isSyncing())
        co_return;
    auto alive = guard(this);
    setSyncing(true);
    setProgress(0.0);
    setMessage(QStringLiteral("Preparing media sync..."));
    // Errors end here, so control still reaches the reset below and a failed run does not block
    // the next one.
    try {
        co_await _run();
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("MediaSyncService error: ") + QString::fromUtf8(e.what());
        if (alive)
            setMessage(QStringLiteral("Media sync failed"));
    }
    if (!alive)
        co_return;
    setSyncing(false);
    setProgress(1.0);
    // Progress texts are cleared, while "Media sync failed" matches neither test and stays
    // visible.
    if (message().startsWith(QStringLiteral("Uploading media")) || message() == QStringLiteral("Preparing media sync..."))
        setMessage(QString());
}

QCoro::Task<> MediaSyncService::_run()
{
    auto *connectivity = Platform::find<Connectivity>();
    if (connectivity && !Connectivity::isOnline(connectivity->current()))
        co_return;
    // Uploads and the queued change go out under the signed-in business's
    // token: only its own listings that are still in the catalogue qualify.
    if (!SessionManager::isLoggedIn())
        co_return;
    const QString businessId = SessionManager::getBusinessId();
    if (businessId.isEmpty())
        co_return;
    auto alive = guard(this);
    const QList<LocalListing> listings = co_await m_database->get(m_database->listings().ofBusiness(businessId));

    // Counted before anything is sent, so a run with nothing to upload never shows the uploading
    // message.
    int localCount = 0;
    for (const LocalListing &listing : listings) {
        if (const auto list = mediaList(listing.mediaUrls)) {
            for (const QJsonValue &entry : *list)
                localCount += syncutil::isLocalMediaFile(entry.toString()) ? 1 : 0;
        }
    }
    if (localCount == 0) {
        setSyncing(false);
        setMessage(QString());
        co_return;
    }
    setMessage(QStringLiteral("Uploading media..."));

    LocalRepository repository(m_database);
    // The queued changes belong to the session the uploads began under, and
    // no upload goes out once another session holds the token.
    const LocalRepository::QueueOwner owner = LocalRepository::QueueOwner::current();
    const auto sessionChanged = [&owner] {
        return SessionManager::getBusinessId() != owner.businessId || SessionManager::getUserId() != owner.userId;
    };
    for (const LocalListing &listing : listings) {
        const auto list = mediaList(listing.mediaUrls);
        if (!list)
            continue;
        // Maps local path to uploaded address for this listing. A path listed twice is uploaded
        // once: `[a, b, a]` with both files local makes two uploads.
        QHash<QString, QString> uploaded;
        bool stopped = false;
        for (const QJsonValue &entry : *list) {
            const QString text = entry.toString();
            if (!syncutil::isLocalMediaFile(text) || uploaded.contains(text))
                continue;
            // Leaves the inner loop instead of returning, so addresses already obtained for this
            // listing are still stored, queued under the original owner; the check after the write
            // then ends the run.
            if (sessionChanged()) {
                stopped = true;
                break;
            }
            const ApiResult<QString> url = co_await BusinessApi::uploadedUrl(text);
            if (url.failed())
                qDebug().noquote() << QStringLiteral("MediaSyncService upload failed for ") + text
                        + QStringLiteral(": ") + url.message();
            // A failed upload adds no entry, so its local path stays in the listing for a later
            // run to find.
            if (url.ok() && !url.value().isEmpty() && url.value() != text)
                uploaded.insert(text, url.value());
            if (!alive)
                co_return;
        }
        if (!uploaded.isEmpty()) {
            // The row is read again inside the write: the editor may have
            // added or removed pictures while the files were uploading, and
            // only the paths still listed get their addresses. The addresses
            // reach the backend through the queue; updated_at stays, so a
            // newer edit made elsewhere still wins the next pull.
            const QString listingId = listing.id;
            bool written = false;
            co_await m_database->transaction([&](storage::Transaction &tx) -> QCoro::Task<> {
                // No new text means none of the uploaded paths is listed any more: nothing is
                // queued and `written` stays false, which also skips the push.
                const std::optional<QString> newText = co_await repository.replaceUploadedMedia(tx, listingId, uploaded);
                if (!newText)
                    co_return;
                co_await LocalRepository::_enqueueIn(tx, QStringLiteral("listings"), QStringLiteral("UPDATE"), listingId,
                                                     Payload{{"media_urls", *newText}}, owner);
                written = true;
            });
            if (written) {
                LocalRepository::_triggerSync();
                qDebug().noquote() << QStringLiteral("MediaSyncService updated listing ") + listingId
                                + QStringLiteral(" media URLs.");
            }
            if (!alive)
                co_return;
        }
        if (stopped)
            co_return;
    }
}
