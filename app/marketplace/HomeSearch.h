#pragma once

#include "api/MarketplaceApi.h"
#include "core/KeyedListModel.h"
#include "marketplace/FeedPager.h"
#include "ui/Controller.h"

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <functional>

class UserLocationService;

// The home's search: the text, the kind and sort chips, the stores that
// match and the listings that match, page by page with sponsored items mixed
// in. A blank text is no search: the results go, and whatever is on its way
// for an older text is dropped.
class HomeSearch : public Controller
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of the marketplace home")
    Q_PROPERTY(QString query READ query NOTIFY queryChanged)
    Q_PROPERTY(bool isSearchMode READ isSearchMode NOTIFY queryChanged)
    Q_PROPERTY(QString selectedItemType READ selectedItemType NOTIFY selectedItemTypeChanged)
    Q_PROPERTY(QString sortBy READ sortBy NOTIFY sortByChanged)
    Q_PROPERTY(QString sortLabel READ sortLabel NOTIFY sortByChanged)
    Q_PROPERTY(KeyedListModel *stores READ stores CONSTANT)
    Q_PROPERTY(FeedPager *results READ results CONSTANT)
    Q_PROPERTY(QString heading READ heading NOTIFY headingChanged)
    Q_PROPERTY(bool showsEndOfResults READ showsEndOfResults NOTIFY headingChanged)

public:
    // `query` gives the filters a search shares with the feed (the place
    // and radius); the text, kind and sort are this part's own.
    explicit HomeSearch(std::function<FeedQuery()> query, QObject *parent = nullptr);

    void setLocation(UserLocationService *location) { m_location = location; }

    // A new search for `text` (a blank one ends the search).
    QCoro::Task<> performSearch(QString text);
    QCoro::Task<> loadMoreSearchResults();

    // The same search again (a changed filter).
    void rerun();
    Q_INVOKABLE void loadMore();
    Q_INVOKABLE void retry();
    // The kind and sort chips: a given value is taken; the sort is written
    // into the location service too. In search mode one new search follows
    // (merged with the service's own reload by the home).
    Q_INVOKABLE void updateFilter(const QVariant &itemType, const QVariant &sortBy);
    Q_INVOKABLE void selectItemType(const QString &itemType);
    Q_INVOKABLE void selectSort(const QString &sortBy);
    // A sort chosen elsewhere (the location sheet); an empty one is ignored.
    void takeSort(const QString &sortBy);

    // The sort choices, in the menu's order, as {"key", "label"}.
    Q_INVOKABLE static QVariantList sortChoices();
    static QString sortLabelOf(const QString &key);

    QString query() const { return m_query; }
    bool isSearchMode() const { return !m_query.trimmed().isEmpty(); }
    QString selectedItemType() const { return m_selectedItemType; }
    QString sortBy() const { return m_sortBy; }
    QString sortLabel() const { return sortLabelOf(m_sortBy); }
    KeyedListModel *stores() { return &m_stores; }
    FeedPager *results() { return &m_results; }
    QString heading() const;
    bool showsEndOfResults() const;

Q_SIGNALS:
    void queryChanged();
    void selectedItemTypeChanged();
    void sortByChanged();
    void headingChanged();
    // A chip changed what a search asks for.
    void reloadWanted();

private:
    QCoro::Task<FeedPager::Loaded> fetchPage(int page);
    void setQuery(const QString &query);

    std::function<FeedQuery()> m_filters;
    UserLocationService *m_location = nullptr;
    KeyedListModel m_stores;
    FeedPager m_results;
    QString m_query;
    QString m_selectedItemType;
    QString m_sortBy = QStringLiteral("distance_asc");
};
