/*
 * Merges sponsored items into a page of organic listings, working on copies of both. The ids on
 * the page are gathered first, the sponsored items are filtered against them and marked, and the
 * rest are inserted at stepped indexes until the page or the items run out.
 */
#include "marketplace/AdMixer.h"

#include "api/Listing.h"

#include <QSet>
#include <QVariantMap>

namespace {

constexpr qsizetype appendCap = 30;

QVariant marked(const QVariant &item)
{
    // Anything but a map has no place for the mark and passes through as it is.
    if (item.typeId() != QMetaType::QVariantMap)
        return item;
    QVariantMap copy = item.toMap();
    copy.insert(QStringLiteral("is_sponsored"), true);
    return copy;
}

} // namespace

QVariantList AdMixer::mixSponsoredIntoFeed(const QVariantList &organic, const QVariantList &sponsored)
{
    if (sponsored.isEmpty())
        return organic;
    if (organic.isEmpty()) {
        QVariantList all;
        all.reserve(sponsored.size());
        for (const QVariant &item : sponsored)
            all.append(marked(item));
        return all;
    }

    QSet<QString> onPage;
    for (const QVariant &item : organic) {
        const QString id = Listing::idOf(item);
        if (!id.isEmpty())
            onPage.insert(id);
    }
    QVariantList selected;
    for (const QVariant &item : sponsored) {
        const QString id = Listing::idOf(item);
        if (!id.isEmpty() && !onPage.contains(id))
            selected.append(marked(item));
    }
    if (selected.isEmpty())
        return organic;

    QVariantList result = organic;
    qsizetype k = 0;
    qsizetype slot = 2;
    // The size grows with each insert. With 10 organic and 3 sponsored items, slots 2 and 7 are
    // filled and the size is 12; slot 13 lies beyond it, so the third item is appended below.
    while (slot < result.size() && k < selected.size()) {
        result.insert(slot, selected.at(k));
        ++k;
        // k is already raised here: 1, 2 and 3 give steps of 5, 6 and 4.
        slot += (k % 3) + 4;
    }
    // The cap limits appending only; the inserts above may take a page past it.
    while (k < selected.size() && result.size() < appendCap)
        result.append(selected.at(k++));
    return result;
}
