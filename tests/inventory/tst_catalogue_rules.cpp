#include "TestSupport.h"

#include "inventory/CatalogueRules.h"

#include <QTest>

using namespace CatalogueRules;

// The catalogue's small rules, each as a table: what the screens show and
// what the store keeps follow from these.
class CatalogueRulesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void search_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("brand");
        QTest::addColumn<bool>("matches");
        QTest::newRow("capitals find small letters") << "PHONE" << "iPhone 15" << "" << "" << true;
        QTest::newRow("inner blanks are part of the text") << "red shoe" << "red running shoe" << "" << "" << false;
        QTest::newRow("blanks only match all") << "   " << "Anything" << "" << "" << true;
        QTest::newRow("trimmed") << "  sams " << "Galaxy" << "" << "Samsung" << true;
        QTest::newRow("model") << "x200" << "Laptop" << "ThinkPad X200" << "" << true;
        QTest::newRow("name alone without model or brand") << "kettle" << "Electric Kettle" << "" << "" << true;
        QTest::newRow("description not searched") << "steel" << "Kettle" << "" << "" << false;
    }

    void search()
    {
        QFETCH(QString, query);
        QFETCH(QString, name);
        QFETCH(QString, model);
        QFETCH(QString, brand);
        QFETCH(bool, matches);
        const auto opt = [](const QString &t) { return t.isEmpty() ? std::nullopt : std::optional(t); };
        QCOMPARE(matchesSearch(query, name, opt(model), opt(brand)), matches);
    }

    void slug_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("slug");
        QTest::newRow("trailing mark") << "Phones!" << "phones-";
        QTest::newRow("accented letter") << "Électronique" << "-lectronique";
        QTest::newRow("runs become one dash") << "Soft Drinks & Juices" << "soft-drinks-juices";
        QTest::newRow("case folds") << "Tea" << "tea";
        QTest::newRow("same slug") << "tea" << "tea";
        QTest::newRow("digits kept") << "  4K TVs" << "-4k-tvs";
    }

    void slug()
    {
        QFETCH(QString, name);
        QFETCH(QString, slug);
        QCOMPARE(slugOf(name), slug);
    }

    void minorUnits_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("minor"); // -1: none
        QTest::newRow("third decimal rounds up") << "12.345" << qint64(1235);
        QTest::newRow("half a cent") << "0.005" << qint64(1);
        // 1.005 is 1.00499999... as a binary double: the text decides.
        QTest::newRow("1.005 from its digits") << "1.005" << qint64(101);
        QTest::newRow("below half") << "2.344" << qint64(234);
        QTest::newRow("negative rounds away from zero") << "-0.125" << qint64(-13);
        QTest::newRow("whole") << "45000" << qint64(4500000);
        QTest::newRow("padded") << " 12.5 " << qint64(1250);
        QTest::newRow("leading dot") << ".5" << qint64(50);
        QTest::newRow("exponent") << "1e3" << qint64(100000);
        QTest::newRow("empty") << "" << qint64(-1);
        QTest::newRow("not a number") << "abc" << qint64(-1);
        QTest::newRow("two dots") << "1.2.3" << qint64(-1);
    }

    void minorUnits()
    {
        QFETCH(QString, text);
        QFETCH(qint64, minor);
        const auto got = toMinorUnits(text);
        if (minor == -1)
            QVERIFY(!got.has_value());
        else
            QCOMPARE(got.value_or(-999), minor);
    }

    void badgesAndStock()
    {
        QCOMPARE(approvalStatusOf(QStringLiteral("approved")), QStringLiteral("APPROVED"));
        QCOMPARE(approvalLabel(approvalStatusOf(QStringLiteral("approved"))), QStringLiteral("Approved"));
        QCOMPARE(approvalLabel(approvalStatusOf(std::nullopt)), QStringLiteral("Pending Review"));
        QCOMPARE(approvalLabel(approvalStatusOf(QStringLiteral("REJECTED"))), QStringLiteral("Rejected"));
        QCOMPARE(approvalLabel(QStringLiteral("SOMETHING")), QStringLiteral("Pending Review"));
        QCOMPARE(stockChip(QStringLiteral("PRODUCT"), -2), QStringLiteral("Stock: -2"));
        QCOMPARE(stockChip(QStringLiteral("SERVICE"), 8), QString());
    }

    // The stock every screen shows: the branches' quantities when the
    // listing keeps any, bought − sold otherwise.
    void stock_data()
    {
        QTest::addColumn<QString>("storeStocks"); // "null" for none
        QTest::addColumn<qint64>("stock");
        QTest::newRow("two branches, nothing bought") << R"([{"location_id":"L1","quantity":12},{"location_id":"L2","quantity":20}])" << qint64(32);
        QTest::newRow("quantities as text and fractions") << R"([{"location_id":"L1","quantity":"4"},{"location_id":"L2","quantity":2.9}])" << qint64(6);
        QTest::newRow("no stock per branch") << "null" << qint64(-2);
        QTest::newRow("empty list") << "[]" << qint64(-2);
        QTest::newRow("unreadable list") << "{oops" << qint64(-2);
    }

    void stock()
    {
        QFETCH(QString, storeStocks);
        QFETCH(qint64, stock);
        const std::optional<QString> stored = storeStocks == QLatin1String("null") ? std::nullopt : std::optional(storeStocks);
        QCOMPARE(stockOf(stored, 10, 12), stock);
    }

    void commission_data()
    {
        QTest::addColumn<double>("selling");
        QTest::addColumn<QVariant>("affiliate");
        QTest::addColumn<double>("commission");
        QTest::newRow("below selling") << 500000.0 << QVariant(450000.0) << 50000.0;
        QTest::newRow("none") << 500000.0 << QVariant() << 0.0;
        QTest::newRow("zero") << 500000.0 << QVariant(0.0) << 0.0;
        QTest::newRow("negative") << 500000.0 << QVariant(-5.0) << 0.0;
        QTest::newRow("equal") << 500000.0 << QVariant(500000.0) << 0.0;
        QTest::newRow("above") << 500000.0 << QVariant(600000.0) << 0.0;
    }

    void commission()
    {
        QFETCH(double, selling);
        QFETCH(QVariant, affiliate);
        QFETCH(double, commission);
        const auto a = affiliate.isValid() ? std::optional(affiliate.toDouble()) : std::nullopt;
        QCOMPARE(commissionOf(selling, a), commission);
    }

    void linksAndCaptions()
    {
        QCOMPARE(storefrontBase("shop1", "tradvale.shop"), QStringLiteral("https://shop1.tradvale.shop"));
        QCOMPARE(storefrontBase("", "tradvale.shop"), QStringLiteral("https://tradvale.shop"));
        QCOMPARE(productLink("https://tradvale.shop", "id 1", "REP/1"),
                 QStringLiteral("https://tradvale.shop/p/id 1?ref=REP/1")); // neither is encoded
        QCOMPARE(storeLink("https://a.b", "REP-DEFAULT"), QStringLiteral("https://a.b/?ref=REP-DEFAULT"));
        QCOMPARE(referralCode(""), QStringLiteral("REP-DEFAULT"));
        QCOMPARE(shortCaption("Rice", "$5.00", "L"), QStringLiteral("🔥 Special Deal: Rice!\nPrice: $5.00\n\nOrder here: L"));
        QCOMPARE(longCaption("Rice", "$5.00", "", "L"),
                 QStringLiteral("🔥 EXCLUSIVE DEAL: Rice!\n\n💰 Price: $5.00\n\n\n\n👉 Buy directly using my official "
                                "referral link:\nL"));
        QCOMPARE(qrImageUrl("http://qr.test/", "https://s.shop/p/1?ref=A&b"),
                 QStringLiteral("http://qr.test/v1/create-qr-code/?size=300x300&data=https%3A%2F%2Fs.shop%2Fp%2F1%3Fref%3DA%26b"));
        QCOMPARE(shareUrl("https://wa.me", "a b\n"), QStringLiteral("https://wa.me/?text=a%20b%0A"));
    }

    void unitCost()
    {
        QCOMPARE(unitCostText(4500000), QStringLiteral("45000"));
        QCOMPARE(unitCostText(45050), QStringLiteral("450.50"));
    }
};

TRADVALE_TEST_MAIN(CatalogueRulesTest)
#include "tst_catalogue_rules.moc"
