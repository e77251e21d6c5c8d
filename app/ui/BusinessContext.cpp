/*
 * Keeps one process-wide table of page URLs by key; adding a key again replaces its page, and an
 * unknown key yields an empty QUrl.
 */
#include "ui/BusinessContext.h"

#include <QHash>

namespace BusinessTabViews {

namespace {
QHash<QString, QUrl> &views()
{
    static QHash<QString, QUrl> table;
    return table;
}
} // namespace

void add(const QString &key, const QUrl &page)
{
    views().insert(key, page);
}

QUrl find(const QString &key)
{
    return views().value(key);
}

void clear()
{
    views().clear();
}

} // namespace BusinessTabViews
