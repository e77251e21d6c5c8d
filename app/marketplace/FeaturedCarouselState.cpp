/*
 * Builds the home's slides on demand from the controller's ads and membership, and moves an index
 * through them on a timer. Nothing caches the slides: slides, tick and activate each work from a
 * fresh list, and slidesChanged tells the view to read it again. The timer is a detached coroutine
 * tied to an epoch number, which setRunning raises at every start and stop so that older loops end
 * themselves. activate turns a slide's kind into navigation.
 */
#include "marketplace/FeaturedCarouselState.h"

#include "account/AccountRouteNames.h"
#include "account/CustomWebviewController.h"
#include "api/Listing.h"
#include "api/MarketplaceApi.h"
#include "business/BusinessRouteNames.h"
#include "core/Async.h"
#include "core/Clock.h"
#include "core/Money.h"
#include "marketplace/ListingCard.h"
#include "marketplace/MarketplaceHomeController.h"
#include "marketplace/MarketplaceRouteNames.h"
#include "net/AppConfig.h"
#include "net/SessionManager.h"
#include "ui/Navigator.h"

namespace {

// A key that is there with a null value counts as absent.
bool present(const QVariantMap &map, const QString &key)
{
    const QVariant value = map.value(key);
    return value.isValid() && !value.isNull();
}

} // namespace

FeaturedCarouselState::FeaturedCarouselState(QObject *parent) : QObject(parent) {}

FeaturedCarouselState::~FeaturedCarouselState()
{
    ++m_epoch;
}

void FeaturedCarouselState::setController(MarketplaceHomeController *controller)
{
    if (m_controller == controller)
        return;
    if (m_controller) {
        // Both senders are cut off, the controller and its ads object, or the old home would go on
        // announcing slide changes here.
        disconnect(m_controller, nullptr, this, nullptr);
        disconnect(m_controller->featured(), nullptr, this, nullptr);
    }
    m_controller = controller;
    if (m_controller) {
        connect(m_controller->featured(), &FeaturedAds::adsChanged, this, &FeaturedCarouselState::slidesChanged);
        // Membership matters because it picks the button text of the invitation slide.
        connect(m_controller, &MarketplaceHomeController::membershipsChanged, this,
                &FeaturedCarouselState::slidesChanged);
    }
    Q_EMIT slidesChanged();
}

QVariantMap FeaturedCarouselState::adSlide(const QVariantMap &ad)
{
    QString picture;
    // A non-empty banner text wins; a missing, empty or non-text banner falls back to the
    // listing's first media picture.
    const QVariant banner = ad.value(QStringLiteral("banner_image_url"));
    if (banner.typeId() == QMetaType::QString && !banner.toString().isEmpty())
        picture = banner.toString();
    else
        picture = ListingCard::firstMediaUrl(ad.value(QStringLiteral("media_urls")));
    return {
        {QStringLiteral("kind"), QStringLiteral("ad")},
        {QStringLiteral("title"), ad.value(QStringLiteral("name")).toString()},
        {QStringLiteral("priceLine"),
         Money::fromMinorValue(ad.value(QStringLiteral("base_price")),
                               ad.value(QStringLiteral("business_currency")).toString())
                 .grouped()
             + QStringLiteral(" • ") + ad.value(QStringLiteral("business_name")).toString()},
        {QStringLiteral("imageUrl"), picture},
        {QStringLiteral("buttonText"), QStringLiteral("Shop Now")},
        {QStringLiteral("ad"), ad},
    };
}

QVariantList FeaturedCarouselState::slides() const
{
    QVariantList slides;
    // No controller, or one already destroyed, gives no ads and so the invitation slide. Two ads
    // make three slides and no ads make two, so the list is never empty.
    const QVariantList ads = m_controller ? m_controller->featured()->ads() : QVariantList{};
    for (const QVariant &ad : ads)
        slides.append(adSlide(ad.toMap()));
    if (ads.isEmpty()) {
        const bool member = m_controller && m_controller->hasBusiness();
        slides.append(QVariantMap{{QStringLiteral("kind"), QStringLiteral("grow")},
                                  {QStringLiteral("tag"), QStringLiteral("GROW YOUR BUSINESS")},
                                  {QStringLiteral("title"), QStringLiteral("Place Your Advert Here")},
                                  {QStringLiteral("text"), QStringLiteral("Reach thousands of customers on Tradvale.")},
                                  {QStringLiteral("icon"), QStringLiteral("campaign")},
                                  {QStringLiteral("buttonText"), member ? QStringLiteral("Create Ad") : QStringLiteral("Start Selling")}});
    }
    slides.append(QVariantMap{{QStringLiteral("kind"), QStringLiteral("knowledge")},
                              {QStringLiteral("tag"), QStringLiteral("KNOWLEDGE BASE")},
                              {QStringLiteral("title"), QStringLiteral("Turn Inventory to Cash")},
                              {QStringLiteral("text"), QStringLiteral("Learn how to buy and sell safely on Tradvale.")},
                              {QStringLiteral("icon"), QStringLiteral("school")},
                              {QStringLiteral("buttonText"), QStringLiteral("Learn More")}});
    return slides;
}

void FeaturedCarouselState::setCurrentIndex(int index)
{
    // The index is not checked against the slide count here; tick and activate cope with one that
    // is out of range.
    if (m_currentIndex == index)
        return;
    m_currentIndex = index;
    Q_EMIT currentIndexChanged();
}

void FeaturedCarouselState::setRunning(bool running)
{
    if (m_running == running)
        return;
    m_running = running;
    // Raised before the new loop takes its number. Start, stop and start again within one period
    // give epochs 1, 2 and 3: the loop of epoch 1 wakes, sees 3 and ends, so two loops never turn
    // the show together.
    ++m_epoch;
    if (running) {
        setCurrentIndex(0);
        runDetached(turnEvery(QPointer<FeaturedCarouselState>(this), m_epoch), QStringLiteral("Carousel timer"));
    }
    Q_EMIT runningChanged();
}

// Static, with a weak pointer, so that the sleeping coroutine does not keep or touch a destroyed
// carousel. The pointer is tested before the epoch, which lives in the object.
QCoro::Task<> FeaturedCarouselState::turnEvery(QPointer<FeaturedCarouselState> state, quint64 epoch)
{
    while (true) {
        // Sleeping comes first, so the first slide stays for a full period before the first turn.
        co_await Clock::instance().sleep(std::chrono::milliseconds(periodMs));
        if (!state || state->m_epoch != epoch)
            co_return;
        state->tick();
    }
}

void FeaturedCarouselState::tick()
{
    const qsizetype count = slides().size();
    if (count == 0)
        return;
    // With three slides the index goes 0, 1, 2, 0. If the list shrinks from five slides to three
    // while the index is 4, the comparison 4 >= 2 brings it back to 0 as well.
    setCurrentIndex(m_currentIndex >= count - 1 ? 0 : m_currentIndex + 1);
}

void FeaturedCarouselState::activate(int index)
{
    const QVariantList all = slides();
    // The slides may have changed since the view drew the button, so the index is checked against
    // the fresh list.
    if (index < 0 || index >= all.size())
        return;
    const QVariantMap slide = all.at(index).toMap();
    const QString kind = slide.value(QStringLiteral("kind")).toString();
    Navigator &navigator = Navigator::instance();
    if (kind == QLatin1String("ad")) {
        const QVariantMap ad = slide.value(QStringLiteral("ad")).toMap();
        // The click is reported in the background and the page opens without waiting for it. An ad
        // without a campaign is not reported but can still open its listing.
        if (present(ad, QStringLiteral("campaign_id")))
            runDetached(MarketplaceApi::registerAdClick(ad.value(QStringLiteral("campaign_id")).toString()),
                        QStringLiteral("Error registering ad click"));
        if (const Listing listing(ad); listing.hasId())
            navigator.push(QString::fromLatin1(MarketplaceRoutes::marketplaceListingDetail),
                           QVariantMap{{QStringLiteral("listing_id"), listing.id()}});
    } else if (kind == QLatin1String("grow")) {
        // The session is checked first, so a guest is sent to sign in whatever the membership
        // says. A signed-in member goes to the business home, and anyone else starts creating a
        // store.
        if (!SessionManager::isLoggedIn())
            navigator.push(QString::fromLatin1(AccountRoutes::login));
        else if (m_controller && m_controller->hasBusiness())
            navigator.replaceAll(QString::fromLatin1(BusinessRoutes::businessHome));
        else if (m_controller)
            m_controller->createStore();
    } else {
        // The knowledge slide is the one kind left, since slides makes no others.
        CustomWebviewController::open(QStringLiteral("Knowledge Base"), AppConfig::webUrl());
    }
}
