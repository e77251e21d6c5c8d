/*
 * Supplies the pager with pages: each fetch asks for the listings, then the sponsored items, and
 * mixes the two. The pager decides when a page is fetched and what becomes of it, while refresh,
 * loadMore and retry only launch its tasks. The filters are asked for anew at each fetch.
 */
#include "marketplace/HomeFeed.h"

#include "core/Observable.h"
#include "marketplace/AdMixer.h"

#include <QDebug>

HomeFeed::HomeFeed(std::function<FeedQuery()> query, QObject *parent)
    : Controller(parent)
    , m_query(std::move(query))
    , m_pager(this, FeedPager::Rules{}, this)
{
    m_pager.setFetch([this](int page) { return fetchPage(page); });
}

QCoro::Task<FeedPager::Loaded> HomeFeed::fetchPage(int page)
{
    // Read before the first wait, so that each check below can tell whether a newer first page has
    // started meanwhile.
    const quint64 generation = m_pager.generation();
    FeedQuery query = m_query();
    query.page = page;
    const ApiResult<FeedPage> listings = co_await guarded(MarketplaceApi::feed(query));
    if (!m_pager.isCurrent(generation))
        co_return FeedPager::Loaded{};
    if (listings.failed())
        qDebug().noquote() << (page == 1 ? "Error fetching public listings: " : "Error loading more public listings: ")
                + listings.message();

    // A page is shown without sponsored items rather than not at all.
    const ApiResult<QList<Listing>> sponsored = co_await guarded(MarketplaceApi::sponsored());
    // The second request waits again, so the check is repeated; without it an outdated first page
    // could overwrite the sponsored list.
    if (!m_pager.isCurrent(generation))
        co_return FeedPager::Loaded{};
    const QVariantList ads = sponsored.ok() ? recordsOf(sponsored.value()) : QVariantList{};
    if (page == 1) {
        if (sponsored.failed())
            qDebug().noquote() << "Error fetching sponsored listings: " + sponsored.message();
        setSponsoredListings(ads);
    }

    FeedPager::Loaded loaded;
    loaded.arrived = listings.ok();
    const QVariantList organic = listings.ok() ? recordsOf(listings.value().listings) : QVariantList{};
    // Counted before mixing, so sponsored items do not pass for listings of the page. If the
    // listings failed, the count is 0 and the mixer gets the ads alone.
    loaded.listed = int(organic.size());
    loaded.rows = AdMixer::mixSponsoredIntoFeed(organic, ads);
    if (listings.ok()) {
        loaded.pages = listings.value().pages;
        loaded.total = listings.value().total;
    }
    co_return loaded;
}

void HomeFeed::refresh() { launch(fetchPublicListings(), QStringLiteral("Error fetching public listings")); }

void HomeFeed::loadMore() { launch(loadMorePublicListings(), QStringLiteral("Error loading more public listings")); }

void HomeFeed::retry() { launch(m_pager.retry(), QStringLiteral("Error loading more public listings")); }

void HomeFeed::setSponsoredListings(const QVariantList &items)
{
    assignAndNotify(this, m_sponsoredListings, items, &HomeFeed::sponsoredListingsChanged);
}
