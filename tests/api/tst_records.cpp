#include "TestSupport.h"

#include "api/ApiReplies.h"
#include "api/ApiResult.h"
#include "net/ReplyDecoder.h"
#include "api/Listing.h"

// The records of the api floor: what a caller reads from them, whatever
// shape the backend's record came in.
class RecordsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // One id rule for every listing: "id", else "listing_id" (a sponsored
    // item carries only that); null and absent alike; the value as sent.
    void listingIdHasOneRule_data()
    {
        QTest::addColumn<QVariant>("record");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QVariant>("sent");
        QTest::newRow("organic") << QVariant(QVariantMap{{"id", "L1"}, {"name", "Lamp"}}) << "L1" << QVariant("L1");
        QTest::newRow("sponsored") << QVariant(QVariantMap{{"listing_id", "S1"}, {"campaign_id", "c1"}}) << "S1"
                                   << QVariant("S1");
        QTest::newRow("both: id wins") << QVariant(QVariantMap{{"id", "L1"}, {"listing_id", "S1"}}) << "L1"
                                       << QVariant("L1");
        QTest::newRow("null id, listing_id")
            << QVariant(QVariantMap{{"id", QVariant::fromValue(nullptr)}, {"listing_id", "S1"}}) << "S1"
            << QVariant("S1");
        QTest::newRow("numeric id kept as sent") << QVariant(QVariantMap{{"listing_id", 42}}) << "42" << QVariant(42);
        QTest::newRow("neither") << QVariant(QVariantMap{{"name", "No id"}}) << QString() << QVariant();
        QTest::newRow("both null") << QVariant(
            QVariantMap{{"id", QVariant::fromValue(nullptr)}, {"listing_id", QVariant::fromValue(nullptr)}})
                                   << QString() << QVariant();
        QTest::newRow("not a map") << QVariant(QStringLiteral("L1")) << QString() << QVariant();
    }

    void listingIdHasOneRule()
    {
        QFETCH(QVariant, record);
        QFETCH(QString, id);
        QFETCH(QVariant, sent);
        const Listing listing = Listing::from(record);
        QCOMPARE(listing.id(), id);
        QCOMPARE(Listing::idOf(record), id);
        QCOMPARE(listing.hasId(), !id.isEmpty());
        QCOMPARE(listing.idValue(), sent);
        QCOMPARE(listing.idValue().typeId(), sent.typeId());
        QCOMPARE(Listing::isListing(record, id), !id.isEmpty()); // an empty id names no listing
        QVERIFY(!Listing::isListing(record, QStringLiteral("other")));
    }

    // A result is exactly one of value, refusal and failure; a refusal keeps
    // the backend's status and message, and passes on to another call's type.
    void resultIsOneOfThree()
    {
        const auto value = ApiResult<int>::success(7);
        QVERIFY(value.ok() && !value.refused() && !value.failed());
        QCOMPARE(value.value(), 7);
        QCOMPARE(value.messageOr("fallback"), QStringLiteral("fallback"));

        const auto refusal = ApiResult<int>::refusal(409, QStringLiteral("Out of stock"));
        QVERIFY(!refusal.ok() && refusal.refused() && !refusal.failed());
        QCOMPARE(refusal.status(), 409);
        QCOMPARE(refusal.value(), 0);
        const auto passed = ApiResult<QString>::sameAs(refusal);
        QVERIFY(passed.refused());
        QCOMPARE(passed.status(), 409);
        QCOMPARE(passed.message(), QStringLiteral("Out of stock"));

        const auto failure = ApiResult<QString>::sameAs(ApiResult<int>::failure(QStringLiteral("Network error")));
        QVERIFY(failure.failed() && !failure.refused());
        QCOMPARE(failure.status(), 0);
        QCOMPARE(failure.messageOr("fallback"), QStringLiteral("Network error"));
    }

    // The one reading of a decoded reply: what is a value, a refusal (with
    // the backend's status and words) and a failure (the family's own
    // error map for a body it could not read).
    void repliesReadOnce_data()
    {
        QTest::addColumn<QVariantMap>("reply");
        QTest::addColumn<int>("kind"); // ApiResult::Kind
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        using Kind = ApiResult<QVariant>::Kind;
        QTest::newRow("success") << QVariantMap{{"status", "success"}, {"data", 1}} << int(Kind::Value) << 0 << "";
        QTest::newRow("refused with words")
            << QVariantMap{{"status", "error"}, {"message", "Out of stock"}, {"statusCode", 409}} << int(Kind::Refusal)
            << 409 << "Out of stock";
        QTest::newRow("refused, words not text")
            << QVariantMap{{"status", "error"}, {"message", 42}} << int(Kind::Refusal) << 0 << "";
        QTest::newRow("no status is no success") << QVariantMap{{"data", 1}} << int(Kind::Refusal) << 0 << "";
        QTest::newRow("success flag alone is not this reading")
            << QVariantMap{{"success", true}} << int(Kind::Refusal) << 0 << "";
        QTest::newRow("the family's unreadable body")
            << QVariantMap{{"status", "error"}, {"message", "Unreadable"}, {"statusCode", 200}} << int(Kind::Failure) << 0
            << "Unreadable";
    }

    void repliesReadOnce()
    {
        QFETCH(QVariantMap, reply);
        QFETCH(int, kind);
        QFETCH(int, status);
        QFETCH(QString, message);
        const ReplyPolicy policy{.family = QStringLiteral("test"), .undecodableText = QStringLiteral("Unreadable")};
        const ApiResult<QVariant> result = ApiReplies::read(reply, &policy);
        QCOMPARE(int(result.kind()), kind);
        QCOMPARE(result.status(), status);
        QCOMPARE(result.message(), message);
        if (result.ok())
            QCOMPARE(result.value(), reply.value("data"));
    }

    // A list's shape: every entry an object, or only the objects kept, or
    // the list as it is; a value that is no list fails the first two.
    void listShapes()
    {
        const auto value = [](const QVariant &data) { return ApiResult<QVariant>::success(data); };
        const QVariantList mixed{QVariantMap{{"id", "a"}}, "b", QVariantMap{{"id", "c"}}};
        QVERIFY(ApiReplies::objects(value(mixed)).failed());
        QCOMPARE(ApiReplies::records(value(mixed)).value().size(), 2);
        QCOMPARE(ApiReplies::list(value(mixed)).value(), mixed);
        QVERIFY(ApiReplies::objects(value("a")).failed());
        QVERIFY(ApiReplies::records(value(QVariant())).failed());
        QVERIFY(ApiReplies::list(value("a")).ok());
        QVERIFY(ApiReplies::object(value(mixed)).failed());
        QCOMPARE(ApiReplies::object(value(mixed.first())).value().value("id"), QVariant("a"));
        const auto refused = ApiReplies::objects(ApiResult<QVariant>::refusal(403, "No"));
        QVERIFY(refused.refused());
        QCOMPARE(refused.status(), 403);
    }
};

TRADVALE_TEST_MAIN(RecordsTest)
#include "tst_records.moc"
