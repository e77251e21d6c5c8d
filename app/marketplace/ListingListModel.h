#pragma once

#include "core/KeyedListModel.h"

#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The feed and result lists: rows keyed by their place in the list, not by the
// listing id, since one sponsored listing may be mixed into several pages.
class ListingListModel : public KeyedListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by a controller")
public:
    explicit ListingListModel(QObject *parent = nullptr);

    // Appends a page: inserts its rows only.
    void appendPage(const QVariantList &records);
    // A list loaded afresh.
    void replacePage(const QVariantList &records);
    void clear() { replaceAll({}); }
    QVariantList records() const;
    // The first record whose "id" is the listing id, or nullopt.
    std::optional<QVariantMap> firstWithId(const QString &listingId) const;

    static inline const QString rowKey = QStringLiteral("row_key");
    static inline const QString staggeredHeightKey = QStringLiteral("staggered_height");

private:
    quint64 m_nextRow = 0;
};
