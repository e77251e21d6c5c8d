#include "marketplace/FeedPager.h"

#include "core/Observable.h"
#include "ui/Controller.h"

FeedPager::FeedPager(Controller *owner, Rules rules, QObject *parent)
    : QObject(parent)
    , m_owner(owner)
    , m_rules(rules)
    , m_rows(this)
{}

std::function<void(bool)> FeedPager::flagOf(void (FeedPager::*setter)(bool), quint64 generation)
{
    return [self = QPointer<FeedPager>(this), setter, generation](bool on) {
        if (!self || !self->m_owner || self->m_owner->isClosed())
            return;
        // A superseded run leaves the flag to the newer one: clearing it
        // would let a next page append to the old rows before the new
        // first page lands.
        if (on || self->m_generation == generation)
            (self.data()->*setter)(on);
    };
}

QCoro::Task<FeedPager::Loaded> FeedPager::fetch(int page)
{
    if (!m_fetch || !m_owner)
        co_return Loaded{};
    co_return co_await m_owner->guarded(m_fetch(page));
}

QCoro::Task<> FeedPager::reload()
{
    m_started = true;
    const quint64 generation = ++m_generation;
    BusyScope busy(flagOf(&FeedPager::setLoading, generation));
    setPage(1);
    setHasMore(true);
    setFailedPage(std::nullopt);
    setLoadingMore(false); // a next page still on its way belongs to the old rows and is dropped
    if (m_rules.clearsOnReload)
        m_rows.clear();

    const Loaded loaded = co_await fetch(1);
    if (generation != m_generation)
        co_return;
    if (loaded.arrived) {
        setTotalPages(loaded.pages.value_or(1));
        setTotal(loaded.total.value_or(loaded.listed));
        setHasMore(m_page < m_totalPages && loaded.listed > 0);
    } else {
        setFailedPage(1);
        if (m_rules.failedFirstPageEndsPaging)
            setHasMore(false);
    }
    busy.release();
    m_rows.replacePage(loaded.rows);
}

QCoro::Task<> FeedPager::loadMore()
{
    if (!canLoadMore())
        co_return;
    co_await fetchNext(m_generation, m_page + 1);
}

QCoro::Task<> FeedPager::retry()
{
    if (!m_failedPage || m_isLoading || m_isLoadingMore)
        co_return;
    if (*m_failedPage == 1) {
        co_await reload();
        co_return;
    }
    co_await fetchNext(m_generation, *m_failedPage);
}

QCoro::Task<> FeedPager::fetchNext(quint64 generation, int next)
{
    BusyScope busy(flagOf(&FeedPager::setLoadingMore, generation));
    const Loaded loaded = co_await fetch(next);
    if (generation != m_generation)
        co_return; // a newer first page has replaced the rows: never append to them
    if (!loaded.arrived) {
        setFailedPage(next);
        setHasMore(false);
        co_return;
    }
    setFailedPage(std::nullopt);
    if (loaded.pages) // a page without a count keeps the one known
        setTotalPages(*loaded.pages);
    setTotal(loaded.total.value_or(loaded.listed));
    setHasMore(next < m_totalPages && loaded.listed > 0);
    if (loaded.listed > 0) {
        m_rows.appendPage(loaded.rows);
        setPage(next);
    }
}

void FeedPager::reset()
{
    ++m_generation; // whatever is still on its way belongs to an older list
    m_rows.clear();
    setPage(1);
    setTotalPages(1);
    setTotal(0);
    setHasMore(true);
    setFailedPage(std::nullopt);
    setLoading(false);
    setLoadingMore(false);
}

void FeedPager::setPage(int page) { assignAndNotify(this, m_page, page, &FeedPager::pageChanged); }
void FeedPager::setTotalPages(int pages) { assignAndNotify(this, m_totalPages, pages, &FeedPager::totalPagesChanged); }
void FeedPager::setTotal(int total) { assignAndNotify(this, m_total, total, &FeedPager::totalChanged); }
void FeedPager::setLoading(bool on) { assignAndNotify(this, m_isLoading, on, &FeedPager::isLoadingChanged); }
void FeedPager::setLoadingMore(bool on)
{
    assignAndNotify(this, m_isLoadingMore, on, &FeedPager::isLoadingMoreChanged);
}
void FeedPager::setHasMore(bool on) { assignAndNotify(this, m_hasMore, on, &FeedPager::hasMoreChanged); }
void FeedPager::setFailedPage(std::optional<int> page)
{
    const bool was = failed();
    m_failedPage = page;
    if (was != failed())
        Q_EMIT failedChanged();
}
