/*
 * Loads the categories into one list, from which the strip and its "See All" text are derived, and
 * turns taps into pushes on the navigator. A failed load is only logged.
 */
#include "marketplace/HomeCategories.h"

#include "api/MarketplaceApi.h"
#include "core/Observable.h"
#include "marketplace/MarketplaceRouteNames.h"
#include "ui/Navigator.h"

#include <QDebug>

QCoro::Task<> HomeCategories::fetchCategories()
{
    const ApiResult<QVariantList> categories = co_await guarded(MarketplaceApi::categories());
    if (categories.ok())
        assignAndNotify(this, m_categories, categories.value(), &HomeCategories::categoriesChanged);
    else if (categories.failed())
        qDebug().noquote() << "Error fetching categories: " + categories.message();
}

void HomeCategories::openCategory(const QVariantMap &category)
{
    Navigator::instance().push(QString::fromLatin1(MarketplaceRoutes::marketplaceCategory),
                               QVariantMap{{QStringLiteral("id"), category.value(QStringLiteral("id"))},
                                           {QStringLiteral("name"), category.value(QStringLiteral("name"))}});
}

void HomeCategories::openShown(int index)
{
    // The index counts within the shown slice, so it is checked against that and not the whole
    // list; one out of range does nothing.
    const QVariantList shown = shownCategories();
    if (index >= 0 && index < shown.size())
        openCategory(shown.at(index).toMap());
}

void HomeCategories::openAllCategories()
{
    Navigator::instance().push(QString::fromLatin1(MarketplaceRoutes::marketplaceAllCategories));
}

QString HomeCategories::seeAllText() const
{
    // Up to eight categories are all in the strip already, so the text is empty; twelve give "See
    // All (12)".
    return m_categories.size() > 8 ? QStringLiteral("See All (%1)").arg(m_categories.size()) : QString();
}
