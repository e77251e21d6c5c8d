/*
 * Loads the sales of a date range, turns them into a list and totals, and formats both for
 * display. start() sets the default range, and the picker replaces it through setDateRange(); both
 * end in refresh(), which launches loadSales(). That coroutine picks the service or the local
 * tables, and either path returns one Figures value, which apply() copies into the members before
 * signalling. A generation counter shared by overlapping loads decides which result counts. The
 * display methods read those members together with the current business context, so a change of
 * context alters texts and cards without a new load.
 */
#include "pos/SalesController.h"

#include "api/SalesApi.h"
#include "business/BusinessSettingsSource.h"
#include "core/Clock.h"
#include "core/Money.h"
#include "core/Observable.h"
#include "core/Services.h"
#include "net/ReplyDecoder.h"
#include "net/SessionManager.h"
#include "storage/AppDatabase.h"
#include "sync/SyncSupport.h"
#include "ui/BusinessContext.h"
#include "ui/ToastHelper.h"

#include <QDebug>
#include <QHash>
#include <QLocale>

#include <cmath>
#include <limits>

#include <stdexcept>

namespace {

const QString kSalesRep = QStringLiteral("SALES_REP");

QDateTime localNow()
{
    return QDateTime::fromMSecsSinceEpoch(Clock::instance().nowMs());
}

// The service reads times as UTC with "Z".
QString serviceTime(const QDateTime &time)
{
    // Qt::ISODate drops milliseconds, so a bound is sent in whole seconds.
    return time.toUTC().toString(Qt::ISODate);
}

} // namespace

SalesController::SalesController(QObject *parent) : Controller(parent)
{
    // The cards mix figures with wording that depends on the role, so either signal must refresh
    // them. Without the second link, labels would keep the old role's wording until the next load.
    connect(this, &SalesController::figuresChanged, this, &SalesController::cardsChanged);
    connect(this, &SalesController::contextChanged, this, &SalesController::cardsChanged);
}

void SalesController::start()
{
    // Nothing in this class clears the flag, so a repeated start() neither connects to the context
    // twice nor resets a range already picked.
    if (m_started)
        return;
    m_started = true;
    init();
}

void SalesController::init()
{
    if (auto *context = Services::find<BusinessContext>())
        connect(context, &BusinessContext::contextChanged, this, &SalesController::contextChanged);
    // Sent once by hand because bindings may have read title, emptyText and isSalesRep before the
    // connection above existed.
    Q_EMIT contextChanged();
    const QDateTime now = localNow();
    m_startDate = now.addSecs(-kWindowSeconds);
    m_endDate = now;
    // The default range ends at the present moment, whereas setDateRange() moves the query end to
    // the following midnight.
    m_queryEnd = now;
    Q_EMIT rangeChanged();
    refresh();
}

void SalesController::refresh()
{
    launch(loadSales(), QStringLiteral("Error loading sales"));
}

void SalesController::setDateRange(const QDateTime &start, const QDateTime &end)
{
    // Whole local days; the end day is included to its last moment.
    const QDateTime first = start.isValid() ? QDateTime(start.toLocalTime().date(), QTime(0, 0)) : QDateTime();
    // An invalid date leaves that side of the range open. The conversion to local time comes
    // before the date is taken, because a UTC value near midnight can belong to another local day.
    const QDateTime last = end.isValid() ? QDateTime(end.toLocalTime().date(), QTime(0, 0)) : QDateTime();
    m_startDate = first.isValid() ? std::optional(first) : std::nullopt;
    m_endDate = last.isValid() ? std::optional(last) : std::nullopt;
    // Picking Monday to Wednesday shows Wednesday as the end but queries up to Thursday 00:00. The
    // day is added to the date, not as 86400 seconds, because a local day with a clock change is
    // shorter or longer than that.
    m_queryEnd = last.isValid() ? std::optional(QDateTime(last.date().addDays(1), QTime(0, 0))) : std::nullopt;
    Q_EMIT rangeChanged();
    refresh();
}

QCoro::Task<> SalesController::loadSales()
{
    // Each load takes its own number. If load 1 is still waiting when load 2 starts, the counter
    // becomes 2, and load 1 later finds 1 != 2. It then leaves without touching the figures or
    // isLoading and without sending loadFinished; load 2 does all of that.
    const quint64 generation = ++m_generation;
    setLoading(true);
    const QDateTime cutOff = localNow().addSecs(-kWindowSeconds);
    // Copies, because setDateRange() may change the members while this coroutine is suspended.
    const std::optional<QDateTime> start = m_startDate;
    const std::optional<QDateTime> end = m_queryEnd;
    std::optional<Figures> figures;
    bool failed = false;
    try {
        // The cut-off is taken afresh at each load. The default start was computed from an earlier
        // or equal clock reading, so with a clock that does not run backwards it meets this test
        // and goes to the service.
        if (start && *start <= cutOff)
            figures = co_await guarded(loadRemoteSales(start, end));
        else
            figures = co_await guarded(loadLocalSales(start, end));
    } catch (const std::exception &error) {
        qDebug().noquote() << "Error loading sales:" << error.what();
        // The failure is only noted here, so that the generation check below comes first: a
        // superseded load that fails neither clears the newer figures nor shows an error.
        failed = true;
    }
    // A later range has been chosen meanwhile: its load owns the figures.
    if (generation != m_generation)
        co_return;
    // After a failure the figures are emptied, otherwise the previous range's totals would stand
    // under the new range's label.
    if (failed) {
        apply(Figures{});
        ToastHelper::showError(QStringLiteral("Failed to load sales"));
    } else if (figures) {
        // Without a value, which loadLocalSales() returns when no business is open, the earlier
        // figures stay as they are.
        apply(*figures);
    }
    setLoading(false);
    Q_EMIT loadFinished();
}

QCoro::Task<std::optional<SalesController::Figures>> SalesController::loadRemoteSales(std::optional<QDateTime> start,
                                                                                      std::optional<QDateTime> end)
{
    const ApiResult<SalesPage> page =
        co_await SalesApi::sales(start ? std::optional(serviceTime(*start)) : std::nullopt,
                                 end ? std::optional(serviceTime(*end)) : std::nullopt);
    // Both outcomes become exceptions that loadSales() catches, and the value is read only after
    // both tests. The user sees the same general text for either; the service's message goes to
    // the log.
    if (page.refused())
        throw std::runtime_error("the sales service refused: " + page.message().toStdString());
    if (page.failed())
        throw std::runtime_error(page.message().toStdString());
    Figures figures;
    for (const QVariantMap &sale : page.value().sales)
        figures.sales.append(SaleRecord::fromService(sale));
    // The service's totals are taken as given and not summed from the records, since the records
    // are just the first page of the range.
    figures.totalSales = page.value().totalSales;
    figures.totalProfit = page.value().totalProfit;
    figures.totalCommission = page.value().totalCommission;
    figures.orderCount = page.value().orderCount;
    co_return figures;
}

QCoro::Task<std::optional<SalesController::Figures>> SalesController::loadLocalSales(std::optional<QDateTime> start,
                                                                                     std::optional<QDateTime> end)
{
    const QString businessId = SessionManager::getBusinessId();
    // No value means "leave the figures alone", unlike the empty Figures returned further down,
    // which replaces them with zeros.
    if (businessId.isEmpty())
        co_return std::nullopt;
    auto *database = Services::find<AppDatabase>();
    if (!database)
        throw std::runtime_error("no local database");
    const BusinessContext *context = Services::find<BusinessContext>();
    // Role and code are read once, before the first suspension, so the whole load is computed for
    // one audience even if the context changes meanwhile.
    const bool isRep = context && context->userRole() == kSalesRep;
    const QString repCode = context ? context->affiliateCode() : QString();

    Figures figures;
    // A representative without a code has no referral sales to look up. Going on would pass an
    // empty code to the filter, so the result is an empty list with zero totals.
    if (isRep && repCode.isEmpty())
        co_return figures;

    SalesFilter filter;
    if (isRep)
        filter.affiliateCode = repCode;
    filter.from = start;
    filter.before = end;
    const QList<LocalSubOrder> subOrders = co_await guarded(database->get(database->subOrders().sales(businessId, filter)));

    const auto &customers = database->businessCustomers();
    const auto &items = database->orderItems();
    const auto &listings = database->listings();
    // Keeps listings for the whole load, so one sold in many orders is read once. A listing that
    // was not found is stored as an empty optional, which is why the lookup tests contains() and
    // not the value.
    QHash<QString, std::optional<LocalListing>> listingCache;
    qint64 profit = 0;
    qint64 totalSales = 0;
    qint64 totalCommission = 0;
    for (const LocalSubOrder &subOrder : subOrders) {
        QString customerName = QStringLiteral("Walk-in Customer");
        if (subOrder.businessCustomerId) {
            const auto customer =
                    co_await guarded(database->getFirst(customers.select().where(customers.id == *subOrder.businessCustomerId)));
            if (customer)
                customerName = customer->name;
        }
        // Commission is owed only on a sale made through an affiliate code.
        const bool carriesCode = subOrder.affiliateCode && !subOrder.affiliateCode->isEmpty();
        qint64 commission = 0;
        SaleRecord record;
        const QList<LocalOrderItem> rows =
                co_await guarded(database->get(items.select().where(items.subOrderId == subOrder.id)));
        for (const LocalOrderItem &item : rows) {
            if (!listingCache.contains(item.listingId)) {
                const auto listing = co_await guarded(database->getFirst(listings.select().where(listings.id == item.listingId)));
                listingCache.insert(item.listingId, listing);
            }
            // The reference points into the hash and stays valid because nothing is inserted until
            // the next item.
            const std::optional<LocalListing> &listing = listingCache[item.listingId];
            // For a representative the cost is left at 0, so cost prices do not reach the records
            // they see. A missing listing or cost price also counts as 0, which makes the whole
            // item price profit.
            const qint64 unitCost =
                isRep || !listing ? 0 : Money::fromStoredMinor(listing->costPrice.value_or(0)).minor();
            // The difference of the stored prices, rounded once.
            if (carriesCode && listing && listing->affiliatePrice && listing->sellingPrice > *listing->affiliatePrice)
                commission +=
                    Money::fromStoredMinor(listing->sellingPrice - *listing->affiliatePrice).minor() * item.quantity;
            // Profit comes from the price on the order item, while commission comes from the
            // listing's stored prices. Two items sold at 1000 with a cost of 600 add (1000 - 600)
            // * 2 = 800 here. With a code on the order, a selling price of 1000 and an affiliate
            // price of 800, the same two items add 400 commission, which is not taken off the
            // profit.
            profit += (item.price - unitCost) * item.quantity;
            record.items.append(SaleLine{.id = item.id,
                                         .name = item.name,
                                         .quantity = item.quantity,
                                         .unitPrice = Money(item.price),
                                         .totalPrice = Money(item.price * item.quantity),
                                         .costPrice = Money(unitCost)});
        }
        record.id = subOrder.id;
        record.orderNum = subOrder.orderNum;
        record.status = subOrder.status;
        // Both amounts take the stored subtotal; totalSales below sums the same value, so revenue
        // follows the orders and not the item rows.
        record.subtotal = record.totalAmount = Money(subOrder.subtotal);
        // Written as UTC text because saleView() parses this field as a server time and converts
        // it to local time for display.
        record.createdAt = subOrder.createdAt.toUTC().toString(Qt::ISODate);
        record.customerName = customerName;
        record.appliedVoucher = subOrder.appliedVoucher.value_or(QString());
        record.affiliateCode = subOrder.affiliateCode.value_or(QString());
        // Stored whatever the role; saleView() decides whether it is shown.
        record.affiliateCommission = Money(commission);
        figures.sales.append(record);
        totalSales += subOrder.subtotal;
        totalCommission += commission;
    }
    figures.totalSales = Money(totalSales);
    figures.totalCommission = Money(totalCommission);
    // A representative's profit is their commission. The profit summed above was built with zero
    // costs in that case and is discarded.
    figures.totalProfit = Money(isRep ? totalCommission : profit);
    figures.orderCount = int(subOrders.size());
    co_return figures;
}

void SalesController::apply(const Figures &figures)
{
    m_sales = figures.sales;
    m_totalSales = figures.totalSales;
    m_totalProfit = figures.totalProfit;
    m_totalCommission = figures.totalCommission;
    m_orderCount = figures.orderCount;
    // Sent after all five members are set, so a binding that wakes up on it never mixes old and
    // new figures.
    Q_EMIT figuresChanged();
}

void SalesController::setLoading(bool loading)
{
    assignAndNotify(this, m_isLoading, loading, &SalesController::isLoadingChanged);
}

// ---- what the page shows ----

bool SalesController::isSalesRep() const
{
    const BusinessContext *context = Services::find<BusinessContext>();
    return context && context->userRole() == kSalesRep;
}

QString SalesController::title() const
{
    return isSalesRep() ? QStringLiteral("My Referral Sales & Earnings") : QStringLiteral("Sales Dashboard");
}

QString SalesController::emptyText() const
{
    return isSalesRep() ? QStringLiteral("No referral sales generated yet") : QStringLiteral("No sales found");
}

QString SalesController::rangeLabel() const
{
    // One open side is enough for "All Time". The fixed English locale keeps month names the same
    // whatever the device's language.
    if (!m_startDate || !m_endDate)
        return QStringLiteral("All Time");
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    return english.toString(m_startDate->toLocalTime(), QStringLiteral("MMM dd")) + QStringLiteral(" - ")
        + english.toString(m_endDate->toLocalTime(), QStringLiteral("MMM dd"));
}

QString SalesController::currency() const
{
    const BusinessContext *context = Services::find<BusinessContext>();
    return context ? context->businessCurrency() : QString();
}

// The stored amounts are plain minor units, and the currency is attached here at display time, so
// a change of business currency changes the text and not the number.
QString SalesController::money(const Money &amount) const { return amount.in(currency()).grouped(); }

QVariantList SalesController::cards() const
{
    const bool rep = isSalesRep();
    // A representative sees the commission when it is above zero and otherwise the profit total.
    // For local figures the two are equal; the fallback matters for service totals, which arrive
    // separately.
    const Money second = rep && m_totalCommission.isPositive() ? m_totalCommission : m_totalProfit;
    const auto card = [](const QString &label, const QString &value) {
        return QVariantMap{{QStringLiteral("label"), label}, {QStringLiteral("value"), value}};
    };
    return {card(rep ? QStringLiteral("Referral Sales") : QStringLiteral("Total Revenue"), money(m_totalSales)),
            card(rep ? QStringLiteral("Earned Commissions") : QStringLiteral("Total Profit"), money(second)),
            card(rep ? QStringLiteral("Referral Orders") : QStringLiteral("Total Orders"), QString::number(m_orderCount))};
}

QVariantList SalesController::sales() const
{
    QVariantList list;
    list.reserve(m_sales.size());
    // Wrapped whole, so that a card can pass its record back to saleView(), which unwraps it
    // again.
    for (const SaleRecord &sale : m_sales)
        list.append(QVariant::fromValue(sale));
    return list;
}

// QVariant::value() yields a default-constructed record when the variant holds another type, so
// the placeholder texts appear instead of an error.
QVariantMap SalesController::saleView(const QVariant &sale) const { return saleView(sale.value<SaleRecord>()); }

QVariantMap SalesController::saleView(const SaleRecord &sale) const
{
    // Stays empty when the creation time cannot be parsed.
    QString date;
    if (const auto time = syncutil::parseServerTime(sale.createdAt))
        date = QLocale(QLocale::English, QLocale::UnitedStates)
                   .toString(time->toLocalTime(), QStringLiteral("MMM dd, yyyy \u2022 hh:mm AP"));
    QVariantList items;
    for (const SaleLine &line : sale.items) {
        items.append(QVariantMap{
            {QStringLiteral("quantity"), QString::number(line.quantity) + u'x'},
            {QStringLiteral("name"), line.name.isEmpty() ? QStringLiteral("Unknown Item") : line.name},
            {QStringLiteral("each"), money(line.unitPrice) + QStringLiteral(" each")},
            {QStringLiteral("total"), money(line.totalPrice)},
        });
    }
    // What lies between the items and the total, so that the rows add up.
    QVariantList summary;
    const qint64 total = sale.amount().minor();
    const qint64 itemsSum = sale.itemsTotal().minor();
    const auto row = [](const QString &label, const QString &value) {
        return QVariantMap{{QStringLiteral("label"), label}, {QStringLiteral("value"), value}};
    };
    const QString &voucher = sale.appliedVoucher;
    // The record holds no separate VAT or discount amount for these rows, so both are worked out
    // from the items' sum and the total.
    const SaleAdjustments adjust = saleAdjustments(itemsSum, total, !voucher.isEmpty(), saleVatRate(sale));
    // No rows without items, as there would be nothing for the subtotal to refer to, and none when
    // the total equals the items. The signs matter: VAT is added and the discount carries a minus,
    // so reading down the rows gives the total.
    if (!items.isEmpty() && (adjust.vat != 0 || adjust.discount != 0)) {
        summary.append(row(QStringLiteral("Items Subtotal"), money(Money(itemsSum))));
        if (adjust.vat != 0)
            summary.append(row(QStringLiteral("VAT"), money(Money(adjust.vat))));
        if (adjust.discount != 0)
            summary.append(row(voucher.isEmpty() ? QStringLiteral("Discount")
                                                 : QStringLiteral("Voucher Discount (") + voucher + u')',
                               QStringLiteral("-") + money(Money(adjust.discount))));
    }
    const Money &commission = sale.affiliateCommission;
    // Order number and customer come with two placeholders each, so the view can choose the
    // wording that fits the place. An empty status is shown as COMPLETED.
    return {
        {QStringLiteral("orderNum"), sale.orderNum.isEmpty() ? QStringLiteral("Unknown Order") : sale.orderNum},
        {QStringLiteral("orderNumOrNA"), sale.orderNum.isEmpty() ? QStringLiteral("N/A") : sale.orderNum},
        {QStringLiteral("customer"),
         sale.customerName.isEmpty() ? QStringLiteral("Unknown Customer") : sale.customerName},
        {QStringLiteral("customerOrNA"), sale.customerName.isEmpty() ? QStringLiteral("N/A") : sale.customerName},
        {QStringLiteral("status"), sale.status.isEmpty() ? QStringLiteral("COMPLETED") : sale.status},
        {QStringLiteral("amount"), money(sale.amount())},
        {QStringLiteral("date"), date},
        {QStringLiteral("commission"), isSalesRep() && commission.isPositive() ? money(commission) : QString()},
        {QStringLiteral("items"), items},
        {QStringLiteral("summary"), summary},
    };
}

double SalesController::saleVatRate(const SaleRecord &sale)
{
    // A rate of 0 set on the sale counts as its own rate and does not fall through to the
    // business's. Records from loadLocalSales() are given no rate there.
    if (sale.vatRate)
        return *sale.vatRate;
    // The sale carries no rate of its own: the business's rate.
    const auto *settings = Services::find<BusinessSettingsSource>();
    // Without settings the rate is 0, which makes saleAdjustments() treat the whole difference as
    // either VAT or discount.
    return settings ? settings->vatPercentage() : 0.0;
}

// All amounts are minor units. With items 10000 and no voucher, a total of 10750 gives VAT 750 and
// a total of 9000 gives discount 1000. With a voucher, a rate of 7.5 and a total of 9750, VAT is
// 750 and the discount is 10000 + 750 - 9750 = 1000.
SalesController::SaleAdjustments SalesController::saleAdjustments(qint64 items, qint64 total, bool hasVoucher,
                                                                   double vatRate)
{
    // Without a voucher all that the total holds beyond the items is VAT (a
    // total below them was discounted). With one, VAT is the rate on the
    // items and the voucher paid what is missing from items plus VAT.
    if (!hasVoucher || vatRate <= 0)
        return total >= items ? SaleAdjustments{total - items, 0} : SaleAdjustments{0, items - total};
    const qint64 vat = Money(items).percent(vatRate).minor();
    // Guards against a negative discount. With items 10000, a rate of 7.5 and a total of 11000,
    // the computed 10750 falls short, so the full 1000 is reported as VAT and the voucher as
    // having paid nothing.
    if (items + vat < total)
        return {total - items, 0};
    // The discount is whatever remains after the rounded VAT, so rounding cannot break the sum.
    return {vat, items + vat - total};
}
