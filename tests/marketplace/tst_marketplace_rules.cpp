/*
 * Checks the marketplace rules that need no server: how sponsored items are woven into a feed,
 * which texts and heights a card shows, where cards land in a column layout, and how a changed
 * favorite flag reaches lists and screens. Mixing and card texts are table driven: the slot ending
 * in _data supplies rows to the slot of the same name. The layout and favorite cases drive real
 * list models and watch the signals they send. Screens join a registry that outlives a single
 * call, so the case that joins them also makes them leave.
 */
#include "TestSupport.h"

#include "api/Listing.h"
#include "core/KeyedListModel.h"
#include "marketplace/AdMixer.h"
#include "marketplace/FavoritesSyncManager.h"
#include "marketplace/ListingCard.h"
#include "marketplace/MarketplaceHomeController.h"
#include "ui/MasonryLayout.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <stdexcept>

namespace {

// Ids count from 1, so a prefix of "o" and a count of 3 give o1, o2, o3. The key can be chosen
// because a record may carry its id under "id" or "listing_id", and Listing::idOf has to read both
// alike.
QVariantList items(const QString &prefix, int count, const QString &key = QStringLiteral("id"))
{
    QVariantList list;
    for (int i = 1; i <= count; ++i)
        list.append(QVariantMap{{key, prefix + QString::number(i)}});
    return list;
}

// Reduces a list to its ids so that an order can be compared as plain strings. An item without an
// id yields an empty string and keeps its place, which the empty-page row below relies on.
QStringList ids(const QVariantList &list)
{
    QStringList out;
    for (const QVariant &item : list)
        out << Listing::idOf(item);
    return out;
}

// Stands in for a screen: it reports the step it was given and writes its name to a shared log
// when it is told of a change, so the order of the log is the order of the visits.
class RecordingListener : public FavoriteStatusListener
{
public:
    RecordingListener(Step step, QStringList *log, QString name, bool fails = false)
        : m_step(step), m_log(log), m_name(std::move(name)), m_fails(fails)
    {
    }
    Step favoriteStep() const override { return m_step; }
    void applyFavoriteStatus(const QString &, bool) override
    {
        *m_log << m_name;
        // The name is logged before the throw, so the log shows that the failing screen was
        // reached as well as whether the ones after it were.
        if (m_fails)
            throw std::runtime_error("broken screen");
    }

private:
    Step m_step;
    // Borrowed from the test, not owned: the log has to live as long as the listener can still be
    // notified.
    QStringList *m_log;
    QString m_name;
    bool m_fails;
};

} // namespace

class TestMarketplaceRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void mixing_data()
    {
        QTest::addColumn<QVariantList>("organic");
        QTest::addColumn<QVariantList>("sponsored");
        QTest::addColumn<QStringList>("expected");
        // The gaps are 2, 4 and 5 organic items: s1 follows o2, s2 follows o6 and s3 follows o11.
        // Only o12 is left after that, too few for another gap, so s4 and s5 go to the end.
        QTest::newRow("12 + 5") << items("o", 12) << items("s", 5, "listing_id")
                                << QStringList{"o1", "o2", "s1", "o3", "o4", "o5", "o6", "s2", "o7", "o8", "o9",
                                               "o10", "o11", "s3", "o12", "s4", "s5"};
        // With two organic items the first gap is filled just as the page ends, so s1 directly
        // follows o2 and the other two are appended behind it.
        QTest::newRow("2 + 3 all appended") << items("o", 2) << items("s", 3)
                                            << QStringList{"o1", "o2", "s1", "s2", "s3"};
        // Gives the sponsored list o3, s1, s2 and a nameless record. The first is already on the
        // organic page, though under the other key, and the last has no id to compare.
        QVariantList withDuplicate = items("s", 2);
        withDuplicate.prepend(QVariantMap{{"listing_id", "o3"}});
        withDuplicate.append(QVariantMap{{"name", "no id"}});
        // Dropped items use up no slot: s1, not o3, takes the place after o2. The o3 in the result
        // is the organic one, which the flag check in mixing() confirms.
        QTest::newRow("on the page or without id: dropped") << items("o", 3) << withDuplicate
                                                           << QStringList{"o1", "o2", "s1", "o3", "s2"};
        // With no organic items the id filter does not apply. The record without an id is kept
        // here, while the row above drops one, and it shows up as an empty string.
        QTest::newRow("empty page shows every sponsored item")
            << QVariantList{} << QVariantList{QVariantMap{{"name", "x"}}, QVariantMap{{"id", "s1"}}}
            << QStringList{"", "s1"};
        QTest::newRow("no sponsored") << items("o", 2) << QVariantList{} << QStringList{"o1", "o2"};
    }

    void mixing()
    {
        QFETCH(QVariantList, organic);
        QFETCH(QVariantList, sponsored);
        QFETCH(QStringList, expected);
        // A copy taken before the call; QVariantList shares its data until one side is written, so
        // a change made by the mixing would separate the two and be seen in the comparison.
        const QVariantList sponsoredBefore = sponsored;
        const QVariantList mixed = AdMixer::mixSponsoredIntoFeed(organic, sponsored);
        QCOMPARE(ids(mixed), expected);
        QCOMPARE(sponsored, sponsoredBefore); // marked items are copies
        for (const QVariant &item : mixed) {
            const QString id = Listing::idOf(item);
            // Organic ids start with "o" in every row, so the prefix tells what the flag must be.
            // An empty id counts as sponsored, which is right for the nameless record on the empty
            // page.
            QCOMPARE(item.toMap().value("is_sponsored").toBool(), !id.startsWith(u'o'));
        }
    }

    void mixingCaps()
    {
        // The cap of 30 holds for appending only.
        const QVariantList twenty = AdMixer::mixSponsoredIntoFeed(items("o", 12), items("s", 20));
        // 12 organic and 20 sponsored items would make 32. Appending stops at 30, which leaves
        // room for 30 - 12 = 18 sponsored ones.
        QCOMPARE(twenty.size(), 30);
        QCOMPARE(ids(twenty).filter(QRegularExpression("^s")).size(), 18);
        const QVariantList forty = AdMixer::mixSponsoredIntoFeed(items("o", 40), items("s", 10));
        // Here the organic items alone exceed 30, yet nothing is cut: all ten sponsored items find
        // a slot between organic ones, so none has to be appended.
        QCOMPARE(forty.size(), 50);
        // Index 47 has 38 organic and 9 sponsored items before it. Two organic items follow, so
        // the last sponsored item was woven in and not appended.
        QCOMPARE(Listing::idOf(forty.at(47)), QStringLiteral("s10"));
    }

    void cardValues_data()
    {
        QTest::addColumn<QVariantMap>("listing");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        // Amounts are in hundredths of the currency: the package price 250000 reads as 2,500.00.
        // The base price of 100 is there to be passed over, since it would read as 1.00 if the
        // package were ignored.
        const QVariantMap service{{"id", "L1"}, {"item_type", "service"}, {"pricing_model", "PACKAGES_TIER"},
                                  {"business_currency", "USD"}, {"base_price", 100},
                                  {"packages", "[{\"name\":\"Basic\",\"price\":250000}]"}};
        QTest::newRow("packages as JSON text, service") << service << "priceText" << QVariant("Starting from $2,500.00");
        // Only the item type differs from the row before, so the missing "Starting from" can come
        // from nothing else.
        QVariantMap product = service;
        product.insert("item_type", "PRODUCT");
        QTest::newRow("same as a product") << product << "priceText" << QVariant("$2,500.00");
        // The packages are a real list this time and not JSON text. Being empty, they give no
        // price, and the base price of 100 is shown as $1.00.
        QVariantMap emptyPackages = service;
        emptyPackages.insert("packages", QVariantList{});
        emptyPackages.insert("item_type", "PRODUCT");
        QTest::newRow("empty packages: base price") << emptyPackages << "priceText" << QVariant("$1.00");
        // The symbol sent with the listing wins over the one that the currency code USD would
        // give.
        QTest::newRow("selling price, symbol first")
            << QVariantMap{{"selling_price", 5050}, {"business_currency_symbol", "₦"}, {"business_currency", "USD"}}
            << "priceText" << QVariant("₦50.50");
        QTest::newRow("type defaults to product") << QVariantMap{} << "type" << QVariant("PRODUCT");
        QTest::newRow("store fallback") << QVariantMap{} << "storeName" << QVariant("Local Store");
        // Below one kilometer the meters are cut off and not rounded: 0.4567 km is 456.7 m and
        // reads 456m. From 1 km on, one decimal is shown.
        QTest::newRow("distance below 1 km") << QVariantMap{{"distance_km", 0.4567}} << "distanceText" << QVariant("456m");
        QTest::newRow("distance 1 km") << QVariantMap{{"distance_km", 1}} << "distanceText" << QVariant("1.0km");
        QTest::newRow("distance 12.34") << QVariantMap{{"distance_km", 12.34}} << "distanceText" << QVariant("12.3km");
        // The media field may be a bare address, a list written as JSON text, or a real list. The
        // next rows take these forms in turn, and text that is neither gives no image.
        QTest::newRow("one plain address") << QVariantMap{{"media_urls", "http://x/a.png"}} << "imageUrl" << QVariant("http://x/a.png");
        QTest::newRow("JSON list text") << QVariantMap{{"media_urls", "[\"http://x/b.png\"]"}} << "imageUrl" << QVariant("http://x/b.png");
        QTest::newRow("neither JSON nor address") << QVariantMap{{"media_urls", "nope"}} << "imageUrl" << QVariant("");
        QTest::newRow("image_url wins") << QVariantMap{{"image_url", "http://i"}, {"media_urls", QVariantList{"http://m"}}} << "imageUrl" << QVariant("http://i");
        QTest::newRow("campaign marks sponsored") << QVariantMap{{"campaign_id", "c1"}} << "isSponsored" << QVariant(true);
        // Unlike the meters, the rating is rounded: 4.26 becomes 4.3.
        QTest::newRow("rating shown with one decimal") << QVariantMap{{"average_rating", 4.26}} << "ratingText" << QVariant("4.3");
        QTest::newRow("rating absent") << QVariantMap{} << "ratingText" << QVariant("0.0");
        QTest::newRow("place from state") << QVariantMap{{"nearest_store_location", QVariantMap{{"state", "Lagos"}}}} << "place" << QVariant("Lagos");
        // A card needs some identity even when the record has no id, so the name serves as the
        // last resort shown here.
        QTest::newRow("card id falls back to the name") << QVariantMap{{"name", "Chair"}} << "cardId" << QVariant("Chair");
        QTest::newRow("card id from listing_id") << QVariantMap{{"listing_id", "S9"}} << "cardId" << QVariant("S9");
    }

    void cardValues()
    {
        QFETCH(QVariantMap, listing);
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        // Both sides are compared as text, which lets the flag row and the text rows share one
        // value column; true becomes "true" on either side.
        QCOMPARE(ListingCard::derive(listing, "grid", false).value(key).toString(), value.toString());
    }

    void staggeredHeights()
    {
        const QVariantMap listing{{"id", "abc"}};
        const int staggered = ListingCard::staggeredHeight("abc");
        // Membership alone would also pass for a height chosen at random, so the exact value is
        // checked next. Qt's own qHash may be seeded anew in each process and would let cards
        // change height between runs.
        QVERIFY(QList<int>({140, 195, 155, 215, 150, 180}).contains(staggered));
        // FNV-1a of "abc" is 0x1a47e90b: the same in every process.
        QCOMPARE(staggered, QList<int>({140, 195, 155, 215, 150, 180}).at(0x1a47e90bu % 6));
        QCOMPARE(ListingCard::derive(listing, "staggered", false).value("imageHeight").toInt(), staggered);
        // The last argument asks for staggered heights in the grid; the "staggered" style has them
        // without it, and the "list" style keeps 135 even when it is set.
        QCOMPARE(ListingCard::derive(listing, "grid", true).value("imageHeight").toInt(), staggered);
        QCOMPARE(ListingCard::derive(listing, "grid", false).value("imageHeight").toInt(), 135);
        QCOMPARE(ListingCard::derive(listing, "list", true).value("imageHeight").toInt(), 135);
    }

    void storefrontArguments()
    {
        // The slug is the subdomain when there is one and the business id otherwise, while the
        // subdomain itself is passed on as it is, empty included.
        QCOMPARE(MarketplaceHomeController::storefrontArguments({{"id", "b1"}, {"subdomain", "shop"}}),
                 (QVariantMap{{"slug", "shop"}, {"subdomain", "shop"}, {"business_id", "b1"}}));
        QCOMPARE(MarketplaceHomeController::storefrontArguments({{"id", "b1"}}),
                 (QVariantMap{{"slug", "b1"}, {"subdomain", ""}, {"business_id", "b1"}}));
        // The limits belong to the narrower layout: 600 still has two columns and 900 still has
        // three.
        QCOMPARE(MarketplaceHomeController::columnsForWidth(600), 2);
        QCOMPARE(MarketplaceHomeController::columnsForWidth(601), 3);
        QCOMPARE(MarketplaceHomeController::columnsForWidth(900), 3);
        QCOMPARE(MarketplaceHomeController::columnsForWidth(901), 4);
        QCOMPARE(HomeSearch::sortLabelOf(""), QStringLiteral("Nearest to Me"));
    }

    // Shortest column first; appended rows never move placed ones.
    void masonryAppendKeepsPlacedRows()
    {
        ListingListModel model;
        MasonryLayout layout;
        layout.setModel(&model);
        layout.setColumns(2);
        // Two columns share 210 less one gap of 10, so each is 100 wide and the second starts at
        // 110. With no extra height, a rectangle is exactly as high as the staggered height of its
        // id.
        layout.setWidth(210);
        layout.setSpacing(10);
        layout.setHeightRole("staggered_height");
        layout.setExtraHeight(0);
        model.appendPage({QVariantMap{{"id", "a"}}, QVariantMap{{"id", "b"}}, QVariantMap{{"id", "c"}}});
        QCOMPARE(layout.count(), 3);
        QCOMPARE(layout.rectAt(0).x(), 0.0);
        QCOMPARE(layout.rectAt(1).x(), 110.0);
        QCOMPARE(layout.rectAt(0).height(), qreal(ListingCard::staggeredHeight("a")));
        const QRectF third = layout.rectAt(2);
        // The test does not fix which column is shorter, as that depends on the hashed heights. It
        // reads the column from the third card and then checks that this column ended no lower
        // than the other.
        const int column = third.x() == 0 ? 0 : 1;
        QCOMPARE(third.y(), layout.rectAt(column).bottom() + 10);
        QVERIFY(layout.rectAt(column).bottom() <= layout.rectAt(1 - column).bottom());

        // The rectangles are copied before the append, since reading them afterwards would compare
        // the layout with itself.
        const QList<QRectF> before{layout.rectAt(0), layout.rectAt(1), layout.rectAt(2)};
        model.appendPage({QVariantMap{{"id", "d"}}});
        QCOMPARE(layout.count(), 4);
        for (int row = 0; row < 3; ++row)
            QCOMPARE(layout.rectAt(row), before.at(row));
    }

    // The shown rows are exactly the rows meeting the band (checked against a
    // plain scan of every rectangle) while the band moves both ways, pages
    // are appended and the width changes; the shown model stays a valid model
    // and an append only inserts.
    void masonryShowsRowsNearTheBand()
    {
        ListingListModel model;
        MasonryLayout layout;
        // Attached before the layout gets its model, so the tester follows the shown rows through
        // every later change and reports a broken signal order as a test failure.
        QAbstractItemModelTester tester(layout.shown(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        layout.setModel(&model);
        layout.setColumns(3);
        layout.setWidth(620);
        layout.setSpacing(10);
        layout.setHeightRole("staggered_height");
        layout.setExtraHeight(124);
        layout.setOverscan(300);
        layout.setViewHeight(700);

        QVariantList rows;
        for (int i = 0; i < 5000; ++i)
            rows.append(QVariantMap{{"id", QStringLiteral("l%1").arg(i)}});
        model.appendPage(rows);
        QCOMPARE(layout.count(), 5000);

        // Works out the answer without any index or cache. The band is 300 + 700 + 300 = 1300
        // high; a card ending exactly on its upper edge counts, one starting exactly on its lower
        // edge does not. The top is read back from the layout, so both sides use the same value.
        const auto expected = [&layout] {
            QList<int> near;
            const qreal top = layout.viewTop() - 300, bottom = layout.viewTop() + layout.viewHeight() + 300;
            for (int row = 0; row < layout.count(); ++row) {
                const QRectF rect = layout.rectAt(row);
                if (rect.bottom() >= top && rect.top() < bottom)
                    near.append(row);
            }
            return near;
        };
        // Reads the rows the way a view would, by role name through the model, so the data is
        // checked as well as the list that sourceRows() returns.
        const auto shownRows = [&layout] {
            QList<int> shown;
            for (int i = 0; i < layout.shown()->rowCount(); ++i)
                shown.append(layout.shown()->index(i, 0).data(layout.shown()->roleNames().key("row")).toInt());
            return shown;
        };
        const auto moveBand = [&layout](qreal top) {
            layout.setViewTop(top);
        };

        // Covers a small step that keeps part of the rows, a step back, long jumps, and positions
        // past the end and above the start.
        for (const qreal top : {0.0, 450.0, 10000.0, 10130.0, 9000.0, 300000.0, 1e9, -50.0, 123456.0}) {
            moveBand(top);
            QCOMPARE(layout.shown()->sourceRows(), expected());
            QCOMPARE(shownRows(), expected());
            // However far the band jumps, only a handful of the 5000 rows may be shown.
            QVERIFY(layout.shown()->rowCount() <= 40);
        }

        // The last rows are in view: an append only inserts rows after them.
        moveBand(layout.contentHeight() - 700);
        const QList<int> before = layout.shown()->sourceRows();
        // The spies start after the move, so they count only what the append causes.
        QSignalSpy removed(layout.shown(), &QAbstractItemModel::rowsRemoved);
        QSignalSpy reset(layout.shown(), &QAbstractItemModel::modelReset);
        QVariantList more;
        for (int i = 0; i < 12; ++i)
            more.append(QVariantMap{{"id", QStringLiteral("m%1").arg(i)}});
        model.appendPage(more);
        QCOMPARE(removed.size(), 0);
        QCOMPARE(reset.size(), 0);
        QCOMPARE(layout.shown()->sourceRows().mid(0, before.size()), before);
        QCOMPARE(layout.shown()->sourceRows(), expected());

        // A new width moves cards sideways even where the same rows stay shown, so the place role
        // has to give the new rectangle too.
        layout.setWidth(400);
        QCOMPARE(layout.shown()->sourceRows(), expected());
        QCOMPARE(layout.shown()->index(0, 0).data(layout.shown()->placeRole()).toRectF(),
                 layout.rectAt(layout.shown()->sourceRows().first()));

        // A list loaded afresh starts the shown rows afresh.
        model.replacePage(rows.mid(0, 30));
        // The view was last set near the end of 5000 rows and only 30 are left, so it goes back to
        // the top before comparing.
        moveBand(0);
        QCOMPARE(layout.shown()->sourceRows(), expected());
    }

    // Every row of the listing changes (a sponsored copy beside the organic
    // one, a sponsored record named by "listing_id" only), as a new copy,
    // and only when the flag differs.
    void syncEveryRowOfTheListing()
    {
        ListingListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.appendPage({QVariantMap{{"id", "x"}, {"is_favorite", false}}, QVariantMap{{"id", "y"}},
                          QVariantMap{{"listing_id", "x"}, {"is_favorite", false}, {"is_sponsored", true}}});
        // Set up after the page is loaded; the two signals counted below belong to rows 0 and 2,
        // one for each record of listing x.
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        FavoritesSyncManager::toggleInList(model, "x", true);
        QCOMPARE(changed.size(), 2);
        QCOMPARE(changed.first().at(0).toModelIndex().row(), 0);
        QCOMPARE(changed.last().at(0).toModelIndex().row(), 2);
        QVERIFY(model.at(0).value("is_favorite").toBool());
        QVERIFY(model.at(2).value("is_favorite").toBool());
        FavoritesSyncManager::toggleInList(model, "x", true);
        QCOMPARE(changed.size(), 2); // equal: nothing notified
        FavoritesSyncManager::toggleInList(model, "y", false); // a missing flag differs
        QCOMPARE(changed.size(), 3);
        FavoritesSyncManager::toggleInList(model, "zzz", true);
        FavoritesSyncManager::toggleInList(model, "", true); // no id names no row
        QCOMPARE(changed.size(), 3);

        // The overload for a plain list has no signals and returns whether it changed something.
        // The first record lacks the flag and is changed; on the second call both records already
        // match, so it returns false.
        QVariantList plain{QVariantMap{{"listing_id", "s"}}, QVariantMap{{"id", "s"}, {"is_favorite", true}}};
        QVERIFY(FavoritesSyncManager::toggleInList(plain, "s", true));
        QVERIFY(plain.at(0).toMap().value("is_favorite").toBool());
        QVERIFY(!FavoritesSyncManager::toggleInList(plain, "s", true));
    }

    // Screens in step order whatever order they joined in; a failing screen
    // does not stop the others.
    void syncVisitsStepsInOrderEachGuarded()
    {
        QStringList log;
        // The screens join as favorites, store a, home, store b, which differs from the step
        // order. The two storefronts share a step and are visited in the order they joined.
        RecordingListener favorites(FavoriteStatusListener::Step::Favorites, &log, "favorites");
        RecordingListener storeA(FavoriteStatusListener::Step::Storefront, &log, "store a", true);
        RecordingListener home(FavoriteStatusListener::Step::HomeFeed, &log, "home");
        RecordingListener storeB(FavoriteStatusListener::Step::Storefront, &log, "store b");
        for (auto *listener : {static_cast<FavoriteStatusListener *>(&favorites), static_cast<FavoriteStatusListener *>(&storeA),
                               static_cast<FavoriteStatusListener *>(&home), static_cast<FavoriteStatusListener *>(&storeB)})
            FavoritesSyncManager::join(listener);
        FavoritesSyncManager::updateFavoriteStatus("x", true);
        QCOMPARE(log, (QStringList{"home", "store a", "store b", "favorites"}));
        for (auto *listener : {static_cast<FavoriteStatusListener *>(&favorites), static_cast<FavoriteStatusListener *>(&storeA),
                               static_cast<FavoriteStatusListener *>(&home), static_cast<FavoriteStatusListener *>(&storeB)})
            FavoritesSyncManager::leave(listener);
        log.clear();
        // A second change after all have left must reach nobody. The listeners live on this stack
        // frame, so none may stay registered when it ends.
        FavoritesSyncManager::updateFavoriteStatus("x", true);
        QVERIFY(log.isEmpty());
    }
};

// Q_OBJECT is used inside a .cpp here, so the meta-object code has to be included after the class
// or the test would not link.
TRADVALE_TEST_MAIN(TestMarketplaceRules)
#include "tst_marketplace_rules.moc"
