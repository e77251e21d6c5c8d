/*
 * Keeps tab pages in one map created on first use, so registrations may come in any order; a
 * repeated key replaces its page.
 */
#include "business/BusinessTabViews.h"

#include <QHash>

namespace {

QHash<QString, QUrl> &views()
{
    static QHash<QString, QUrl> registered;
    return registered;
}

} // namespace

void BusinessTabViews::add(const QString &key, const QUrl &page) { views().insert(key, page); }

QUrl BusinessTabViews::find(const QString &key) { return views().value(key); }

void BusinessTabViews::clear() { views().clear(); }
