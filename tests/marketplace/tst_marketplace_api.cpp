/*
 * Runs the marketplace calls against a fake backend and checks when a token is sent, how replies
 * become status, message and data, what a dropped request raises, and how queries and paths are
 * encoded. A table ties each operation name to its route and call, so a data row needs just the
 * name: the test registers the route, runs the call to its end and inspects the reply or the
 * recorded request. The session is static state shared by the tests, so it is set up before each
 * row and cleared after it.
 */
#include "AppFixtures.h"
#include "TestSupport.h"
#include "TestTokens.h"

#include "api/MarketplaceApi.h"
#include "net/Http.h"
#include "net/SessionManager.h"

#include <QJsonArray>
#include <QJsonObject>

#include <functional>
#include <memory>

// Lets a canned reply travel through a test data column and be fetched again by type.
Q_DECLARE_METATYPE(FakeReply)

namespace {

// One API call together with the route it is expected to reach. The two must agree, since requests
// are counted by this method and path.
struct Operation
{
    QString method;
    QString path;
    // Held as a function so that nothing is asked until the test has registered the route, and
    // each run starts a new task.
    std::function<QCoro::Task<QVariantMap>()> call;
};

// An unknown name yields an empty Operation whose call cannot be invoked, so names in the data
// rows must match the keys here exactly.
Operation operation(const QString &name)
{
    // The paths already contain the arguments of the calls beside them: "L1" ends the listing path
    // and "shop" the storefront path. The storefront's page 2 is no part of the path, as it
    // travels in the query.
    static const QHash<QString, Operation> all{
        {"getGlobalFeed", {"GET", "/marketplace/feed", [] { return MarketplaceApi::getGlobalFeed(FeedQuery{}); }}},
        {"getSponsoredFeed", {"GET", "/marketplace/feed/sponsored", [] { return MarketplaceApi::getSponsoredFeed(); }}},
        {"getFeaturedAds", {"GET", "/marketplace/featured-ads", [] { return MarketplaceApi::getFeaturedAds(); }}},
        {"getGlobalCategories", {"GET", "/marketplace/global-categories", [] { return MarketplaceApi::getGlobalCategories(); }}},
        {"searchBusinesses", {"GET", "/marketplace/business/search", [] { return MarketplaceApi::searchBusinesses("a b"); }}},
        {"getListingDetails", {"GET", "/marketplace/listing/L1", [] { return MarketplaceApi::getListingDetails("L1"); }}},
        {"getStorefrontDetails", {"GET", "/marketplace/business/shop", [] { return MarketplaceApi::getStorefrontDetails("shop", 2); }}},
        {"getFavorites", {"GET", "/marketplace/favorites", [] { return MarketplaceApi::getFavorites(); }}},
        {"toggleFavorite", {"POST", "/marketplace/favorites", [] { return MarketplaceApi::toggleFavorite("L1"); }}},
    };
    return all.value(name);
}

// The reading operations. Favourites are among them although they need a session, so
// tokenRule_data() has to treat that name apart.
const QStringList browsingOperations{"getGlobalFeed", "getSponsoredFeed", "getFeaturedAds", "getGlobalCategories",
                                     "searchBusinesses", "getListingDetails", "getStorefrontDetails", "getFavorites"};

} // namespace

class TestMarketplaceApi : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeAppEnvironment> env;

private Q_SLOTS:
    void init()
    {
        env = std::make_unique<FakeAppEnvironment>();
        // Awaited to its end, so the session calls made by the tests come after it.
        syncAwait(SessionManager::initSharedPrefrence());
    }

    void cleanup()
    {
        // The session outlives the environment, so without this a signed-in row would leave its
        // tokens to a following guest row.
        SessionManager::clearSession();
        env.reset();
    }

    // Browsing sends the token only for a signed-in user, so a guest is never
    // signed out; favourites always ask for one (a guest's request is answered
    // locally as an expired session and never sent).
    void tokenRule_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<int>("sent");
        QTest::addColumn<bool>("bearer");
        for (const QString &name : browsingOperations) {
            // For a guest, "getGlobalFeed" expects one request without a bearer token, while
            // "getFavorites" expects none. Signed in, both expect one request with it.
            const bool always = name == QLatin1String("getFavorites");
            QTest::addRow("%s guest", qPrintable(name)) << name << false << (always ? 0 : 1) << false;
            QTest::addRow("%s signed in", qPrintable(name)) << name << true << 1 << true;
        }
        // Toggling follows the same rule as reading favourites: no session, no request.
        QTest::addRow("toggleFavorite guest") << "toggleFavorite" << false << 0 << false;
        QTest::addRow("toggleFavorite signed in") << "toggleFavorite" << true << 1 << true;
    }

    void tokenRule()
    {
        QFETCH(QString, name);
        QFETCH(bool, signedIn);
        QFETCH(int, sent);
        QFETCH(bool, bearer);
        const Operation op = operation(name);
        // Starting a session is what makes the user signed in. The guest merely has a token
        // stored, whose expiry of 1 is one second after the Unix epoch and so long past.
        if (signedIn) {
            SessionManager::startSession(makeLongLivedJwt({{"sub", "u1"}}), makeLongLivedJwt({{"sub", "u1"}}));
        } else {
            // A stale token left behind must not be sent for a guest either.
            SessionManager::setAuth(makeJwt({{"sub", "u1"}, {"exp", 1}}));
        }
        // Registered for the rows that expect no request too, so a count of zero there means the
        // call was never sent, not that its route was unknown.
        env->backend.on(op.method, op.path, FakeReply::json(QJsonObject{{"status", "success"}}));
        const QVariantMap reply = syncAwait(op.call());
        QCOMPARE(env->backend.count(op.method, op.path), sent);
        // With nothing sent there is no first request to look at, so the header is checked just
        // for the rows that reach the backend.
        if (sent) {
            QCOMPARE(env->backend.requests(op.method, op.path).first().header("authorization").startsWith("Bearer "),
                     bearer);
            QCOMPARE(reply.value("status").toString(), QStringLiteral("success"));
        } else {
            // The backend was given a success reply, so this message can only come from the client
            // itself.
            QCOMPARE(reply.value("message").toString(), QStringLiteral("Session expired"));
        }
    }

    // The two families against every shape of body; an HTTP failure whose
    // body is not an object is never a success.
    void families_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("message");
        // An invalid variant in this column stands for a reply that must carry no data.
        QTest::addColumn<QVariant>("data");
        const QJsonObject refusal{{"status", "error"}, {"message", "Nope"}};
        // Two operations stand for the browsing family, which wraps a bare list or null as data if
        // the HTTP status is a success. The list [1, 2] with 200 gives success with that data,
        // whereas a list with 500 gives "Invalid response format".
        for (const QString &name : {QStringLiteral("getGlobalFeed"), QStringLiteral("getFeaturedAds")}) {
            // Keeps the bytes alive for as long as the pointer taken from them is used in the row
            // names.
            const QByteArray nameText = name.toLatin1();
            const char *n = nameText.constData();
            QTest::addRow("%s object", n) << name << FakeReply::json(QJsonObject{{"status", "success"}, {"data", 1}}) << "success" << "" << QVariant(1);
            // An object body is passed on with its own status and message even on a 404, so the
            // backend's reason reaches the caller.
            QTest::addRow("%s refusal 404", n) << name << FakeReply::json(refusal, 404) << "error" << "Nope" << QVariant();
            QTest::addRow("%s list", n) << name << FakeReply::json(QJsonArray{1, 2}) << "success" << "" << QVariant(QVariantList{1, 2});
            QTest::addRow("%s null", n) << name << FakeReply::raw("null", 200, "application/json") << "success" << "" << QVariant();
            QTest::addRow("%s text", n) << name << FakeReply::raw("oops", 200, "text/plain") << "error" << "Invalid response format" << QVariant();
            QTest::addRow("%s html", n) << name << FakeReply::raw("<html>502</html>", 502) << "error" << "Invalid response format" << QVariant();
            QTest::addRow("%s 500 null", n) << name << FakeReply::raw("null", 500, "application/json") << "error" << "Invalid response format" << QVariant();
            QTest::addRow("%s 500 list", n) << name << FakeReply::json(QJsonArray{1}, 500) << "error" << "Invalid response format" << QVariant();
        }
        // The strict family accepts an object and nothing else: a list or null is an error even
        // with 200, and each such body gives the same message.
        QTest::addRow("toggle object") << "toggleFavorite" << FakeReply::json(QJsonObject{{"status", "success"}, {"data", 1}}) << "success" << "" << QVariant(1);
        QTest::addRow("toggle list") << "toggleFavorite" << FakeReply::json(QJsonArray{1}) << "error" << "Failed to toggle favorite" << QVariant();
        QTest::addRow("toggle null") << "toggleFavorite" << FakeReply::raw("null", 200, "application/json") << "error" << "Failed to toggle favorite" << QVariant();
        QTest::addRow("toggle html") << "toggleFavorite" << FakeReply::raw("<html>") << "error" << "Failed to toggle favorite" << QVariant();
        QTest::addRow("toggle 500 null") << "toggleFavorite" << FakeReply::raw("null", 500, "application/json") << "error" << "Failed to toggle favorite" << QVariant();
    }

    void families()
    {
        QFETCH(QString, name);
        QFETCH(FakeReply, reply);
        QFETCH(QString, status);
        QFETCH(QString, message);
        QFETCH(QVariant, data);
        // Signed in for each row, because a guest's toggle would be answered locally and the
        // prepared reply never read.
        SessionManager::startSession(makeLongLivedJwt({{"sub", "u1"}}), makeLongLivedJwt({{"sub", "u1"}}));
        const Operation op = operation(name);
        env->backend.on(op.method, op.path, reply);
        const QVariantMap map = syncAwait(op.call());
        QCOMPARE(map.value("status").toString(), status);
        // A reply without a message compares equal to the empty text expected, as a missing key
        // converts to an empty string.
        QCOMPARE(map.value("message").toString(), message);
        // The null check accepts both a missing key and an explicit null, which a direct
        // comparison with an invalid variant would not express.
        if (data.isValid())
            QCOMPARE(map.value("data"), data);
        else
            QVERIFY(map.value("data").isNull());
    }

    // Getting no reply is kept apart from getting a bad one: a dropped connection reaches the
    // caller of either family as an exception, not as an error map.
    void unsentRaises_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("browsing") << "getGlobalFeed";
        QTest::newRow("strict") << "toggleFavorite";
    }

    void unsentRaises()
    {
        QFETCH(QString, name);
        SessionManager::startSession(makeLongLivedJwt({{"sub", "u1"}}), makeLongLivedJwt({{"sub", "u1"}}));
        const Operation op = operation(name);
        env->backend.on(op.method, op.path, FakeReply::dropped());
        // The exception leaves the coroutine when it is awaited, so the wait has to be inside the
        // checked expression.
        QVERIFY_THROWS_EXCEPTION(NetworkError, syncAwait(op.call()));
    }

    // The query as the backend reads it: key order, empty ids and item type
    // sent, blanks as "+", a "+" encoded, decimals with one place for whole numbers.
    void feedQueryText_data()
    {
        QTest::addColumn<QString>("expected");
        // Selects which fields the test body fills in; 0 leaves the query at its defaults, and
        // then the sort order alone is sent.
        QTest::addColumn<int>("which");
        QTest::newRow("sort only") << "sort_by=distance_asc" << 0;
        QTest::newRow("everything")
            << "search=red+shoes+%2B+bag&global_category_id=&global_subcategory_id=s1&item_type=&sort_by=newest"
               "&lat=6.5244&lng=3.0&country=Nigeria&state=Lagos+State&city=Ikeja&max_distance_km=50.0&page=2&limit=12"
            << 1;
        // Empty is not treated alike for each field: an empty search, country or city is dropped,
        // while the row above still sends "item_type=" and an empty category id.
        QTest::newRow("empty search and places are left out") << "item_type=PRODUCT&sort_by=price_asc" << 2;
    }

    void feedQueryText()
    {
        QFETCH(QString, expected);
        QFETCH(int, which);
        FeedQuery query;
        if (which == 1) {
            query.search = "red shoes + bag";
            query.globalCategoryId = "";
            query.globalSubcategoryId = "s1";
            query.itemType = "";
            query.sortBy = "newest";
            // This value keeps its decimals, while the whole numbers 3 and 50 below are expected
            // as "3.0" and "50.0".
            query.latitude = 6.5244;
            query.longitude = 3;
            query.country = "Nigeria";
            query.state = "Lagos State";
            query.city = "Ikeja";
            query.maxDistanceKm = 50;
            query.page = 2;
            query.limit = 12;
        } else if (which == 2) {
            query.search = "";
            query.itemType = "PRODUCT";
            query.sortBy = "price_asc";
            query.country = "";
            query.city = "";
        }
        // The whole text is compared, so a changed key order fails as well as a changed value.
        QCOMPARE(query.encoded(), expected);
    }

    void pathsAndSearchEncoding()
    {
        env->backend.on("GET", "/marketplace/business/search", FakeReply::json(QJsonObject{{"status", "success"}}));
        env->backend.on("GET", "/marketplace/business/a/b", FakeReply::json(QJsonObject{{"status", "success"}}));
        env->backend.on("GET", "/marketplace/business/a%2Fb", FakeReply::json(QJsonObject{{"status", "success"}}));
        // The ampersand belongs to the search text. Sent unencoded, it would end the text at "red
        // shoes" and start a second item named x.
        syncAwait(MarketplaceApi::searchBusinesses("red shoes&x=1"));
        // Gives an empty record if nothing was sent, so the comparison below fails instead of
        // reading past the list.
        const RecordedRequest search = env->backend.requests("GET", "/marketplace/business/search").value(0);
        QCOMPARE(search.query.queryItemValue("query", QUrl::FullyDecoded), QStringLiteral("red shoes&x=1"));
        QVERIFY(!search.query.hasQueryItem("x"));

        // An id cannot climb out of its place in the path; the page size is always 20.
        syncAwait(MarketplaceApi::getListingDetails(".."));
        // No route answers this call; the request is recorded all the same, and its path is what
        // matters here.
        QVERIFY(env->backend.requests().last().path.startsWith(QStringLiteral("/marketplace/listing/")));
        // A bare question mark in the name would open the query early and put page=9 ahead of the
        // real page. The lookup returns the first match, so reading 3 shows that the name stayed
        // in the path.
        syncAwait(MarketplaceApi::getStorefrontDetails("a?page=9", 3));
        const QList<RecordedRequest> all = env->backend.requests();
        QCOMPARE(all.last().query.queryItemValue("page"), QStringLiteral("3"));
        QCOMPARE(all.last().query.queryItemValue("limit"), QStringLiteral("20"));
        QCOMPARE(all.last().query.queryItemValue("page"), QStringLiteral("3"));
    }
};

TRADVALE_TEST_MAIN(TestMarketplaceApi)
#include "tst_marketplace_api.moc"
