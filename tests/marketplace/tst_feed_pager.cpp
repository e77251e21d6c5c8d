#include "AppFixtures.h"
#include "TestSupport.h"

#include "api/MarketplaceApi.h"
#include "marketplace/FeedPager.h"
#include "ui/Controller.h"

#include <QJsonArray>
#include <QJsonObject>

#include <memory>

Q_DECLARE_METATYPE(FakeReply)

namespace {

QJsonArray listings(const QString &prefix, int count)
{
    QJsonArray page;
    for (int i = 1; i <= count; ++i)
        page.append(QJsonObject{{"id", prefix + QString::number(i)}, {"name", prefix}});
    return page;
}

FakeReply page(const QString &prefix, int count, std::optional<int> pages, int delayMs = 0)
{
    QJsonObject reply{{"status", "success"}, {"data", listings(prefix, count)}};
    if (pages)
        reply.insert("pages", *pages);
    FakeReply fake = FakeReply::json(reply);
    fake.delayMs = delayMs;
    return fake;
}

QStringList ids(const FeedPager &pager)
{
    QStringList out;
    for (const QVariant &record : pager.rows()->records())
        out << record.toMap().value("id").toString();
    return out;
}

} // namespace

// The one pager of the feed and the search, driven through the feed's real
// request against the fake backend: its pages are read by what the "search"
// text and "page" number ask for.
class TestFeedPager : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeAppEnvironment> env;
    std::unique_ptr<Controller> owner;
    QString text;

    std::unique_ptr<FeedPager> makePager(FeedPager::Rules rules = {})
    {
        auto pager = std::make_unique<FeedPager>(owner.get(), rules);
        pager->setFetch([this](int number) -> QCoro::Task<FeedPager::Loaded> {
            FeedQuery query;
            query.search = text;
            query.page = number;
            const ApiResult<FeedPage> result = co_await MarketplaceApi::feed(query);
            FeedPager::Loaded loaded;
            loaded.arrived = result.ok();
            if (result.ok()) {
                loaded.rows = recordsOf(result.value().listings);
                loaded.listed = int(loaded.rows.size());
                loaded.pages = result.value().pages;
            }
            co_return loaded;
        });
        return pager;
    }

    // Answers by search text and page: "<text>:<page>" in `replies`.
    void serve(QHash<QString, FakeReply> replies)
    {
        env->backend.on("GET", "/marketplace/feed", [replies](const RecordedRequest &r) {
            const QString key =
                r.query.queryItemValue("search", QUrl::FullyDecoded) + u':' + r.query.queryItemValue("page");
            return replies.value(key, FakeReply::json(QJsonObject{{"status", "error"}, {"message", "none"}}, 404));
        });
    }

private Q_SLOTS:
    void init()
    {
        env = std::make_unique<FakeAppEnvironment>();
        owner = std::make_unique<Controller>();
        text = "a";
    }

    void cleanup()
    {
        owner.reset();
        env.reset();
    }

    // A new search while an older one is on its way: the older page lands
    // last and is dropped, and so is a next page of the older list.
    void aStalePageAfterANewSearchIsDropped()
    {
        serve({{"sh:1", page("sh", 3, 1, 300)},
               {"shoes:1", page("shoes", 12, 3)},
               {"shoes:2", page("late", 12, 3, 300)},
               {"boots:1", page("boots", 2, 1)}});
        auto pager = makePager({.clearsOnReload = true, .failedFirstPageEndsPaging = true});
        text = "sh";
        owner->launch(pager->reload(), "first search");
        text = "shoes";
        owner->launch(pager->reload(), "second search");
        QTRY_COMPARE(pager->rows()->count(), 12);
        QTest::qWait(400);
        QCOMPARE(ids(*pager).first(), QStringLiteral("shoes1"));
        QCOMPARE(pager->rows()->count(), 12);
        QVERIFY(!pager->isLoading());

        owner->launch(pager->loadMore(), "next page"); // page 2 of "shoes" on its way
        QTRY_VERIFY(pager->isLoadingMore());
        text = "boots";
        owner->launch(pager->reload(), "third search");
        QVERIFY(!pager->isLoadingMore());
        QTest::qWait(450);
        QCOMPARE(ids(*pager), (QStringList{"boots1", "boots2"}));
        QCOMPARE(pager->page(), 1);
        QVERIFY(!pager->isLoadingMore());
    }

    // "Has more" follows the backend's page count, and ends on the last
    // page however short it is, on an empty page, and without a count.
    void hasMoreEndsOnTheLastPage_data()
    {
        QTest::addColumn<FakeReply>("first");
        QTest::addColumn<FakeReply>("second");
        QTest::addColumn<bool>("moreAfterFirst");
        QTest::addColumn<bool>("moreAfterSecond");
        QTest::addColumn<int>("rows");
        QTest::newRow("short last page") << page("a", 12, 2) << page("b", 5, 2) << true << false << 17;
        QTest::newRow("short only page") << page("a", 5, 1) << FakeReply{} << false << false << 5;
        QTest::newRow("no count: one page") << page("a", 12, std::nullopt) << FakeReply{} << false << false << 12;
        QTest::newRow("empty next page") << page("a", 12, 3) << page("b", 0, 3) << true << false << 12;
        QTest::newRow("next page keeps the count it lacks")
            << page("a", 12, 3) << page("b", 12, std::nullopt) << true << true << 24;
        QTest::newRow("short page while the count says more")
            << page("a", 4, 3) << page("b", 4, 3) << true << true << 8;
    }

    void hasMoreEndsOnTheLastPage()
    {
        QFETCH(FakeReply, first);
        QFETCH(FakeReply, second);
        QFETCH(bool, moreAfterFirst);
        QFETCH(bool, moreAfterSecond);
        QFETCH(int, rows);
        serve({{"a:1", first}, {"a:2", second}});
        auto pager = makePager();
        syncAwait(pager->reload());
        QCOMPARE(pager->hasMore(), moreAfterFirst);
        syncAwait(pager->loadMore()); // nothing when there is no more
        QCOMPARE(pager->hasMore(), moreAfterSecond);
        QCOMPARE(pager->rows()->count(), rows);
        QCOMPARE(env->backend.count("GET", "/marketplace/feed"), moreAfterFirst ? 2 : 1);
    }

    // A next page that fails ends the paging and keeps every row; asked for
    // again it is appended after them, and the paging goes on.
    void aFailedPageIsRetriedKeepingTheRows()
    {
        serve({{"a:1", page("a", 12, 3)}, {"a:2", FakeReply::dropped()}});
        auto pager = makePager();
        syncAwait(pager->reload());
        syncAwait(pager->loadMore());
        QVERIFY(pager->failed());
        QVERIFY(!pager->hasMore());
        QVERIFY(!pager->isLoadingMore());
        QCOMPARE(pager->rows()->count(), 12);
        QCOMPARE(pager->page(), 1);

        serve({{"a:2", page("b", 12, 3)}});
        syncAwait(pager->retry());
        QVERIFY(!pager->failed());
        QVERIFY(pager->hasMore());
        QCOMPARE(pager->page(), 2);
        QCOMPARE(ids(*pager).mid(10, 4), (QStringList{"a11", "a12", "b1", "b2"}));
        QCOMPARE(pager->rows()->count(), 24);
        syncAwait(pager->retry()); // nothing failed: nothing asked
        QCOMPARE(pager->rows()->count(), 24);
    }

    // A first page that fails: the feed keeps paging from the next page, a
    // search ends; either asks for the first page again on retry.
    void aFailedFirstPage_data()
    {
        QTest::addColumn<bool>("ends");
        QTest::newRow("feed") << false;
        QTest::newRow("search") << true;
    }

    void aFailedFirstPage()
    {
        QFETCH(bool, ends);
        serve({{"a:1", FakeReply::json(QJsonObject{{"status", "error"}, {"message", "busy"}}, 503)}});
        auto pager = makePager({.clearsOnReload = ends, .failedFirstPageEndsPaging = ends});
        syncAwait(pager->reload());
        QVERIFY(pager->failed());
        QCOMPARE(pager->hasMore(), !ends);
        QCOMPARE(pager->canLoadMore(), !ends);
        serve({{"a:1", page("a", 3, 1)}});
        syncAwait(pager->retry());
        QVERIFY(!pager->failed());
        QCOMPARE(pager->rows()->count(), 3);
        QCOMPARE(env->backend.requests("GET", "/marketplace/feed").last().query.queryItemValue("page"),
                 QStringLiteral("1"));
    }

    // The owner's page gone: a page on its way ends there, nothing changes.
    void aPageArrivingAfterTheOwnerLeftChangesNothing()
    {
        serve({{"a:1", page("a", 3, 1, 200)}});
        auto pager = makePager();
        owner->launch(pager->reload(), "first page");
        QVERIFY(pager->isLoading());
        owner->shutDown();
        QTest::qWait(350);
        QCOMPARE(pager->rows()->count(), 0);
    }
};

TRADVALE_TEST_MAIN(TestFeedPager)
#include "tst_feed_pager.moc"
