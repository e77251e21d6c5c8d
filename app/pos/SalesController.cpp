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
    return time.toUTC().toString(Qt::ISODate);
}

// An amount of the reply, sent in minor units, as major units.
double majorOf(const ReplyReader &reader, const QString &key)
{
    return Money::fromStoredMinor(reader.number(key)).major();
}

// The sale's three amounts and its item lines' two, as the service sends
// them in minor units, turned into major units once.
QVariantMap majorSale(const QVariantMap &sale)
{
    QVariantMap copy = sale;
    const ReplyReader reader(sale, QStringLiteral("sale"));
    for (const QString &key : {QStringLiteral("subtotal"), QStringLiteral("total_amount"),
                               QStringLiteral("affiliate_commission")}) {
        if (reader.has(key))
            copy.insert(key, majorOf(reader, key));
    }
    if (reader.has(QStringLiteral("items"))) {
        QVariantList items;
        for (const QVariantMap &item : reader.objects(QStringLiteral("items"))) {
            QVariantMap line = item;
            const ReplyReader itemReader(item, QStringLiteral("item"));
            for (const QString &key : {QStringLiteral("unit_price"), QStringLiteral("total_price")}) {
                if (itemReader.has(key))
                    line.insert(key, majorOf(itemReader, key));
            }
            items.append(line);
        }
        copy.insert(QStringLiteral("items"), items);
    }
    return copy;
}

} // namespace

SalesController::SalesController(QObject *parent) : Controller(parent)
{
    connect(this, &SalesController::figuresChanged, this, &SalesController::cardsChanged);
    connect(this, &SalesController::contextChanged, this, &SalesController::cardsChanged);
}

void SalesController::start()
{
    if (m_started)
        return;
    m_started = true;
    init();
}

void SalesController::init()
{
    if (auto *context = Services::find<BusinessContext>())
        connect(context, &BusinessContext::contextChanged, this, &SalesController::contextChanged);
    Q_EMIT contextChanged();
    const QDateTime now = localNow();
    m_startDate = now.addSecs(-kWindowSeconds);
    m_endDate = now;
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
    const QDateTime last = end.isValid() ? QDateTime(end.toLocalTime().date(), QTime(0, 0)) : QDateTime();
    m_startDate = first.isValid() ? std::optional(first) : std::nullopt;
    m_endDate = last.isValid() ? std::optional(last) : std::nullopt;
    m_queryEnd = last.isValid() ? std::optional(QDateTime(last.date().addDays(1), QTime(0, 0))) : std::nullopt;
    Q_EMIT rangeChanged();
    refresh();
}

QCoro::Task<> SalesController::loadSales()
{
    const quint64 generation = ++m_generation;
    setLoading(true);
    const QDateTime cutOff = localNow().addSecs(-kWindowSeconds);
    const std::optional<QDateTime> start = m_startDate;
    const std::optional<QDateTime> end = m_queryEnd;
    std::optional<Figures> figures;
    bool failed = false;
    try {
        if (start && *start <= cutOff)
            figures = co_await guarded(loadRemoteSales(start, end));
        else
            figures = co_await guarded(loadLocalSales(start, end));
    } catch (const std::exception &error) {
        qDebug().noquote() << "Error loading sales:" << error.what();
        failed = true;
    }
    // A later range has been chosen meanwhile: its load owns the figures.
    if (generation != m_generation)
        co_return;
    if (failed) {
        apply(Figures{});
        ToastHelper::showError(QStringLiteral("Failed to load sales"));
    } else if (figures) {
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
    if (page.refused())
        throw std::runtime_error("the sales service refused: " + page.message().toStdString());
    if (page.failed())
        throw std::runtime_error(page.message().toStdString());
    Figures figures;
    for (const QVariantMap &sale : page.value().sales)
        figures.sales.append(majorSale(sale));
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
    if (businessId.isEmpty())
        co_return std::nullopt;
    auto *database = Services::find<AppDatabase>();
    if (!database)
        throw std::runtime_error("no local database");
    const BusinessContext *context = Services::find<BusinessContext>();
    const bool isRep = context && context->userRole() == kSalesRep;
    const QString repCode = context ? context->affiliateCode() : QString();

    Figures figures;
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
        QVariantList lines;
        const QList<LocalOrderItem> rows =
                co_await guarded(database->get(items.select().where(items.subOrderId == subOrder.id)));
        for (const LocalOrderItem &item : rows) {
            if (!listingCache.contains(item.listingId)) {
                const auto listing = co_await guarded(database->getFirst(listings.select().where(listings.id == item.listingId)));
                listingCache.insert(item.listingId, listing);
            }
            const std::optional<LocalListing> &listing = listingCache[item.listingId];
            const qint64 unitCost =
                isRep || !listing ? 0 : Money::fromStoredMinor(listing->costPrice.value_or(0)).minor();
            if (carriesCode && listing && listing->affiliatePrice && listing->sellingPrice > *listing->affiliatePrice)
                commission +=
                    Money::fromStoredMinor(listing->sellingPrice - *listing->affiliatePrice).minor() * item.quantity;
            profit += (item.price - unitCost) * item.quantity;
            lines.append(QVariantMap{
                {QStringLiteral("id"), item.id},
                {QStringLiteral("package_name"), item.name},
                {QStringLiteral("quantity"), item.quantity},
                {QStringLiteral("unit_price"), Money(item.price).major()},
                {QStringLiteral("total_price"), Money(item.price * item.quantity).major()},
                {QStringLiteral("cost_price"), Money(unitCost).major()},
            });
        }
        const double amount = Money(subOrder.subtotal).major();
        figures.sales.append(QVariantMap{
            {QStringLiteral("id"), subOrder.id},
            {QStringLiteral("order_num"), subOrder.orderNum},
            {QStringLiteral("status"), subOrder.status},
            {QStringLiteral("subtotal"), amount},
            {QStringLiteral("total_amount"), amount},
            {QStringLiteral("created_at"), subOrder.createdAt.toUTC().toString(Qt::ISODate)},
            {QStringLiteral("customer_name"), customerName},
            {QStringLiteral("applied_voucher"),
             subOrder.appliedVoucher ? QVariant(*subOrder.appliedVoucher) : QVariant()},
            {QStringLiteral("affiliate_code"), subOrder.affiliateCode ? QVariant(*subOrder.affiliateCode) : QVariant()},
            {QStringLiteral("affiliate_commission"), Money(commission).major()},
            {QStringLiteral("items"), lines},
        });
        totalSales += subOrder.subtotal;
        totalCommission += commission;
    }
    figures.totalSales = Money(totalSales);
    figures.totalCommission = Money(totalCommission);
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

QString SalesController::money(const Money &amount) const { return amount.in(currency()).grouped(); }

QVariantList SalesController::cards() const
{
    const bool rep = isSalesRep();
    const Money second = rep && m_totalCommission.isPositive() ? m_totalCommission : m_totalProfit;
    const auto card = [](const QString &label, const QString &value) {
        return QVariantMap{{QStringLiteral("label"), label}, {QStringLiteral("value"), value}};
    };
    return {card(rep ? QStringLiteral("Referral Sales") : QStringLiteral("Total Revenue"), money(m_totalSales)),
            card(rep ? QStringLiteral("Earned Commissions") : QStringLiteral("Total Profit"), money(second)),
            card(rep ? QStringLiteral("Referral Orders") : QStringLiteral("Total Orders"), QString::number(m_orderCount))};
}

QVariantMap SalesController::saleView(const QVariantMap &sale) const
{
    const auto text = [&sale](const QString &key) {
        const QVariant value = sale.value(key);
        return value.isNull() ? QString() : value.toString();
    };
    // The record's amounts are in major units.
    const auto amountOf = [](const QVariant &value) {
        return value.isNull() ? Money() : Money::fromMajor(value.toDouble());
    };
    QVariant amount = sale.value(QStringLiteral("total_amount"));
    if (amount.isNull())
        amount = sale.value(QStringLiteral("subtotal"));
    QString date;
    if (const auto time = syncutil::parseServerTime(text(QStringLiteral("created_at"))))
        date = QLocale(QLocale::English, QLocale::UnitedStates)
                       .toString(time->toLocalTime(), QStringLiteral("MMM dd, yyyy \u2022 hh:mm AP"));
    const Money commission = amountOf(sale.value(QStringLiteral("affiliate_commission")));
    QVariantList items;
    for (const QVariant &entry : sale.value(QStringLiteral("items")).toList()) {
        const QVariantMap item = entry.toMap();
        const QString name = item.value(QStringLiteral("package_name")).toString();
        items.append(QVariantMap{
            {QStringLiteral("quantity"), QString::number(item.value(QStringLiteral("quantity")).toLongLong()) + u'x'},
            {QStringLiteral("name"), name.isEmpty() ? QStringLiteral("Unknown Item") : name},
            {QStringLiteral("each"),
             money(amountOf(item.value(QStringLiteral("unit_price")))) + QStringLiteral(" each")},
            {QStringLiteral("total"), money(amountOf(item.value(QStringLiteral("total_price"))))},
        });
    }
    const QString orderNum = text(QStringLiteral("order_num"));
    const QString customer = text(QStringLiteral("customer_name"));
    // What lies between the items and the total, so that the rows add up.
    QVariantList summary;
    const qint64 total = amountOf(amount).minor();
    qint64 itemsSum = 0;
    for (const QVariant &entry : sale.value(QStringLiteral("items")).toList())
        itemsSum += amountOf(entry.toMap().value(QStringLiteral("total_price"))).minor();
    const auto row = [](const QString &label, const QString &value) {
        return QVariantMap{{QStringLiteral("label"), label}, {QStringLiteral("value"), value}};
    };
    const QString voucher = text(QStringLiteral("applied_voucher"));
    const SaleAdjustments adjust = saleAdjustments(itemsSum, total, !voucher.isEmpty(), saleVatRate(sale));
    if (!items.isEmpty() && (adjust.vat != 0 || adjust.discount != 0)) {
        summary.append(row(QStringLiteral("Items Subtotal"), Money(itemsSum, currency()).grouped()));
        if (adjust.vat != 0)
            summary.append(row(QStringLiteral("VAT"), Money(adjust.vat, currency()).grouped()));
        if (adjust.discount != 0)
            summary.append(row(voucher.isEmpty() ? QStringLiteral("Discount")
                                                 : QStringLiteral("Voucher Discount (") + voucher + u')',
                               QStringLiteral("-") + Money(adjust.discount, currency()).grouped()));
    }
    const QString status = text(QStringLiteral("status"));
    return {
        {QStringLiteral("orderNum"), orderNum.isEmpty() ? QStringLiteral("Unknown Order") : orderNum},
        {QStringLiteral("orderNumOrNA"), orderNum.isEmpty() ? QStringLiteral("N/A") : orderNum},
        {QStringLiteral("customer"), customer.isEmpty() ? QStringLiteral("Unknown Customer") : customer},
        {QStringLiteral("customerOrNA"), customer.isEmpty() ? QStringLiteral("N/A") : customer},
        {QStringLiteral("status"), status.isEmpty() ? QStringLiteral("COMPLETED") : status},
        {QStringLiteral("amount"), money(amountOf(amount))},
        {QStringLiteral("date"), date},
        {QStringLiteral("commission"), isSalesRep() && commission.isPositive() ? money(commission) : QString()},
        {QStringLiteral("items"), items},
        {QStringLiteral("summary"), summary},
    };
}

double SalesController::saleVatRate(const QVariantMap &sale)
{
    for (const char *key : {"vat_percentage", "vat_rate"}) {
        const QVariant value = sale.value(QLatin1String(key));
        bool ok = false;
        const double rate = value.toDouble(&ok);
        if (!value.isNull() && ok && std::isfinite(rate) && rate >= 0)
            return rate;
    }
    // The sale carries no rate of its own: the business's rate.
    const auto *settings = Services::find<BusinessSettingsSource>();
    return settings ? settings->vatPercentage() : 0.0;
}

SalesController::SaleAdjustments SalesController::saleAdjustments(qint64 items, qint64 total, bool hasVoucher,
                                                                   double vatRate)
{
    // Without a voucher all that the total holds beyond the items is VAT (a
    // total below them was discounted). With one, VAT is the rate on the
    // items and the voucher paid what is missing from items plus VAT.
    if (!hasVoucher || vatRate <= 0)
        return total >= items ? SaleAdjustments{total - items, 0} : SaleAdjustments{0, items - total};
    const qint64 vat = Money(items).percent(vatRate).minor();
    if (items + vat < total)
        return {total - items, 0};
    return {vat, items + vat - total};
}
