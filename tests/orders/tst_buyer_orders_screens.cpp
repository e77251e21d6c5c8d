/*
 * Checks the state and texts of the buyer's order list, order page and sub-order page against
 * scripted backend replies. The list tests build their controller directly, while the order page
 * tests push a route so that arguments and screen start-up take part. Replies are registered
 * before the load that uses them, and the tests then wait with syncAwait() or the QTRY macros
 * until the result is in. The count, card and breakdown tests call static functions on plain maps
 * and send nothing.
 */
#include "AppFixtures.h"
#include "TestSupport.h"
#include "TestTokens.h"

#include "core/KeyedListModel.h"
#include "net/SessionManager.h"
#include "orders/CustomerOrderDetailController.h"
#include "orders/CustomerOrdersController.h"
#include "orders/CustomerSubOrderDetailController.h"
#include "orders/OrdersRouteNames.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <ctime>
#include <memory>

// Lets a whole scripted reply be a test-data column, as the two failure tables below need.
Q_DECLARE_METATYPE(FakeReply)

namespace {

// Ids are built from prefix and index, so rows(2, "pending") gives pending-0 and pending-1. The
// prefix keeps pages apart: paging() passes the page number, and 2-0 cannot clash with 1-0. A
// count of 0 gives an empty list.
QJsonArray rows(int count, const QString &prefix)
{
    QJsonArray items;
    for (int i = 0; i < count; ++i)
        items.append(QJsonObject{{"id", QStringLiteral("%1-%2").arg(prefix).arg(i)}, {"status", "PAID"}});
    return items;
}

// Wraps the rows in the reply shape the list expects. Without counts the "status_counts" key is
// left out altogether and not sent as an empty object.
QJsonObject page(const QJsonArray &items, const QJsonObject &counts = {})
{
    QJsonObject data{{"items", items}};
    if (!counts.isEmpty())
        data.insert("status_counts", counts);
    return QJsonObject{{"status", "success"}, {"data", data}};
}

// The sum of a page's fee rows, in minor units.
qint64 rowsSum(const QVariantList &rows)
{
    // The amounts are signed, so a discount has to arrive as a negative "minor" for the sum to
    // come out. A row without that key adds 0.
    qint64 sum = 0;
    for (const QVariant &row : rows)
        sum += row.toMap().value("minor").toLongLong();
    return sum;
}

// Keeps the order of the rows, so an index found in the labels can be used on the rows themselves.
QStringList labels(const QVariantList &rows)
{
    QStringList out;
    for (const QVariant &row : rows)
        out.append(row.toMap().value("label").toString());
    return out;
}

} // namespace

class TestBuyerOrdersScreens : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScreenEnvironment> env;

private Q_SLOTS:
    void initTestCase()
    {
        // tzset() makes the C library read TZ again; a zone it had already cached would otherwise
        // stay in use. card() compares a formatted date and time and needs a fixed zone.
        qputenv("TZ", "UTC");
        tzset();
    }

    void init()
    {
        env = std::make_unique<ScreenEnvironment>();
        signInTestUser();
    }

    void cleanup()
    {
        SessionManager::clearSession();
        env.reset();
    }

    // 19 rows end paging; 20 rows that do not fill the view ask for the next
    // page at once, and an empty next page ends it with the rows unchanged.
    void paging_data()
    {
        // The "pages" column holds the row count of page 1, page 2 and so on. A page is full at
        // 20, the limit sent. In "20 + 5 not filling" the full first page leaves more to ask for,
        // the second brings 5, and 5 is below 20: two requests, 25 rows, no more pages.
        QTest::addColumn<QList<int>>("pages");
        QTest::addColumn<bool>("fillsView");
        QTest::addColumn<int>("requests");
        QTest::addColumn<int>("shown");
        QTest::addColumn<bool>("hasMore");
        QTest::newRow("19") << QList<int>{19} << false << 1 << 19 << false;
        QTest::newRow("20 filling the view") << QList<int>{20, 0} << true << 1 << 20 << true;
        QTest::newRow("20 + 0 not filling") << QList<int>{20, 0} << false << 2 << 20 << false;
        QTest::newRow("20 + 5 not filling") << QList<int>{20, 5} << false << 2 << 25 << false;
    }

    void paging()
    {
        QFETCH(QList<int>, pages);
        QFETCH(bool, fillsView);
        QFETCH(int, requests);
        QFETCH(int, shown);
        QFETCH(bool, hasMore);
        // The list is captured by copy because the handler stays registered in the environment
        // until cleanup(), after this function's locals are gone. Pages count from 1, so page 1
        // reads entry 0, and a page past the end of the list gives no rows.
        env->backend.on("GET", "/marketplace/my-sub-orders", [pages](const RecordedRequest &request) {
            const int n = request.query.queryItemValue("page").toInt();
            return FakeReply::json(page(rows(pages.value(n - 1, 0), QString::number(n))));
        });
        CustomerOrdersController orders;
        // The first page is complete before any geometry is reported. The report that follows
        // gives position, content height and view height: 300 of content in a view of 600 leaves
        // room, 2000 does not.
        syncAwait(orders.fetchSubOrders(true));
        // What the list reports after it has laid the rows out.
        orders.viewportChanged(0, fillsView ? 2000 : 300, 600);
        // A follow-up page is fetched in the background and the test holds no task to await, so
        // the results are polled.
        QTRY_COMPARE(env->backend.count("GET", "/marketplace/my-sub-orders"), requests);
        QTRY_COMPARE(orders.subOrders()->count(), shown);
        QTRY_COMPARE(orders.hasMore(), hasMore);
        QVERIFY(!orders.isLoadingMore());
        const RecordedRequest first = env->backend.requests("GET", "/marketplace/my-sub-orders").first();
        QCOMPARE(first.query.queryItemValue("limit"), QStringLiteral("20"));
        // The tab shown at the start is sent as no filter at all.
        QVERIFY(!first.query.hasQueryItem("status"));

        // Scrolled to the very end of a filled list: the next page.
        if (fillsView) {
            // With 2000 of content and a view of 600 the last position is 2000 - 600 = 1400. One
            // step short of it must send nothing; reaching it sends the second request, whose
            // empty page ends paging.
            orders.viewportChanged(1399, 2000, 600);
            QCOMPARE(env->backend.count("GET", "/marketplace/my-sub-orders"), 1);
            orders.viewportChanged(1400, 2000, 600);
            QTRY_COMPARE(env->backend.count("GET", "/marketplace/my-sub-orders"), 2);
            QTRY_VERIFY(!orders.hasMore());
        }
    }

    // A reply of a tab the buyer has left never reaches the new tab's list.
    void staleTabReplyIsDropped()
    {
        // The first tab answers 300 ms late and PENDING at once, so the replies arrive in the
        // opposite order to the requests. Row counts, id prefixes and the ALL count (40 against 9)
        // all differ, which shows whose reply was applied.
        env->backend.on("GET", "/marketplace/my-sub-orders", [](const RecordedRequest &request) {
            const bool pending = request.query.queryItemValue("status") == "PENDING";
            FakeReply reply = FakeReply::json(page(rows(pending ? 2 : 20, pending ? "pending" : "all"),
                                                   QJsonObject{{"ALL", pending ? 9 : 40}}));
            reply.delayMs = pending ? 0 : 300;
            return reply;
        });
        CustomerOrdersController orders;
        orders.init();
        // The first request must be on its way before the tab changes, or there would be no late
        // reply to drop.
        QTRY_COMPARE(env->backend.count("GET", "/marketplace/my-sub-orders"), 1);
        orders.changeTab("PENDING");
        // Compared without waiting: the text follows the tab at once, before the new reply.
        QCOMPARE(orders.emptyText(), QStringLiteral("No pending sub-orders found."));
        QTRY_COMPARE(orders.subOrders()->count(), 2);
        QTest::qWait(500); // the first tab's late reply has arrived by now
        QCOMPARE(orders.subOrders()->count(), 2);
        QCOMPARE(orders.subOrders()->at(0).value("id").toString(), QStringLiteral("pending-0"));
        // The counts of the late reply are dropped along with its rows; otherwise this would read
        // 40.
        QCOMPARE(orders.statusCounts().value("ALL").toInt(), 9);
        // Dropping a reply must not leave the loading flag up, nor may the old request's end
        // disturb the new tab's state.
        QVERIFY(!orders.isLoading());
        orders.changeTab("PENDING"); // the same tab: nothing
        QCOMPARE(env->backend.count("GET", "/marketplace/my-sub-orders"), 2);
    }

    void refusalsEndPagingQuietly_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::newRow("refused") << FakeReply::json(QJsonObject{{"status", "error"}, {"message", "No"}}, 500);
        QTest::newRow("no data") << FakeReply::json(QJsonObject{{"status", "success"}});
        QTest::newRow("undecodable") << FakeReply::raw("<html>");
        QTest::newRow("not sent") << FakeReply::dropped();
    }

    // Four kinds of failure, one outcome: paging stops, the page number stays at 1, the loading
    // flag comes down and the user sees no notice. The order page behaves differently and does
    // show one.
    void refusalsEndPagingQuietly()
    {
        QFETCH(FakeReply, reply);
        env->backend.on("GET", "/marketplace/my-sub-orders", reply);
        CustomerOrdersController orders;
        syncAwait(orders.fetchSubOrders(true));
        QVERIFY(!orders.hasMore());
        QVERIFY(!orders.isLoading());
        QCOMPARE(orders.page(), 1);
        QVERIFY(env->notices.isEmpty());
    }

    // Merging lays the new counts over the old ones. Numbers replace or add an entry, while text
    // and null are passed over, so SHIPPED keeps 2 and DISPUTED is not created.
    void counts()
    {
        QVariantMap counts{{"ALL", 5}, {"PAID", 1}, {"SHIPPED", 2}};
        counts = CustomerOrdersController::mergeCounts(
            counts, QVariantMap{{"PAID", 3.0}, {"SHIPPED", "7"}, {"ALL", 4.9}, {"NEW", 2}, {"DISPUTED", QVariant()}});
        QCOMPARE(counts.value("PAID").toInt(), 3);
        QCOMPARE(counts.value("SHIPPED").toInt(), 2); // text ignored, old count stays
        // The merge cuts 4.9 to 4 itself: had it stored the fraction, toInt() would have rounded
        // it to 5.
        QCOMPARE(counts.value("ALL").toInt(), 4);
        QCOMPARE(counts.value("NEW").toInt(), 2);
        QVERIFY(!counts.contains("DISPUTED"));
    }

    // A sparse sub-order shows the fallbacks: no business name gives "Store", no number "N/A", no
    // currency USD. Amounts are in minor units, and a line shows price times quantity: 150000 x 3
    // = 450000, or $4,500.00. Only three of the four items get a line, and the fourth is counted
    // in "+1 more items".
    void card()
    {
        const QVariantMap card = CustomerOrdersController::card(QVariantMap{
            {"status", "IN_TRANSIT"},
            {"created_at", "2026-03-04T15:05:00"},
            {"total_amount", 460000},
            {"items", QVariantList{QVariantMap{{"listing_name", "Lamp"}, {"quantity", 3}, {"unit_price_at_sale", 150000}},
                                   QVariantMap{}, QVariantMap{}, QVariantMap{}}}});
        QCOMPARE(card.value("businessName").toString(), QStringLiteral("Store"));
        QCOMPARE(card.value("numberText").toString(), QStringLiteral("Sub-Order #N/A"));
        QCOMPARE(card.value("statusText").toString(), QStringLiteral("IN TRANSIT"));
        QCOMPARE(card.value("currency").toString(), QStringLiteral("USD"));
        const QVariantList lines = card.value("lines").toList();
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.at(0).toMap().value("amountText").toString(), QStringLiteral("$4,500.00"));
        QCOMPARE(lines.at(1).toMap().value("name").toString(), QStringLiteral("Item"));
        QCOMPARE(lines.at(1).toMap().value("quantityText").toString(), QStringLiteral("Qty: 1"));
        QCOMPARE(card.value("moreText").toString(), QStringLiteral("+1 more items"));
        QCOMPARE(card.value("dateText").toString(), QStringLiteral("Mar 4, 2026 • 3:05 PM"));
        QCOMPARE(card.value("totalText").toString(), QStringLiteral("Total: $4,600.00"));
        QCOMPARE(CustomerOrdersController::card({}).value("dateText").toString(), QStringLiteral("Unknown Date"));
    }

    // The row's full map travels with the route, next to the currency taken from its
    // "business_currency", so the next page has something to work from at once.
    void openingACardPassesTheSummaryAndItsCurrency()
    {
        env->backend.on("GET", "/marketplace/my-sub-orders",
                        FakeReply::json(page(QJsonArray{QJsonObject{{"id", "s1"}, {"business_currency", "NGN"}}})));
        Navigator::instance().push("/marketplace-cart");
        CustomerOrdersController orders;
        syncAwait(orders.fetchSubOrders(true));
        orders.openSubOrder(0);
        QCOMPARE(Navigator::instance().currentRoute(), QString::fromLatin1(OrdersRoutes::customerSubOrderDetail));
        // The newest entry of the stack belongs to the route just pushed.
        const QVariantMap args = Navigator::instance().argumentsStack().last().toMap();
        QCOMPARE(args.value("default_currency").toString(), QStringLiteral("NGN"));
        QCOMPARE(args.value("sub_order").toMap().value("id").toString(), QStringLiteral("s1"));
    }

    // Without an id the page must mark itself invalid and must not stay in its loading state.
    void orderDetailWithoutIdSendsNothing()
    {
        Navigator::instance().push(OrdersRoutes::customerOrderDetail);
        auto *detail = qobject_cast<CustomerOrderDetailController *>(Navigator::instance().currentController());
        QVERIFY(detail);
        QVERIFY(detail->isInvalid());
        QVERIFY(!detail->isLoading());
        // Gives a request that was merely queued time to show up; checked at once, the empty list
        // would prove little.
        QTest::qWait(50);
        QVERIFY(env->backend.requests().isEmpty());
    }

    void orderDetailLoadsAndPassesTheOrderCurrency()
    {
        // The id holds a space. The order loads only if the request resolves to this same path, so
        // the id must survive being put into a URL.
        env->backend.on("GET", "/marketplace/my-orders/o 1",
                        FakeReply::json(QJsonObject{
                            {"status", "success"},
                            {"data", QJsonObject{{"order_num", "ORD-1"},
                                                 {"checkout_currency", "NGN"},
                                                 {"sub_orders", QJsonArray{QJsonObject{{"id", "s1"},
                                                                                       {"status", "IN_TRANSIT"},
                                                                                       {"business_currency", "USD"},
                                                                                       {"subtotal", 1000},
                                                                                       {"business_vat", 0},
                                                                                       {"service_fee", -5},
                                                                                       {"items", QJsonArray{QJsonObject{}}}}}}}}}));
        Navigator::instance().push(OrdersRoutes::customerOrderDetail, QVariantMap{{"order_id", "o 1"}});
        auto *detail = qobject_cast<CustomerOrderDetailController *>(Navigator::instance().currentController());
        QTRY_VERIFY(detail->hasOrder());
        QVERIFY(!detail->isLoading());
        const QVariantMap view = detail->view();
        // The order total is absent and reads as zero, in the checkout currency. The sub-order's
        // own amounts below use its business currency, USD.
        QCOMPARE(view.value("totalText").toString(), QStringLiteral("₦0.00"));
        const QVariantMap sub = view.value("subOrders").toList().first().toMap();
        QCOMPARE(sub.value("status").toString(), QStringLiteral("IN_TRANSIT"));
        // Of subtotal 1000, VAT 0 and service fee -5, only the subtotal leaves a row.
        QCOMPARE(sub.value("rows").toList().size(), 1); // zero and negative fees hidden
        QCOMPARE(sub.value("lines").toList().first().toMap().value("unitText").toString(), QStringLiteral("$0.00 x 1"));
        // The currency passed on is the order's NGN, although the sub-order itself names USD. The
        // list has no order around its rows and passes the row's own currency instead.
        detail->openSubOrder(0);
        QCOMPARE(Navigator::instance().argumentsStack().last().toMap().value("default_currency").toString(),
                 QStringLiteral("NGN"));
    }

    // Every sub-order page shows each amount that makes up the total, so
    // the rows add up to it: the sandbox's sample sub-orders (every status,
    // with and without a voucher) and the shapes a backend may send.
    void breakdownRowsAddUpToTheTotal_data()
    {
        QTest::addColumn<QVariantMap>("sub");
        QTest::addColumn<QString>("voucherLabel");
        // The folder comes from the environment, so the run must set TRADVALE_SOURCE_DIR. If the
        // file cannot be opened, the test fails with its full path.
        QFile seed(qEnvironmentVariable("TRADVALE_SOURCE_DIR") + "/sandbox/seed/buyer_orders.json");
        QVERIFY2(seed.open(QIODevice::ReadOnly), qPrintable(seed.fileName()));
        int vouchers = 0;
        for (const QJsonValue &order : QJsonDocument::fromJson(seed.readAll()).array()) {
            for (const QJsonValue &sub : order.toObject().value("sub_orders").toArray()) {
                const QVariantMap map = sub.toObject().toVariantMap();
                const QString code = map.value("applied_voucher").toString();
                vouchers += code.isEmpty() ? 0 : 1;
                // An empty label tells the test that no voucher row is expected.
                QTest::newRow(qPrintable("seed " + map.value("order_num").toString()))
                    << map << (code.isEmpty() ? QString() : "Voucher (" + code + "):");
            }
        }
        // Keeps the table honest: if the seed lost its voucher orders, the rows above would go on
        // passing without covering a discount.
        QVERIFY(vouchers >= 2);
        // The base amounts in minor units, 352609 together. With the discount of 32000 taken off,
        // the voucher cases total 320609. The cases that follow are copies with one thing changed.
        const QVariantMap fees{{"subtotal", 320000}, {"business_vat", 21600}, {"service_fee", 5760}, {"service_vat", 432},
                               {"payment_gateway_fee", 4817}};
        QVariantMap voucher = fees;
        voucher.insert({{"discount", 32000}, {"applied_voucher", "GREEN10"}, {"total_amount", 320000 - 32000 + 21600 + 5760 + 432 + 4817}});
        QTest::newRow("voucher and service VAT") << voucher << "Voucher (GREEN10):";
        // The code is also accepted under "voucher_code" when "applied_voucher" is missing.
        QVariantMap breakdownCode = voucher;
        breakdownCode.remove("applied_voucher");
        breakdownCode.insert("voucher_code", "KENTE5");
        QTest::newRow("code under voucher_code") << breakdownCode << "Voucher (KENTE5):";
        QVariantMap noCode = voucher;
        // A JSON null leaves the key present without a code. The discount must still get its row,
        // under the plain label, or the rows would exceed the total by 32000.
        noCode.insert("applied_voucher", QVariant::fromValue(nullptr));
        QTest::newRow("discount without a code") << noCode << "Voucher:";
        QVariantMap plain = fees;
        plain.insert("total_amount", 320000 + 21600 + 5760 + 432 + 4817);
        QTest::newRow("service VAT, no voucher") << plain << QString();
        QTest::newRow("no fees at all") << QVariantMap{{"subtotal", 5000}, {"total_amount", 5000}, {"discount", 0}} << QString();
        // The discount equals the subtotal: 5000 - 5000 = 0. A total of zero still has to be
        // explained by both rows.
        QTest::newRow("whole subtotal off") << QVariantMap{{"subtotal", 5000}, {"discount", 5000}, {"applied_voucher", "SWIFT1000"},
                                                          {"total_amount", 0}}
                                            << "Voucher (SWIFT1000):";
    }

    void breakdownRowsAddUpToTheTotal()
    {
        QFETCH(QVariantMap, sub);
        QFETCH(QString, voucherLabel);
        const qint64 total = sub.value("total_amount").toLongLong();
        // The sub-order page and the order page's card of the same sub-order.
        const QVariantList subRows = CustomerSubOrderDetailController::describe(sub, "NGN").value("rows").toList();
        // The order page gets the same map wrapped in an order, so both pages are held to the same
        // total and a fee added to only one of them shows up here.
        const QVariantMap card = CustomerOrderDetailController::describe(
                                     QVariantMap{{"checkout_currency", "NGN"}, {"sub_orders", QVariantList{sub}}})
                                     .value("subOrders").toList().first().toMap();
        for (const QVariantList &rows : {subRows, card.value("rows").toList()}) {
            QCOMPARE(rowsSum(rows), total);
            // Compares two booleans: the voucher row is there exactly when a label is expected.
            QCOMPARE(labels(rows).contains(voucherLabel), !voucherLabel.isEmpty());
            if (sub.value("service_vat").toLongLong() > 0)
                QVERIFY(labels(rows).contains("Service VAT:"));
        }
        if (!voucherLabel.isEmpty()) {
            // The index is valid because the loop above has already ended the test if the label
            // was missing.
            const QVariantMap row = subRows.at(labels(subRows).indexOf(voucherLabel)).toMap();
            QVERIFY2(row.value("amountText").toString().startsWith("-"), qPrintable(row.value("amountText").toString()));
        }
    }

    // Notices read "title / text". The two similar texts come from different cases: "order
    // details" for a success reply without data, "order detail" for a body that cannot be decoded,
    // which is also the API's own failure text. A refusal passes the backend's message on.
    void orderDetailFailuresShowANotice_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("notice");
        QTest::newRow("refused") << FakeReply::json(QJsonObject{{"status", "error"}, {"message", "Not yours"}}, 404)
                                 << "Error / Not yours";
        QTest::newRow("no data") << FakeReply::json(QJsonObject{{"status", "success"}}) << "Error / Failed to load order details";
        QTest::newRow("undecodable") << FakeReply::raw("oops") << "Error / Failed to load order detail";
        QTest::newRow("not sent") << FakeReply::dropped() << "Error / An unexpected error occurred.";
    }

    void orderDetailFailuresShowANotice()
    {
        QFETCH(FakeReply, reply);
        QFETCH(QString, notice);
        env->backend.on("GET", "/marketplace/my-orders/o1", reply);
        Navigator::instance().push(OrdersRoutes::customerOrderDetail, QVariantMap{{"order_id", "o1"}});
        auto *detail = qobject_cast<CustomerOrderDetailController *>(Navigator::instance().currentController());
        // Loading must end after a failure too, including when the request raises instead of
        // returning.
        QTRY_VERIFY(!detail->isLoading());
        QVERIFY(!detail->hasOrder());
        // The full list is compared, so a second notice for the same failure would fail here.
        QCOMPARE(env->notices, QStringList{notice});
    }
};

TRADVALE_TEST_MAIN(TestBuyerOrdersScreens)
#include "tst_buyer_orders_screens.moc"
