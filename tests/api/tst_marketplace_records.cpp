/*
 * Feeds hand-built reply maps to the static read functions of the feed page, the listing detail
 * and the storefront, with no backend or network in between. Tables of rows give the map and what
 * should come out of it, and the slot of the same name without _data does the reading and
 * comparing. Most detail lies in the line between what spoils a whole reply and what is only left
 * out or read as absent. Optional parts are flattened to -1 or "-" so that they fit in plain table
 * columns.
 */
#include "TestSupport.h"

#include "api/MarketplaceRecords.h"
#include "net/ReplyDecoder.h"

// The marketplace's browsing records as read from decoded replies: what a
// screen gets, whatever shape the backend's answer came in.
class MarketplaceRecordsTest : public QObject
{
    Q_OBJECT

    static QVariantMap ok(const QVariant &data, QVariantMap extra = {})
    {
        // The two keys are inserted last and so replace any of the same name in extra, which is a
        // copy and leaves the caller's map alone. Other keys in extra end up beside "data", where
        // the page counts are read. The helper stands outside the slots section, since Qt Test
        // would take a private slot for a test.
        extra.insert("status", "success");
        extra.insert("data", data);
        return extra;
    }

private Q_SLOTS:
    // A feed page: the listings that are objects, in order, and the page
    // count and total when given as numbers or number texts; a category
    // also takes its listings wrapped in an object.
    void feedPage_data()
    {
        QTest::addColumn<QVariantMap>("reply");
        QTest::addColumn<bool>("wrapped"); // read as the category reads it
        // Kept as an int, with casts on both sides, so the enum needs no registration as a column
        // type.
        QTest::addColumn<int>("kind"); // ApiResult::Kind
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<int>("pages"); // -1: none
        QTest::addColumn<int>("total"); // -1: none
        using Kind = ApiResult<FeedPage>::Kind;
        // The second entry has only a listing_id, and its id() is still expected to give "s".
        const QVariantList two{QVariantMap{{"id", "a"}}, QVariantMap{{"listing_id", "s"}}};
        QTest::newRow("a list with its counts")
            << ok(two, {{"pages", 3}, {"total", 30}}) << false << int(Kind::Value) << QStringList{"a", "s"} << 3 << 30;
        QTest::newRow("counts as texts") << ok(two, {{"pages", "2"}, {"total", "15"}}) << false << int(Kind::Value)
                                         << QStringList{"a", "s"} << 2 << 15;
        // A count that cannot be read is treated as absent and does not cost the page its
        // listings.
        QTest::newRow("counts unreadable") << ok(two, {{"pages", "many"}, {"total", QVariant::fromValue(nullptr)}})
                                           << false << int(Kind::Value) << QStringList{"a", "s"} << -1 << -1;
        // The number, the text, the null and the nested list are dropped without failing the page,
        // so only "b" remains of five entries.
        QTest::newRow("entries that are no object are left out")
            << ok(QVariantList{7, "x", QVariant::fromValue(nullptr), QVariantMap{{"id", "b"}}, QVariantList{}}) << false
            << int(Kind::Value) << QStringList{"b"} << -1 << -1;
        QTest::newRow("empty page") << ok(QVariantList{}, {{"pages", 1}}) << false << int(Kind::Value) << QStringList{}
                                    << 1 << -1;
        // This row and the next send the same reply and differ only in how it is read: the plain
        // list shape fails on the wrapper, while the category's shape opens it.
        QTest::newRow("wrapped, for the feed")
            << ok(QVariantMap{{"listings", two}}) << false << int(Kind::Failure) << QStringList{} << -1 << -1;
        QTest::newRow("wrapped, for a category")
            << ok(QVariantMap{{"listings", two}}) << true << int(Kind::Value) << QStringList{"a", "s"} << -1 << -1;
        // Only the key "listings" is looked for inside the wrapper; the same list under "items" is
        // a failure, not an empty page.
        QTest::newRow("wrapped without listings")
            << ok(QVariantMap{{"items", two}}) << true << int(Kind::Failure) << QStringList{} << -1 << -1;
        QTest::newRow("data a text") << ok("a") << false << int(Kind::Failure) << QStringList{} << -1 << -1;
        QTest::newRow("no data") << QVariantMap{{"status", "success"}} << false << int(Kind::Failure) << QStringList{}
                                 << -1 << -1;
        QTest::newRow("refused") << QVariantMap{{"status", "error"}, {"message", "Bad sort"}} << false
                                 << int(Kind::Refusal) << QStringList{} << -1 << -1;
    }

    void feedPage()
    {
        QFETCH(QVariantMap, reply);
        QFETCH(bool, wrapped);
        QFETCH(int, kind);
        QFETCH(QStringList, ids);
        QFETCH(int, pages);
        QFETCH(int, total);
        const ApiResult<FeedPage> page =
            FeedPage::read(reply, wrapped ? FeedPage::Shape::ListOrWrapped : FeedPage::Shape::List);
        QCOMPARE(int(page.kind()), kind);
        // Built for each kind: a refusal or failure has to yield no listings, so its rows expect
        // an empty list.
        QStringList read;
        for (const Listing &listing : page.value().listings)
            read << listing.id();
        QCOMPARE(read, ids);
        // The -1 stands for an absent count, so a row must not use -1 as a count that was really
        // sent.
        QCOMPARE(page.value().pages.value_or(-1), pages);
        QCOMPARE(page.value().total.value_or(-1), total);
        // A failure has to bring a message, whereas a refusal may come without one.
        if (!page.ok())
            QVERIFY(!page.message().isEmpty() || page.refused());
    }

    // A listing's own page: its prices as money in its currency (naira when
    // it names none), halves of a minor unit rounded away from zero, and the
    // price it opens with: the first package's, else the base price.
    void listingDetail_data()
    {
        QTest::addColumn<QVariantMap>("record");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<qint64>("base");
        QTest::addColumn<QStringList>("packages"); // name=minor, or name=- without a price
        QTest::addColumn<QString>("openingName");
        QTest::addColumn<qint64>("opening");
        QTest::newRow("base price only") << QVariantMap{{"base_price", 100000}} << "NGN" << qint64(100000)
                                         << QStringList{} << "" << qint64(100000);
        // The text "2500" is read as 2500 minor units, and naming another currency does not scale
        // it.
        QTest::newRow("its own currency, price as text")
            << QVariantMap{{"base_price", "2500"}, {"business_currency", "USD"}} << "USD" << qint64(2500)
            << QStringList{} << "" << qint64(2500);
        // The price of "S" is 1250.5 and rounds up to 1251. The listing opens with that figure,
        // not with the base price of 9.
        QTest::newRow("packages") << QVariantMap{{"base_price", 9},
                                                 {"packages",
                                                  QVariantList{QVariantMap{{"name", "S"}, {"price", 1250.5}},
                                                               QVariantMap{{"name", "L"}, {"price", 3000}}}}}
                                  << "NGN" << qint64(9) << QStringList{"S=1251", "L=3000"} << "S" << qint64(1251);
        // The two halves of the opening can come from different places: the name is the first
        // package's, "Basic", and the price is the base price of 700 because that package has
        // none.
        QTest::newRow("first package without a price")
            << QVariantMap{{"base_price", 700}, {"packages", QVariantList{QVariantMap{{"name", "Basic"}}}}} << "NGN"
            << qint64(700) << QStringList{"Basic=-"} << "Basic" << qint64(700);
        // Packages of the wrong type read as no packages and the listing still opens, here with
        // the base price of 5.
        QTest::newRow("packages not a list") << QVariantMap{{"base_price", 5}, {"packages", "none"}} << "NGN"
                                             << qint64(5) << QStringList{} << "" << qint64(5);
        // A listing without any price is still a value, with a price of zero in the default
        // currency.
        QTest::newRow("no price at all") << QVariantMap{{"name", "Lamp"}} << "NGN" << qint64(0) << QStringList{} << ""
                                         << qint64(0);
    }

    void listingDetail()
    {
        QFETCH(QVariantMap, record);
        QFETCH(QString, currency);
        QFETCH(qint64, base);
        QFETCH(QStringList, packages);
        QFETCH(QString, openingName);
        QFETCH(qint64, opening);
        const ApiResult<ListingDetail> detail = ListingDetail::read(ok(record));
        // On failure QVERIFY leaves the test function at once, so the comparisons below never run
        // on a result without a listing.
        QVERIFY(detail.ok());
        QCOMPARE(detail.value().currency, currency);
        QCOMPARE(detail.value().basePrice, Money(base, currency));
        // Each package becomes one text, so a missing price ("Basic=-") shows up as different from
        // a price of zero ("Basic=0").
        QStringList read;
        for (const ListingDetail::Package &package : detail.value().packages)
            read << package.name + u'='
                    + (package.price ? QString::number(package.price->minor()) : QStringLiteral("-"));
        QCOMPARE(read, packages);
        const auto [name, price] = detail.value().opening();
        QCOMPARE(name, openingName);
        QCOMPARE(price, Money(opening, currency));
        // The listing keeps the record as it was sent, including fields that were not read into
        // the detail.
        QCOMPARE(detail.value().listing.record(), record);
    }

    void listingDetailRefusesOtherShapes_data()
    {
        QTest::addColumn<QVariantMap>("reply");
        QTest::addColumn<int>("kind");
        using Kind = ApiResult<ListingDetail>::Kind;
        // A list is no listing, even when it holds exactly one object that would do.
        QTest::newRow("a list") << ok(QVariantList{QVariantMap{{"id", "L1"}}}) << int(Kind::Failure);
        QTest::newRow("no data") << QVariantMap{{"status", "success"}} << int(Kind::Failure);
        QTest::newRow("null data") << ok(QVariant::fromValue(nullptr)) << int(Kind::Failure);
        QTest::newRow("refused") << QVariantMap{{"status", "error"}, {"message", "Listing not found"}}
                                 << int(Kind::Refusal);
    }

    void listingDetailRefusesOtherShapes()
    {
        QFETCH(QVariantMap, reply);
        QFETCH(int, kind);
        QCOMPARE(int(ListingDetail::read(reply).kind()), kind);
    }

    // A storefront's keys stand at the top of its reply; categories and
    // listings are taken only when the reply has them.
    void storefront_data()
    {
        QTest::addColumn<QVariantMap>("reply");
        QTest::addColumn<bool>("isOk");
        QTest::addColumn<int>("categories"); // -1: not in the reply
        QTest::addColumn<int>("listings"); // -1: not in the reply
        const QVariantMap business{{"name", "Shop"}};
        // One of the two listings is a bare text and is left out, hence a count of 1.
        QTest::newRow("everything") << QVariantMap{{"status", "success"},
                                                   {"business", business},
                                                   {"categories", QVariantList{QVariantMap{{"id", "c1"}}}},
                                                   {"listings", QVariantList{QVariantMap{{"id", "A"}}, "junk"}}}
                                    << true << 1 << 1;
        QTest::newRow("business alone") << QVariantMap{{"status", "success"}, {"business", business}} << true << -1
                                        << -1;
        // A list of the wrong type counts as sent but empty, 0, and not as absent, -1. The
        // storefront stays readable either way.
        QTest::newRow("lists of the wrong kind")
            << QVariantMap{{"status", "success"}, {"business", business}, {"categories", "c1"}, {"listings", 3}} << true
            << 0 << 0;
        // The business is the one part that must be an object: without it there is no storefront
        // at all.
        QTest::newRow("business not an object")
            << QVariantMap{{"status", "success"}, {"business", "Shop"}} << false << -1 << -1;
        QTest::newRow("no business") << QVariantMap{{"status", "success"}} << false << -1 << -1;
        // The error status decides, although a well-formed business came along with it.
        QTest::newRow("refused") << QVariantMap{{"status", "error"},
                                                {"message", "Store not found"},
                                                {"business", business}}
                                 << false << -1 << -1;
    }

    void storefront()
    {
        QFETCH(QVariantMap, reply);
        QFETCH(bool, isOk);
        QFETCH(int, categories);
        QFETCH(int, listings);
        const ApiResult<Storefront> store = Storefront::read(reply);
        QCOMPARE(store.ok(), isOk);
        // Rows that are not ok end here, so the -1 in their last two columns is never compared.
        if (!isOk)
            return;
        QCOMPARE(store.value().business.value("name").toString(), QStringLiteral("Shop"));
        QCOMPARE(store.value().categories ? int(store.value().categories->size()) : -1, categories);
        QCOMPARE(store.value().listings ? int(store.value().listings->size()) : -1, listings);
    }
};

TRADVALE_TEST_MAIN(MarketplaceRecordsTest)
#include "tst_marketplace_records.moc"
