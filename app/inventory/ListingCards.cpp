#include "inventory/ListingCards.h"

#include "core/ListSync.h"
#include "core/Observable.h"
#include "inventory/CatalogueRules.h"
#include "inventory/CatalogueWriter.h"
#include "inventory/InventoryController.h"
#include "inventory/InventoryRouteNames.h"
#include "inventory/ListingFigures.h"
#include "inventory/ListingMedia.h"
#include "storage/OfferedListings.h"
#include "ui/Navigator.h"

ListingCards::ListingCards(InventoryController &catalogue)
    : QObject(&catalogue)
    , m_catalogue(catalogue)
    , m_filtered(QStringLiteral("id"),
                 {"id", "name", "item_type", "is_product", "detail_line", "price_text", "stock_text", "badge_status",
                  "badge_label", "rejection_reason", "has_rejection_reason"})
    , m_affiliate(QStringLiteral("id"), {"id", "name", "price_text", "commission_text", "thumbnail"})
{}

void ListingCards::setSearchQuery(const QString &query)
{
    if (m_searchQuery == query)
        return;
    assignAndNotify(this, m_searchQuery, query, &ListingCards::searchQueryChanged);
    rebuild();
}

QList<LocalListing> ListingCards::filteredListings() const
{
    QList<LocalListing> matching;
    for (const LocalListing &listing : m_catalogue.listings()) {
        if (CatalogueRules::matchesSearch(m_searchQuery, listing.name, listing.model, listing.brand))
            matching.append(listing);
    }
    return matching;
}

QVariantMap ListingCards::cardOf(const LocalListing &listing) const
{
    QStringList parts;
    if (listing.brand && !listing.brand->isEmpty())
        parts << *listing.brand;
    if (listing.model && !listing.model->isEmpty())
        parts << *listing.model;
    QStringList path;
    if (listing.categoryId) {
        for (const LocalCategory &c : m_catalogue.categories()) {
            if (c.id == *listing.categoryId) {
                path << c.name;
                break;
            }
        }
    }
    if (listing.subcategoryId) {
        for (const LocalSubcategory &s : m_catalogue.subcategories()) {
            if (s.id == *listing.subcategoryId) {
                path << s.name;
                break;
            }
        }
    }
    if (!path.isEmpty())
        parts << path.join(QStringLiteral(" > "));
    const QString status = CatalogueRules::approvalStatusOf(listing.approvalStatus);
    const QString reason = listing.rejectionReason.value_or(QString());
    const ListingFigures figures = ListingFigures::of(listing, m_catalogue.businessCurrency());
    return {
        {"id", listing.id},
        {"name", listing.name},
        {"item_type", listing.itemType},
        {"is_product", listing.itemType == QLatin1String("PRODUCT")},
        {"detail_line", parts.isEmpty() ? QStringLiteral("No Brand / Category") : parts.join(QStringLiteral(" • "))},
        {"price_text", figures.price.grouped()},
        {"stock_text", figures.stockChip},
        {"badge_status", status},
        {"badge_label", CatalogueRules::approvalLabel(status)},
        {"rejection_reason", reason},
        {"has_rejection_reason", status == QLatin1String("REJECTED") && !reason.isEmpty()},
    };
}

QVariantMap ListingCards::affiliateCardOf(const LocalListing &listing) const
{
    const QStringList media = ListingMedia::listOf(listing.mediaUrls);
    const QString first = media.isEmpty() ? QString() : media.first();
    const ListingFigures figures = ListingFigures::of(listing, m_catalogue.businessCurrency());
    return {
        {"id", listing.id},
        {"name", listing.name},
        {"price_text", figures.price.grouped()},
        {"commission_text", figures.commission.grouped()},
        // The card shows web pictures only; a local file gets the placeholder.
        {"thumbnail", first.startsWith(QLatin1String("http")) ? first : QString()},
    };
}

ListingCards::CachedCards ListingCards::cardsOf(const LocalListing &listing) const
{
    CachedCards entry;
    entry.listing = listing;
    entry.card = cardOf(listing);
    // A referral link is for buyers: only what they can order is promoted.
    entry.pays =
        isOfferedToBuyers(listing) && ListingFigures::of(listing, m_catalogue.businessCurrency()).paysCommission();
    if (entry.pays)
        entry.affiliate = affiliateCardOf(listing);
    return entry;
}

void ListingCards::rebuild()
{
    // A card is built again only for a listing whose stored row changed (or
    // when what every card reads changed: the currency, the category names,
    // the referral code); a live query that re-reads the whole table after
    // one edit thus rebuilds one card and changes one row.
    QHash<QString, CachedCards> cache;
    cache.reserve(m_catalogue.listings().size());
    QList<QVariantMap> cards;
    QList<QVariantMap> affiliate;
    QList<bool> changed;
    for (const LocalListing &listing : m_catalogue.listings()) {
        if (!CatalogueRules::matchesSearch(m_searchQuery, listing.name, listing.model, listing.brand))
            continue;
        const auto cached = m_cardCache.constFind(listing.id);
        const bool reused = cached != m_cardCache.constEnd() && cached->listing == listing;
        const CachedCards entry = reused ? *cached : cardsOf(listing);
        cards.append(entry.card);
        changed.append(!reused);
        if (entry.pays)
            affiliate.append(entry.affiliate);
        cache.insert(listing.id, entry);
    }
    m_cardCache = cache;

    // The same rows in the same order: only the changed ones are touched.
    bool sameOrder = m_filtered.count() == cards.size();
    for (int i = 0; sameOrder && i < cards.size(); ++i)
        sameOrder = m_filtered.at(i).value(QStringLiteral("id")) == cards.at(i).value(QStringLiteral("id"));
    if (sameOrder) {
        for (int i = 0; i < cards.size(); ++i) {
            if (changed.at(i))
                m_filtered.update(cards.at(i));
        }
    } else {
        syncRows(m_filtered, cards, QStringLiteral("id"));
    }
    syncRows(m_affiliate, affiliate, QStringLiteral("id"));
}

bool ListingCards::updateInPlace(const QList<LocalListing> &before, const QList<int> &positions)
{
    // The live query changed these listings where they stand. Their cards
    // change in place as long as each stays in the lists it was in (the
    // search and the commission decide that); otherwise the lists are built
    // again.
    const QList<LocalListing> &now = m_catalogue.listings();
    if (before.size() != now.size())
        return false;
    QList<CachedCards> changed;
    for (int at : positions) {
        const LocalListing &listing = now.at(at);
        if (before.at(at).id != listing.id)
            return false;
        // The cache holds the cards of the listed listings only.
        const auto cached = m_cardCache.constFind(listing.id);
        const bool listed = cached != m_cardCache.constEnd();
        if (listed != CatalogueRules::matchesSearch(m_searchQuery, listing.name, listing.model, listing.brand))
            return false;
        if (!listed)
            continue;
        CachedCards entry = cardsOf(listing);
        if (entry.pays != cached->pays)
            return false;
        changed.append(std::move(entry));
    }
    for (const CachedCards &entry : std::as_const(changed)) {
        m_cardCache.insert(entry.listing.id, entry);
        m_filtered.update(entry.card);
        if (entry.pays)
            m_affiliate.update(entry.affiliate);
    }
    return true;
}

void ListingCards::forget()
{
    m_cardCache.clear();
    rebuild();
}

void ListingCards::requestDelete(const QString &id)
{
    // Silent: the card leaves when the live query sees the soft delete. Once
    // per press: a second confirmation while the first runs would queue a
    // second delete of the same listing.
    m_catalogue.runOnce(QStringLiteral("deleteListing"), [&] {
        return [](InventoryController *catalogue, QString listing) -> QCoro::Task<> {
            co_await catalogue->guarded(catalogue->writer().deleteListing(listing));
        }(&m_catalogue, id);
    });
}

void ListingCards::openEditor(const QString &listingId)
{
    Navigator::instance().push(QLatin1String(InventoryRoutes::listingForm),
                               listingId.isEmpty() ? QVariant() : QVariant(QVariantMap{{"listing_id", listingId}}));
}
