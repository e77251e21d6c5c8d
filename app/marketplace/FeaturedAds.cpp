/*
 * Each fetch replaces the stored ads with its answer, so a failed refresh also clears ads loaded
 * earlier, and the carousel then shows its invitation slide instead.
 */
#include "marketplace/FeaturedAds.h"

#include "api/MarketplaceApi.h"
#include "core/Observable.h"

#include <QDebug>

QCoro::Task<> FeaturedAds::fetchFeaturedAds()
{
    auto busy = holdBusy(&FeaturedAds::setLoading);
    const ApiResult<QList<Listing>> ads = co_await guarded(MarketplaceApi::featuredAds());
    if (ads.failed())
        qDebug().noquote() << "Error fetching featured ads: " + ads.message();
    assignAndNotify(this, m_ads, ads.ok() ? recordsOf(ads.value()) : QVariantList{}, &FeaturedAds::adsChanged);
}

void FeaturedAds::setLoading(bool on) { assignAndNotify(this, m_isLoading, on, &FeaturedAds::isLoadingChanged); }
