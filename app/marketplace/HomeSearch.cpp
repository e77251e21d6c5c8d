/*
 * Runs the text search: a new text is stored, then the pager reloads through fetchPage(), which
 * fills the matching stores on page one and returns listings mixed with sponsored items. The chips
 * only store their values and signal that a reload is wanted; the listener is expected to start
 * it, for which rerun() repeats the current text. Since requests overlap, results are tied to the
 * pager's generation.
 */
#include "marketplace/HomeSearch.h"

#include "account/UserLocationService.h"
#include "core/Observable.h"
#include "marketplace/AdMixer.h"

#include <QDebug>

namespace {

// The order counts twice: it is the order of the menu, and the first entry is the label
// sortLabelOf() falls back on.
const QList<std::pair<QString, QString>> &sortTable()
{
    static const QList<std::pair<QString, QString>> table{
        {QStringLiteral("distance_asc"), QStringLiteral("Nearest to Me")},
        {QStringLiteral("newest"), QStringLiteral("Newest")},
        {QStringLiteral("price_asc"), QStringLiteral("Price: Low to High")},
        {QStringLiteral("price_desc"), QStringLiteral("Price: High to Low")},
        {QStringLiteral("popular"), QStringLiteral("Popular")},
    };
    return table;
}

QList<QVariantMap> mapsOf(const QVariantList &list)
{
    QList<QVariantMap> maps;
    maps.reserve(list.size());
    for (const QVariant &entry : list)
        maps.append(entry.toMap());
    return maps;
}

} // namespace

HomeSearch::HomeSearch(std::function<FeedQuery()> query, QObject *parent)
    : Controller(parent)
    , m_filters(std::move(query))
    , m_stores(QStringLiteral("id"),
               {QStringLiteral("name"), QStringLiteral("subdomain"), QStringLiteral("business_code"),
                QStringLiteral("description"), QStringLiteral("logo_url")},
               this)
    , m_results(this, FeedPager::Rules{.clearsOnReload = true, .failedFirstPageEndsPaging = true}, this)
{
    m_results.setFetch([this](int page) { return fetchPage(page); });
    // The heading and the end-of-results mark are computed from the text, the total, the row count
    // and "has more", so a change in one of the four has to announce them again.
    connect(m_results.rows(), &KeyedListModel::countChanged, this, &HomeSearch::headingChanged);
    connect(&m_results, &FeedPager::totalChanged, this, &HomeSearch::headingChanged);
    connect(&m_results, &FeedPager::hasMoreChanged, this, &HomeSearch::headingChanged);
    connect(this, &HomeSearch::queryChanged, this, &HomeSearch::headingChanged);
}

QCoro::Task<> HomeSearch::performSearch(QString text)
{
    // Stored before the test, because isSearchMode() reads the stored text and not the argument.
    setQuery(text);
    if (!isSearchMode()) {
        m_stores.replaceAll({});
        m_results.reset();
        co_return;
    }
    co_await m_results.reload();
}

QCoro::Task<> HomeSearch::loadMoreSearchResults()
{
    if (isSearchMode())
        co_await m_results.loadMore();
}

QCoro::Task<FeedPager::Loaded> HomeSearch::fetchPage(int page)
{
    const quint64 generation = m_results.generation();
    // Copied before the first wait: m_query may change while a request is out, and the stores and
    // listings of one run must answer the same text.
    const QString text = m_query;
    // Stores are not paged, so only page one asks for them and later pages leave them alone. If
    // their request fails the store list is emptied, but the listings are still searched.
    if (page == 1) {
        const ApiResult<QVariantList> stores = co_await guarded(MarketplaceApi::stores(text));
        if (!m_results.isCurrent(generation))
            co_return FeedPager::Loaded{};
        if (stores.failed())
            qDebug().noquote() << "Error searching businesses: " + stores.message();
        m_stores.replaceAll(stores.ok() ? mapsOf(stores.value()) : QList<QVariantMap>{});
    }

    // The shared filters come first and the search's own fields are laid over them. An empty kind
    // is sent as no kind at all.
    FeedQuery query = m_filters();
    query.search = text;
    query.itemType = m_selectedItemType.isEmpty() ? std::nullopt : std::optional<QString>(m_selectedItemType);
    query.sortBy = m_sortBy;
    query.page = page;
    const ApiResult<FeedPage> listings = co_await guarded(MarketplaceApi::feed(query));
    if (!m_results.isCurrent(generation))
        co_return FeedPager::Loaded{};
    // No generation check follows this wait: nothing below writes to the object, and the pager
    // itself drops a page from an older run.
    const ApiResult<QList<Listing>> sponsored = co_await guarded(MarketplaceApi::sponsored());
    if (listings.failed())
        qDebug().noquote() << "Error searching listings: " + listings.message();

    FeedPager::Loaded loaded;
    // A failed request returns no rows, not even sponsored ones, unlike the home's feed, which
    // still passes the ads to the mixer.
    if (!listings.ok())
        co_return loaded;
    const QVariantList organic = recordsOf(listings.value().listings);
    loaded.arrived = true;
    loaded.listed = int(organic.size());
    loaded.rows =
        AdMixer::mixSponsoredIntoFeed(organic, sponsored.ok() ? recordsOf(sponsored.value()) : QVariantList{});
    loaded.pages = listings.value().pages;
    loaded.total = listings.value().total;
    co_return loaded;
}

void HomeSearch::rerun() { launch(performSearch(m_query), QStringLiteral("Error searching listings")); }

void HomeSearch::loadMore() { launch(loadMoreSearchResults(), QStringLiteral("Error searching listings")); }

void HomeSearch::retry() { launch(m_results.retry(), QStringLiteral("Error searching listings")); }

void HomeSearch::updateFilter(const QVariant &itemType, const QVariant &sortBy)
{
    // An invalid or null value means "leave this one as it is". An empty string is a real value:
    // it clears the kind, so the next search covers all kinds.
    if (itemType.isValid() && !itemType.isNull())
        assignAndNotify(this, m_selectedItemType, itemType.toString(), &HomeSearch::selectedItemTypeChanged);
    if (sortBy.isValid() && !sortBy.isNull()) {
        assignAndNotify(this, m_sortBy, sortBy.toString(), &HomeSearch::sortByChanged);
        if (m_location)
            m_location->setSortBy(sortBy.toString()); // its watcher asks for the same merged reload
    }
    // Outside search mode the values are just kept for the next search, which reads them in
    // fetchPage().
    if (isSearchMode())
        Q_EMIT reloadWanted();
}

void HomeSearch::selectItemType(const QString &itemType)
{
    if (itemType == m_selectedItemType)
        return; // the chip already chosen does nothing
    updateFilter(itemType, QVariant());
}

void HomeSearch::selectSort(const QString &sortBy) { updateFilter(QVariant(), sortBy); }

// Neither writes to the location service nor asks for a reload, as the sort comes from outside;
// doing either would echo the change back to where it started.
void HomeSearch::takeSort(const QString &sortBy)
{
    if (!sortBy.isEmpty())
        assignAndNotify(this, m_sortBy, sortBy, &HomeSearch::sortByChanged);
}

QVariantList HomeSearch::sortChoices()
{
    QVariantList choices;
    for (const auto &[key, label] : sortTable())
        choices.append(QVariantMap{{QStringLiteral("key"), key}, {QStringLiteral("label"), label}});
    return choices;
}

QString HomeSearch::sortLabelOf(const QString &key)
{
    for (const auto &[choice, label] : sortTable()) {
        if (choice == key)
            return label;
    }
    // An unknown key reads as "Nearest to Me".
    return sortTable().first().second;
}

QString HomeSearch::heading() const
{
    // Without a total of at least 1 the rows shown are counted, sponsored ones included. The text
    // is filled in last, so a "%1" typed by the user is not taken for a placeholder.
    const int shown = m_results.total() >= 1 ? m_results.total() : m_results.rows()->count();
    return QStringLiteral("Found %1 items matching \"%2\"").arg(shown).arg(m_query);
}

// A short list needs no end mark: seven rows with nothing more give false, eight give true.
bool HomeSearch::showsEndOfResults() const { return !m_results.hasMore() && m_results.rows()->count() >= 8; }

void HomeSearch::setQuery(const QString &query) { assignAndNotify(this, m_query, query, &HomeSearch::queryChanged); }
