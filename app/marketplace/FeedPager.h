#pragma once

#include "marketplace/ListingListModel.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <functional>
#include <optional>

class Controller;

// One paged list of listings (the home's feed, a search's results): the page
// number, "loading" for a first page and for a next one, "has more", the one
// request in flight and the rows shown.
//
// Each first page starts a new generation: whatever an older one still
// brings is dropped, so a late page never lands in a list loaded afresh and
// an old next page never appends to it. A next page that did not come ends
// the paging and can be asked for again with retry(), keeping every row
// already shown.
class FeedPager : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by a controller")
    Q_PROPERTY(ListingListModel *rows READ rows CONSTANT)
    // The last page shown.
    Q_PROPERTY(int page READ page NOTIFY pageChanged)
    Q_PROPERTY(int totalPages READ totalPages NOTIFY totalPagesChanged)
    // The matches the backend counted (else the rows of the last page).
    Q_PROPERTY(int total READ total NOTIFY totalChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool isLoadingMore READ isLoadingMore NOTIFY isLoadingMoreChanged)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY hasMoreChanged)
    // The last page asked for did not come.
    Q_PROPERTY(bool failed READ failed NOTIFY failedChanged)

public:
    // What the owner's fetch brings for one page.
    struct Loaded
    {
        // The page itself came (a refusal or a failure did not).
        bool arrived = false;
        // The rows to show for it; for a first page that did not come, what
        // the list shows instead.
        QVariantList rows;
        // The page's own listings, sponsored items aside.
        int listed = 0;
        std::optional<int> pages;
        std::optional<int> total;
    };
    using Fetch = std::function<QCoro::Task<Loaded>(int page)>;

    // How a first page behaves.
    struct Rules
    {
        // The rows shown go at once (else they stay until the page lands).
        bool clearsOnReload = false;
        // A first page that did not come ends the paging (else a scroll to
        // the end still asks for the next page).
        bool failedFirstPageEndsPaging = false;
    };

    // `owner` runs the fetches: once its page has left, a fetch ends there.
    FeedPager(Controller *owner, Rules rules, QObject *parent = nullptr);

    void setFetch(Fetch fetch) { m_fetch = std::move(fetch); }

    // The first page afresh.
    QCoro::Task<> reload();
    // The next page, unless one is on its way, the list is loading or
    // there is no more.
    QCoro::Task<> loadMore();
    // The page that did not come, again: a first page reloads, a next one
    // is appended to the rows shown.
    QCoro::Task<> retry();
    // Nothing shown and nothing awaited: whatever is on its way is dropped.
    void reset();

    // A first page was asked for at least once.
    bool started() const { return m_started; }
    bool canLoadMore() const { return m_started && m_hasMore && !m_isLoading && !m_isLoadingMore; }
    // The generation of the newest first page: a fetch that reads it at its
    // start can tell whether it is still wanted.
    quint64 generation() const { return m_generation; }
    bool isCurrent(quint64 generation) const { return generation == m_generation; }

    ListingListModel *rows() { return &m_rows; }
    const ListingListModel *rows() const { return &m_rows; }
    int page() const { return m_page; }
    int totalPages() const { return m_totalPages; }
    int total() const { return m_total; }
    bool isLoading() const { return m_isLoading; }
    bool isLoadingMore() const { return m_isLoadingMore; }
    bool hasMore() const { return m_hasMore; }
    bool failed() const { return m_failedPage.has_value(); }

Q_SIGNALS:
    void pageChanged();
    void totalPagesChanged();
    void totalChanged();
    void isLoadingChanged();
    void isLoadingMoreChanged();
    void hasMoreChanged();
    void failedChanged();

private:
    QCoro::Task<> fetchNext(quint64 generation, int next);
    // A flag's setter that only the run of `generation` may clear, and
    // nothing may touch once the owner's page has left.
    std::function<void(bool)> flagOf(void (FeedPager::*setter)(bool), quint64 generation);
    QCoro::Task<Loaded> fetch(int page);

    void setPage(int page);
    void setTotalPages(int pages);
    void setTotal(int total);
    void setLoading(bool on);
    void setLoadingMore(bool on);
    void setHasMore(bool on);
    void setFailedPage(std::optional<int> page);

    QPointer<Controller> m_owner;
    Rules m_rules;
    Fetch m_fetch;
    ListingListModel m_rows;
    int m_page = 1;
    int m_totalPages = 1;
    int m_total = 0;
    bool m_isLoading = false;
    bool m_isLoadingMore = false;
    bool m_hasMore = true;
    bool m_started = false;
    std::optional<int> m_failedPage;
    quint64 m_generation = 0;
};
