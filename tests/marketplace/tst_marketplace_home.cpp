/*
 * Drives the marketplace home screen's controller against a scripted backend and checks both what
 * it shows and which requests go out. init() builds a fresh environment for each run, registers a
 * memberships double and answers the side endpoints with empty lists; a test then sets its own
 * reply for the feed, signs in if it needs a user, and opens the home through the Navigator. The
 * order counts: replies, session and doubles have to be in place before the home opens, because
 * opening it starts the first load. Checks for something that must happen poll with QTRY macros,
 * while checks for something that must not happen wait a fixed time first. The carousel, the
 * filter sheet and the list model are also tested directly, without going through the home's own
 * methods.
 */
#include "AppFixtures.h"
#include "TestSupport.h"
#include "TestTokens.h"

#include "account/AccountRouteNames.h"
#include "account/UserLocationService.h"
#include "api/Listing.h"
#include "business/BusinessMemberships.h"
#include "business/SignOutAction.h"
#include "core/Services.h"
#include "marketplace/AdMixer.h"
#include "marketplace/FeaturedCarouselState.h"
#include "marketplace/LocationFilterSheetState.h"
#include "marketplace/MarketplaceHomeController.h"
#include "net/AppConfig.h"
#include "net/SessionManager.h"
#include "platform/Geolocation.h"
#include "ui/Navigator.h"
#include "ui/ToastHelper.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>

#include <memory>

namespace {

// Ids count from 1, so listings("a", 3) holds a1, a2 and a3, all named "a". The prefix tells the
// tests which reply a shown row came from.
QJsonArray listings(const QString &prefix, int count, bool favorite = false)
{
    QJsonArray page;
    for (int i = 1; i <= count; ++i)
        page.append(QJsonObject{{"id", prefix + QString::number(i)}, {"name", prefix}, {"is_favorite", favorite}});
    return page;
}

// Without a page count the "pages" key is left out altogether, not sent as 0 or null. The paging
// tests depend on that difference: a first page without the key means one page, a later one keeps
// the known total.
QJsonObject feedPage(const QJsonArray &data, std::optional<int> pages = std::nullopt)
{
    QJsonObject reply{{"status", "success"}, {"data", data}};
    if (pages)
        reply.insert("pages", *pages);
    return reply;
}

// Stands in for the memberships service: it hands out whatever list a test has set and records the
// calls made to it. It reports that it is not loading, so nothing has to wait for it.
class FakeMemberships : public BusinessMemberships
{
public:
    QVariantList list;
    // The ids in the order of the calls; going back to the personal side is recorded as an empty
    // string.
    QStringList switched;
    int fetches = 0;
    QVariantList memberships() const override { return list; }
    bool isLoading() const override { return false; }
    void fetchMemberships() override { ++fetches; }
    void switchBusiness(const QString &businessId) override { switched << businessId; }
};

// Counts sign-outs and leaves the session alone, so a test can go on checking the home after
// "Logout".
class FakeSignOut : public SignOutAction
{
public:
    int calls = 0;
    void signOut() override { ++calls; }
};

} // namespace

class TestMarketplaceHome : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScreenEnvironment> env;
    // Created in init() and deleted in cleanup(). The services registry gets the same pointer, so
    // what a test sets here is what the home reads.
    FakeMemberships *memberships = nullptr;

    // Both tokens carry the same subject, "u1", and the first one also the name "Ada". Tests call
    // this before openHome(), so that the home starts with a user already present.
    void signIn()
    {
        SessionManager::startSession(makeLongLivedJwt({{"sub", "u1"}, {"name", "Ada"}}),
                                     makeLongLivedJwt({{"sub", "u1"}}));
    }

    // The home with the backend's defaults: empty sponsored list, no ads or categories.
    MarketplaceHomeController *openHome()
    {
        // Makes the home the one entry of the stack; the tests that compare the whole stack later
        // build on this starting point.
        Navigator::instance().replaceAll(QStringLiteral("/marketplace-home"));
        // The controller belongs to the navigator, not to the caller. The cast gives null if
        // another kind of screen is current, and the pointer must be fetched again once the home
        // has been replaced.
        return qobject_cast<MarketplaceHomeController *>(Navigator::instance().currentController());
    }

    // Counts the feed requests whose decoded search text equals the given one. A request without
    // that parameter yields an empty text, so the default counts plain feed loads. Pages are not
    // told apart: page 1 and page 2 of a search for "shoes" count as 2.
    int feedRequests(const QString &search = {}) const
    {
        int n = 0;
        for (const RecordedRequest &r : env->backend.requests("GET", "/marketplace/feed"))
            n += r.query.queryItemValue("search", QUrl::FullyDecoded) == search ? 1 : 0;
        return n;
    }

    // Reads the ids in row order through Listing::idOf, so a sponsored record that has just a
    // "listing_id" shows up under that id too.
    static QStringList shownIds(const ListingListModel &model)
    {
        QStringList out;
        for (const QVariant &r : model.records())
            out << Listing::idOf(r);
        return out;
    }

private Q_SLOTS:
    // QtTest runs this before each test function and, for the data-driven ones, before each row,
    // so no row sees the requests or notices of the one before.
    void init()
    {
        // Comes first because the replies below are registered on its backend.
        env = std::make_unique<ScreenEnvironment>();
        syncAwait(SessionManager::initSharedPrefrence());
        memberships = new FakeMemberships;
        Services::put<BusinessMemberships>(memberships);
        // Successful but empty answers for what the home loads beside the feed. A test that
        // registers the same path again replaces the answer, as the sponsored and carousel tests
        // do. The feed itself has no default here: each test that loads it has to supply one.
        env->backend.on("GET", "/marketplace/feed/sponsored", FakeReply::json(QJsonObject{{"status", "success"}, {"data", QJsonArray{}}}));
        env->backend.on("GET", "/marketplace/featured-ads", FakeReply::json(QJsonObject{{"status", "success"}, {"data", QJsonArray{}}}));
        env->backend.on("GET", "/marketplace/global-categories", FakeReply::json(QJsonObject{{"status", "success"}, {"data", QJsonArray{}}}));
        env->backend.on("GET", "/marketplace/business/search", FakeReply::json(QJsonObject{{"status", "success"}, {"data", QJsonArray{}}}));
    }

    void cleanup()
    {
        // The navigator is reset while the environment and the memberships double still exist,
        // since its screens use both. The double is deleted after the environment is gone, and the
        // pointer is cleared for the next init().
        Navigator::instance().reset();
        SessionManager::clearSession();
        env.reset();
        delete memberships;
        memberships = nullptr;
    }

    // Pages of 12 while page < pages; the page count from the last reply
    // that had one.
    void feedPaging()
    {
        // Page 1 announces three pages and the later ones carry no count, so the total of 3 has to
        // be remembered by the pager.
        env->backend.on("GET", "/marketplace/feed", [](const RecordedRequest &r) {
            const int page = r.query.queryItemValue("page").toInt();
            if (page == 1)
                return FakeReply::json(feedPage(listings("p1-", 12), 3));
            return FakeReply::json(feedPage(listings(QStringLiteral("p%1-").arg(page), 12))); // no "pages"
        });
        MarketplaceHomeController *home = openHome();
        // Exactly 12, because the sponsored list is empty and nothing is mixed in among the
        // listings.
        QTRY_COMPARE(home->feed()->pager()->rows()->count(), 12);
        QCOMPARE(home->feed()->pager()->totalPages(), 3);
        QVERIFY(home->feed()->pager()->hasMore());

        home->onScroll(100, 1000); // far from the end: nothing
        // Gives an unwanted request time to appear; comparing at once would pass even if one were
        // about to go out.
        QTest::qWait(50);
        QCOMPARE(feedRequests(), 1);
        // Together with the 100 above, this brackets the trigger point: 100 of 1000 asks for
        // nothing, 701 of 1000 asks for the next page.
        home->onScroll(701, 1000);
        QTRY_COMPARE(home->feed()->pager()->page(), 2);
        const RecordedRequest second = env->backend.requests("GET", "/marketplace/feed").last();
        QCOMPARE(second.query.queryItemValue("page"), QStringLiteral("2"));
        QCOMPARE(second.query.queryItemValue("limit"), QStringLiteral("12"));
        QCOMPARE(home->feed()->pager()->totalPages(), 3); // kept: page 2 carried no count
        QVERIFY(home->feed()->pager()->hasMore());
        // The last page: after it 3 < 3 is false, so there is no more, and the three pages of 12
        // add up to 36 rows.
        home->onScroll(1000, 1000);
        QTRY_COMPARE(home->feed()->pager()->page(), 3);
        QVERIFY(!home->feed()->pager()->hasMore());
        QCOMPARE(home->feed()->pager()->rows()->count(), 36);
    }

    // "first" answers page 1 and "second" answers every other page. The expected page number stays
    // at 1 whenever the second page brought no rows, so a failed or empty page does not count as
    // reached.
    void feedPagingEnds_data()
    {
        QTest::addColumn<FakeReply>("first");
        QTest::addColumn<FakeReply>("second");
        QTest::addColumn<bool>("moreAfterFirst");
        QTest::addColumn<bool>("moreAfterSecond");
        QTest::addColumn<int>("pageAfterSecond");
        // The second reply is a filler here: with no more pages after the first, the test returns
        // before it scrolls.
        QTest::newRow("no page count: one page") << FakeReply::json(feedPage(listings("a", 12))) << FakeReply{} << false << false << 1;
        // A failed first page leaves hasMore() true, and the next scroll asks for page 2, not for
        // page 1 again. That page brings the count of 3, and 2 < 3 keeps the paging open.
        QTest::newRow("failed first page keeps paging") << FakeReply::json(QJsonObject{{"status", "error"}}, 500)
                                                        << FakeReply::json(feedPage(listings("b", 12), 3)) << true << true << 2;
        // The known count of 3 does not help here: a failure on a later page closes the paging at
        // page 1.
        QTest::newRow("failed later page ends it") << FakeReply::json(feedPage(listings("a", 12), 3))
                                                   << FakeReply::json(QJsonObject{{"status", "error"}}, 500) << true << false << 1;
        QTest::newRow("unsent later page ends it") << FakeReply::json(feedPage(listings("a", 12), 3))
                                                   << FakeReply::dropped() << true << false << 1;
        // The reply still claims three pages, but the missing rows outweigh the count.
        QTest::newRow("empty next page ends it") << FakeReply::json(feedPage(listings("a", 12), 3))
                                                 << FakeReply::json(feedPage({}, 3)) << true << false << 1;
    }

    void feedPagingEnds()
    {
        QFETCH(FakeReply, first);
        QFETCH(FakeReply, second);
        QFETCH(bool, moreAfterFirst);
        QFETCH(bool, moreAfterSecond);
        QFETCH(int, pageAfterSecond);
        env->backend.on("GET", "/marketplace/feed", [first, second](const RecordedRequest &r) {
            return r.query.queryItemValue("page") == QLatin1String("1") ? first : second;
        });
        MarketplaceHomeController *home = openHome();
        // Waits for the request as well as for the idle state: the request is already counted
        // while its reply is still on the way.
        QTRY_VERIFY(feedRequests() == 1 && !home->feed()->pager()->isLoading());
        QCOMPARE(home->feed()->pager()->hasMore(), moreAfterFirst);
        if (!moreAfterFirst)
            return;
        home->onScroll(1000, 1000);
        // At least 2 and not exactly 2, so the test does not fix how often a page that fails is
        // requested.
        QTRY_VERIFY(feedRequests() >= 2 && !home->feed()->pager()->isLoadingMore());
        QCOMPARE(home->feed()->pager()->hasMore(), moreAfterSecond);
        QCOMPARE(home->feed()->pager()->page(), pageAfterSecond);
    }

    // An Apply changes five values of the location service and asks for its
    // own reload: one feed request goes out, with the new place and radius.
    void applySendsOneRequest()
    {
        // One page of three rows, so no scrolling or paging can add requests to the count this
        // test is about.
        env->backend.on("GET", "/marketplace/feed", FakeReply::json(feedPage(listings("a", 3), 1)));
        MarketplaceHomeController *home = openHome();
        QTRY_COMPARE(feedRequests(), 1);
        QTRY_VERIFY(!home->feed()->pager()->isLoading());

        LocationFilterSheetState sheet;
        // Takes the service's present values into the sheet. From here on the setters change the
        // sheet's copy until apply() writes it back.
        sheet.load();
        sheet.setSelectedCountry("Nigeria");
        sheet.setSelectedState("Lagos");
        sheet.setSelectedCity("Ikeja");
        sheet.moveSlider(25);
        // Has to follow moveSlider(): each slider move sets the sort to "distance_asc", so in the
        // opposite order "newest" would be overwritten before the Apply.
        sheet.setSortBy("newest");
        QCOMPARE(feedRequests(), 1); // a working copy: nothing applied yet
        sheet.apply();
        // Called in the same turn as apply(), before any event is handled. The changes signalled
        // by the service and this explicit reload must fold into one request.
        home->reloadAfterFilter();
        QTRY_COMPARE(feedRequests(), 2);
        // The polling check above stops at the first moment the count is 2; the wait and the
        // second comparison catch a third request that comes slightly later.
        QTest::qWait(100);
        QCOMPARE(feedRequests(), 2);
        const RecordedRequest sent = env->backend.requests("GET", "/marketplace/feed").last();
        QCOMPARE(sent.query.queryItemValue("city"), QStringLiteral("Ikeja"));
        // The query carries the radius with one decimal, while the button below shows the whole
        // number.
        QCOMPARE(sent.query.queryItemValue("max_distance_km"), QStringLiteral("25.0"));
        QCOMPARE(sent.query.queryItemValue("sort_by"), QStringLiteral("newest"));
        QCOMPARE(home->location()->buttonText(), QStringLiteral("Ikeja • 25km"));
        QVERIFY(home->location()->hasActiveFilter());
    }

    // What the location button shows: the place, the radius and the
    // "Filtered" badge only while a place, a radius or another sort narrows the feed.
    void locationButton()
    {
        env->backend.on("GET", "/marketplace/feed", FakeReply::json(feedPage({}, 1)));
        MarketplaceHomeController *home = openHome();
        auto *location = UserLocationService::ensureRegistered();
        QSignalSpy changed(home->location(), &HomeLocation::changed);
        // The home starts unfiltered, so the later checks of the badge show the effect of the
        // setters.
        QVERIFY(!home->location()->hasActiveFilter());
        // Compares just the first ten characters, the label; what stands for the place before one
        // is chosen is left open.
        QCOMPARE(home->location()->menuText().left(10), QStringLiteral("Location: "));
        location->setSelectedCountry(QStringLiteral("Ghana"));
        QCOMPARE(home->location()->buttonText(), QStringLiteral("Ghana"));
        // The narrower place takes over: with a state set the button names Ashanti and no longer
        // Ghana.
        location->setSelectedState(QStringLiteral("Ashanti"));
        // The radius is cut to whole kilometres, not rounded: 12.7 shows as 12km. The menu text
        // compared below leaves the radius out.
        location->setMaxDistanceKm(12.7);
        QCOMPARE(home->location()->buttonText(), QStringLiteral("Ashanti • 12km"));
        QCOMPARE(home->location()->menuText(), QStringLiteral("Location: Ashanti"));
        QVERIFY(home->location()->hasActiveFilter());
        // Three setters have run since the spy was attached. More signals than that are allowed,
        // fewer would mean that a view bound to the texts could miss a change.
        QVERIFY(changed.size() >= 3);
        location->setSelectedCountry(std::nullopt);
        location->setSelectedState(std::nullopt);
        location->setMaxDistanceKm(std::nullopt);
        QVERIFY(!home->location()->hasActiveFilter());
        // With place and radius cleared, another sort alone is enough to count as an active
        // filter.
        location->setSortBy(QStringLiteral("newest"));
        QVERIFY(home->location()->hasActiveFilter());
    }

    // Follows the values one way: load() copies the service into the sheet, and without apply()
    // nothing travels back.
    void sheetResetAndSlider()
    {
        auto *location = UserLocationService::ensureRegistered();
        location->setSelectedCity(QStringLiteral("Ikeja"));
        location->setSortBy(QStringLiteral("price_asc"));
        LocationFilterSheetState sheet;
        sheet.load();
        QCOMPARE(sheet.selectedCity(), QStringLiteral("Ikeja"));
        // No radius has been set in the service, and an absent radius reads "Any".
        QCOMPARE(sheet.radiusText(), QStringLiteral("Any"));
        sheet.moveSlider(40);
        QCOMPARE(sheet.radiusText(), QStringLiteral("40 km"));
        QCOMPARE(sheet.sortBy(), QStringLiteral("distance_asc")); // every move sorts by distance
        sheet.moveSlider(100);
        QVERIFY(!sheet.radiusKm()); // 100 means any distance
        sheet.resetAll();
        QVERIFY(sheet.selectedCity().isEmpty());
        // An unapplied Reset All leaves the service as it was.
        QCOMPARE(location->selectedCity().value_or(QString()), QStringLiteral("Ikeja"));
        QCOMPARE(location->sortBy(), QStringLiteral("price_asc"));
    }

    // The region lists: a list for an earlier country that arrives after a
    // newer choice is dropped, and so is one arriving after the sheet closed.
    void sheetGeographyLists()
    {
        auto ok = [](const QJsonArray &data) { return QJsonObject{{"status", "success"}, {"data", data}}; };
        env->backend.on("GET", "/geo/countries", FakeReply::json(ok({QJsonObject{{"id", "1"}, {"name", "Ghana"}, {"iso2", "GH"}},
                                                                     QJsonObject{{"id", "2"}, {"name", "Nigeria"}, {"iso2", "NG"}}})));
        // The state's name depends on the requested country, so the names shown tell which reply
        // was accepted.
        env->backend.on("GET", "/geo/states", [ok](const RecordedRequest &r) {
            const bool ghana = r.query.queryItemValue("country_id") == QLatin1String("1");
            FakeReply reply = FakeReply::json(ok({QJsonObject{{"id", ghana ? "g" : "n"}, {"name", ghana ? "Ashanti" : "Lagos"}}}));
            reply.delayMs = ghana ? 300 : 0; // the earlier choice answers last
            return reply;
        });
        env->backend.on("GET", "/geo/cities", FakeReply::json(ok({QJsonObject{{"id", "c"}, {"name", "Ikeja"}}})));
        LocationFilterSheetState sheet;
        sheet.load();
        // Checked in the same turn as load(), before the event loop can deliver the countries.
        QCOMPARE(sheet.countryHint(), QStringLiteral("Loading countries..."));
        QTRY_COMPARE(sheet.countryNames(), (QStringList{"Ghana", "Nigeria"}));
        QCOMPARE(sheet.countryHint(), QStringLiteral("Select Country"));
        QCOMPARE(sheet.stateHint(), QStringLiteral("Select Country first"));
        QCOMPARE(sheet.cityHint(), QStringLiteral("Select State first"));
        QCOMPARE(sheet.countryItems().first().toMap(),
                 (QVariantMap{{"value", "Ghana"}, {"name", "Ghana"}, {"subtitle", "GH"}})); // no emoji: the name alone
        // Two choices with no wait between them. Nigeria's states answer at once and Ghana's 300
        // ms later, so the replies arrive in the opposite order of the choices.
        sheet.setSelectedCountry("Ghana");
        sheet.setSelectedCountry("Nigeria");
        QTRY_COMPARE(sheet.stateNames(), QStringList{"Lagos"});
        QCOMPARE(sheet.stateHint(), QStringLiteral("Select State"));
        // Longer than the 300 ms delay, so Ghana's late list has had its chance to overwrite
        // "Lagos".
        QTest::qWait(400);
        QCOMPARE(sheet.stateNames(), QStringList{"Lagos"});
        // Dropping a late reply must not leave the sheet marked as loading.
        QVERIFY(!sheet.isLoading());
        sheet.setSelectedState("Lagos");
        QTRY_COMPARE(sheet.cityNames(), QStringList{"Ikeja"});

        // Starts another slow request and closes the sheet before its answer is due. After the 400
        // ms the list has to be empty: neither the old "Lagos" nor the late "Ashanti" may show.
        sheet.setSelectedCountry("Ghana");
        sheet.closed();
        QTest::qWait(400);
        QVERIFY(sheet.stateNames().isEmpty());
    }

    // The GPS tile: a found position sorts by distance and says where.
    void sheetGpsTile()
    {
        // The position that the platform double hands out when the sheet asks for one; the test
        // reads its first number back as the latitude at the end.
        env->platform.geolocation.position = GeoPosition{6.6, 3.35, 10, QDateTime::currentDateTimeUtc()};
        LocationFilterSheetState sheet;
        sheet.load();
        // Starts from another sort, so that "distance_asc" afterwards can be put down to the
        // detection.
        sheet.setSortBy("newest");
        QVERIFY(syncAwait(sheet.detect()));
        QCOMPARE(sheet.sortBy(), QStringLiteral("distance_asc"));
        // A notice is recorded as title, slash and text in one string. filter() matches parts of
        // it, so the place name between the two checked pieces may vary.
        QTRY_VERIFY(env->notices.filter("Location Updated / Using: ").size() == 1);
        QVERIFY(env->notices.filter("(Nearest to Me)").size() == 1);
        // The position is already in the service although apply() was not called: unlike the other
        // choices in the sheet, a detected position does not wait for it.
        QCOMPARE(UserLocationService::ensureRegistered()->latitude().value_or(0), 6.6);
    }

    // A sort change with a search in force: one search, no feed reload.
    void sortChangeSearchesOnce()
    {
        env->backend.on("GET", "/marketplace/feed", FakeReply::json(feedPage(listings("a", 3), 1)));
        MarketplaceHomeController *home = openHome();
        QTRY_VERIFY(!home->feed()->pager()->isLoading());
        // A search uses the same endpoint as the feed with a "search" parameter added, which is
        // why the requests are counted by that text.
        home->search("shoes");
        QTRY_COMPARE(feedRequests("shoes"), 1);
        // Lets the first search finish, so that the second request can be credited to the sort
        // change and not to a search still starting up.
        QTRY_VERIFY(!home->searchPanel()->results()->isLoading());
        home->searchPanel()->selectSort("price_desc");
        QTRY_COMPARE(feedRequests("shoes"), 2);
        QTest::qWait(100);
        QCOMPARE(feedRequests("shoes"), 2);
        // Still the one load from opening the home: while a search is in force, the new sort does
        // not also reload the feed behind it.
        QCOMPARE(feedRequests(), 1);
        QCOMPARE(env->backend.requests("GET", "/marketplace/feed").last().query.queryItemValue("sort_by"),
                 QStringLiteral("price_desc"));
        // The chip already chosen does nothing.
        home->searchPanel()->selectItemType("");
        QTest::qWait(50);
        QCOMPARE(feedRequests("shoes"), 2);
    }

    // The reply for an older text arrives last and is dropped; an old
    // load-more never appends to a feed loaded afresh.
    void staleRepliesAreDropped()
    {
        // Rows are named after the search text, or "f" for the plain feed. The older search "sh"
        // and any page 2 take 300 ms, so they land after what replaced them. Five pages are
        // announced, so scrolling has a next page to ask for.
        env->backend.on("GET", "/marketplace/feed", [](const RecordedRequest &r) {
            const QString search = r.query.queryItemValue("search", QUrl::FullyDecoded);
            FakeReply reply = FakeReply::json(QJsonObject{{"status", "success"}, {"data", listings(search.isEmpty() ? "f" : search, 2)}, {"pages", 5}, {"total", 2}});
            if (search == QLatin1String("sh") || r.query.queryItemValue("page") == QLatin1String("2"))
                reply.delayMs = 300;
            return reply;
        });
        MarketplaceHomeController *home = openHome();
        QTRY_COMPARE(home->feed()->pager()->rows()->count(), 2);

        // Started and replaced in the same turn. Both searches give two rows, so the count alone
        // cannot tell them apart; the ids compared after the wait can.
        home->search("sh");
        home->search("shoes");
        QTRY_COMPARE(home->searchPanel()->results()->rows()->count(), 2);
        // Longer than the 300 ms delay, so the reply for "sh" would have arrived and replaced the
        // rows by now.
        QTest::qWait(450);
        QCOMPARE(shownIds(*home->searchPanel()->results()->rows()), (QStringList{"shoes1", "shoes2"}));
        QVERIFY(!home->searchPanel()->results()->isLoading());

        // Ends the search: its results are emptied, and the scroll that follows pages the feed
        // again.
        home->search("");
        QCOMPARE(home->searchPanel()->results()->rows()->count(), 0);
        home->onScroll(1000, 1000); // page 2 on its way
        QTRY_VERIFY(home->feed()->pager()->isLoadingMore());
        // Reloads while page 2 is still 300 ms away. The load-more that was under way now belongs
        // to a list that is being replaced.
        home->feed()->refresh();
        QTest::qWait(450);
        // Page 2 would bring the same two ids, so a wrong append would show as f1, f2, f1, f2. The
        // loading-more flag must be down as well, or a later scroll could be held back.
        QCOMPARE(shownIds(*home->feed()->pager()->rows()), (QStringList{"f1", "f2"}));
        QVERIFY(!home->feed()->pager()->isLoadingMore());
    }

    // Two first pages in flight, the older answering first: the feed stays
    // loading until the newer one lands, so no page 2 is asked for before
    // it, and none of the older page's rows is kept.
    void supersededFirstPageLeavesTheFeedLoading()
    {
        // Numbers the first-page requests, so the reply can depend on which load is asking: 1 is
        // the opening, 2 and 3 are the two refreshes.
        int firstPages = 0;
        env->backend.on("GET", "/marketplace/feed", [&firstPages](const RecordedRequest &r) {
            // Answers a next page at once, should one be requested too early; its request would
            // show in the count below.
            if (r.query.queryItemValue("page") != QLatin1String("1"))
                return FakeReply::json(feedPage(listings("more", 12), 5));
            ++firstPages;
            // The first two runs answer with the old feed, the newest
            // slowly with the new one.
            FakeReply reply = FakeReply::json(feedPage(listings(firstPages < 3 ? "old" : "new", 12), 5));
            // 400 ms outlasts the two waits below, 150 and 50 ms, so the newest page is still on
            // its way when the scroll is tried.
            if (firstPages == 3)
                reply.delayMs = 400;
            return reply;
        });
        MarketplaceHomeController *home = openHome();
        QTRY_COMPARE(home->feed()->pager()->rows()->count(), 12);
        // Two reloads in a row: the first is superseded by the second but its request still goes
        // out and is answered first.
        home->feed()->refresh();
        home->feed()->refresh();
        QTRY_COMPARE(firstPages, 3);
        QTest::qWait(150); // the older page has answered by now
        // The superseded reply has come in by now. If it cleared the flag, the feed would look
        // finished while the page that counts is still missing.
        QVERIFY(home->feed()->pager()->isLoading());
        home->onScroll(1000, 1000);
        QTest::qWait(50);
        // The opening and the two refreshes make 3; a fourth would be a page 2 requested on top of
        // rows about to be replaced.
        QCOMPARE(feedRequests(), 3);
        QTRY_VERIFY(!home->feed()->pager()->isLoading());
        QCOMPARE(shownIds(*home->feed()->pager()->rows()).first(), QStringLiteral("new1"));
        QVERIFY(!shownIds(*home->feed()->pager()->rows()).join(u',').contains("old"));
    }

    // The page reports its empty scroll area before the controller starts:
    // no next page is asked for before the first.
    void noNextPageBeforeTheFirst()
    {
        env->backend.on("GET", "/marketplace/feed", FakeReply::json(feedPage(listings("p", 12), 3)));
        // Built directly and not through the navigator, so its start-up does not run and no first
        // page has been asked for.
        MarketplaceHomeController home;
        // In an empty area the top is also the end, so a test of the scroll position alone would
        // take this for a reason to load more.
        home.onScroll(0, 0);
        QTest::qWait(100);
        QCOMPARE(feedRequests(), 0);
    }

    // A page that fails after the home has left ends its flow there: the
    // sponsored items that would follow are never asked for.
    void failureAfterLeavingEndsTheFlow()
    {
        env->backend.on("GET", "/marketplace/feed", FakeReply::dropped());
        // The returned controller is not kept: the next line replaces the screen it belongs to.
        openHome();
        // Leaves in the same turn as the opening, so the failed reply comes back to a home that is
        // no longer there.
        Navigator::instance().replaceAll(QString::fromLatin1(AccountRoutes::login));
        QTRY_VERIFY(!env->backend.requests("GET", "/marketplace/feed").isEmpty());
        // The feed request has been recorded; this leaves time for its failure to be handled and
        // for a follow-up request to show, if there were one.
        QTest::qWait(150);
        QCOMPARE(env->backend.requests("GET", "/marketplace/feed/sponsored").size(), 0);
    }

    // "finalState" is the heart once the reply has been dealt with, and "notice" is the message
    // shown as title, slash and text. The listings start unsaved, so a final true has to come from
    // the tap and its reply.
    void hearts_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<bool>("finalState");
        QTest::addColumn<QString>("notice");
        QTest::newRow("guest") << false << FakeReply{} << false
                               << "Authentication Required / Please login to save items to your favorites.";
        QTest::newRow("saved") << true << FakeReply::json(QJsonObject{{"status", "success"}, {"data", QJsonObject{{"is_favorite", true}}}})
                               << true << "Added to Favorites / Item saved to your wishlist.";
        // The backend's answer outweighs the guess made at the tap: the heart was filled at once,
        // yet the reply says false, so it empties again and the notice speaks of a removal.
        QTest::newRow("backend says unsaved") << true << FakeReply::json(QJsonObject{{"status", "success"}, {"data", QJsonObject{{"is_favorite", false}}}})
                                              << false << "Removed from Favorites / Item removed from your wishlist.";
        // A refusal shows the backend's own message; the two rows after it have none and fall back
        // on fixed texts, one for a reply that cannot be read and one for a request that was not
        // sent.
        QTest::newRow("refused") << true << FakeReply::json(QJsonObject{{"status", "error"}, {"message", "Listing gone"}}, 404)
                                 << false << "Error / Listing gone";
        QTest::newRow("unreadable") << true << FakeReply::raw("<html>") << false << "Error / Failed to toggle favorite";
        QTest::newRow("not sent") << true << FakeReply::dropped() << false << "Error / Failed to update favorite status";
    }

    void hearts()
    {
        QFETCH(bool, signedIn);
        QFETCH(FakeReply, reply);
        QFETCH(bool, finalState);
        QFETCH(QString, notice);
        if (signedIn)
            signIn();
        env->backend.on("GET", "/marketplace/feed", FakeReply::json(feedPage(listings("a", 3), 1)));
        env->backend.on("POST", "/marketplace/favorites", reply);
        MarketplaceHomeController *home = openHome();
        QTRY_COMPARE(home->feed()->pager()->rows()->count(), 3);
        // "a2" is the second of a1, a2 and a3, hence row 1 in the checks.
        home->tapFavorite("a2");
        // Read before any event is handled, so this is the state set by the tap itself. In the
        // failing rows it is taken back later.
        if (signedIn)
            QVERIFY(home->feed()->pager()->rows()->at(1).value("is_favorite").toBool()); // shown at once
        // While there is no notice the index is -1, for which value() returns an empty string
        // instead of failing, so the check just keeps polling.
        QTRY_COMPARE(env->notices.value(env->notices.size() - 1), notice);
        QCOMPARE(home->feed()->pager()->rows()->at(1).value("is_favorite").toBool(), finalState);
        QCOMPARE(env->backend.count("POST", "/marketplace/favorites") > 0, signedIn);
        // The body names the listing and not the wanted state; the new state is whatever the reply
        // reports.
        if (signedIn && !reply.drop)
            QCOMPARE(env->backend.requests("POST", "/marketplace/favorites").first().json().toObject(),
                     (QJsonObject{{"listing_id", "a2"}}));
    }

    // A sponsored record names its listing by "listing_id" only: its heart
    // fills like any other, on every row of that listing.
    void sponsoredHeartFills()
    {
        signIn();
        env->backend.on("GET", "/marketplace/feed/sponsored",
                        FakeReply::json(QJsonObject{{"status", "success"},
                                                    {"data", QJsonArray{QJsonObject{{"listing_id", "S1"}, {"campaign_id", "c1"}, {"name", "Ad"},
                                                                                    {"is_favorite", false}}}}}));
        env->backend.on("GET", "/marketplace/feed", FakeReply::json(feedPage(listings("a", 3), 1)));
        env->backend.on("POST", "/marketplace/favorites",
                        FakeReply::json(QJsonObject{{"status", "success"}, {"data", QJsonObject{{"is_favorite", true}}}}));
        MarketplaceHomeController *home = openHome();
        QTRY_VERIFY(shownIds(*home->feed()->pager()->rows()).contains("S1"));
        // The row is looked up because the mixing decides where a sponsored item stands among the
        // three listings.
        const int row = int(shownIds(*home->feed()->pager()->rows()).indexOf("S1"));
        home->tapFavorite("S1");
        QVERIFY(home->feed()->pager()->rows()->at(row).value("is_favorite").toBool()); // shown at once
        QTRY_COMPARE(env->notices.value(env->notices.size() - 1), QStringLiteral("Added to Favorites / Item saved to your wishlist."));
        // Checked again after the notice, so the reply has confirmed the heart and not emptied it.
        QVERIFY(home->feed()->pager()->rows()->at(row).value("is_favorite").toBool());
        QCOMPARE(env->backend.requests("POST", "/marketplace/favorites").first().json().toObject(), (QJsonObject{{"listing_id", "S1"}}));
    }

    void profileUpdatesTheOpenHeader()
    {
        signIn();
        env->backend.on("GET", "/marketplace/feed", FakeReply::json(feedPage({}, 1)));
        env->backend.on("GET", "/auth/profile", FakeReply::json(QJsonObject{
            {"status", "success"},
            {"data", QJsonObject{{"first_name", "Grace"}, {"last_name", "Hopper"}, {"avatar_url", "http://127.0.0.1:1/a.png"}}}}));
        MarketplaceHomeController *home = openHome();
        QPointer<MarketplaceHomeController> guard(home);
        // The home stays on the stack under the profile screen. The profile loaded there must
        // reach it: its name changes from the token's "Ada" to the two joined names of the reply.
        Navigator::instance().push(QString::fromLatin1(AccountRoutes::profile));
        QTRY_COMPARE(home->userName(), QStringLiteral("Grace Hopper"));
        QCOMPARE(home->userAvatarUrl(), QStringLiteral("http://127.0.0.1:1/a.png"));
        // One fetch in total: the home asks for the memberships once, and opening the profile over
        // it does not ask again.
        QCOMPARE(memberships->fetches, 1);
    }

    // The account button, its menu and the drawer show one picture: the
    // user's own, else the generated one for the name; when it cannot be
    // had, two initials of the name line ("U" for blanks only).
    void avatarPictureAndInitials_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("own");
        QTest::addColumn<QString>("initials");
        QTest::addColumn<QString>("picture");
        // The service's address is the test backend's, known once it runs.
        const QString service = QStringLiteral("/api/?name=");
        // The fixed end of a generated picture's address. A generated address starts with a slash
        // in this table and gets its host in the test.
        const QString look = QStringLiteral("&background=35A79C&color=fff&bold=true");
        QTest::newRow("two names") << "Grace Hopper" << "" << "GH" << service + "Grace%20Hopper" + look;
        QTest::newRow("three names, two initials") << "mary ann lee" << "" << "MA" << service + "mary%20ann%20lee" + look;
        QTest::newRow("one name") << "ada" << "" << "A" << service + "ada" + look;
        // The initials ignore the outer blanks, but the picture's name keeps them: two in front
        // and one behind become %20%20 and %20.
        QTest::newRow("blanks around") << "  Ada Obi " << "" << "AO" << service + "%20%20Ada%20Obi%20" + look;
        // Splitting at single blanks gives "Ada", an empty part and "Obi". The first two parts are
        // used, and the empty one adds no letter, so the result is "A" and not "AO".
        QTest::newRow("two blanks between: the empty part gives nothing") << "Ada  Obi" << "" << "A" << service + "Ada%20%20Obi" + look;
        QTest::newRow("blanks only") << "   " << "" << "U" << service + "%20%20%20" + look;
        // The two outputs have different fallbacks: the initials come from the line "Guest User",
        // the picture from the name "User".
        QTest::newRow("no name: the name line is Guest User") << "" << "" << "GU" << service + "User" + look;
        QTest::newRow("own picture") << "Grace Hopper" << "http://127.0.0.1:1/a.png" << "GH" << "http://127.0.0.1:1/a.png";
    }

    void avatarPictureAndInitials()
    {
        QFETCH(QString, name);
        QFETCH(QString, own);
        QFETCH(QString, initials);
        QFETCH(QString, picture);
        signIn();
        env->backend.on("GET", "/marketplace/feed", FakeReply::json(feedPage({}, 1)));
        MarketplaceHomeController *home = openHome();
        // Set after the opening, so these replace the values taken from the session.
        home->setUserName(name);
        home->setUserAvatarUrl(own);
        // Read by property name through the meta-object, so a property that is renamed or not
        // declared would fail here.
        QCOMPARE(home->property("avatarInitials").toString(), initials);
        // A user's own picture is a full address and stays as it is; a generated one is completed
        // with the service's address.
        if (picture.startsWith(QLatin1Char('/')))
            picture.prepend(AppConfig::avatarServiceUrl());
        QCOMPARE(home->property("avatarPictureUrl").toString(), picture);
    }

    // Privacy and terms lead to the same route, so for these two rows the test checks that the
    // in-app page opens, not which text it shows.
    void menuEntries_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("route");
        QTest::newRow("voucher") << "voucher" << "/voucher-wallets";
        QTest::newRow("quotes") << "quotes" << "/customer-quotes";
        QTest::newRow("favorites") << "favorites" << "/favorites";
        QTest::newRow("sign up") << "signup" << "/register";
        QTest::newRow("privacy in the in-app page") << "privacy" << "/web-page";
        QTest::newRow("terms in the in-app page") << "terms" << "/web-page";
    }

    void menuEntries()
    {
        QFETCH(QString, key);
        QFETCH(QString, route);
        env->backend.on("GET", "/marketplace/feed", FakeReply::json(feedPage({}, 1)));
        MarketplaceHomeController *home = openHome();
        home->openMenuEntry(key);
        // The entry is pushed on top of the home and does not replace it, so going back returns
        // there.
        QCOMPARE(Navigator::instance().stack(), (QStringList{"/marketplace-home", route}));
    }

    void switcherAndLogout()
    {
        signIn();
        env->backend.on("GET", "/marketplace/feed", FakeReply::json(feedPage({}, 1)));
        // The test owns this double and deletes it at the end; the registry is handed a plain
        // pointer.
        auto *signOut = new FakeSignOut;
        Services::put<SignOutAction>(signOut);
        MarketplaceHomeController *home = openHome();
        // Just the leading "business_" is cut off. The rest keeps its underscores, so
        // "business_ab_cd_1" gives "ab_cd_1"; splitting at each underscore would damage such an
        // id.
        home->switchBusiness("business_ab_cd_1");
        home->switchBusiness("personal");
        QCOMPARE(memberships->switched, (QStringList{"ab_cd_1", ""}));
        home->logout();
        QCOMPARE(signOut->calls, 1);
        delete signOut;
    }

    // The switcher lists "Your Business", "Tradvale Marketplace", the
    // memberships (or the empty line), "Create new business" and "Logout".
    void switcherEntries_data()
    {
        QTest::addColumn<QVariantList>("list");
        // The expected texts in order; an entry that carries no text stands as an empty string and
        // holds its place.
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("details"); // per business: role / status
        QTest::newRow("no business") << QVariantList{}
                                     << QStringList{"Your Business", "", "Tradvale Marketplace", "", "You do not have any business yet",
                                                    "Create new business", "", "Logout"}
                                     << QStringList{};
        // The second membership has no name and an empty role, so it reads "Unknown Business" and
        // " / Inactive". The third lacks "is_active", which counts as active.
        QTest::newRow("memberships")
            << QVariantList{QVariantMap{{"business_id", "b_1"}, {"name", "Harbor"}, {"role", "ADMIN"}, {"is_active", true}},
                            QVariantMap{{"business_id", "b2"}, {"role", ""}, {"is_active", false}},
                            QVariantMap{{"business_id", "b3"}, {"name", "Kente"}, {"role", "CASHIER"}}}
            << QStringList{"Your Business", "", "Tradvale Marketplace", "", "Harbor", "Unknown Business", "Kente",
                           "Create new business", "", "Logout"}
            << QStringList{"ADMIN / Active", " / Inactive", "CASHIER / Active"};
    }

    void switcherEntries()
    {
        QFETCH(QVariantList, list);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, details);
        signIn();
        // Set before the home opens, so the entries are built from this list.
        memberships->list = list;
        env->backend.on("GET", "/marketplace/feed", FakeReply::json(feedPage({}, 1)));
        MarketplaceHomeController *home = openHome();
        QStringList shown;
        QStringList shownDetails;
        QStringList values;
        for (const QVariant &entry : home->switcherEntries()) {
            const QVariantMap map = entry.toMap();
            shown << map.value("text").toString();
            if (map.value("kind") == "business") {
                shownDetails << map.value("role").toString() + " / " + map.value("statusText").toString();
                values << map.value("value").toString();
            }
        }
        QCOMPARE(shown, texts);
        QCOMPARE(shownDetails, details);
        // Feeds each entry's own value back, as a click would. "b_1" has to survive the trip with
        // its underscore, and each business must cause one switch.
        for (const QString &value : values)
            home->chooseSwitcherEntry(value);
        QCOMPARE(memberships->switched.size(), list.size());
        if (!list.isEmpty())
            QCOMPARE(memberships->switched.first(), QStringLiteral("b_1"));
    }

    // "Tradvale Marketplace" opens a fresh home without a switch; "Create
    // new business" the creation screen; "Logout" the one sign-out.
    void switcherActions()
    {
        signIn();
        env->backend.on("GET", "/marketplace/feed", FakeReply::json(feedPage({}, 1)));
        auto *signOut = new FakeSignOut;
        Services::put<SignOutAction>(signOut);
        MarketplaceHomeController *home = openHome();
        // Puts a second screen on the stack, so that the return to a lone home can be seen.
        Navigator::instance().push(QStringLiteral("/favorites"));
        home->chooseSwitcherEntry("marketplace");
        QCOMPARE(Navigator::instance().stack(), QStringList{"/marketplace-home"});
        QVERIFY(memberships->switched.isEmpty());
        // The earlier controller went with the stack that was replaced, so the fresh home's
        // controller has to be fetched before the next choice.
        home = qobject_cast<MarketplaceHomeController *>(Navigator::instance().currentController());
        home->chooseSwitcherEntry("create_business");
        QCOMPARE(Navigator::instance().stack().size(), 2);
        // Just requires another screen on top; the route of the creation screen is not fixed here.
        QVERIFY(Navigator::instance().stack().last() != QLatin1String("/marketplace-home"));
        Navigator::instance().pop();
        home->chooseSwitcherEntry("back"); // the view's own: nothing here
        QCOMPARE(Navigator::instance().stack(), QStringList{"/marketplace-home"});
        home->chooseSwitcherEntry("logout");
        QCOMPARE(signOut->calls, 1);
        QVERIFY(memberships->switched.isEmpty());
        delete signOut;
    }

    // 0, 1, 0, 1 on the clock; a swipe moves without restarting the period;
    // a list that shrinks under the index wraps to the first slide.
    void carouselTurns()
    {
        env->backend.on("GET", "/marketplace/feed", FakeReply::json(feedPage({}, 1)));
        MarketplaceHomeController *home = openHome();
        // Waits for the ads, so the number of slides cannot change while the turns are counted.
        QTRY_VERIFY(!home->featured()->isLoading());
        FeaturedCarouselState show;
        show.setController(home);
        // With no ads the show consists of the two fixed slides.
        QCOMPARE(show.slides().size(), 2);
        show.setRunning(true);
        QList<int> seen;
        for (int i = 0; i < 3; ++i) {
            // Moves the test clock by one period instead of waiting in real time. With two slides
            // the expected index (i + 1) % 2 runs 1, 0, 1.
            env->clock.advance(FeaturedCarouselState::periodMs);
            QTRY_COMPARE(show.currentIndex(), (i + 1) % 2);
            seen << show.currentIndex();
        }
        QCOMPARE(seen, (QList<int>{1, 0, 1}));
        // The 1000 ms before the swipe and the 3000 ms after it add up to 4000 since the last
        // turn, so a turn is due. Had the swipe restarted the period, just 3000 ms would have
        // passed.
        env->clock.advance(1000);
        show.setCurrentIndex(0); // the user swipes back
        env->clock.advance(3000); // the period was not restarted
        QTRY_COMPARE(show.currentIndex(), 1);

        show.setCurrentIndex(5); // beyond the last slide of a shrunken list
        // Calls the turn directly, without the clock: from index 5 with two slides it lands on 0.
        show.tick();
        QCOMPARE(show.currentIndex(), 0);
        show.setRunning(false);
        env->clock.advance(FeaturedCarouselState::periodMs * 2);
        QTest::qWait(20);
        QCOMPARE(show.currentIndex(), 0);
    }

    // The slides' buttons: sign in for a guest, the business home for a
    // member, creating a business otherwise; an ad counts its click without a
    // token and opens its listing when it has one; Learn More opens the web site.
    void carouselButtons_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("member");
        QTest::addColumn<QVariantList>("ads");
        QTest::addColumn<int>("slide");
        QTest::addColumn<QStringList>("stack");
        QTest::addColumn<int>("clicks");
        QTest::newRow("guest") << false << false << QVariantList{} << 0 << QStringList{"/marketplace-home", "/login"} << 0;
        // The business home takes the place of the whole stack, while the guest's login and the
        // listing pages open on top of the home.
        QTest::newRow("member") << true << true << QVariantList{} << 0 << QStringList{"/business-home"} << 0;
        QTest::newRow("learn more") << false << false << QVariantList{} << 1 << QStringList{"/marketplace-home", "/web-page"} << 0;
        QTest::newRow("ad with campaign") << false << false << QVariantList{QVariantMap{{"id", "L1"}, {"campaign_id", "c1"}}} << 0
                                          << QStringList{"/marketplace-home", "/marketplace-listing-detail"} << 1;
        QTest::newRow("ad naming its listing by listing_id")
            << false << false << QVariantList{QVariantMap{{"listing_id", "L1"}, {"campaign_id", "c1"}}} << 0
            << QStringList{"/marketplace-home", "/marketplace-listing-detail"} << 1;
        // The two halves of an ad's button are independent: without a listing id the click is
        // still counted and nothing opens; without a campaign, in the next row, the listing opens
        // and nothing is counted.
        QTest::newRow("ad without id") << false << false << QVariantList{QVariantMap{{"campaign_id", "c1"}}} << 0
                                       << QStringList{"/marketplace-home"} << 1;
        QTest::newRow("ad without campaign") << false << false << QVariantList{QVariantMap{{"id", "L1"}}} << 0
                                             << QStringList{"/marketplace-home", "/marketplace-listing-detail"} << 0;
    }

    void carouselButtons()
    {
        QFETCH(bool, signedIn);
        QFETCH(bool, member);
        QFETCH(QVariantList, ads);
        QFETCH(int, slide);
        QFETCH(QStringList, stack);
        QFETCH(int, clicks);
        if (signedIn)
            signIn();
        // One membership in the list is what makes the user a member; it has to be there before
        // the home opens.
        if (member)
            memberships->list = {QVariantMap{{"business_id", "b1"}, {"business_name", "Shop"}}};
        env->backend.on("GET", "/marketplace/feed", FakeReply::json(feedPage({}, 1)));
        env->backend.on("GET", "/marketplace/featured-ads", FakeReply::json(QJsonObject{{"status", "success"}, {"data", QJsonArray::fromVariantList(ads)}}));
        env->backend.on("POST", "/ad-campaigns/c1/click", FakeReply::json(QJsonObject{{"status", "success"}}));
        MarketplaceHomeController *home = openHome();
        // Waits until the ads have arrived, because with ads slide 0 is the first ad and no longer
        // the fixed advert slide.
        QTRY_COMPARE(home->featured()->ads().size(), ads.size());
        FeaturedCarouselState show;
        show.setController(home);
        if (ads.isEmpty())
            QCOMPARE(show.slides().first().toMap().value("buttonText").toString(),
                     member ? QStringLiteral("Create Ad") : QStringLiteral("Start Selling"));
        show.activate(slide);
        // Compared without waiting, so opening the page must not depend on the reply to the click
        // request, which is polled for afterwards.
        QCOMPARE(Navigator::instance().stack(), stack);
        QTRY_COMPARE(env->backend.count("POST", "/ad-campaigns/c1/click"), clicks);
        if (clicks)
            QVERIFY(env->backend.requests("POST", "/ad-campaigns/c1/click").first().header("authorization").isEmpty());
        if (clicks) // the click is the request: no body
            QVERIFY(env->backend.requests("POST", "/ad-campaigns/c1/click").first().body.isEmpty());
    }

    void carouselSlides()
    {
        // The pictures come as a JSON array written out as text, and the price and the business
        // name are missing on purpose: the price line falls back to $0.00 and leaves nothing after
        // the dot.
        QVariantMap ad{{"id", "L7"}, {"name", "Lamp"}, {"business_currency", "USD"}, {"media_urls", "[\"http://x/1.png\"]"}};
        // A static function of the ad alone, so no controller or backend reply is needed.
        QVariantMap slide = FeaturedCarouselState::adSlide(ad);
        QCOMPARE(slide.value("priceLine").toString(), QStringLiteral("$0.00 • "));
        QCOMPARE(slide.value("imageUrl").toString(), QStringLiteral("http://x/1.png"));
        ad.insert("media_urls", "http://x/plain.png"); // one reader of pictures for cards and slides
        QCOMPARE(FeaturedCarouselState::adSlide(ad).value("imageUrl").toString(), QStringLiteral("http://x/plain.png"));
        // Text that is neither a list nor an address gives an empty picture, not a broken address.
        // The banner added next then fills the gap.
        ad.insert("media_urls", "not a picture");
        QCOMPARE(FeaturedCarouselState::adSlide(ad).value("imageUrl").toString(), QString());
        ad.insert("banner_image_url", "http://x/banner.png");
        QCOMPARE(FeaturedCarouselState::adSlide(ad).value("imageUrl").toString(), QStringLiteral("http://x/banner.png"));

        // The fixed slides' own words.
        FeaturedCarouselState show;
        // No controller is set on this show, and the two fixed slides are still there.
        QStringList fixed;
        for (const QVariant &entry : show.slides()) {
            const QVariantMap map = entry.toMap();
            fixed << map.value("tag").toString() + " / " + map.value("title").toString() + " / " + map.value("text").toString() + " / "
                    + map.value("icon").toString();
        }
        QCOMPARE(fixed, (QStringList{"GROW YOUR BUSINESS / Place Your Advert Here / Reach thousands of customers on Tradvale. / campaign",
                                     "KNOWLEDGE BASE / Turn Inventory to Cash / Learn how to buy and sell safely on Tradvale. / school"}));
    }

    // Entries of a page that are no listing (a number, a text, null) are
    // left out instead of showing as blank cards.
    void entriesThatAreNoListingAreLeftOut()
    {
        // After the changes below the page reads a1, 7, "x", a2, null; the two objects must
        // remain, in their order.
        QJsonArray page = listings("a", 2);
        page.insert(1, 7);
        page.insert(2, "x");
        page.append(QJsonValue::Null);
        env->backend.on("GET", "/marketplace/feed", FakeReply::json(feedPage(page, 1)));
        MarketplaceHomeController *home = openHome();
        // The row count cannot be used to wait here, since wrong extra rows are what the test
        // looks for; it waits for the load to end instead.
        QTRY_VERIFY(feedRequests() == 1 && !home->feed()->pager()->isLoading());
        QCOMPARE(shownIds(*home->feed()->pager()->rows()), (QStringList{"a1", "a2"}));
    }

    // An empty next page of a search ends it and appends nothing: its
    // sponsored items are not added again as if they were results.
    void anEmptyNextSearchPageAppendsNothing()
    {
        env->backend.on(
            "GET", "/marketplace/feed/sponsored",
            FakeReply::json(QJsonObject{{"status", "success"},
                                        {"data", QJsonArray{QJsonObject{{"listing_id", "S1"}, {"name", "Ad"}}}}}));
        env->backend.on("GET", "/marketplace/feed", [](const RecordedRequest &r) {
            if (r.query.queryItemValue("page") == QLatin1String("1"))
                return FakeReply::json(feedPage(listings("shoe", 12), 3));
            // The count still says 3 pages, so the end of the paging has to come from the missing
            // rows.
            return FakeReply::json(feedPage({}, 3));
        });
        MarketplaceHomeController *home = openHome();
        QTRY_VERIFY(!home->feed()->pager()->isLoading());
        home->search("shoes");
        // Twelve results plus the one sponsored item.
        QTRY_COMPARE(home->searchPanel()->results()->rows()->count(), 13);
        QVERIFY(home->searchPanel()->results()->hasMore());
        // With a search in force the same scroll call pages the results and not the feed.
        home->onScroll(1000, 1000);
        QTRY_COMPARE(feedRequests("shoes"), 2);
        QTRY_VERIFY(!home->searchPanel()->results()->isLoadingMore());
        QVERIFY(!home->searchPanel()->results()->hasMore());
        // 13 rows before and after. Mixing the sponsored item into the empty page would give 14,
        // with S1 in the list twice.
        QCOMPARE(home->searchPanel()->results()->rows()->count(), 13);
        QCOMPARE(shownIds(*home->searchPanel()->results()->rows()).count("S1"), 1);
    }

    // A mixed page appended to a feed of 5,000 cards: one insertion of that
    // page's rows, no reset.
    void feedAtScale()
    {
        ListingListModel model;
        // Checks the model's signals and indexes against Qt's model rules during every change and
        // reports a breach as a test failure.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVariantList big;
        for (int i = 0; i < 5000; ++i)
            big.append(QVariantMap{{"id", QStringLiteral("o%1").arg(i)}});
        model.replacePage(big);
        // The spies are attached after the first fill, so they record just the append.
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QVariantList page;
        for (int i = 0; i < 12; ++i)
            page.append(QVariantMap{{"id", QStringLiteral("n%1").arg(i)}});
        // The sponsored item is already in the feed from an earlier page: it
        // is placed again, as its own row.
        const QVariantList mixed = AdMixer::mixSponsoredIntoFeed(page, {QVariantMap{{"id", "o3"}}, QVariantMap{{"id", "s1"}}});
        model.appendPage(mixed);
        QCOMPARE(inserted.size(), 1);
        // rowsInserted carries the parent, the first and the last row. The new rows start at 5000,
        // right behind rows 0 to 4999.
        QCOMPARE(inserted.first().at(1).toInt(), 5000);
        // With 14 mixed rows the last one is 5000 + 14 - 1 = 5013.
        QCOMPARE(inserted.first().at(2).toInt(), 5000 + int(mixed.size()) - 1);
        QCOMPARE(reset.size(), 0);
        // Twelve listings and two sponsored items make 14. "o3" is now in the model twice, since
        // appending does not remove an id that is already there.
        QCOMPARE(model.count(), 5000 + 14);
    }
};

// The test class is declared in this .cpp, so the moc output is included below; without it the
// Q_OBJECT parts would have no definition.
TRADVALE_TEST_MAIN(TestMarketplaceHome)
#include "tst_marketplace_home.moc"
