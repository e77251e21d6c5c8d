/*
 * Keeps the tab pages in one process-wide hash created on first use; adding a key again replaces
 * its page.
 */
#include "marketplace/MarketplaceTabViews.h"

#include <QHash>

namespace {

QHash<QString, QUrl> &views()
{
    static QHash<QString, QUrl> registered;
    return registered;
}

} // namespace

void MarketplaceTabViews::add(const QString &key, const QUrl &page) { views().insert(key, page); }

QUrl MarketplaceTabViews::find(const QString &key) { return views().value(key); }

void MarketplaceTabViews::clear() { views().clear(); }
