/*
 * Parses literal JSON and checks how the sub-order, its lines and the order around it read their
 * fields. Bad input is never an error in these records: a figure or id of the wrong type falls
 * back to a default, and a list entry that is no object is dropped. The tests therefore look
 * closely at the defaults, including whether a text is null or merely empty, and at which of
 * several similar keys is read. Money is compared together with the currency of the record that
 * carries it.
 */
#include "TestSupport.h"

#include "api/SubOrder.h"

#include <QJsonDocument>

namespace {

// Parsing real JSON gives the values the types a decoded reply would have. A literal with a syntax
// error raises nothing here: it yields an invalid QVariant, so a typing slip in a row would look
// like a record with no fields.
QVariant json(const char *text) { return QJsonDocument::fromJson(QByteArray(text)).toVariant(); }

} // namespace

// The order records: ids and amounts read once, whatever shape the backend's
// record came in, so that no screen parses a figure by hand.
class OrderRecordsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Amounts are whole minor units, sent as numbers or as text; anything
    // else reads as nothing owed rather than as a made-up figure.
    void amounts_data()
    {
        QTest::addColumn<QVariant>("record");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<qint64>("subtotal");
        QTest::addColumn<QString>("currency");
        QTest::newRow("numbers") << json(R"({"total_amount": 460000, "subtotal": 450000, "business_currency": "NGN"})")
                                 << qint64(460000) << qint64(450000) << "NGN";
        // Blanks around the digits are ignored, so " 450000 " reads as 450000. No currency is
        // sent, and a null text is expected for it.
        QTest::newRow("texts") << json(R"({"total_amount": "460000", "subtotal": " 450000 "})") << qint64(460000)
                               << qint64(450000) << QString();
        // Rounding goes to the nearest unit for numbers and texts alike: 2500.5 becomes 2501 and
        // "99.4" becomes 99.
        QTest::newRow("fraction of a unit rounds")
            << json(R"({"total_amount": 2500.5, "subtotal": "99.4"})") << qint64(2501) << qint64(99) << QString();
        QTest::newRow("missing") << json(R"({})") << qint64(0) << qint64(0) << QString();
        QTest::newRow("null") << json(R"({"total_amount": null, "subtotal": null, "business_currency": null})")
                              << qint64(0) << qint64(0) << QString();
        // The value true is not taken as 1, nor the number 566 as a currency's text.
        QTest::newRow("wrong types") << json(
            R"({"total_amount": true, "subtotal": {"v": 1}, "business_currency": 566})")
                                     << qint64(0) << qint64(0) << QString();
        // The whole text has to be a number: "12abc" reads as 0, not as 12.
        QTest::newRow("text not a number")
            << json(R"({"total_amount": "lots", "subtotal": "12abc"})") << qint64(0) << qint64(0) << QString();
        // 1e300 is far beyond the largest qint64, about 9.2e18. It reads as 0 and is not clamped
        // to that limit.
        QTest::newRow("past 64 bits") << json(R"({"total_amount": 1e300})") << qint64(0) << qint64(0) << QString();
        QTest::newRow("not an object") << json(R"(["so-1"])") << qint64(0) << qint64(0) << QString();
    }

    void amounts()
    {
        QFETCH(QVariant, record);
        QFETCH(qint64, total);
        QFETCH(qint64, subtotal);
        QFETCH(QString, currency);
        const SubOrder sub = SubOrder::from(record);
        QCOMPARE(sub.total(), Money(total, currency));
        QCOMPARE(sub.subtotal(), Money(subtotal, currency));
        QCOMPARE(sub.currency(), currency);
        // QCOMPARE treats a null and an empty QString as equal, so the line above cannot tell them
        // apart. This one demands that a currency that was not sent is null.
        QCOMPARE(sub.currency().isNull(), currency.isNull());
    }

    // A sub-order is named by "id" only; a number is read as its digits.
    // "sub_order_id" in a record names another record's sub-order, and
    // "order_id" the order it belongs to.
    void ids_data()
    {
        QTest::addColumn<QVariant>("record");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("orderId");
        QTest::newRow("texts") << json(R"({"id": "so-1", "order_id": "o-1"})") << "so-1"
                               << "o-1";
        QTest::newRow("numbers") << json(R"({"id": 17, "order_id": 4})") << "17"
                                 << "4";
        QTest::newRow("only sub_order_id") << json(R"({"sub_order_id": "so-9"})") << QString() << QString();
        QTest::newRow("null") << json(R"({"id": null, "order_id": null})") << QString() << QString();
        QTest::newRow("wrong types") << json(R"({"id": {"v": "so-1"}, "order_id": ["o-1"]})") << QString() << QString();
    }

    void ids()
    {
        QFETCH(QVariant, record);
        QFETCH(QString, id);
        QFETCH(QString, orderId);
        const SubOrder sub = SubOrder::from(record);
        QCOMPARE(sub.id(), id);
        QCOMPARE(sub.orderId(), orderId);
        // The same record is wrapped in an order, to check that the lookup finds it under the id
        // that the sub-order reports.
        const Order order = Order::from(QVariantMap{{"sub_orders", QVariantList{record}}});
        // In rows without an id the lookup is asked for a null text and has to return a sub-order
        // whose id is empty as well.
        QCOMPARE(order.subOrder(id).id(), id);
        // This bites in the rows without an id: the order does hold a sub-order whose id is empty,
        // and asking for an empty id still must not find it.
        QVERIFY(order.subOrder(QString()).isEmpty()); // an empty id names no sub-order
    }

    // The buyer and the business read the same line under their own names;
    // entries that are not objects are no lines.
    void lines_data()
    {
        QTest::addColumn<int>("side");
        QTest::addColumn<QVariant>("record");
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("quantity");
        QTest::addColumn<qint64>("unit");
        QTest::addColumn<qint64>("line");
        const int buyer = int(SubOrder::Side::Buyer);
        const int business = int(SubOrder::Side::Business);
        // The keys of the other side are sent too, with the decoy 9, so a price read from the
        // wrong key would show up as 9 instead of 1500 or 4500.
        QTest::newRow("buyer") << buyer
                               << json(R"({"items": [{"listing_name": "Lamp", "quantity": 3, "unit_price_at_sale": 1500,
                                         "line_total": "4500", "unit_price": 9, "total_price": 9}]})")
                               << "Lamp" << qint64(3) << qint64(1500) << qint64(4500);
        // The mirror of the row above: here the buyer's keys carry the 9, and the quantity and
        // unit price come as texts.
        QTest::newRow("business") << business
                                  << json(R"({"items": [{"package_name": "Box", "quantity": "2", "unit_price": "700",
                                            "total_price": 1400, "unit_price_at_sale": 9, "line_total": 9}]})")
                                  << "Box" << qint64(2) << qint64(700) << qint64(1400);
        // An empty object is still a line. Its quantity defaults to 1 while its prices default to
        // 0.
        QTest::newRow("missing") << buyer << json(R"({"items": [{}]})") << QString() << qint64(1) << qint64(0)
                                 << qint64(0);
        // An unreadable quantity falls back to 1, the same as a missing one, not to 0.
        QTest::newRow("wrong types") << buyer << json(R"({"items": [{"quantity": "a few", "unit_price_at_sale": [1],
                                               "line_total": false}]})")
                                     << QString() << qint64(1) << qint64(0) << qint64(0);
        QTest::newRow("entries that are no objects")
            << buyer << json(R"({"items": ["x", 3, {"listing_name": "Lamp"}]})") << "Lamp" << qint64(1) << qint64(0)
            << qint64(0);
    }

    void lines()
    {
        QFETCH(int, side);
        QFETCH(QVariant, record);
        QFETCH(QString, name);
        QFETCH(qint64, quantity);
        QFETCH(qint64, unit);
        QFETCH(qint64, line);
        const SubOrder sub = SubOrder::from(record, SubOrder::Side(side));
        // Has to come before first(): a failed QCOMPARE leaves the function, so first() is not
        // called on an empty list.
        QCOMPARE(sub.lines().size(), 1);
        const SubOrderLine &first = sub.lines().first();
        QCOMPARE(first.name(), name);
        QCOMPARE(first.name().isNull(), name.isNull());
        QCOMPARE(first.quantity(), quantity);
        QCOMPARE(first.unitPrice().minor(), unit);
        QCOMPARE(first.lineTotal().minor(), line);
    }

    // The fees of each side, each in the sub-order's currency.
    void fees()
    {
        // Each fee has a different amount, so two swapped keys could not go unnoticed, and numbers
        // are mixed with texts.
        const SubOrder sub = SubOrder::from(json(R"({"business_currency": "GHS", "discount": "300", "business_vat": 75,
            "service_fee": 50, "payment_gateway_fee": "25", "service_vat": 4, "transaction_fee": 10})"));
        QCOMPARE(sub.discount(), Money(300, "GHS"));
        QCOMPARE(sub.businessVat(), Money(75, "GHS"));
        QCOMPARE(sub.serviceFee(), Money(50, "GHS"));
        QCOMPARE(sub.gatewayFee(), Money(25, "GHS"));
        QCOMPARE(sub.serviceVat(), Money(4, "GHS"));
        QCOMPARE(sub.transactionFee(), Money(10, "GHS"));
    }

    // An order's own currency and total; its sub-orders keep theirs.
    void orders()
    {
        // Of the three entries the bare text "so-2" is dropped, which leaves two sub-orders.
        const Order order = Order::from(json(R"({"id": "o-1", "checkout_currency": "USD", "total_amount": "12000",
            "sub_orders": [{"id": "so-1", "business_currency": "NGN", "total_amount": 5000}, "so-2", {"id": "so-3"}]})"));
        QCOMPARE(order.id(), QStringLiteral("o-1"));
        QCOMPARE(order.total(), Money(12000, "USD"));
        QCOMPARE(order.subOrders().size(), 2);
        QCOMPARE(order.subOrder("so-1").total(), Money(5000, "NGN"));
        // Asking for an id that the order does not hold gives an empty sub-order back.
        QVERIFY(order.subOrder("so-2").isEmpty());
        QCOMPARE(order.subOrder("so-3").id(), QStringLiteral("so-3"));
        // A bare text in place of the record gives an order without sub-orders.
        QVERIFY(Order::from(QVariant("o-1")).subOrders().isEmpty());
    }
};

TRADVALE_TEST_MAIN(OrderRecordsTest)
#include "tst_order_records.moc"
