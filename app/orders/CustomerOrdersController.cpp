/*
 * Loads the buyer's sub-orders page by page for the selected tab into a row model and keeps a
 * count per tab. All loading runs through fetchSubOrders(): init(), changeTab() and
 * refreshOrders() restart the list at page one, while viewportChanged() asks for the next page.
 * The loading flags and m_hasMore decide whether another page may start, and m_generation tells a
 * current reply from one for a list since restarted. Each row holds the finished card and the raw
 * record, which openSubOrder() passes on.
 */
#include "orders/CustomerOrdersController.h"

#include "api/BuyerOrdersApi.h"
#include "core/KeyedListModel.h"
#include "core/Services.h"
#include "orders/OrderFormat.h"
#include "orders/OrdersRouteNames.h"
#include "ui/Navigator.h"
#include "ui/SessionScope.h"

#include <QDebug>

#include <cmath>
#include <exception>

namespace {

using OrderFormat::text;

// The order here is the display order. The first string is the tab's key, used for the count
// lookup and, once selected, in the request; the second is its label.
const std::pair<const char *, const char *> tabTable[] = {
    {"ALL", "All"},          {"PENDING", "Pending"},     {"PAID", "Paid"},         {"SHIPPED", "Shipped"},
    {"DELIVERED", "Delivered"}, {"COMPLETED", "Completed"}, {"DISPUTED", "Disputed"}, {"CANCELLED", "Cancelled"},
};

QString key(const char *name)
{
    return QString::fromLatin1(name);
}

} // namespace

CustomerOrdersController::CustomerOrdersController(QObject *parent)
    : Controller(parent), m_rows(new KeyedListModel(key("id"), {key("id"), key("card")}, this))
{
    // Every known tab starts at zero, so the tabs have counts to show before the first reply.
    for (const auto &[tab, label] : tabTable)
        m_statusCounts.insert(key(tab), 0);
}

CustomerOrdersController::~CustomerOrdersController()
{
    // Called in this destructor, while the members of this class still exist; they are already
    // gone when the base destructor runs.
    shutDown();
}

CustomerOrdersController *CustomerOrdersController::obtain()
{
    if (auto *registered = Services::find<CustomerOrdersController>())
        return registered;
    auto *made = new CustomerOrdersController;
    Services::add<CustomerOrdersController>(made);
    // The controller is registered and bound to the account's session before init() starts the
    // first load, so a lookup during that start finds it.
    SessionScope::endWithOwner(made, DataOwner::Account);
    made->init();
    return made;
}

void CustomerOrdersController::init()
{
    launch(fetchSubOrders(true), QStringLiteral("Error fetching customer sub-orders"));
}

QVariantList CustomerOrdersController::tabs() const
{
    QVariantList out;
    for (const auto &[tab, label] : tabTable)
        out.append(QVariantMap{{key("key"), key(tab)}, {key("label"), key(label)}, {key("count"), m_statusCounts.value(key(tab), 0)}});
    return out;
}

QString CustomerOrdersController::emptyText() const
{
    if (m_selectedTab == QLatin1String("ALL"))
        return QStringLiteral("No sub-orders found.");
    // The text is built from the key, not the label: "PENDING" gives "No pending sub-orders
    // found."
    return QStringLiteral("No %1 sub-orders found.").arg(m_selectedTab.toLower());
}

// Works on its own copy of the counts. With PAID 2 and SHIPPED 1, a reply of PAID 3.9 and SHIPPED
// "5" gives PAID 3 and leaves SHIPPED at 1, because a string is not a number type here.
QVariantMap CustomerOrdersController::mergeCounts(QVariantMap counts, const QVariantMap &reply)
{
    for (auto it = reply.cbegin(); it != reply.cend(); ++it) {
        const QVariant value = it.value();
        switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
            counts.insert(it.key(), value.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            // Infinity and NaN are left out because converting them to an integer is undefined in
            // C++; the former count stays.
            if (std::isfinite(value.toDouble()))
                counts.insert(it.key(), qint64(std::trunc(value.toDouble())));
            break;
        default:
            break;
        }
    }
    return counts;
}

QVariantMap CustomerOrdersController::cardOf(const SubOrder &sub)
{
    const QVariantMap &summary = sub.record();
    const QString currency = sub.currency().isNull() ? key("USD") : sub.currency();
    const QString status = text(summary, key("status"), key("UNKNOWN"));
    const QList<SubOrderLine> &items = sub.lines();
    QVariantList lines;
    // The card lists at most three items and sums up the rest: five items give three lines and "+2
    // more items".
    for (qsizetype i = 0; i < items.size() && i < 3; ++i) {
        const SubOrderLine &item = items.at(i);
        // If times() yields no amount, the line shows zero in the same currency.
        const Money amount = item.unitPrice().in(currency).times(item.quantity()).value_or(Money(0, currency));
        lines.append(QVariantMap{
            {key("name"), item.name().isNull() ? key("Item") : item.name()},
            {key("quantityText"), QStringLiteral("Qty: ") + QString::number(item.quantity())},
            {key("amountText"), amount.grouped()},
            {key("imageUrl"), text(item.record(), key("media_url"))},
        });
    }
    return QVariantMap{
        {key("businessName"), text(summary, key("business_name"), key("Store"))},
        {key("numberText"), QStringLiteral("Sub-Order #") + text(summary, key("order_num"), key("N/A"))},
        {key("status"), status},
        {key("statusText"), QString(status).replace(QLatin1Char('_'), QLatin1Char(' ')).toUpper()},
        {key("lines"), lines},
        {key("moreText"), items.size() > 3 ? QStringLiteral("+%1 more items").arg(items.size() - 3) : QString()},
        {key("dateText"),
         OrderFormat::localTime(summary.value(key("created_at")), QStringLiteral("MMM d, yyyy • h:mm AP"),
                                QStringLiteral("Unknown Date"))},
        {key("totalText"), QStringLiteral("Total: ") + sub.total().in(currency).grouped()},
        {key("currency"), currency},
    };
}

QCoro::Task<> CustomerOrdersController::fetchSubOrders(bool refresh)
{
    if (refresh) {
        // The new number comes first and marks any load still waiting as outdated.
        ++m_generation;
        m_page = 1;
        setHasMore(true);
        // Loading is raised before the rows are cleared, so a viewportChanged() caused by the
        // shrinking list is turned away.
        setLoading(true);
        // An outdated page load returns without touching the flags, so the refresh that replaced
        // it has to clear this one.
        setLoadingMore(false);
        m_rows->replaceAll({});
    } else {
        // Two loads of the same page would append its rows twice, so a next page starts only when
        // nothing else is loading.
        if (!m_hasMore || m_isLoadingMore || m_isLoading)
            co_return;
        setLoadingMore(true);
    }
    // These are copied before the wait because a tab change or refresh can alter the members while
    // the reply is pending.
    const quint64 mine = m_generation;
    const int page = m_page;
    const QString tab = m_selectedTab;
    // Starting as a failure sends a thrown exception down the same path as a failed reply.
    ApiResult<SubOrderPage> result = ApiResult<SubOrderPage>::failure({});
    try {
        result = co_await guarded(BuyerOrdersApi::subOrders(page, tab));
    } catch (const std::exception &error) {
        qDebug().noquote() << "Error fetching customer sub-orders: " << error.what();
    }
    // A refresh (another tab, a pull) started meanwhile: its own load decides.
    if (mine != m_generation)
        co_return;
    if (!result.ok()) {
        // Stops further page requests on scrolling after a failure. The rows already loaded stay,
        // and a refresh sets the flag back to true.
        setHasMore(false);
    } else {
        const SubOrderPage &body = result.value();
        // A short page is the last one. With exactly 40 rows, pages one and two are full, and only
        // the empty third page ends the list.
        if (body.items.size() < pageSize)
            setHasMore(false);
        QList<QVariantMap> records;
        for (const SubOrder &sub : body.items)
            records.append(QVariantMap{
                {key("id"), sub.record().value(key("id"))}, {key("card"), cardOf(sub)}, {key("record"), sub.record()}});
        m_rows->append(records);
        if (body.hasCounts) {
            m_statusCounts = mergeCounts(m_statusCounts, body.statusCounts);
            Q_EMIT tabsChanged();
        }
        // The page advances only after its rows were appended, counted from the page that was
        // requested.
        m_page = page + 1;
    }
    setLoading(false);
    setLoadingMore(false);
}

void CustomerOrdersController::changeTab(const QString &tab)
{
    if (tab == m_selectedTab)
        return;
    // The tab has to be stored before the launch because fetchSubOrders() reads m_selectedTab for
    // its request.
    m_selectedTab = tab;
    Q_EMIT selectedTabChanged();
    launch(fetchSubOrders(true), QStringLiteral("Error fetching customer sub-orders"));
}

void CustomerOrdersController::refreshOrders()
{
    launch(fetchSubOrders(true), QStringLiteral("Error fetching customer sub-orders"));
}

void CustomerOrdersController::viewportChanged(qreal contentY, qreal contentHeight, qreal viewHeight)
{
    // An empty list is left alone, since its first page comes from a refresh and not from
    // scrolling.
    if (!m_hasMore || m_isLoading || m_isLoadingMore || m_rows->count() == 0)
        return;
    // With content of 2000 in a view of 800, the next page is due from contentY 1200. Content of
    // 500 does not fill that view, so the next page is fetched without any scrolling.
    const bool fillsView = contentHeight > viewHeight;
    const bool atEnd = contentY >= contentHeight - viewHeight;
    if (!fillsView || atEnd)
        launch(fetchSubOrders(false), QStringLiteral("Error fetching customer sub-orders"));
}

void CustomerOrdersController::openSubOrder(int row)
{
    if (row < 0 || row >= m_rows->count())
        return;
    // The currency is read from the card because cardOf() has already applied the USD fallback,
    // which the raw record lacks.
    const QVariantMap record = m_rows->at(row);
    Navigator::instance().push(QString::fromLatin1(OrdersRoutes::customerSubOrderDetail),
                               QVariantMap{{key("sub_order"), record.value(key("record"))},
                                           {key("default_currency"), record.value(key("card")).toMap().value(key("currency"))}});
}

void CustomerOrdersController::setLoading(bool on)
{
    if (m_isLoading == on)
        return;
    m_isLoading = on;
    Q_EMIT isLoadingChanged();
}

void CustomerOrdersController::setLoadingMore(bool on)
{
    if (m_isLoadingMore == on)
        return;
    m_isLoadingMore = on;
    Q_EMIT isLoadingMoreChanged();
}

void CustomerOrdersController::setHasMore(bool on)
{
    if (m_hasMore == on)
        return;
    m_hasMore = on;
    Q_EMIT hasMoreChanged();
}
