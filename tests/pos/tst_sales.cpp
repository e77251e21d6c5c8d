/*
 * Checks how SalesController loads sales for a date range and turns them into figures, cards and
 * detail rows. A range that starts at or before the cut-off is answered by the fake backend, a
 * later one by rows the tests put into the local tables. A typical test seeds one of these
 * sources, sets the range, waits for loading to end and compares the results. The fixture's clock
 * decides where the cut-off lies, so init sets it before a controller exists. The remaining tests
 * call saleView and saleAdjustments on hand-made records, or SalesApi directly.
 */
#include "SalesFixture.h"

#include "api/SalesApi.h"
#include "net/Http.h"
#include "pos/SalesController.h"

#include <QJSValue>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTimeZone>

// Lets FakeReply be stored in a QVariant, which the data tables need for a column of that type and
// QFETCH needs to read it back.
Q_DECLARE_METATYPE(FakeReply)

namespace {

// Runs in UTC (see CMakeLists.txt): 31 March 2026, 00:00, so the cut-off
// 30 days earlier is 1 March, 00:00.
const QDateTime kNow(QDate(2026, 3, 31), QTime(0, 0));

// Days are in 2026 and fall in March unless a month is given. With the clock at kNow, day(15) lies
// after the cut-off and leads to the local tables, while day(1, 1), 1 January, leads to the
// service.
QDateTime day(int d, int month = 3, QTime at = QTime(0, 0))
{
    return QDateTime(QDate(2026, month, d), at);
}

// Wraps items and metrics in the envelope the controller expects from the service. Both sit inside
// "data", next to the status.
QJsonObject salesReply(QJsonArray items, QJsonObject metrics)
{
    return QJsonObject{{"status", "success"}, {"data", QJsonObject{{"items", items}, {"metrics", metrics}}}};
}

// Amounts are minor units, so 1250050 means 12,500.50. Tests send these metrics with an empty item
// list; an order count of 7 therefore comes from the metrics and tells a service answer from a
// local one.
const QJsonObject kMetrics{{"total_sales", 1250050}, {"total_profit", 300025}, {"total_commission", 60000}, {"order_count", 7}};

} // namespace

class TestSales : public QObject
{
    Q_OBJECT

    std::unique_ptr<SalesFixture> f;

    void waitLoaded(SalesController &sales)
    {
        // Runs the event loop until loading ends. It relies on the controller already being in its
        // loading state when setDateRange or start returns; otherwise the check would pass before
        // the load had begun.
        QTRY_VERIFY(!sales.isLoading());
    }

    // Stores a completed sub-order together with its single item line. Both carry the same order
    // id, sub-order id and time, so the two rows belong together. The price is for one unit in
    // minor units, and the subtotal is price times quantity. Reusing an id would replace the
    // earlier sale instead of adding one.
    void sale(const QString &id, const QDateTime &at, std::optional<QString> code, std::optional<QString> customer,
              const QString &listingId, qint64 price, qint64 quantity)
    {
        LocalSubOrder row{.id = id, .orderId = "o-" + id, .businessId = "biz-1", .orderNum = "N-" + id,
                          .status = "COMPLETED", .subtotal = price * quantity, .businessCustomerId = customer,
                          .affiliateCode = code, .createdAt = at};
        syncAwait(f->db.insertOrReplace(f->db.subOrders(), row));
        LocalOrderItem item{.id = "i-" + id, .orderId = "o-" + id, .subOrderId = id, .listingId = listingId,
                            .businessId = "biz-1", .name = "Item", .price = price, .quantity = quantity, .createdAt = at};
        syncAwait(f->db.insertOrReplace(f->db.orderItems(), item));
    }

    // The prices are doubles but still minor units: 150000 is 1500.00. Without an affiliate or
    // cost price the listing has no such value, which is not the same as a price of zero.
    void listing(const QString &id, double selling, std::optional<double> affiliate, std::optional<double> cost)
    {
        LocalListing row;
        row.id = id;
        row.businessId = QStringLiteral("biz-1");
        row.itemType = QStringLiteral("PRODUCT");
        row.pricingModel = QStringLiteral("FIXED");
        row.name = id;
        row.sellingPrice = selling;
        row.affiliatePrice = affiliate;
        row.costPrice = cost;
        row.mediaUrls = QStringLiteral("[]");
        row.createdAt = kNow;
        row.updatedAt = kNow;
        syncAwait(f->db.insertOrReplace(f->db.listings(), row));
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<SalesFixture>();
        // The service or local choice depends on the current time, so each test starts from the
        // same moment; a test that needs another moves the clock itself.
        f->clock.setNow(kNow.toMSecsSinceEpoch());
    }
    void cleanup() { f.reset(); }

    // A start at the cut-off asks the service; one second later reads the
    // local tables.
    void sourceBoundary()
    {
        f->backend.on("GET", "/business-orders/sales", FakeReply::json(salesReply({}, kMetrics)));
        SalesController sales;
        sales.setDateRange(day(1), day(5));
        waitLoaded(sales);
        QCOMPARE(f->backend.count("GET", "/business-orders/sales"), 1);
        QCOMPARE(sales.orderCount(), 7);

        // The clock now reads 30 March, 23:59:59, which puts the cut-off at 28 February, 23:59:59.
        // The same start, 1 March, is then one second after it. The request count stays at 1, and
        // the empty local tables give 0 orders in place of 7.
        f->clock.setNow(kNow.toMSecsSinceEpoch() - 1000);
        sales.setDateRange(day(1), day(5));
        waitLoaded(sales);
        QCOMPARE(f->backend.count("GET", "/business-orders/sales"), 1);
        QCOMPARE(sales.orderCount(), 0);
    }

    void defaultRangeRequest()
    {
        f->backend.on("GET", "/business-orders/sales", FakeReply::json(salesReply({}, kMetrics)));
        SalesController sales;
        // No range is set, so both ends follow from the clock: kNow and 30 days before it. That
        // start lies exactly on the cut-off, which is why the request goes to the service.
        sales.start();
        waitLoaded(sales);
        const QList<RecordedRequest> sent = f->backend.requests("GET", "/business-orders/sales");
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().query.toString(QUrl::FullyEncoded),
                 QStringLiteral("page=1&limit=10&start_date=2026-03-01T00%3A00%3A00Z&end_date=2026-03-31T00%3A00%3A00Z"));
        QCOMPARE(sales.rangeLabel(), QStringLiteral("Mar 01 - Mar 31"));
    }

    // The figures the local tables give, for the owner and for a
    // representative (minor units in, major units out).
    void localFigures_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("repCode");
        QTest::addColumn<QString>("saleCode");
        QTest::addColumn<QString>("listingId");
        QTest::addColumn<QString>("customer");
        QTest::addColumn<int>("orders");
        QTest::addColumn<double>("revenue");
        QTest::addColumn<double>("commission");
        QTest::addColumn<double>("profit");
        QTest::addColumn<double>("lineCost");
        QTest::addColumn<QString>("customerName");
        // Sold twice at 1500.00; selling 1500.00, affiliate 1200.00, cost 900.00.
        QTest::newRow("owner, referral sale") << "ADMIN" << "" << "REP1" << "l-1" << "c-1" << 1 << 3000.0 << 600.0
                                             << 1200.0 << 900.0 << "Ada";
        // A representative's profit is the commission, 600, and the cost price must come out as 0
        // instead of 900.
        QTest::newRow("representative") << "SALES_REP" << "REP1" << "REP1" << "l-1" << "c-1" << 1 << 3000.0 << 600.0
                                        << 600.0 << 0.0 << "Ada";
        // The listing has an affiliate price, but a sale without a code earns no commission.
        QTest::newRow("owner, no affiliate code") << "ADMIN" << "" << "" << "l-1" << "c-1" << 1 << 3000.0 << 0.0
                                                  << 1200.0 << 900.0 << "Ada";
        // With no listing row there is neither a cost nor an affiliate price: the cost counts as
        // 0, so the whole 3000 is profit, and the commission is 0 although the sale has a code.
        QTest::newRow("removed listing") << "ADMIN" << "" << "REP1" << "gone" << "c-1" << 1 << 3000.0 << 0.0
                                         << 3000.0 << 0.0 << "Ada";
        // The sale names a customer who has no row in the table. It must get the same label as a
        // sale with no customer at all.
        QTest::newRow("missing customer") << "ADMIN" << "" << "" << "l-1" << "c-404" << 1 << 3000.0 << 0.0
                                          << 1200.0 << 900.0 << "Walk-in Customer";
        QTest::newRow("no customer") << "ADMIN" << "" << "" << "l-1" << "" << 1 << 3000.0 << 0.0 << 1200.0 << 900.0
                                     << "Walk-in Customer";
        // The sale has no code either. A missing code on both sides must not count as a match, or
        // this representative would see the owner's direct sales.
        QTest::newRow("representative without code") << "SALES_REP" << "" << "" << "l-1" << "c-1" << 0 << 0.0 << 0.0
                                                     << 0.0 << 0.0 << "";
        QTest::newRow("another representative's sale") << "SALES_REP" << "REP2" << "REP1" << "l-1" << "c-1" << 0
                                                       << 0.0 << 0.0 << 0.0 << 0.0 << "";
    }

    void localFigures()
    {
        QFETCH(QString, role);
        QFETCH(QString, repCode);
        QFETCH(QString, saleCode);
        QFETCH(QString, listingId);
        QFETCH(QString, customer);
        QFETCH(int, orders);
        QFETCH(double, revenue);
        QFETCH(double, commission);
        QFETCH(double, profit);
        QFETCH(double, lineCost);
        QFETCH(QString, customerName);
        f->actAs(role, repCode);
        listing("l-1", 150000, 120000, 90000);
        LocalBusinessCustomer ada;
        ada.id = "c-1";
        ada.businessId = "biz-1";
        ada.name = "Ada";
        ada.createdAt = kNow;
        ada.updatedAt = kNow;
        syncAwait(f->db.insertOrReplace(f->db.businessCustomers(), ada));
        // Empty strings in the table stand for an absent value and are stored as such, so the rows
        // test a missing code or customer and not an empty one.
        sale("s-1", day(20, 3, QTime(10, 0)), saleCode.isEmpty() ? std::nullopt : std::optional(saleCode),
             customer.isEmpty() ? std::nullopt : std::optional(customer), listingId, 150000, 2);

        SalesController sales;
        sales.setDateRange(day(15), day(30));
        waitLoaded(sales);
        QCOMPARE(sales.orderCount(), orders);
        QCOMPARE(sales.totalSales().major(), revenue);
        QCOMPARE(sales.totalCommission().major(), commission);
        QCOMPARE(sales.totalProfit().major(), profit);
        // The range starts on 15 March, after the cut-off, so the service must not have been asked
        // at all.
        QCOMPARE(f->backend.count("GET", "/business-orders/sales"), 0);
        // With no orders there is no first record to take; calling first() on the empty list would
        // be invalid.
        if (orders == 0)
            return;
        const SaleRecord record = sales.saleRecords().first();
        QCOMPARE(record.customerName, customerName);
        QCOMPARE(record.affiliateCommission.major(), commission);
        const SaleLine line = record.items.first();
        QCOMPARE(line.unitPrice.major(), 1500.0);
        QCOMPARE(line.totalPrice.major(), 3000.0);
        QCOMPARE(line.costPrice.major(), lineCost);
    }

    // A picked range holds its last day whole: a sale late on the end day
    // counts, one at midnight after it does not; the pill keeps the picked day.
    void lastPickedDayIncluded()
    {
        listing("l-1", 1000, std::nullopt, std::nullopt);
        // Three sales probe the edges of 18 to 20 March: one at 23:30 on the last day, one at
        // midnight starting the 21st, and one at midnight starting the 18th. The first and the
        // third count, which gives 2.
        sale("late", day(20, 3, QTime(23, 30)), std::nullopt, std::nullopt, "l-1", 1000, 1);
        sale("next", day(21), std::nullopt, std::nullopt, "l-1", 1000, 1);
        sale("first", day(18), std::nullopt, std::nullopt, "l-1", 1000, 1);
        SalesController sales;
        sales.setDateRange(day(18, 3, QTime(0, 0)), day(20, 3, QTime(0, 0)));
        waitLoaded(sales);
        QCOMPARE(sales.orderCount(), 2);
        QCOMPARE(sales.saleRecords().first().id, QStringLiteral("late"));
        // The end has to be widened for the search only. If the widened value were stored, the end
        // date and the label could move on to 21 March.
        QCOMPARE(sales.endDate()->date(), QDate(2026, 3, 20));
        QCOMPARE(sales.rangeLabel(), QStringLiteral("Mar 18 - Mar 20"));
    }

    // The page hands a card's record back as it got it from the list: the
    // card shows that sale, not an empty one.
    void aCardShowsItsSaleThroughTheView()
    {
        listing("l-1", 150000, std::nullopt, std::nullopt);
        sale("s-1", day(20, 3, QTime(10, 0)), std::nullopt, std::nullopt, "l-1", 150000, 2);
        SalesController sales;
        sales.setDateRange(day(15), day(30));
        waitLoaded(sales);
        // The engine is declared after the controller, and the component and view after the
        // engine. They are destroyed in reverse order, so the view goes first and its binding
        // never outlives what it reads.
        QQmlEngine engine;
        QQmlComponent component(&engine);
        // The binding takes the record out of the list as a script value and passes it back to
        // saleView, the round trip a page makes. While sales is unset it yields an empty object
        // instead of a script error.
        component.setData("import QtQml\n"
                          "QtObject {\n"
                          "    property var sales\n"
                          "    readonly property var card: sales ? sales.saleView(sales.sales[0]) : ({})\n"
                          "}\n",
                          QUrl());
        std::unique_ptr<QObject> view(component.createWithInitialProperties({{"sales", QVariant::fromValue(&sales)}}));
        QVERIFY2(view, qPrintable(component.errorString()));
        QVariant shown = view->property("card");
        // A var property can hand its value over wrapped in a QJSValue. It is unwrapped first so
        // that toMap sees the actual map.
        if (shown.metaType() == QMetaType::fromType<QJSValue>())
            shown = shown.value<QJSValue>().toVariant();
        const QVariantMap card = shown.toMap();
        QCOMPARE(card.value("orderNum").toString(), QStringLiteral("N-s-1"));
        QCOMPARE(card.value("amount").toString(), QStringLiteral("₦3,000.00"));
        QCOMPARE(card.value("items").toList().first().toMap().value("each").toString(),
                 QStringLiteral("₦1,500.00 each"));
    }

    // The service sends minor units; every amount leaves in major units.
    void remoteConversions()
    {
        const QJsonObject golden{
            {"id", "sub-1"}, {"order_num", "GL-1"}, {"subtotal", 150000}, {"total_amount", 161250},
            {"affiliate_commission", 2500}, {"customer_name", "Ada"}, {"status", "COMPLETED"},
            {"items", QJsonArray{QJsonObject{{"package_name", "Rice"}, {"quantity", 2}, {"unit_price", 75000},
                                             {"total_price", 150000}}}}};
        QJsonObject metrics = kMetrics;
        // The reply leaves out the commission total. That must be read as 0 and not as a failed
        // load, while the other metrics are still taken over.
        metrics.remove("total_commission");
        f->backend.on("GET", "/business-orders/sales", FakeReply::json(salesReply({golden}, metrics)));
        SalesController sales;
        sales.start();
        waitLoaded(sales);
        const SaleRecord record = sales.saleRecords().first();
        QCOMPARE(record.subtotal.value_or(Money()).major(), 1500.0);
        QCOMPARE(record.totalAmount.value_or(Money()).major(), 1612.5);
        QCOMPARE(record.affiliateCommission.major(), 25.0);
        const SaleLine line = record.items.first();
        QCOMPARE(line.unitPrice.major(), 750.0);
        QCOMPARE(line.totalPrice.major(), 1500.0);
        QCOMPARE(sales.totalSales().minor(), qint64(1250050));
        QCOMPARE(sales.totalProfit().minor(), qint64(300025));
        QCOMPARE(sales.totalCommission().minor(), qint64(0));
        QCOMPARE(sales.orderCount(), 7);

        // The dashboard shows the commission as given, in the business currency.
        f->actAs("SALES_REP", "REP1");
        const QVariantMap view = sales.saleView(record);
        QCOMPARE(view.value("commission").toString(), QStringLiteral("₦25.00"));
        QCOMPARE(view.value("amount").toString(), QStringLiteral("₦1,612.50"));
        QCOMPARE(view.value("items").toList().first().toMap().value("each").toString(), QStringLiteral("₦750.00 each"));
        QCOMPARE(sales.cards().at(1).toMap().value("label").toString(), QStringLiteral("Earned Commissions"));
        // No commission: the representative's second card shows the profit.
        QCOMPARE(sales.cards().at(1).toMap().value("value").toString(), QStringLiteral("₦3,000.25"));
    }

    // The rows between the items and the total add up to the total: the
    // VAT at the business's rate and what the voucher paid, or, without a
    // voucher, all the total holds beyond the items as VAT.
    void saleDetailRowsAddUp_data()
    {
        QTest::addColumn<double>("vat");
        QTest::addColumn<QString>("voucher");
        QTest::addColumn<double>("total");
        QTest::addColumn<QStringList>("rows");
        // VAT is 7.5 % of 12,300.00 = 922.50. The total of 12,722.50 is 500.00 less than 12,300.00
        // + 922.50, and that difference is the voucher's share.
        QTest::newRow("vat and voucher")
            << 7.5 << "GLV-HALIMA" << 12722.5
            << QStringList{"Items Subtotal=₦12,300.00", "VAT=₦922.50", "Voucher Discount (GLV-HALIMA)=-₦500.00"};
        QTest::newRow("vat only") << 7.5 << "" << 13222.5
                                  << QStringList{"Items Subtotal=₦12,300.00", "VAT=₦922.50"};
        QTest::newRow("voucher without vat")
            << 0.0 << "GLV-HALIMA" << 11800.0
            << QStringList{"Items Subtotal=₦12,300.00", "Voucher Discount (GLV-HALIMA)=-₦500.00"};
        // At 20 % the VAT becomes 2,460.00, so items and VAT come to 14,760.00. The discount takes
        // up the difference to the stored total: 14,760.00 - 12,722.50 = 2,037.50.
        QTest::newRow("the rate changed since: the total still holds")
            << 20.0 << "GLV-HALIMA" << 12722.5
            << QStringList{"Items Subtotal=₦12,300.00", "VAT=₦2,460.00", "Voucher Discount (GLV-HALIMA)=-₦2,037.50"};
        // Without a voucher the VAT is whatever the total holds beyond the items, here nothing. No
        // rows are shown then, not even the items subtotal, although the rate is 7.5 %.
        QTest::newRow("total is the items") << 7.5 << "" << 12300.0 << QStringList{};
    }
    void saleDetailRowsAddUp()
    {
        QFETCH(double, vat);
        QFETCH(QString, voucher);
        QFETCH(double, total);
        QFETCH(QStringList, rows);
        f->settings.setVat(vat);
        SalesController sales;
        SaleRecord record;
        // The line totals add up to 10,000.00 + 2,300.00 = 12,300.00. The record's own subtotal
        // stays unset, so the items subtotal row has to come from these lines.
        record.items = {SaleLine{.name = "Rice",
                                 .quantity = 2,
                                 .unitPrice = Money::fromMajor(5000.0),
                                 .totalPrice = Money::fromMajor(10000.0)},
                        SaleLine{.name = "Oil",
                                 .quantity = 1,
                                 .unitPrice = Money::fromMajor(2300.0),
                                 .totalPrice = Money::fromMajor(2300.0)}};
        record.orderNum = "TV-1";
        record.totalAmount = Money::fromMajor(total);
        record.appliedVoucher = voucher;
        QStringList shown;
        for (const QVariant &row : sales.saleView(record).value("summary").toList())
            shown << row.toMap().value("label").toString() + u'=' + row.toMap().value("value").toString();
        QCOMPARE(shown, rows);
        // The arithmetic in minor units: items + VAT - discount is the total.
        const auto adjust = SalesController::saleAdjustments(1230000, qint64(total * 100), !voucher.isEmpty(), vat);
        QCOMPARE(1230000 + adjust.vat - adjust.discount, qint64(total * 100));
    }

    void saleViewFallbacks()
    {
        SalesController sales;
        // The record has no total, so the amount falls back to the subtotal. Its creation time
        // cannot be parsed and must give an empty date, not the raw text.
        const QVariantMap view =
            sales.saleView(SaleRecord{.createdAt = "yesterday", .subtotal = Money::fromMajor(12.5)});
        QCOMPARE(view.value("orderNum").toString(), QStringLiteral("Unknown Order"));
        QCOMPARE(view.value("orderNumOrNA").toString(), QStringLiteral("N/A"));
        QCOMPARE(view.value("customer").toString(), QStringLiteral("Unknown Customer"));
        QCOMPARE(view.value("status").toString(), QStringLiteral("COMPLETED"));
        QCOMPARE(view.value("date").toString(), QString());
        QCOMPARE(view.value("amount").toString(), QStringLiteral("₦12.50"));
        const QVariantMap dated = sales.saleView(SaleRecord{.createdAt = "2026-03-05T14:07:00"});
        QCOMPARE(dated.value("date").toString(), QStringLiteral("Mar 05, 2026 • 02:07 PM"));
    }

    // A failed load leaves no figures of an earlier range on screen.
    void failureClearsAndNotifies_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::newRow("refused") << FakeReply::json(QJsonObject{{"status", "error"}, {"message", "Denied"}}, 403);
        QTest::newRow("undecodable") << FakeReply::raw("<html>", 502);
        QTest::newRow("not sent") << FakeReply::dropped();
        // The missing commission is no error by itself, as remoteConversions shows; it is the
        // count of 1.5 that must make the whole reply fail.
        QTest::newRow("fractional order count")
            << FakeReply::json(salesReply({}, QJsonObject{{"total_sales", 1}, {"total_profit", 1}, {"order_count", 1.5}}));
        // Here "data" is a list where an object with items and metrics is expected, so a success
        // status alone is not enough.
        QTest::newRow("items not a list") << FakeReply::json(QJsonObject{{"status", "success"}, {"data", QJsonArray{}}});
    }

    void failureClearsAndNotifies()
    {
        QFETCH(FakeReply, reply);
        listing("l-1", 1000, std::nullopt, std::nullopt);
        sale("s-1", day(20), std::nullopt, std::nullopt, "l-1", 1000, 1);
        SalesController sales;
        // A good local load comes first, so that there is one order on screen for the failed load
        // to clear. Without it the zero checks below would hold even if nothing were cleared.
        sales.setDateRange(day(15), day(30));
        waitLoaded(sales);
        QCOMPARE(sales.orderCount(), 1);

        f->backend.on("GET", "/business-orders/sales", reply);
        // Starting on 1 January moves the range before the cut-off, so this load meets the failing
        // reply.
        sales.setDateRange(day(1, 1), day(30));
        waitLoaded(sales);
        QCOMPARE(sales.saleRecords().size(), 0);
        QCOMPARE(sales.totalSales().minor(), qint64(0));
        QCOMPARE(sales.orderCount(), 0);
        QCOMPARE(f->notices, QStringList{QStringLiteral("Error / Failed to load sales")});
        QVERIFY(!ToastHelper::instance().isAtTop());
    }

    // The service's slow reply for an earlier range arrives after the local
    // figures of the range chosen since: it is dropped.
    void olderReplyDropped()
    {
        listing("l-1", 1000, std::nullopt, std::nullopt);
        sale("s-1", day(20), std::nullopt, std::nullopt, "l-1", 1000, 1);
        FakeReply slow = FakeReply::json(salesReply({}, kMetrics));
        slow.delayMs = 400;
        f->backend.on("GET", "/business-orders/sales", slow);
        SalesController sales;
        // Counts finished loads. The load that was overtaken is not expected to add a signal of
        // its own, so the spy waits for exactly one.
        QSignalSpy finished(&sales, &SalesController::loadFinished);
        sales.setDateRange(day(1, 1), day(30));
        sales.setDateRange(day(15), day(30));
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(sales.orderCount(), 1);
        // Makes sure the first range really sent its request; otherwise there would be no late
        // reply to drop and the test would prove nothing.
        QTRY_COMPARE(f->backend.count("GET", "/business-orders/sales"), 1);
        // The reply is held back for 400 ms, so after another 600 ms it has had time to arrive.
        // Had it been applied, the order count would be 7 instead of 1.
        QTest::qWait(600);
        QCOMPARE(sales.orderCount(), 1);
        QVERIFY(!sales.isLoading());
    }

    // The family's reply maps: unsent, refused with message, undecodable, and
    // JSON that is not an object.
    void salesApiReplies_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QVariantMap>("expected");
        // A refusal with a readable body comes back as that body, with no status code added. The
        // two rows below, whose reply is not a JSON object, get a map built around it that
        // includes the code.
        QTest::newRow("refused") << FakeReply::json(QJsonObject{{"status", "error"}, {"message", "Denied"}}, 403)
                                 << QVariantMap{{"status", "error"}, {"message", "Denied"}};
        QTest::newRow("undecodable") << FakeReply::raw("<html>", 502)
                                     << QVariantMap{{"status", "error"}, {"message", "Invalid response format"},
                                                    {"statusCode", 502}};
        QTest::newRow("list") << FakeReply::json(QJsonArray{1})
                              << QVariantMap{{"status", "success"}, {"data", QVariantList{1}}, {"statusCode", 200}};
    }

    void salesApiReplies()
    {
        QFETCH(FakeReply, reply);
        QFETCH(QVariantMap, expected);
        f->backend.on("GET", "/business-orders/sales", reply);
        // With no dates given, the query must hold just the page and the limit, with no empty date
        // parameters.
        QCOMPARE(syncAwait(SalesApi::fetchSales(std::nullopt, std::nullopt)), expected);
        QCOMPARE(f->backend.requests("GET", "/business-orders/sales").first().query.toString(),
                 QStringLiteral("page=1&limit=10"));
        // Setting a reply for the same route again takes the place of the earlier one. A request
        // that never gets through has no reply to map, so it must surface as an exception.
        f->backend.on("GET", "/business-orders/sales", FakeReply::dropped());
        QVERIFY_THROWS_EXCEPTION(NetworkError, syncAwait(SalesApi::fetchSales(std::nullopt, std::nullopt)));
    }
};

TRADVALE_TEST_MAIN(TestSales)
#include "tst_sales.moc"
