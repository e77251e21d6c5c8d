/*
 * Calls each API family listed in families() against a local HTTP peer and boils the outcome down
 * to a Verdict: success or not, and the text that came with it. The small coroutines at the top
 * read a reply the way a caller would, turning errors they catch, failed results and unusable
 * values into failed verdicts. The main test crosses family names with reply names, installs the
 * chosen reply on the peer, runs the call and checks the verdict, the number of requests and the
 * session. That needs init() to have built the fake environment and started a session first. A
 * last test drives the map tile loader with a reply that stalls, using the environment's clock
 * instead of real waiting.
 */
#include "AppFixtures.h"
#include "HostilePeer.h"
#include "TestSupport.h"
#include "TestTokens.h"

#include "account/AuthApi.h"
#include "api/AdCampaignsApi.h"
#include "api/ApiReplies.h"
#include "api/BusinessApi.h"
#include "api/BusinessOrdersApi.h"
#include "api/BuyerOrdersApi.h"
#include "api/ChatApi.h"
#include "api/DisputesApi.h"
#include "api/GeoApi.h"
#include "api/KycApi.h"
#include "api/MarketplaceApi.h"
#include "api/PaymentsApi.h"
#include "api/QuotesApi.h"
#include "api/SalesApi.h"
#include "api/StaffApi.h"
#include "launch/ForceUpdateService.h"
#include "net/ApiClient.h"
#include "net/AppConfig.h"
#include "net/ReplyDecoder.h"
#include "net/SessionManager.h"
#include "ui/TileMapLoader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <functional>
#include <optional>

// Has to stand at global scope, ahead of the unnamed namespace, because the macro specialises a Qt
// template.
Q_DECLARE_METATYPE(HostilePeer::Behaviour)

namespace {

// What a caller of the family ends up with: a success it would act on, or a
// failure with the text it would log or show.
struct Verdict
{
    // Starts as false, so a verdict that nobody fills in counts as a failure.
    bool success = false;
    // Stays empty on success. It is also empty for a failed countries() or versionDocument(),
    // which is why Family carries the speaks flag.
    QString message;
};

// Copies the text out of the exception, so the verdict can outlive the catch block it was made in.
QString textOf(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

// Each family as its callers read it.
QCoro::Task<Verdict> signIn()
{
    // Both the awaited login and the later readSignIn() sit inside the try, so an error raised at
    // either step becomes a failed verdict instead of ending the test.
    try {
        const QVariantMap reply = co_await AuthApi::login(QStringLiteral("a@b.c"), QStringLiteral("pw"));
        // The HTTP status and the status text in the body must both agree. No fallback text is
        // given to messageOr here, so the message has to come with the reply map, or the speaks
        // check in the test fails.
        if (!AuthApi::isSuccess(reply, 200) || reply.value(QStringLiteral("status")) != QLatin1String("success"))
            co_return Verdict{false, AuthApi::messageOr(reply, QString())};
        // Called for its errors, its result is dropped. The wrong-types body has status "success"
        // and access_token 42, so it gets past the check above, and only an error raised here can
        // stop it from counting as a sign-in.
        AuthApi::readSignIn(reply);
        co_return Verdict{true, {}};
    } catch (const std::exception &e) {
        co_return Verdict{false, textOf(e)};
    }
}

// The status document as its readers take it: a field of the wrong type or
// no document at all is no success.
QCoro::Task<Verdict> identityStatus()
{
    // There is no try here: a failure has to arrive inside the result, and an exception would
    // escape to the test.
    const ApiResult<KycStatus> result = co_await KycApi::status();
    if (!result.ok())
        co_return Verdict{false, result.messageOr(QStringLiteral("Request failed"))};
    // A result can be ok and still hold no document, so this is asked separately, before the fault
    // is looked at.
    if (!result.value().hasDocument)
        co_return Verdict{false, QStringLiteral("no status document")};
    // Flag and message come from the same string: an empty fault is a success, and a failure at
    // this point is bound to have a text.
    co_return Verdict{result.value().fault.isEmpty(), result.value().fault};
}

// What a caller of the api floor ends up with: its own text when the
// result carries none.
template<class T>
Verdict verdictOf(const ApiResult<T> &result, const QString &fallback = QStringLiteral("Request failed"))
{
    // The value itself is not inspected, so a field of the wrong type must already have made the
    // result not ok. Callers for which an ok result can still be useless, such as payOrder() and
    // businessSwitch(), check the value before they come here.
    return Verdict{result.ok(), result.ok() ? QString() : result.messageOr(fallback)};
}

// A page of sub-orders (buyer's or business's) as the order lists read it:
// an object whose "items" are objects.
Verdict itemsOf(const ApiResult<QVariant> &result)
{
    // First the untyped value is narrowed to an object. If that fails, the text of that failure is
    // passed on and the items are not read.
    const ApiResult<QVariantMap> data = ApiReplies::object(result);
    if (!data.ok())
        return verdictOf(data);
    try {
        // The list is thrown away, since what matters is whether reading it raises. An "items" of
        // "so-1", or a list holding the bare text "so-1", must end in the catch below.
        ReplyReader(data.value(), QStringLiteral("data")).objects(QStringLiteral("items"));
        return Verdict{true, {}};
    } catch (const std::exception &e) {
        return Verdict{false, textOf(e)};
    }
}

// These callers take no arguments so that they fit Family::call. The ids they need are fixed here.
QCoro::Task<Verdict> toggleFavourite() { co_return verdictOf(co_await MarketplaceApi::toggle(QStringLiteral("L1"))); }

// The id has to agree with the path in families(): "L1" here belongs to /marketplace/listing/L1
// there. Change both together, or the peer has no prepared reply for the request.
QCoro::Task<Verdict> listingPage() { co_return verdictOf(co_await MarketplaceApi::listing(QStringLiteral("L1"))); }

QCoro::Task<Verdict> storefront()
{
    co_return verdictOf(co_await MarketplaceApi::storefront(QStringLiteral("shop"), 1));
}

QCoro::Task<Verdict> buyerSubOrders()
{
    // settle gives the ApiResult that itemsOf() takes. As there is no try around it, a failure
    // must come back in that result.
    co_return itemsOf(co_await ApiReplies::settle(BuyerOrdersApi::getMySubOrders(1, QStringLiteral("ALL"))));
}

QCoro::Task<Verdict> businessSubOrders()
{
    co_return itemsOf(co_await ApiReplies::settle(BusinessOrdersApi::getOrders(QString())));
}

// The typed calls of the order screens raise when not sent, as the screens
// expect; any other failure is a result.
template<class T>
QCoro::Task<Verdict> typed(QCoro::Task<ApiResult<T>> call)
{
    // The caller creates the task, but an exception stored in it is rethrown at the co_await,
    // which is inside this try. The task is taken by value so that this coroutine's frame owns it
    // until it is done.
    try {
        co_return verdictOf(co_await std::move(call));
    } catch (const std::exception &e) {
        co_return Verdict{false, textOf(e)};
    }
}

// These four are plain functions that hand on the task of typed(), so the error handling stays in
// one place.
QCoro::Task<Verdict> buyerOrderPage() { return typed(BuyerOrdersApi::subOrders(1, QStringLiteral("ALL"))); }
QCoro::Task<Verdict> buyerOrder() { return typed(BuyerOrdersApi::order(QStringLiteral("o-1"))); }
QCoro::Task<Verdict> businessOrderPage() { return typed(BusinessOrdersApi::orders(QString())); }
QCoro::Task<Verdict> businessSubOrder() { return typed(BusinessOrdersApi::subOrder(QStringLiteral("so-1"))); }

// Paying an order goes on only with a page to open or a payment made.
QCoro::Task<Verdict> payOrder()
{
    try {
        const ApiResult<OrderPayment> paid = co_await PaymentsApi::payOrder(QStringLiteral("o-1"));
        // An ok result with an empty link and completed still false leaves the payer with nothing
        // to do next, so it is turned into a failure with its own text. An empty link alone is
        // fine when the payment is already completed.
        if (paid.ok() && paid.value().paymentLink.isEmpty() && !paid.value().completed)
            co_return Verdict{false, QStringLiteral("Failed to initialize payment")};
        co_return verdictOf(paid);
    } catch (const std::exception &e) {
        co_return Verdict{false, textOf(e)};
    }
}

// A chat is started for the conversation the reply names; every starter
// opens it by that id, and fails with a text when it has none.
QCoro::Task<Verdict> startChat() { co_return verdictOf(co_await ChatApi::start(QStringLiteral("b1"))); }

QCoro::Task<Verdict> escalateDispute()
{
    co_return verdictOf(co_await DisputesApi::escalate(QStringLiteral("d-1")), QStringLiteral("Failed to escalate."));
}

QCoro::Task<Verdict> businessQuotes() { co_return verdictOf(co_await QuotesApi::businessQuotes()); }

QCoro::Task<Verdict> wallets() { co_return verdictOf(co_await PaymentsApi::wallets(WalletKind::Person)); }

QCoro::Task<Verdict> adCredit() { co_return verdictOf(co_await AdCampaignsApi::creditBalance()); }

QCoro::Task<Verdict> payoutBanks()
{
    co_return verdictOf(co_await PaymentsApi::banks(QStringLiteral("b1"), QStringLiteral("NGN")));
}

QCoro::Task<Verdict> businessSettings() { co_return verdictOf(co_await BusinessApi::settings()); }

// A switch goes on only with the new business's token.
QCoro::Task<Verdict> businessSwitch()
{
    const ApiResult<QString> token = co_await BusinessApi::switchTo(QStringLiteral("b1"));
    // verdictOf() would accept an ok result with an empty token, because it looks at the flag
    // alone. This check catches that case first and supplies the text.
    if (token.ok() && token.value().isEmpty())
        co_return Verdict{false, QStringLiteral("Failed to switch business")};
    co_return verdictOf(token);
}

QCoro::Task<Verdict> permitCode() { co_return verdictOf(co_await StaffApi::permitCode(QStringLiteral("st-1"))); }

QCoro::Task<Verdict> salesPage() { co_return verdictOf(co_await SalesApi::sales(std::nullopt, std::nullopt)); }

// Geography never raises and never logs: an empty list is its only failure.
QCoro::Task<Verdict> countries()
{
    // One usable entry would be enough to count as a success. The wrong-types body, an object
    // without a name followed by the bare text "Ghana", therefore has to come back as an empty
    // list.
    const QVariantList list = co_await GeoApi::getCountries();
    co_return Verdict{!list.isEmpty(), {}};
}

// The version document fails quietly too: no update is its only failure.
QCoro::Task<Verdict> versionDocument()
{
    // The service is one shared instance that outlives a test row, so it is reset before the check
    // to keep an earlier row from deciding this one.
    ForceUpdateService::instance().reset();
    const UpdateStatus status = co_await ForceUpdateService::instance().checkUpdateStatus();
    // Any status but noUpdate is a success. The well-formed body switches the forced update on and
    // asks for 9.0.0, so it must lead to such a status.
    co_return Verdict{status != UpdateStatus::noUpdate, {}};
}

// One row of the table in families(): where the request goes, how to make it, and the bodies the
// peer can answer with. Entries are filled by position, so the order of the fields matters.
struct Family
{
    // Handed to the peer as the path to answer on, so it must be the one the call requests. The
    // paths in the table carry no query.
    QString path;
    // Holds a free function without captures, so the coroutine it starts has no closure that could
    // die before it finishes.
    std::function<QCoro::Task<Verdict>()> call;
    // Used twice: as the body of the control row, and as the body that is cut off in the "reset
    // mid-body" row.
    QJsonObject wellFormed;
    // Still valid JSON and still an object, but with at least one field whose type or shape the
    // reader must refuse.
    QJsonObject wrongTypes;
    // A valid object again, lacking something the caller cannot do without. It tests absence apart
    // from wrong type.
    QJsonObject missingKeys;
    bool speaks; // failures carry a text
};

// Serves as access token and refresh token, appears in the sign-in and business switch bodies, and
// is the value the session must still hold after a broken reply.
const QString kAccess = makeLongLivedJwt({{"sub", "u1"}});

// Keyed by the names that the data function lists. The table is built anew on each call, and the
// test copies one entry out of it. A new family needs an entry here and its name in that list.
QHash<QString, Family> families()
{
    // Many broken bodies keep "status": "success" on purpose, so that the status text cannot give
    // them away and the field checks have to. One bad field is enough: the business sub-order has
    // sound data but a message of 42, and the sales metrics include an order_count of 1.5, a
    // number but not a whole one.
    return {
        {"sign-in",
         {"/auth/login", signIn,
          QJsonObject{{"status", "success"},
                      {"access_token", kAccess},
                      {"refresh_token", kAccess},
                      {"default_currency", "NGN"}},
          QJsonObject{{"status", "success"}, {"access_token", 42}, {"refresh_token", true}, {"default_currency", 566}},
          QJsonObject{{"status", "success"}}, true}},
        {"identity check",
         {"/kyc/status", identityStatus,
          QJsonObject{{"status", "success"}, {"data", QJsonObject{{"user_has_wallet", true}}}},
          QJsonObject{{"status", "success"},
                      {"data", QJsonObject{{"user_has_wallet", "yes"}, {"user_verification_fee_cents", "150"}}}},
          QJsonObject{{"status", "success"}}, true}},
        {"chat",
         {"/chat/initiate", startChat, QJsonObject{{"status", "success"}, {"data", QJsonObject{{"id", "conv-1"}}}},
          QJsonObject{{"status", "success"}, {"data", QJsonObject{{"id", 42}}}},
          QJsonObject{{"status", "success"}, {"data", QJsonObject{{"business_id", "b1"}}}}, true}},
        {"marketplace",
         {"/marketplace/favorites", toggleFavourite,
          QJsonObject{{"status", "success"}, {"data", QJsonObject{{"is_favorite", true}}}},
          QJsonObject{{"status", "success"}, {"data", QJsonObject{{"is_favorite", "yes"}}}},
          QJsonObject{{"status", "success"}}, true}},
        {"marketplace listing",
         {"/marketplace/listing/L1", listingPage,
          QJsonObject{{"status", "success"}, {"data", QJsonObject{{"id", "L1"}, {"base_price", 500}}}},
          QJsonObject{{"status", "success"}, {"data", QJsonArray{QJsonObject{{"id", "L1"}}}}},
          QJsonObject{{"status", "success"}}, true}},
        {"marketplace storefront",
         {"/marketplace/business/shop", storefront,
          QJsonObject{{"status", "success"}, {"business", QJsonObject{{"name", "Shop"}}}, {"listings", QJsonArray{}}},
          QJsonObject{{"status", "success"}, {"business", "Shop"}}, QJsonObject{{"status", "success"}}, true}},
        {"buyer orders",
         {"/marketplace/my-sub-orders", buyerSubOrders,
          QJsonObject{{"status", "success"}, {"data", QJsonObject{{"items", QJsonArray{QJsonObject{{"id", "so-1"}}}}}}},
          QJsonObject{{"status", "success"}, {"data", QJsonObject{{"items", "so-1"}}}},
          QJsonObject{{"status", "success"}}, true}},
        {"business orders",
         {"/business-orders", businessSubOrders,
          QJsonObject{{"status", "success"}, {"data", QJsonObject{{"items", QJsonArray{QJsonObject{{"id", "so-1"}}}}}}},
          QJsonObject{{"status", "success"}, {"data", QJsonObject{{"items", QJsonArray{"so-1"}}}}},
          QJsonObject{{"status", "success"}, {"data", QJsonObject{}}}, true}},
        {"buyer order pages",
         {"/marketplace/my-sub-orders", buyerOrderPage,
          QJsonObject{{"status", "success"}, {"data", QJsonObject{{"items", QJsonArray{QJsonObject{{"id", "so-1"}}}}}}},
          QJsonObject{{"status", "success"}, {"data", QJsonObject{{"items", "so-1"}}}},
          QJsonObject{{"status", "success"}}, true}},
        {"buyer order",
         {"/marketplace/my-orders/o-1", buyerOrder,
          QJsonObject{{"status", "success"}, {"data", QJsonObject{{"id", "o-1"}, {"total_amount", "1200"}}}},
          QJsonObject{{"status", "success"}, {"data", QJsonArray{"o-1"}}}, QJsonObject{{"status", "success"}}, true}},
        {"business order pages",
         {"/business-orders", businessOrderPage,
          QJsonObject{{"status", "success"}, {"data", QJsonObject{{"items", QJsonArray{QJsonObject{{"id", "so-1"}}}}}}},
          QJsonObject{{"status", "success"}, {"data", QJsonObject{{"items", "so-1"}}}},
          QJsonObject{{"status", "success"}}, true}},
        {"business sub-order",
         {"/business-orders/so-1", businessSubOrder,
          QJsonObject{{"status", "success"}, {"data", QJsonObject{{"id", "so-1"}}}},
          QJsonObject{{"status", "success"}, {"message", 42}, {"data", QJsonObject{{"id", "so-1"}}}},
          QJsonObject{{"message", "Found"}}, true}},
        {"order payment",
         {"/payments/orders/o-1/pay", payOrder,
          QJsonObject{{"status", "success"}, {"data", QJsonObject{{"payment_link", "https://pay.example/1"}}}},
          QJsonObject{{"status", "success"}, {"data", "https://pay.example/1"}},
          QJsonObject{{"status", "success"}, {"data", QJsonObject{}}}, true}},
        {"disputes",
         {"/disputes/d-1/escalate", escalateDispute, QJsonObject{{"status", "success"}},
          QJsonObject{{"status", true}, {"message", 42}}, QJsonObject{{"message", "Escalated"}}, true}},
        {"quotes",
         {"/quotes/business", businessQuotes,
          QJsonObject{{"status", "success"}, {"data", QJsonArray{QJsonObject{{"id", "q1"}}}}},
          QJsonObject{{"status", "success"}, {"data", "q1"}}, QJsonObject{{"status", "success"}}, true}},
        {"payments",
         {"/payments/wallet/list", wallets,
          QJsonObject{{"status", "success"}, {"data", QJsonArray{QJsonObject{{"currency", "NGN"}}}}},
          QJsonObject{{"status", "success"}, {"data", QJsonArray{"NGN"}}}, QJsonObject{{"status", "success"}}, true}},
        {"ad campaigns",
         {"/ad-campaigns/balance", adCredit,
          QJsonObject{{"status", "success"}, {"data", QJsonObject{{"balance_cents", 750000}}}},
          QJsonObject{{"status", "success"}, {"data", QJsonObject{{"balance_cents", "lots"}}}},
          QJsonObject{{"status", "success"}}, true}},
        {"payout banks",
         {"/payments/banks", payoutBanks,
          QJsonObject{{"status", "success"},
                      {"data", QJsonArray{QJsonObject{{"id", "bk-1"}, {"bank_name", "Zenith"}}}}},
          QJsonObject{{"status", "success"}, {"data", QJsonArray{"bk-1"}}}, QJsonObject{{"status", "success"}}, true}},
        {"business",
         {"/business/settings", businessSettings,
          QJsonObject{{"status", "success"}, {"data", QJsonObject{{"default_currency", "NGN"}}}},
          QJsonObject{{"status", "success"}, {"data", QJsonArray{"NGN"}}}, QJsonObject{{"status", "success"}}, true}},
        {"business switch",
         {"/business/switch", businessSwitch, QJsonObject{{"status", "success"}, {"access_token", kAccess}},
          QJsonObject{{"status", "success"}, {"access_token", 42}}, QJsonObject{{"status", "success"}}, true}},
        {"staff",
         {"/staff/st-1/permit-code", permitCode, QJsonObject{{"status", "success"}, {"code", "482913"}},
          QJsonObject{{"status", "success"}, {"code", QJsonObject{{"pin", "482913"}}}},
          QJsonObject{{"status", "success"}}, true}},
        {"sales",
         {"/business-orders/sales", salesPage,
          QJsonObject{{"status", "success"},
                      {"data",
                       QJsonObject{{"items", QJsonArray{QJsonObject{{"id", "s-1"}}}},
                                   {"metrics",
                                    QJsonObject{{"total_sales", 1500}, {"total_profit", 300}, {"order_count", 1}}}}}},
          QJsonObject{{"status", "success"},
                      {"data",
                       QJsonObject{{"items", QJsonArray{}},
                                   {"metrics",
                                    QJsonObject{{"total_sales", "lots"}, {"total_profit", 0}, {"order_count", 1.5}}}}}},
          QJsonObject{{"status", "success"}, {"data", QJsonObject{{"items", QJsonArray{}}}}}, true}},
        {"geography",
         {"/geo/countries", countries,
          QJsonObject{{"status", "success"}, {"data", QJsonArray{QJsonObject{{"id", 1}, {"name", "Ghana"}}}}},
          QJsonObject{{"status", "success"}, {"data", QJsonArray{QJsonObject{{"id", 1}}, "Ghana"}}},
          QJsonObject{{"status", "success"}}, false}},
        {"version document",
         {"/health/app-version", versionDocument,
          QJsonObject{{"force_update_enabled", true}, {"min_required_version", "9.0.0"}},
          QJsonObject{{"force_update_enabled", QJsonArray{true}}, {"min_required_version", QJsonObject{{"v", 9}}}},
          QJsonObject{}, false}},
    };
}

// An empty object becomes the two bytes {}, so the missing-keys row of the version document still
// sends valid JSON and differs from the row with an empty body.
QByteArray text(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

// Every API family against the replies a hostile or broken server gives: none
// crashes, none is taken for a success, and the families that speak give a text.
class HostileRepliesTest : public QObject
{
    Q_OBJECT

    std::optional<FakeAppEnvironment> m_app;

private Q_SLOTS:
    // Qt Test runs this before each data row, so a row starts with a fresh environment and a live
    // session, whatever the row before it did.
    void init()
    {
        // Any Qt warning fails the row, so a call that met a broken reply with a warning in the
        // log would be caught too. The pattern is dropped when a test function ends, hence it is
        // set here each time.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        // Comes before the preferences and the session, so that both are set up inside the fake
        // environment.
        m_app.emplace();
        syncAwait(SessionManager::initSharedPrefrence());
        // Gives the calls a signed-in user, and gives the last check of the main test a token to
        // compare with.
        SessionManager::startSession(kAccess, kAccess);
    }

    // Runs after a failed row as well, so the environment does not leak into the next one. The
    // update service is not part of m_app and has to be reset by itself.
    void cleanup()
    {
        m_app.reset();
        ForceUpdateService::instance().reset();
    }

    // Crosses 24 families with 7 replies, 168 rows in all. The names are written out, which fixes
    // the order of the rows; the keys of a QHash come in no set order.
    void noFamilyTakesAHostileReplyForASuccess_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("reply");
        for (const QString &family : {"sign-in",
                                      "identity check",
                                      "chat",
                                      "marketplace",
                                      "marketplace listing",
                                      "marketplace storefront",
                                      "buyer orders",
                                      "business orders",
                                      "buyer order pages",
                                      "buyer order",
                                      "business order pages",
                                      "business sub-order",
                                      "order payment",
                                      "disputes",
                                      "quotes",
                                      "payments",
                                      "ad campaigns",
                                      "payout banks",
                                      "business",
                                      "business switch",
                                      "staff",
                                      "sales",
                                      "geography",
                                      "version document"}) {
            // These texts are also the keys of the replies table in the test and must match it
            // letter for letter.
            for (const char *reply : {"well-formed", "HTML with 200", "array for an object", "wrong value types",
                                      "missing keys", "500 with an empty body", "reset mid-body"})
                QTest::addRow("%s: %s", qPrintable(family), reply) << family << QString::fromLatin1(reply);
        }
    }

    void noFamilyTakesAHostileReplyForASuccess()
    {
        QFETCH(QString, family);
        QFETCH(QString, reply);
        // value() gives an empty Family for an unknown name, and calling its empty function would
        // throw, so a misspelt name shows up as an error and not as a pass.
        const Family f = families().value(family);
        // Built from the chosen family's bodies on each run. Three of the replies, the HTML page,
        // the array and the empty 500, are the same for all families.
        const QHash<QString, HostilePeer::Behaviour> replies{
            {"well-formed", HostilePeer::reply(200, text(f.wellFormed))},
            {"HTML with 200", HostilePeer::reply(200, "<html><body>Welcome to the hotel Wi-Fi</body></html>", "text/html")},
            {"array for an object", HostilePeer::reply(200, "[{\"status\":\"success\"}]")},
            {"wrong value types", HostilePeer::reply(200, text(f.wrongTypes))},
            {"missing keys", HostilePeer::reply(200, text(f.missingKeys))},
            {"500 with an empty body", HostilePeer::reply(500, "")},
            {"reset mid-body", HostilePeer::resetMidBody(text(f.wellFormed))},
        };
        HostilePeer peer;
        // The app must point at the peer, and the reply must be in place, before the call below
        // sends its request.
        peer.useAsAppBackend();
        peer.on(f.path, replies.value(reply));

        // Blocks until the coroutine has finished, so the requests counted next are those of a
        // completed call.
        const Verdict verdict = syncAwait(f.call());

        // Qt may send a GET again once after a reset; never more.
        QVERIFY(peer.requests().size() == 1 || (reply == QLatin1String("reset mid-body") && peer.requests().size() == 2));
        // This is the control row. It shows that path, call and body fit together, so that a
        // failure in the other rows can be put down to the broken reply. It returns early because
        // the checks below are for failures.
        if (reply == QLatin1String("well-formed")) {
            QVERIFY2(verdict.success, qPrintable(verdict.message));
            return;
        }
        QVERIFY(!verdict.success);
        // Geography and the version document are excused, as their verdicts have no message. For
        // the others a text of blanks counts as none.
        if (f.speaks)
            QVERIFY2(!verdict.message.trimmed().isEmpty(), "a failure without a text");
        // A session is never lost to a broken reply.
        QCOMPARE(SessionManager::getAuth(), kAccess);
    }

    // A stalled tile is given up after 30 s without a byte and asked for again
    // on the next paint, instead of staying "on its way" for ever.
    void aStalledTileIsAskedForAgain()
    {
        HostilePeer peer;
        // Sends four bytes and then nothing more, so the reply has begun but does not end, and the
        // connection is not closed either.
        peer.on("/tiles/3/4/5.png", HostilePeer::stall("\x89PNG"));
        // The peer's origin is known only at run time, so the address is put together here. The
        // configuration is reloaded afterwards to pick it up, before the loader is created.
        qputenv("TRADVALE_TILE_URL", (peer.origin().toString() + "/tiles/{z}/{x}/{y}.png").toUtf8());
        AppConfig::reload();
        TileMapLoader loader;
        // Fills the placeholders to give /tiles/3/4/5.png, the path the peer stalls on.
        const TileMapLoader::TileKey key{3, 4, 5};
        // The first call has no picture to return but starts the request, which the next line
        // waits for.
        QVERIFY(loader.tile(key).isNull());
        QTRY_COMPARE(peer.requests().size(), 1);
        // Lets the event loop deliver the first bytes, so that the tile is truly half loaded when
        // it is asked for again.
        QTest::qWait(50);
        QVERIFY(loader.tile(key).isNull());
        QCOMPARE(peer.requests().size(), 1); // still on its way
        // Moves the fake clock by 30,000 ms, the full 30 s limit, without the test having to wait
        // that long.
        m_app->clock.advance(30'000);
        // Gives the event loop a turn to act on the expired limit before the tile is asked for
        // again.
        QTest::qWait(50);
        // Still no picture, but this call is the one that must start the second request.
        QVERIFY(loader.tile(key).isNull());
        QTRY_COMPARE(peer.requests().size(), 2);
        // The variable belongs to the whole process. It is removed first and the configuration
        // reloaded after, so that later tests do not ask this peer for tiles.
        qunsetenv("TRADVALE_TILE_URL");
        AppConfig::reload();
    }
};

// The .moc file is included below because a class with Q_OBJECT is declared in this source file
// and not in a header.
TRADVALE_TEST_MAIN(HostileRepliesTest)
#include "tst_hostile_replies.moc"
