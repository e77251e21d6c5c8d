#pragma once

#include "api/MarketplaceApi.h"
#include "marketplace/FeedPager.h"
#include "ui/Controller.h"

#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <functional>

// The home's feed: pages of listings near the user with the sponsored items
// mixed into each, and the sponsored list of the first page (the hearts read
// it). The filters come from the home.
class HomeFeed : public Controller
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of the marketplace home")
    Q_PROPERTY(FeedPager *pager READ pager CONSTANT)
    Q_PROPERTY(QVariantList sponsoredListings READ sponsoredListings NOTIFY sponsoredListingsChanged)

public:
    // `query` gives the feed's filters (without a page).
    explicit HomeFeed(std::function<FeedQuery()> query, QObject *parent = nullptr);

    QCoro::Task<> fetchPublicListings() { return m_pager.reload(); }
    QCoro::Task<> loadMorePublicListings() { return m_pager.loadMore(); }

    Q_INVOKABLE void refresh();
    Q_INVOKABLE void loadMore();
    Q_INVOKABLE void retry();

    FeedPager *pager() { return &m_pager; }
    QVariantList sponsoredListings() const { return m_sponsoredListings; }
    void setSponsoredListings(const QVariantList &items);

Q_SIGNALS:
    void sponsoredListingsChanged();

private:
    QCoro::Task<FeedPager::Loaded> fetchPage(int page);

    std::function<FeedQuery()> m_query;
    FeedPager m_pager;
    QVariantList m_sponsoredListings;
};
