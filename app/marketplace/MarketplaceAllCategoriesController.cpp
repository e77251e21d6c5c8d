/*
 * Supplies a searchable grid of categories without keeping its own copy. Each read takes the
 * current list from the home controller, and the state, texts and tiles are computed from it and
 * the search text on demand. init() relays the home controller's category and loading changes
 * through the one changed signal. Without a home controller the list is empty and counts as not
 * loading, so state() gives "none".
 */
#include "marketplace/MarketplaceAllCategoriesController.h"

#include "core/Observable.h"
#include "core/Services.h"
#include "marketplace/MarketplaceHomeController.h"
#include "marketplace/MarketplaceRouteNames.h"
#include "ui/Navigator.h"

namespace {

QString nameOf(const QVariantMap &map)
{
    const QVariant name = map.value(QStringLiteral("name"));
    return name.isValid() && !name.isNull() ? name.toString() : QString();
}

// Anything other than a QVariantList, even a QStringList, counts as no subcategories.
QVariantList subcategoriesOf(const QVariantMap &category)
{
    const QVariant value = category.value(QStringLiteral("subcategories"));
    return value.typeId() == QMetaType::QVariantList ? value.toList() : QVariantList{};
}

// The placeholder is for display only. The search uses nameOf, where a missing name is empty text,
// so typing "category" does not find a nameless entry through it.
QString tileName(const QVariantMap &category)
{
    const QVariant name = category.value(QStringLiteral("name"));
    return name.isValid() && !name.isNull() ? name.toString() : QStringLiteral("Category");
}

} // namespace

void MarketplaceAllCategoriesController::init()
{
    if (auto *home = Services::find<MarketplaceHomeController>()) {
        connect(home->categoryStrip(), &HomeCategories::categoriesChanged, this,
                &MarketplaceAllCategoriesController::changed);
        // The loading flag matters because state() uses it to tell "loading" from "none" while the
        // list is empty.
        connect(home->feed()->pager(), &FeedPager::isLoadingChanged, this,
                &MarketplaceAllCategoriesController::changed);
    }
}

// Ignores case and surrounding spaces. A category is kept whole when its own name or that of a
// subcategory contains the text: " shoe" keeps "Fashion" if it has a subcategory "Shoes". A blank
// query keeps everything, in the original order.
QVariantList MarketplaceAllCategoriesController::filter(const QVariantList &categories, const QString &query)
{
    const QString q = query.trimmed().toLower();
    if (q.isEmpty())
        return categories;
    QVariantList kept;
    for (const QVariant &entry : categories) {
        const QVariantMap category = entry.toMap();
        bool passes = nameOf(category).toLower().contains(q);
        for (const QVariant &sub : subcategoriesOf(category))
            passes = passes || nameOf(sub.toMap()).toLower().contains(q);
        if (passes)
            kept.append(entry);
    }
    return kept;
}

int MarketplaceAllCategoriesController::columnsForWidth(double width)
{
    // The limits belong to the wider layout: 599 gives 2 columns, 600 gives 3 and 900 gives 4.
    return width < 600 ? 2 : width < 900 ? 3 : 4;
}

double MarketplaceAllCategoriesController::tileRatioForWidth(double width)
{
    return width < 600 ? 1.25 : 1.35;
}

void MarketplaceAllCategoriesController::setSearchQuery(const QString &query)
{
    assignAndNotify(this, m_searchQuery, query, &MarketplaceAllCategoriesController::changed);
}

QVariantList MarketplaceAllCategoriesController::categories() const
{
    auto *home = Services::find<MarketplaceHomeController>();
    return home ? home->categoryStrip()->categories() : QVariantList{};
}

bool MarketplaceAllCategoriesController::homeIsLoading() const
{
    auto *home = Services::find<MarketplaceHomeController>();
    return home && home->feed()->pager()->isLoading();
}

QString MarketplaceAllCategoriesController::headerText() const
{
    return QStringLiteral("Explore our full range of %1 product and service categories").arg(categories().size());
}

QString MarketplaceAllCategoriesController::state() const
{
    const QVariantList all = categories();
    // Tested before the search, so "nomatch" implies that at least one category exists. A list
    // already present stays visible while the home feed loads again.
    if (all.isEmpty())
        return homeIsLoading() ? QStringLiteral("loading") : QStringLiteral("none");
    return filter(all, m_searchQuery).isEmpty() ? QStringLiteral("nomatch") : QStringLiteral("grid");
}

QString MarketplaceAllCategoriesController::emptyText() const
{
    const QString current = state();
    if (current == QLatin1String("none"))
        return QStringLiteral("No categories available");
    if (current == QLatin1String("nomatch"))
        return QStringLiteral("No category matches \"%1\"").arg(m_searchQuery);
    return {};
}

QVariantList MarketplaceAllCategoriesController::tiles() const
{
    QVariantList shown;
    for (const QVariant &entry : filter(categories(), m_searchQuery)) {
        const QVariantMap category = entry.toMap();
        const qsizetype subs = subcategoriesOf(category).size();
        shown.append(QVariantMap{
            {QStringLiteral("id"), category.value(QStringLiteral("id"))},
            {QStringLiteral("name"), tileName(category)},
            {QStringLiteral("icon"), category.value(QStringLiteral("material_icon_name")).toString()},
            {QStringLiteral("countText"), subs > 0 ? QStringLiteral("%1 subcategories").arg(subs) : QString()},
        });
    }
    return shown;
}

// The index counts the filtered tiles, so the same filtered list is built again here to find the
// tapped one. If it has become shorter since it was drawn, an index past its end is ignored.
void MarketplaceAllCategoriesController::openTile(int index)
{
    const QVariantList shown = tiles();
    if (index < 0 || index >= shown.size())
        return;
    const QVariantMap tile = shown.at(index).toMap();
    Navigator::instance().push(QString::fromLatin1(MarketplaceRoutes::marketplaceCategory),
                               QVariantMap{{QStringLiteral("id"), tile.value(QStringLiteral("id"))},
                                           {QStringLiteral("name"), tile.value(QStringLiteral("name"))}});
}
