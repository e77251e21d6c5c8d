/*
 * Loads one listing by its id, keeps the backend's record as an optional map, and works out what
 * the page shows from that map on each read. init() joins the favourite sync and starts the fetch,
 * which stores the record first and the opening package and price after it. The cart actions later
 * copy that selection over the record's own values. Requests run as coroutines, and scoped busy
 * holders keep the loading and quote flags up meanwhile. A heart change arrives through
 * applyFavoriteStatus(), which replaces the record so that the derived values are read again.
 */
#include "marketplace/MarketplaceListingDetailController.h"

#include "api/MarketplaceApi.h"
#include "core/Money.h"
#include "core/Services.h"
#include "marketplace/FavoriteToggle.h"
#include "marketplace/FullScreenImageViewerController.h"
#include "marketplace/ListingCard.h"
#include "marketplace/MarketplaceArguments.h"
#include "marketplace/MarketplaceNotices.h"
#include "marketplace/MarketplaceRouteNames.h"
#include "marketplace/SellerRequests.h"
#include "marketplace/ShoppingCart.h"
#include "net/AppConfig.h"
#include "net/AttributionStore.h"
#include "net/SessionManager.h"
#include "orders/OrdersRouteNames.h"
#include "platform/Clipboard.h"
#include "platform/Platform.h"
#include "sync/SyncSupport.h"
#include "ui/Navigator.h"

#include <QDebug>
#include <QLocale>
#include <QUrl>

namespace {

// True only for a key that exists and is not null. An empty string counts as present.
bool present(const QVariantMap &map, const QString &key)
{
    const QVariant value = map.value(key);
    return value.isValid() && !value.isNull();
}

// The fallback covers a missing or null value, not an empty text, which is returned as it is.
// Callers that need some text test isEmpty() as well, as view() does for the description.
QString textOr(const QVariantMap &map, const QString &key, const QString &fallback = {})
{
    return present(map, key) ? map.value(key).toString() : fallback;
}

// Gives an empty text when the time cannot be parsed, which lets view() drop its "Listed on" line.
// The date is taken after the change to local time, so 23:30 UTC shows the next day in a zone one
// hour ahead. The fixed locale keeps month names English on every system.
QString dateText(const QVariant &value)
{
    const auto time = syncutil::parseServerTime(value.toString());
    if (!time)
        return {};
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(time->toLocalTime().date(), QStringLiteral("MMM d, yyyy"));
}

} // namespace

// Loading starts as true when there is an id, so the page reads "loading" even before init() runs.
// The flag is taken from m_listingId because the parameter has been moved from by then; this needs
// m_listingId to stay declared before m_isLoading.
MarketplaceListingDetailController::MarketplaceListingDetailController(QString listingId, QObject *parent)
    : Controller(parent), m_listingId(std::move(listingId)), m_isLoading(!m_listingId.isEmpty())
{
}

MarketplaceListingDetailController::~MarketplaceListingDetailController()
{
    // Repeats the leave of close(), so an object destroyed without close() does not stay
    // registered. It also runs when init() returned before joining.
    FavoritesSyncManager::leave(this);
}

void MarketplaceListingDetailController::init()
{
    // Without an id there is nothing to sync or fetch, and state() stays "missing".
    if (m_listingId.isEmpty())
        return;
    FavoritesSyncManager::join(this);
    // The cart is optional: without it there is no signal to forward and cartCount() stays 0.
    if (auto *cart = Services::find<ShoppingCart>())
        connect(cart, &ShoppingCart::cartChanged, this, &MarketplaceListingDetailController::cartCountChanged);
    launch(fetchListingDetails(), QStringLiteral("Error fetching listing details"));
}

void MarketplaceListingDetailController::close()
{
    FavoritesSyncManager::leave(this);
}

// The order of the tests matters: loading hides any record already held, and "failed" is not
// stored anywhere but follows from having no record once loading is over.
QString MarketplaceListingDetailController::state() const
{
    if (m_listingId.isEmpty())
        return QStringLiteral("missing");
    if (m_isLoading)
        return QStringLiteral("loading");
    return m_listing ? QStringLiteral("loaded") : QStringLiteral("failed");
}

QCoro::Task<> MarketplaceListingDetailController::fetchListingDetails()
{
    // Held until the coroutine ends, on the early return too. The record and selection are
    // therefore both in place before the state leaves "loading".
    auto busy = holdBusy(&MarketplaceListingDetailController::setLoading);
    const ApiResult<ListingDetail> detail = co_await guarded(MarketplaceApi::listing(m_listingId));
    if (!detail.ok()) {
        // The page ends in its failed state, never an endless spinner.
        if (detail.failed())
            qDebug().noquote() << "Error fetching listing details: " + detail.message();
        co_return;
    }
    const QVariantMap record = detail.value().listing.record();
    // The record must be set before the selection: priceText() formats with the record's currency
    // but is announced only by selectionChanged, so the other order would show the price in the
    // fallback currency.
    const auto [packageName, price] = detail.value().opening();
    setListing(record);
    setSelection(packageName, price);

    // The referral is saved only after the load because it is filed under the record's business
    // id. Without a code or a business nothing is saved.
    const QString code = MarketplaceArguments::listingReferral(arguments(), routeQuery());
    const QString business = textOr(record, QStringLiteral("business_id"));
    if (!code.isEmpty() && !business.isEmpty())
        AttributionStore::saveAffiliateAttribution(business, code, m_listingId);
}

void MarketplaceListingDetailController::selectPackageAt(int index)
{
    // Read from the same package list as packages(), so an index from the page means the same
    // package here.
    const QList<ListingDetail::Package> packages = ListingDetail::of(listing()).packages;
    if (index < 0 || index >= packages.size())
        return;
    const ListingDetail::Package &package = packages.at(index);
    // A package without a price is selected at zero, as its card shows it.
    setSelection(package.name, package.price.value_or(Money(0, currency())));
}

void MarketplaceListingDetailController::addToCart()
{
    if (!m_listing)
        return;
    auto *cart = Services::find<ShoppingCart>();
    if (!cart)
        return;
    // Works on a copy, so the page's record keeps its own selling price while the cart gets the
    // chosen package's name and price.
    QVariantMap payload = *m_listing;
    payload.insert(QStringLiteral("selling_price"), m_selectedPrice.minor());
    payload.insert(QStringLiteral("selected_package_name"), m_selectedPackageName);
    cart->addToCart(payload);
    MarketplaceNotices::bottom(QStringLiteral("Added to Cart"),
                               textOr(*m_listing, QStringLiteral("name")) + QStringLiteral(" has been added to your cart."));
}

QCoro::Task<> MarketplaceListingDetailController::toggleFavorite()
{
    if (!m_listing || !FavoriteToggle::allowed())
        co_return;
    // A missing flag counts as not favourite. The record is not changed here; its flag is updated
    // in applyFavoriteStatus().
    co_await guarded(FavoriteToggle::run(m_listingId, m_listing->value(QStringLiteral("is_favorite")).toBool()));
}

// Logs a failure but hands the result back untouched; messageFlow() decides what the user sees.
QCoro::Task<ApiResult<QString>> MarketplaceListingDetailController::initiateChat(QString businessId)
{
    ApiResult<QString> conversation = co_await guarded(SellerRequests::initiateConversation(businessId));
    if (conversation.failed())
        qDebug().noquote() << "Error starting chat: " + conversation.message();
    co_return conversation;
}

// True only when the backend accepted the request. Every other outcome has already shown its own
// notice, so the caller adds none. The sign-in test comes first, so a signed-out user with an
// empty text is asked to log in.
QCoro::Task<bool> MarketplaceListingDetailController::submitQuoteRequest(QString description)
{
    if (!SessionManager::isLoggedIn()) {
        MarketplaceNotices::bottom(QStringLiteral("Authentication Required"), QStringLiteral("Please login to request a quote."));
        co_return false;
    }
    const QString notes = description.trimmed();
    if (notes.isEmpty()) {
        MarketplaceNotices::bottom(QStringLiteral("Required"),
                                   QStringLiteral("Please enter a description of the service required."));
        co_return false;
    }
    const ApiResult<bool> sent = co_await guarded(SellerRequests::submitQuote(m_listingId, notes));
    if (sent.ok()) {
        MarketplaceNotices::bottom(QStringLiteral("Quote Submitted"),
                                   QStringLiteral("Your quote request has been sent to the merchant."));
        co_return true;
    }
    if (sent.failed())
        qDebug().noquote() << "Error submitting quote request: " + sent.message();
    // Not sent: the fixed text; refused: the backend's words when it gave any.
    MarketplaceNotices::bottom(QStringLiteral("Error"),
                               sent.failed() ? QStringLiteral("Failed to submit quote request.")
                                             : sent.messageOr(QStringLiteral("Failed to submit quote request.")));
    co_return false;
}

// ---- Page actions

void MarketplaceListingDetailController::tapFavorite()
{
    launch(toggleFavorite(), QStringLiteral("Error toggling favorite"));
}

// Takes the keys that actions() hands out; an unknown key does nothing.
void MarketplaceListingDetailController::runAction(const QString &key)
{
    if (key == QLatin1String("quote")) {
        openQuoteSheet();
    } else if (key == QLatin1String("book")) {
        // With packages on offer nothing goes into the cart yet: the sheet opens and
        // bookPackageAt() adds the chosen one. Otherwise the current selection is added at once.
        if (showsPackages())
            setPackageSheetOpen(true);
        else
            addToCart();
    } else if (key == QLatin1String("cart")) {
        addToCart();
    } else if (key == QLatin1String("buy")) {
        // Added first, so the line is in the cart before the cart page opens.
        addToCart();
        openCart();
    }
}

void MarketplaceListingDetailController::bookPackageAt(int index)
{
    // Must come before addToCart(), which reads the name and price from the selection.
    selectPackageAt(index);
    closePackageSheet();
    addToCart();
}

void MarketplaceListingDetailController::closePackageSheet()
{
    setPackageSheetOpen(false);
}

void MarketplaceListingDetailController::openQuoteSheet()
{
    if (m_quoteSheetOpen)
        return;
    m_quoteSheetOpen = true;
    // Set directly rather than through setQuoteBusy(), so that opening the sheet sends one signal
    // for both values.
    m_quoteBusy = false;
    Q_EMIT quoteSheetChanged();
}

void MarketplaceListingDetailController::closeQuoteSheet()
{
    if (!m_quoteSheetOpen)
        return;
    m_quoteSheetOpen = false;
    Q_EMIT quoteSheetChanged();
}

void MarketplaceListingDetailController::sendQuote(const QString &description)
{
    // A second tap while a request is under way is dropped. quoteFlow() takes the text by value,
    // so the coroutine has its own copy after this call returns.
    if (m_quoteBusy)
        return;
    runOnce(QStringLiteral("requestQuote"), [&] { return quoteFlow(description); });
}

QCoro::Task<> MarketplaceListingDetailController::quoteFlow(QString description)
{
    auto busy = holdBusy(&MarketplaceListingDetailController::setQuoteBusy);
    const bool sent = co_await guarded(submitQuoteRequest(description));
    // Released before the sheet closes, so the busy state is over by then. When the request was
    // not sent the sheet stays open and the user can try again.
    busy.release();
    if (sent)
        closeQuoteSheet();
}

void MarketplaceListingDetailController::share()
{
    if (auto *clipboard = Platform::find<Clipboard>())
        clipboard->setText(shareUrl(m_listingId));
    ToastHelper::showNotice(ToastHelper::Kind::Info, QStringLiteral("Share Link Copied"),
                            QStringLiteral("Listing URL copied to clipboard."));
}

void MarketplaceListingDetailController::openCart()
{
    Navigator::instance().push(QString::fromLatin1(OrdersRoutes::marketplaceCart));
}

void MarketplaceListingDetailController::visitStore()
{
    // The subdomain serves as the storefront's slug, so without one there is no page to open.
    const QString subdomain = textOr(listing(), QStringLiteral("business_subdomain"));
    if (subdomain.isEmpty()) {
        MarketplaceNotices::top(QStringLiteral("Error"), QStringLiteral("This business does not have a public storefront."));
        return;
    }
    Navigator::instance().push(QString::fromLatin1(MarketplaceRoutes::businessStorefront),
                               QVariantMap{{QStringLiteral("slug"), subdomain}});
}

void MarketplaceListingDetailController::message()
{
    if (!present(listing(), QStringLiteral("business_id")))
        return;
    // The title comes from view() to get the same "Storefront" fallback as the page. Both texts
    // are read before the request starts, so a later change of the record does not affect them.
    launch(messageFlow(textOr(listing(), QStringLiteral("business_id")), view().value(QStringLiteral("sellerName")).toString()),
           QStringLiteral("Error starting chat"));
}

QCoro::Task<> MarketplaceListingDetailController::messageFlow(QString businessId, QString title)
{
    const ApiResult<QString> conversation = co_await guarded(initiateChat(businessId));
    // A request not sent, a refusal and a success with an empty id all end as an empty id here, so
    // one test covers them and the chat never opens without a conversation.
    const QString conversationId = conversation.ok() ? conversation.value() : QString();
    if (conversationId.isEmpty()) {
        MarketplaceNotices::top(QStringLiteral("Error"), QStringLiteral("Failed to start chat"));
        co_return;
    }
    Navigator::instance().push(QString::fromLatin1(OrdersRoutes::chatDetail),
                               QVariantMap{{QStringLiteral("conversation_id"), conversationId},
                                           {QStringLiteral("title"), title},
                                           {QStringLiteral("is_business"), false}});
}

void MarketplaceListingDetailController::openViewer(int index)
{
    const QStringList urls = galleryUrls();
    if (urls.isEmpty())
        return;
    // A single picture opens at 0 whatever index was given; with more, the index is passed on as
    // it is.
    FullScreenImageViewerController::open(urls, urls.size() == 1 ? 0 : index);
}

void MarketplaceListingDetailController::goBack()
{
    Navigator::instance().pop();
}

// ---- Favourite sync

void MarketplaceListingDetailController::applyFavoriteStatus(const QString &listingId, bool isFavorite)
{
    // Before the record has loaded there is no flag to update, so the change is ignored.
    if (listingId != m_listingId || !m_listing)
        return;
    const QVariant flag = m_listing->value(QStringLiteral("is_favorite"));
    // Skips the signals only when the flag is already a real bool with this value. A missing flag,
    // or a number such as 0 or 1, is rewritten as a bool even if it means the same.
    if (flag.typeId() == QMetaType::Bool && flag.toBool() == isFavorite)
        return;
    QVariantMap copy = *m_listing;
    copy.insert(QStringLiteral("is_favorite"), isFavorite);
    // Only the record is replaced; the chosen package and price stay as they are.
    setListing(copy);
}

// ---- Derived values

QString MarketplaceListingDetailController::shareUrl(const QString &listingId)
{
    // Encoding keeps the id within one path segment: "a/b" becomes "a%2Fb".
    return AppConfig::webUrl() + QStringLiteral("/listing/") + QString::fromLatin1(QUrl::toPercentEncoding(listingId));
}

QStringList MarketplaceListingDetailController::galleryOf(const QVariantMap &listing)
{
    QStringList urls = ListingCard::mediaUrls(listing.value(QStringLiteral("media_urls")));
    if (urls.isEmpty()) {
        const QString image = textOr(listing, QStringLiteral("image_url"));
        // Keeps a blank entry out of the gallery, so that an empty list reliably means no
        // pictures, as openViewer() assumes.
        if (!image.isEmpty())
            urls << image;
    }
    return urls;
}

int MarketplaceListingDetailController::filledStars(const QVariant &rating)
{
    // A null rating is treated like an absent one.
    const double value = rating.isValid() && !rating.isNull() ? rating.toDouble() : 5.0;
    int filled = 0;
    // Counts the positions below the rating, so fractions round up: 3.5 is above 0, 1, 2 and 3 and
    // fills four. Zero or less fills none, and anything above 4 fills all five.
    for (int k = 0; k < 5; ++k)
        filled += k < value ? 1 : 0;
    return filled;
}

QString MarketplaceListingDetailController::currency() const
{
    return textOr(listing(), QStringLiteral("business_currency"), QStringLiteral("NGN"));
}

QString MarketplaceListingDetailController::priceText() const { return m_selectedPrice.in(currency()).grouped(); }

QVariantMap MarketplaceListingDetailController::view() const
{
    const QVariantMap record = listing();
    const double rating = record.value(QStringLiteral("average_rating")).toDouble();
    const QString subdomain = textOr(record, QStringLiteral("business_subdomain"));
    QString domain = AppConfig::storefrontDomain();
    // Makes the seller line join subdomain and domain with a dot, whether or not the configured
    // domain begins with one.
    if (!domain.startsWith(u'.'))
        domain.prepend(u'.');
    const QString brand = textOr(record, QStringLiteral("brand"));
    const QString model = textOr(record, QStringLiteral("model"));
    const QString listed = dateText(record.value(QStringLiteral("created_at")));
    const QString description = textOr(record, QStringLiteral("description"));
    // A listing counts as available unless the record says otherwise. A missing average rating
    // shows "0.0", unlike a single review without a rating, which fills five stars; 4.26 shows as
    // "4.3".
    return {
        {QStringLiteral("name"), textOr(record, QStringLiteral("name"))},
        {QStringLiteral("itemType"), textOr(record, QStringLiteral("item_type"), QStringLiteral("PRODUCT"))},
        {QStringLiteral("isAvailable"), present(record, QStringLiteral("is_public")) ? record.value(QStringLiteral("is_public")).toBool() : true},
        {QStringLiteral("isFavorite"), record.value(QStringLiteral("is_favorite")).toBool()},
        {QStringLiteral("ratingText"), rating > 0 ? QString::number(rating, 'f', 1) : QStringLiteral("0.0")},
        {QStringLiteral("reviewsText"), QStringLiteral("(%1 reviews)").arg(record.value(QStringLiteral("reviews_count")).toLongLong())},
        {QStringLiteral("soldText"), QStringLiteral("%1 orders").arg(record.value(QStringLiteral("total_sold_so_far")).toLongLong())},
        {QStringLiteral("brand"), brand},
        {QStringLiteral("model"), model},
        {QStringLiteral("sellerName"), textOr(record, QStringLiteral("business_name"), QStringLiteral("Storefront"))},
        {QStringLiteral("sellerLine"), subdomain.isEmpty() ? QStringLiteral("Verified Merchant") : subdomain + domain},
        {QStringLiteral("canMessage"), present(record, QStringLiteral("business_id"))},
        {QStringLiteral("description"), description.isEmpty() ? QStringLiteral("No description provided by the merchant.") : description},
        {QStringLiteral("listedOn"), listed.isEmpty() ? QString() : QStringLiteral("Listed on ") + listed},
    };
}

QVariantList MarketplaceListingDetailController::packages() const
{
    QVariantList shown;
    const ListingDetail detail = ListingDetail::of(listing());
    // No package is skipped, even one without a price, because the position in this list is the
    // index that selectPackageAt() expects.
    for (const ListingDetail::Package &package : detail.packages) {
        shown.append(QVariantMap{
            {QStringLiteral("name"), package.name},
            {QStringLiteral("description"), package.description},
            {QStringLiteral("priceText"), package.price.value_or(Money(0, detail.currency)).grouped()},
        });
    }
    return shown;
}

bool MarketplaceListingDetailController::showsPackages() const
{
    // Both conditions are needed: a tiered listing with no packages would open an empty sheet, so
    // it is booked like a fixed-price one.
    return textOr(listing(), QStringLiteral("pricing_model"), QStringLiteral("FIXED")) == QLatin1String("PACKAGES_TIER")
        && !ListingDetail::of(listing()).packages.isEmpty();
}

QVariantList MarketplaceListingDetailController::actions() const
{
    const auto action = [](const char *key, const char *text, bool filled) {
        return QVariantMap{{QStringLiteral("key"), QString::fromLatin1(key)},
                           {QStringLiteral("text"), QString::fromLatin1(text)},
                           {QStringLiteral("filled"), filled}};
    };
    // A quote-based listing has no price to buy at until the merchant quotes.
    if (textOr(listing(), QStringLiteral("pricing_model")) == QLatin1String("QUOTE_BASED"))
        return {action("quote", "Request Quote", true)};
    // Reached only when the listing is not quote-based, so a quote-based service offers no
    // booking. An empty record, as before loading, falls through to the cart buttons, which
    // addToCart() ignores until there is a listing.
    if (textOr(listing(), QStringLiteral("item_type"), QStringLiteral("PRODUCT")) == QLatin1String("SERVICE"))
        return {action("quote", "Request Quote", false), action("book", "Book Service", true)};
    return {action("cart", "Add to Cart", false), action("buy", "Buy Now", true)};
}

QVariantList MarketplaceListingDetailController::reviews() const
{
    const QVariant value = listing().value(QStringLiteral("reviews"));
    QVariantList shown;
    // Missing reviews, or a value that is not a list, give an empty list rather than an error.
    if (value.typeId() != QMetaType::QVariantList)
        return shown;
    for (const QVariant &entry : value.toList()) {
        const QVariantMap review = entry.toMap();
        shown.append(QVariantMap{
            {QStringLiteral("userName"), textOr(review, QStringLiteral("user_name"), QStringLiteral("Anonymous"))},
            {QStringLiteral("dateText"), dateText(review.value(QStringLiteral("created_at")))},
            {QStringLiteral("filledStars"), filledStars(review.value(QStringLiteral("rating")))},
            {QStringLiteral("comment"), textOr(review, QStringLiteral("comment"))},
        });
    }
    return shown;
}

int MarketplaceListingDetailController::cartCount() const
{
    auto *cart = Services::find<ShoppingCart>();
    return cart ? cart->lineCount() : 0;
}

// ---- Setters

void MarketplaceListingDetailController::setLoading(bool on)
{
    if (m_isLoading == on)
        return;
    m_isLoading = on;
    Q_EMIT stateChanged();
}

void MarketplaceListingDetailController::setQuoteBusy(bool on)
{
    if (m_quoteBusy == on)
        return;
    m_quoteBusy = on;
    Q_EMIT quoteSheetChanged();
}

void MarketplaceListingDetailController::setSelection(const QString &name, const Money &price)
{
    // Both parts must match to stay silent: two packages at the same price still differ by name
    // and need the signal.
    if (m_selectedPackageName == name && m_selectedPrice == price)
        return;
    m_selectedPackageName = name;
    m_selectedPrice = price;
    Q_EMIT selectionChanged();
}

// Signals even for an equal record. stateChanged is sent too because state() depends on whether a
// record is held; during a fetch it still reads "loading" until the busy holder lets go.
void MarketplaceListingDetailController::setListing(std::optional<QVariantMap> listing)
{
    m_listing = std::move(listing);
    Q_EMIT listingChanged();
    Q_EMIT stateChanged();
}

void MarketplaceListingDetailController::setPackageSheetOpen(bool on)
{
    if (m_packageSheetOpen == on)
        return;
    m_packageSheetOpen = on;
    Q_EMIT packageSheetOpenChanged();
}
