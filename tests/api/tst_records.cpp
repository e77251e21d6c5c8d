/*
 * Feeds hand-written backend records and replies to the api decoders and checks what a caller can
 * read back from them. The table-driven tests come in pairs: a _data slot declares typed columns
 * and adds rows, and the slot of the same name runs once per row, fetches the columns by name and
 * compares the decoded record with them. The two other slots build ApiResult values by hand, to
 * follow a refusal or failure through a chain of calls. Malformed input gets as much room as good
 * input: wrong types, nulls and missing fields must end in a stated default, a fault or a failure.
 * The slots share nothing but the constant kNull, so their order does not matter.
 */
#include "TestSupport.h"

#include "api/ApiReplies.h"
#include "api/ApiResult.h"
#include "api/KycStatus.h"
#include "api/Listing.h"
#include "api/Wallet.h"
#include "net/ReplyDecoder.h"

// Makes WalletKind known to Qt's meta-type system, which QTest uses to store the "kind" columns
// and to check the type named in QFETCH. It has to stand at global scope, outside the anonymous
// namespace below.
Q_DECLARE_METATYPE(WalletKind)

namespace {

// A valid QVariant holding nullptr, which is how Qt turns a JSON null into a variant. It is not
// the same as QVariant(), which is invalid and stands for a field or document that is absent; the
// tables below use both.
const QVariant kNull = QVariant::fromValue(nullptr);

} // namespace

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
        // "id" is the text form of the id and "sent" the untouched value behind it, so a row can
        // tell a converted id from a kept one. An invalid QVariant in "sent" means that no id was
        // found.
        QTest::addColumn<QVariant>("sent");
        QTest::newRow("organic") << QVariant(QVariantMap{{"id", "L1"}, {"name", "Lamp"}}) << "L1" << QVariant("L1");
        QTest::newRow("sponsored") << QVariant(QVariantMap{{"listing_id", "S1"}, {"campaign_id", "c1"}}) << "S1"
                                   << QVariant("S1");
        QTest::newRow("both: id wins") << QVariant(QVariantMap{{"id", "L1"}, {"listing_id", "S1"}}) << "L1"
                                       << QVariant("L1");
        // The key "id" is present here but holds null, so a test for the key's presence alone
        // would stop at it and miss "S1".
        QTest::newRow("null id, listing_id")
            << QVariant(QVariantMap{{"id", QVariant::fromValue(nullptr)}, {"listing_id", "S1"}}) << "S1"
            << QVariant("S1");
        // The two columns differ on purpose: id() gives the text "42", while idValue() must still
        // be the int 42 and not a string.
        QTest::newRow("numeric id kept as sent") << QVariant(QVariantMap{{"listing_id", 42}}) << "42" << QVariant(42);
        QTest::newRow("neither") << QVariant(QVariantMap{{"name", "No id"}}) << QString() << QVariant();
        QTest::newRow("both null") << QVariant(
            QVariantMap{{"id", QVariant::fromValue(nullptr)}, {"listing_id", QVariant::fromValue(nullptr)}})
                                   << QString() << QVariant();
        // The bare text "L1" looks like an id, but a record that is no map has no fields, so the
        // result is the same as for a map without either key.
        QTest::newRow("not a map") << QVariant(QStringLiteral("L1")) << QString() << QVariant();
    }

    void listingIdHasOneRule()
    {
        QFETCH(QVariant, record);
        QFETCH(QString, id);
        QFETCH(QVariant, sent);
        const Listing listing = Listing::from(record);
        QCOMPARE(listing.id(), id);
        // The static lookup on the raw record must agree with the decoded listing, so that code
        // holding only the record finds the same id.
        QCOMPARE(Listing::idOf(record), id);
        QCOMPARE(listing.hasId(), !id.isEmpty());
        QCOMPARE(listing.idValue(), sent);
        // Needed beside the comparison above, because QVariant treats equal numbers of different
        // types as equal: an int 42 turned into a double 42.0 would pass there and fail here.
        QCOMPARE(listing.idValue().typeId(), sent.typeId());
        QCOMPARE(Listing::isListing(record, id), !id.isEmpty()); // an empty id names no listing
        // No row uses "other" as its id, so this must be false for every row, including those
        // without an id.
        QVERIFY(!Listing::isListing(record, QStringLiteral("other")));
    }

    // A result is exactly one of value, refusal and failure; a refusal keeps
    // the backend's status and message, and passes on to another call's type.
    void resultIsOneOfThree()
    {
        const auto value = ApiResult<int>::success(7);
        QVERIFY(value.ok() && !value.refused() && !value.failed());
        QCOMPARE(value.value(), 7);
        // A value carries no message of its own, so messageOr hands back the caller's fallback.
        // The failure further down shows the opposite case, where the stored text wins.
        QCOMPARE(value.messageOr("fallback"), QStringLiteral("fallback"));

        const auto refusal = ApiResult<int>::refusal(409, QStringLiteral("Out of stock"));
        QVERIFY(!refusal.ok() && refusal.refused() && !refusal.failed());
        QCOMPARE(refusal.status(), 409);
        // Reading the value of a refusal is allowed and gives 0, the default int, so a caller has
        // to ask ok() first to tell it from a real 0.
        QCOMPARE(refusal.value(), 0);
        // Changes the result type from int to QString. Only the outcome, status and message can
        // cross over, as there is no int value to convert; this is how a method returning one type
        // passes on the refusal of a call returning another.
        const auto passed = ApiResult<QString>::sameAs(refusal);
        QVERIFY(passed.refused());
        QCOMPARE(passed.status(), 409);
        QCOMPARE(passed.message(), QStringLiteral("Out of stock"));

        // The same passage for a failure. It must arrive as a failure and not as a refusal, with
        // status 0, since no backend status belongs to it.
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
        // A message that is not text is dropped, not converted: the expected message is empty and
        // not "42". With no "statusCode" in the reply the status is 0.
        QTest::newRow("refused, words not text")
            << QVariantMap{{"status", "error"}, {"message", 42}} << int(Kind::Refusal) << 0 << "";
        // Having "data" is not enough. Without the word "success" under "status" the reply is
        // refused, so the 1 it carries does not reach the caller as a value.
        QTest::newRow("no status is no success") << QVariantMap{{"data", 1}} << int(Kind::Refusal) << 0 << "";
        QTest::newRow("success flag alone is not this reading")
            << QVariantMap{{"success", true}} << int(Kind::Refusal) << 0 << "";
        // Has the form of a refusal, but its message equals the policy's undecodableText set in
        // the test below, and that alone makes it a failure. The 200 in the map is not passed on:
        // the expected status is 0.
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
        // The undecodableText must stay equal to the message of the last row above; if one changes
        // without the other, that row reads as a plain refusal with status 200.
        const ReplyPolicy policy{.family = QStringLiteral("test"), .undecodableText = QStringLiteral("Unreadable")};
        const ApiResult<QVariant> result = ApiReplies::read(reply, &policy);
        QCOMPARE(int(result.kind()), kind);
        QCOMPARE(result.status(), status);
        QCOMPARE(result.message(), message);
        // The value is compared for successes only; for the other two kinds the status and message
        // checked above are what counts.
        if (result.ok())
            QCOMPARE(result.value(), reply.value("data"));
    }

    // A list's shape: every entry an object, or only the objects kept, or
    // the list as it is; a value that is no list fails the first two.
    void listShapes()
    {
        const auto value = [](const QVariant &data) { return ApiResult<QVariant>::success(data); };
        // The text "b" between two objects tells the three readings apart: objects() rejects the
        // whole list, records() drops "b" and returns 2 entries, list() returns the 3 entries
        // unchanged.
        const QVariantList mixed{QVariantMap{{"id", "a"}}, "b", QVariantMap{{"id", "c"}}};
        QVERIFY(ApiReplies::objects(value(mixed)).failed());
        QCOMPARE(ApiReplies::records(value(mixed)).value().size(), 2);
        QCOMPARE(ApiReplies::list(value(mixed)).value(), mixed);
        QVERIFY(ApiReplies::objects(value("a")).failed());
        // A missing value is a failure for records() and not an empty list, so a caller can tell
        // "no entries" from "no list sent".
        QVERIFY(ApiReplies::records(value(QVariant())).failed());
        // list() makes no demand on the shape, so even a lone text stays ok; a caller who needs a
        // list must check for one or use the stricter readings.
        QVERIFY(ApiReplies::list(value("a")).ok());
        QVERIFY(ApiReplies::object(value(mixed)).failed());
        QCOMPARE(ApiReplies::object(value(mixed.first())).value().value("id"), QVariant("a"));
        // A refusal has no list to inspect, yet it must come out as the same refusal with its 403
        // and not as a shape failure, or the backend's answer would be lost.
        const auto refused = ApiReplies::objects(ApiResult<QVariant>::refusal(403, "No"));
        QVERIFY(refused.refused());
        QCOMPARE(refused.status(), 403);
    }
    // The identity-check document: the start flow's fields read in order
    // (the first of the wrong type ends that reading), the states each on
    // its own, anything but a non-empty text reading "UNVERIFIED".
    void identityStatusDecodesOnce_data()
    {
        QTest::addColumn<QVariant>("data");
        QTest::addColumn<bool>("document");
        QTest::addColumn<bool>("wallet");
        QTest::addColumn<bool>("canVerify");
        QTest::addColumn<qint64>("fee");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QStringList>("states"); // kyc, user, business
        // True when the ordered reading was cut short by a field of the wrong type. Missing and
        // null fields do not count as faults.
        QTest::addColumn<bool>("faulted");
        const QString u = QStringLiteral("UNVERIFIED");
        const QStringList unverified{u, u, u};
        QTest::newRow("every field") << QVariant(QVariantMap{{"user_has_wallet", true},
                                                             {"user_can_verify", true},
                                                             {"user_verification_fee_cents", 250000},
                                                             {"user_currency", "NGN"},
                                                             {"kyc_status", "PENDING"},
                                                             {"user_kyc_status", "VERIFIED"},
                                                             {"business_kyc_status", "FAILED"}})
                                     << true << true << true << qint64(250000) << "NGN"
                                     << QStringList{"PENDING", "VERIFIED", "FAILED"} << false;
        // Shows the defaults that the later rows fall back to: fee 150 with an empty currency,
        // both flags false, the three states "UNVERIFIED". The empty map still counts as a
        // document.
        QTest::newRow("no fields") << QVariant(QVariantMap{}) << true << false << false << qint64(150) << ""
                                   << unverified << false;
        QTest::newRow("null fields") << QVariant(QVariantMap{{"user_has_wallet", kNull},
                                                             {"user_verification_fee_cents", kNull},
                                                             {"kyc_status", kNull},
                                                             {"user_kyc_status", kNull}})
                                     << true << false << false << qint64(150) << "" << unverified << false;
        QTest::newRow("no document") << QVariant() << false << false << false << qint64(150) << "" << unverified
                                     << false;
        // An explicit null counts as no document, like an absent one, whereas the text in the next
        // row counts as a document without a readable field. None of the three sets a fault.
        QTest::newRow("null document") << kNull << false << false << false << qint64(150) << "" << unverified << false;
        QTest::newRow("not an object") << QVariant("VERIFIED") << true << false << false << qint64(150) << ""
                                       << unverified << false;
        // Only the user's state borrows from "kyc_status"; the business state stays "UNVERIFIED"
        // when its own field is missing.
        QTest::newRow("the user's state falls back to the check's")
            << QVariant(QVariantMap{{"kyc_status", "VERIFIED"}}) << true << false << false << qint64(150) << ""
            << QStringList{"VERIFIED", "VERIFIED", u} << false;
        // An empty text, a number and a bool each give "UNVERIFIED". No fault is set, because the
        // states are read apart from the ordered fields.
        QTest::newRow("states of the wrong type or empty")
            << QVariant(QVariantMap{{"kyc_status", ""}, {"user_kyc_status", 1}, {"business_kyc_status", true}}) << true
            << false << false << qint64(150) << "" << unverified << false;
        // JSON numbers often arrive as doubles, so 300.0 is accepted as 300. Compare the 1.5
        // further down, which has no whole value and ends the reading.
        QTest::newRow("fee as a whole number in a double") << QVariant(
            QVariantMap{{"user_has_wallet", true}, {"user_verification_fee_cents", 300.0}, {"user_currency", "USD"}})
                                                           << true << true << false << qint64(300) << "USD"
                                                           << unverified << false;
        // The fee comes third, so both flags before it are kept, while the valid "NGN" after it is
        // not reached and the currency stays empty. The text is not converted to 250000.
        QTest::newRow("fee as text ends the reading")
            << QVariant(QVariantMap{{"user_has_wallet", true},
                                    {"user_can_verify", true},
                                    {"user_verification_fee_cents", "250000"},
                                    {"user_currency", "NGN"}})
            << true << true << true << qint64(150) << "" << unverified << true;
        QTest::newRow("a fraction of a cent ends the reading")
            << QVariant(QVariantMap{{"user_has_wallet", true}, {"user_verification_fee_cents", 1.5}}) << true << true
            << false << qint64(150) << "" << unverified << true;
        // "yes" is no bool, so the reading stops at the second field with the wallet flag already
        // taken. "kyc_status" is still read and reaches the user's state through the fallback.
        QTest::newRow("wrong type keeps what came before it")
            << QVariant(QVariantMap{{"user_has_wallet", true}, {"user_can_verify", "yes"}, {"kyc_status", "VERIFIED"}})
            << true << true << false << qint64(150) << "" << QStringList{"VERIFIED", "VERIFIED", u} << true;
        // The fee 999 is valid and read before the currency, yet 150 is expected: fee and currency
        // form one Money, so a currency that fails leaves the whole amount at its default.
        QTest::newRow("currency of the wrong type") << QVariant(QVariantMap{{"user_has_wallet", true},
                                                                            {"user_can_verify", true},
                                                                            {"user_verification_fee_cents", 999},
                                                                            {"user_currency", 566}})
                                                    << true << true << true << qint64(150) << "" << unverified << true;
    }

    void identityStatusDecodesOnce()
    {
        QFETCH(QVariant, data);
        QFETCH(bool, document);
        QFETCH(bool, wallet);
        QFETCH(bool, canVerify);
        QFETCH(qint64, fee);
        QFETCH(QString, currency);
        QFETCH(QStringList, states);
        QFETCH(bool, faulted);
        const KycStatus status = KycStatus::from(data);
        QCOMPARE(status.hasDocument, document);
        QCOMPARE(status.userHasWallet, wallet);
        QCOMPARE(status.userCanVerify, canVerify);
        QCOMPARE(status.userVerificationFee, Money(fee, currency));
        QCOMPARE(status.userCurrency, currency);
        QCOMPARE((QStringList{status.kycStatus, status.userKycStatus, status.businessKycStatus}), states);
        // Index 1 is the user's own state. In the "every field" row the check is PENDING and the
        // business FAILED, and the user still counts as verified.
        QCOMPARE(status.isUserVerified(), states.at(1) == QLatin1String("VERIFIED"));
        // Checks only whether a fault was noted; its wording is free to change.
        QCOMPARE(!status.fault.isEmpty(), faulted);
    }

    // A wallet's balance: minor units as a number or as text; a revenue
    // wallet alone takes "balance" when "balance_cents" is absent.
    void walletDecodesOnce_data()
    {
        QTest::addColumn<QVariant>("record");
        QTest::addColumn<WalletKind>("kind");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<qint64>("balance");
        // Adds the id and currency shared by the rows. The map is taken by value, so the inserts
        // touch a copy; rows that must lack these fields build their record without this helper.
        const auto wallet = [](QVariantMap fields) {
            fields.insert("id", "w1");
            fields.insert("currency", "NGN");
            return QVariant(fields);
        };
        QTest::newRow("number") << wallet({{"balance_cents", 150000}}) << WalletKind::Person << "NGN" << qint64(150000);
        QTest::newRow("text") << wallet({{"balance_cents", "2500"}}) << WalletKind::Person << "NGN" << qint64(2500);
        // 12.5 must become 13, so a decoder that cuts off the fraction, giving 12, fails here.
        QTest::newRow("a fraction rounds once")
            << wallet({{"balance_cents", 12.5}}) << WalletKind::Person << "NGN" << qint64(13);
        // Text that is no number gives 0 and not an error. The same holds for the bool in the next
        // row, which must not be read as 1.
        QTest::newRow("unreadable text") << wallet({{"balance_cents", "n/a"}}) << WalletKind::Revenue << "NGN"
                                         << qint64(0);
        QTest::newRow("wrong type") << wallet({{"balance_cents", true}}) << WalletKind::Revenue << "NGN" << qint64(0);
        QTest::newRow("person: balance is not read")
            << wallet({{"balance", 2500}}) << WalletKind::Person << "NGN" << qint64(0);
        QTest::newRow("revenue: balance when no balance_cents")
            << wallet({{"balance", 2500}}) << WalletKind::Revenue << "NGN" << qint64(2500);
        // A null "balance_cents" counts as absent, so the reading moves on to "balance", where the
        // text "7" is accepted just as a number would be.
        QTest::newRow("revenue: null balance_cents")
            << wallet({{"balance_cents", kNull}, {"balance", "7"}}) << WalletKind::Revenue << "NGN" << qint64(7);
        QTest::newRow("revenue: balance_cents first")
            << wallet({{"balance_cents", 1}, {"balance", 9}}) << WalletKind::Revenue << "NGN" << qint64(1);
        QTest::newRow("no currency") << QVariant(QVariantMap{{"balance_cents", 5}}) << WalletKind::Person << ""
                                     << qint64(5);
        QTest::newRow("not an object") << QVariant("w1") << WalletKind::Revenue << "" << qint64(0);
    }

    void walletDecodesOnce()
    {
        QFETCH(QVariant, record);
        QFETCH(WalletKind, kind);
        QFETCH(QString, currency);
        QFETCH(qint64, balance);
        const Wallet wallet = Wallet::from(record, kind);
        QCOMPARE(wallet.currency, currency);
        // Money is compared with its currency, so a balance in the wrong currency fails even when
        // the amount is right.
        QCOMPARE(wallet.balance, Money(balance, currency));
        // For the record that is plain text, toMap() is empty and the expected id is an invalid
        // QVariant, not "w1".
        QCOMPARE(wallet.id, record.toMap().value("id"));
    }

    // A movement: money in and its amount, read the way its history reads them.
    void walletTransactionDecodesOnce_data()
    {
        QTest::addColumn<QVariantMap>("record");
        QTest::addColumn<WalletKind>("kind");
        QTest::addColumn<bool>("credit");
        QTest::addColumn<qint64>("amount");
        QTest::newRow("credit flag") << QVariantMap{{"is_credit", true}, {"amount", 500}} << WalletKind::Person << true
                                     << qint64(500);
        // Without a flag the movement counts as money out, and the text "500" is read like the
        // number 500.
        QTest::newRow("no flag is money out")
            << QVariantMap{{"amount", "500"}} << WalletKind::Person << false << qint64(500);
        QTest::newRow("person: type CREDIT is not read")
            << QVariantMap{{"type", "CREDIT"}, {"amount", 1}} << WalletKind::Person << false << qint64(1);
        // Same record as the row before, with the other kind: "type" decides the direction for a
        // revenue wallet and is ignored for a person's.
        QTest::newRow("revenue: type CREDIT is money in")
            << QVariantMap{{"type", "CREDIT"}, {"amount", 1}} << WalletKind::Revenue << true << qint64(1);
        QTest::newRow("person: amount_cents is not read")
            << QVariantMap{{"amount_cents", 900}, {"amount", 1}} << WalletKind::Person << false << qint64(1);
        // With both fields present a revenue wallet takes 900 and a person's, one row up, takes 1.
        // Mixing up the kinds would therefore show a wrong amount without an error.
        QTest::newRow("revenue: amount_cents first")
            << QVariantMap{{"amount_cents", 900}, {"amount", 1}} << WalletKind::Revenue << false << qint64(900);
        QTest::newRow("unreadable amount")
            << QVariantMap{{"amount", QVariantMap{}}} << WalletKind::Revenue << false << qint64(0);
        QTest::newRow("nothing") << QVariantMap{} << WalletKind::Person << false << qint64(0);
    }

    void walletTransactionDecodesOnce()
    {
        QFETCH(QVariantMap, record);
        QFETCH(WalletKind, kind);
        QFETCH(bool, credit);
        QFETCH(qint64, amount);
        // QFETCH gives a local copy, so adding the fields common to all rows here leaves the table
        // untouched.
        record.insert("currency", "NGN");
        record.insert("description", "Payout");
        const WalletTransaction transaction = WalletTransaction::from(record, kind);
        QCOMPARE(transaction.credit, credit);
        QCOMPARE(transaction.amount, Money(amount, "NGN"));
        QCOMPARE(transaction.description, QStringLiteral("Payout"));
    }
};

// The class has Q_OBJECT but lives in a .cpp, so its moc output has to be included after the
// class, as the last line does; without it the test does not link.
TRADVALE_TEST_MAIN(RecordsTest)
#include "tst_records.moc"
