#pragma once

#include "api/SubOrder.h"
#include "ui/Controller.h"

#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

class KeyedListModel;

// The buyer's sub-orders (the marketplace home's "orders" tab): status tabs
// with counts, twenty rows a page, the next page when the list is scrolled
// to its very end or does not fill the view yet, pull-to-refresh. The
// controller outlives the tab's view, so switching tabs keeps the rows.
class CustomerOrdersController : public Controller
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Obtained through OrdersTabs.orders()")
    // Rows: "id", "card" (what the card shows) and "record" (the summary).
    Q_PROPERTY(KeyedListModel *subOrders READ subOrders CONSTANT)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool isLoadingMore READ isLoadingMore NOTIFY isLoadingMoreChanged)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY hasMoreChanged)
    Q_PROPERTY(QString selectedTab READ selectedTab NOTIFY selectedTabChanged)
    // The tabs in display order: "key", "label", "count".
    Q_PROPERTY(QVariantList tabs READ tabs NOTIFY tabsChanged)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY selectedTabChanged)

public:
    static constexpr int pageSize = 20;

    explicit CustomerOrdersController(QObject *parent = nullptr);
    ~CustomerOrdersController() override;

    // The registered controller, made, registered and started on first use.
    static CustomerOrdersController *obtain();

    void init() override;

    KeyedListModel *subOrders() const { return m_rows; }
    bool isLoading() const { return m_isLoading; }
    bool isLoadingMore() const { return m_isLoadingMore; }
    bool hasMore() const { return m_hasMore; }
    QString selectedTab() const { return m_selectedTab; }
    QVariantList tabs() const;
    QString emptyText() const;
    int page() const { return m_page; }
    QVariantMap statusCounts() const { return m_statusCounts; }

    QCoro::Task<> fetchSubOrders(bool refresh = false);

    // What one card shows for a sub-order summary.
    static QVariantMap cardOf(const SubOrder &summary);
    static QVariantMap card(const QVariantMap &summary) { return cardOf(SubOrder::from(summary)); }
    // Updates the counts from a reply's "status_counts": numbers truncated,
    // other values skipped, keys not in the reply kept.
    static QVariantMap mergeCounts(QVariantMap counts, const QVariantMap &reply);

    Q_INVOKABLE void changeTab(const QString &key);
    Q_INVOKABLE void refreshOrders();
    // The list's geometry after a scroll or a change of its content: the
    // next page is due at the very end, or while the rows do not fill it.
    Q_INVOKABLE void viewportChanged(qreal contentY, qreal contentHeight, qreal viewHeight);
    Q_INVOKABLE void openSubOrder(int row);

Q_SIGNALS:
    void isLoadingChanged();
    void isLoadingMoreChanged();
    void hasMoreChanged();
    void selectedTabChanged();
    void tabsChanged();

private:
    void setLoading(bool on);
    void setLoadingMore(bool on);
    void setHasMore(bool on);

    KeyedListModel *m_rows;
    int m_page = 1;
    bool m_isLoading = false;
    bool m_isLoadingMore = false;
    bool m_hasMore = true;
    QString m_selectedTab = QStringLiteral("ALL");
    QVariantMap m_statusCounts;
    // Bumped by every refresh: a reply of an earlier list is dropped.
    quint64 m_generation = 0;
};
