/*
 * Keeps the ordered list of a listing's picture entries, local paths and web addresses mixed.
 * pickFlow() appends what ListingMedia::pick() copied, and uploaded() works out the list to store
 * without changing the one on screen.
 */
#include "inventory/ListingPhotos.h"

#include "api/BusinessApi.h"
#include "inventory/ListingFormController.h"
#include "inventory/ListingMedia.h"
#include "platform/Connectivity.h"
#include "platform/Platform.h"

#include <QDebug>
#include <QJsonObject>

ListingPhotos::ListingPhotos(ListingFormController &form)
    : QObject(&form)
    , m_form(form)
{}

QVariantList ListingPhotos::mediaChips() const
{
    QVariantList chips;
    // Without a slash lastIndexOf() gives -1, so mid(0) shows the whole entry.
    for (const QString &entry : m_paths)
        chips.append(entry.mid(entry.lastIndexOf(u'/') + 1));
    return chips;
}

void ListingPhotos::fill(const QStringList &entries)
{
    m_paths = entries;
    Q_EMIT changed();
}

void ListingPhotos::pickMedia() { m_form.launch(pickFlow(), QStringLiteral("Media pick")); }

QCoro::Task<> ListingPhotos::pickFlow()
{
    const auto path = co_await m_form.guarded(ListingMedia::pick(m_form));
    if (!path)
        co_return;
    m_paths.append(*path);
    Q_EMIT changed();
}

void ListingPhotos::removeMedia(int index)
{
    if (index < 0 || index >= m_paths.size())
        return;
    m_paths.removeAt(index);
    Q_EMIT changed();
}

QCoro::Task<QStringList> ListingPhotos::uploaded()
{
    auto *connectivity = Platform::find<Connectivity>();
    // With no connectivity service the device counts as online and the uploads are tried.
    const bool online = !connectivity || Connectivity::isOnline(connectivity->current());
    QStringList media;
    // Loops over a copy, because m_paths may change while an upload is awaited.
    for (const QString &entry : QStringList(m_paths)) {
        // Only our own copies are uploaded; any other text travels as is.
        if (!online || entry.startsWith(QLatin1String("http")) || ListingMedia::shownUrl(entry).isEmpty()) {
            media << entry;
            continue;
        }
        const ApiResult<QString> url = co_await m_form.guarded(BusinessApi::uploadedUrl(entry));
        if (url.failed())
            qDebug().noquote() << QStringLiteral("Foreground upload failed for ") + entry + QStringLiteral(": ")
                    + url.message();
        // A failed upload, or one that returns no address, keeps the local path, so the result has
        // as many entries as the list and in the same order.
        media << (url.ok() && !url.value().isEmpty() ? url.value() : entry);
    }
    co_return media;
}
