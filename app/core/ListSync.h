#pragma once

#include "core/KeyedListModel.h"

#include <QSet>

// Brings a keyed model to a freshly read list without a reset: rows that
// left are removed, new rows inserted at their place, moved rows moved and
// each kept row updated in place (only the fields that differ are reported).
// A live query that re-reads a whole table after one edit thus changes one row.
inline void syncRows(KeyedListModel &model, const QList<QVariantMap> &records, const QString &keyField)
{
    QSet<QString> wanted;
    for (const QVariantMap &record : records)
        wanted.insert(record.value(keyField).toString());
    for (int row = model.count() - 1; row >= 0; --row) {
        const QVariant key = model.at(row).value(keyField);
        if (!wanted.contains(key.toString()))
            model.removeKey(key);
    }
    for (int i = 0; i < records.size(); ++i) {
        const QVariantMap &record = records.at(i);
        const int at = model.indexOfKey(record.value(keyField));
        if (at < 0) {
            model.insert(i, record);
            continue;
        }
        if (at != i)
            model.move(at, i);
        model.update(record);
    }
}
