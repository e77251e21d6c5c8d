#include "ui/BusinessContext.h"
#include "ui/MarketplaceTabViews.h"

#include <QHash>

// The two homes' tab registries: the key of a tab to the view a folder
// registered for it, one table per home.
namespace {

enum class Home { Business, Marketplace };

QHash<QString, QUrl> &views(Home home)
{
    static QHash<QString, QUrl> business;
    static QHash<QString, QUrl> marketplace;
    return home == Home::Business ? business : marketplace;
}

} // namespace

void BusinessTabViews::add(const QString &key, const QUrl &page)
{
    views(Home::Business).insert(key, page);
}

QUrl BusinessTabViews::find(const QString &key)
{
    return views(Home::Business).value(key);
}

void BusinessTabViews::clear()
{
    views(Home::Business).clear();
}

void MarketplaceTabViews::add(const QString &key, const QUrl &page)
{
    views(Home::Marketplace).insert(key, page);
}

QUrl MarketplaceTabViews::find(const QString &key)
{
    return views(Home::Marketplace).value(key);
}

void MarketplaceTabViews::clear()
{
    views(Home::Marketplace).clear();
}
