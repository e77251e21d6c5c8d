/*
 * Drives whole pulls through the sync engine against a fake backend and then checks the local
 * tables, the stored cursors, the requests sent and the engine's outcome. Each test starts from a
 * new fixture in which the pull endpoints answer with empty successes, and replaces only the
 * routes it is about; a route set later wins over an earlier one. Database calls and pulls are
 * coroutines that the tests wait for, so a check after a pull sees its finished result. Time comes
 * from the fixture's fake clock, which moves only when a test advances it, and cursors are read
 * straight from the fake preferences.
 */
#include "SyncFixture.h"

#include "core/Async.h"
#include "sync/RowShape.h"

#include <QSignalSpy>

// The delta pull: the last-writer rule, cursors, one transaction per entity,
// the throttle, what a caller is told, and the sales window.
class PullTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<SyncFixture> f;

    // The endpoints that answer with a list of rows and a synced_at time. Customers and sales have
    // replies of another shape, so emptyBackend() sets them up separately.
    static const QStringList &entities()
    {
        static const QStringList list{"categories", "subcategories", "listings", "locations", "staff",
                                      "suppliers",  "inventory/ledger", "business/settings/sync"};
        return list;
    }

    // The default time serves tests that do not look at the cursor; those that do pass their own
    // text, since it is the text itself that gets stored.
    static FakeReply delta(const QJsonArray &rows, const QString &syncedAt = "2024-05-01T10:00:00.000Z")
    {
        return FakeReply::json(QJsonObject{{"status", "success"}, {"data", rows}, {"synced_at", syncedAt}});
    }

    // Every pull endpoint answers an empty success; tests add their own
    // routes afterwards, which win.
    void emptyBackend()
    {
        for (const QString &entity : entities())
            f->backend.on("GET", "/" + entity, delta({}));
        // Here the customers come as a bare array, while customersAreStoredWithoutQueueing() wraps
        // them in an object with "data". The pull has to take both.
        f->backend.on("GET", "/business-customers", FakeReply::json(QJsonArray()));
        f->backend.on("GET", "/business-orders/sales",
                      FakeReply::json(QJsonObject{{"status", "success"}, {"data", QJsonObject{{"items", QJsonArray()}}}}));
    }

    static QJsonObject category(const QString &id, const QString &name, const QString &updatedAt)
    {
        return {{"id", id},
                {"business_id", "biz-1"},
                {"name", name},
                {"slug", name.toLower()},
                {"created_at", "2024-01-01T00:00:00Z"},
                {"updated_at", updatedAt}};
    }

    void storeCategory(const QString &id, const QString &name, const QDateTime &updatedAt)
    {
        LocalCategory row;
        row.id = id;
        row.businessId = "biz-1";
        row.name = name;
        row.slug = name.toLower();
        row.createdAt = updatedAt;
        row.updatedAt = updatedAt;
        syncAwait(f->db.insert(f->db.categories(), row));
    }

    // Gives an empty string when there is no such row, so comparing with QString() is how the
    // tests check that a row is absent.
    QString categoryName(const QString &id)
    {
        const auto &t = f->db.categories();
        const auto row = syncAwait(f->db.getFirst(t.select().where(t.id == id)));
        return row ? row->name : QString();
    }

    // A pulled row carrying a value of its kind for every column the table
    // declares, none of them what a default would give: what each column's
    // field holds once stored (date-times in milliseconds, as toJson gives
    // them), null for the columns the table leaves out.
    template<class T>
    static std::pair<QJsonObject, QJsonObject> rowWithEveryColumn(const T &table, const QStringList &leftOut)
    {
        QJsonObject sent;
        QJsonObject stored;
        // The column's position makes the values differ from one another, so two columns read into
        // each other's fields show up. For the third column the values are 103 for an integer,
        // 3.25 for a real and 10:00:03 for a time.
        int n = 0;
        for (const storage::ColumnInfo *column : table.columns()) {
            ++n;
            const QString name = column->name();
            QJsonValue value;
            QJsonValue field;
            switch (column->kind()) {
            case storage::ValueKind::Text:
            case storage::ValueKind::EnumByName:
                // The id is fixed because the row needs a plain key, and the business must be the
                // signed-in one or the pull would ignore the row. Other text columns carry their
                // own name, for instance "v-name" for name.
                value = name == "id"        ? QStringLiteral("row-1")
                    : name == "business_id" ? QStringLiteral("biz-1")
                                            : "v-" + name;
                field = value;
                break;
            case storage::ValueKind::JsonText:
                // Sent as text that already holds JSON, so the stored field must be the same text,
                // neither parsed nor quoted again. Arrays sent as real JSON are covered by
                // pulledListingDefaultsAndJsonColumns().
                value = "[\"" + name + "\"]";
                field = value;
                break;
            case storage::ValueKind::Integer:
                value = 100 + n;
                field = value;
                break;
            case storage::ValueKind::Real:
                value = n + 0.25;
                field = value;
                break;
            case storage::ValueKind::Boolean:
                // The opposite of the default: a column that defaults to true is sent false, and
                // one with a false default or none is sent true. A value that was never read
                // therefore cannot pass for a pulled one.
                value = column->defaultValue() != QVariant(true);
                field = value;
                break;
            case storage::ValueKind::DateTime: {
                // Whole seconds only, because Qt::ISODate writes no milliseconds and the stored
                // value must equal the sent one to the millisecond. The position is used as the
                // seconds, so it has to stay below 60 for the time to be valid.
                const QDateTime time = QDateTime(QDate(2024, 5, 1), QTime(10, 0, n), Qt::UTC);
                value = time.toString(Qt::ISODate);
                field = time.toMSecsSinceEpoch();
                break;
            }
            }
            if (name == "deleted_at") {
                // A deletion time removes the row.
                value = QJsonValue::Null;
                field = QJsonValue::Null;
            }
            sent.insert(name, value);
            // The two objects have different keys: the reply uses the column's name, the stored
            // row's JSON its field name. A left-out column is still sent with a value, so that a
            // null in the store shows the pull passed it over.
            stored.insert(column->fieldName(), leftOut.contains(name) ? QJsonValue(QJsonValue::Null) : field);
        }
        return {sent, stored};
    }

    // A failing QCOMPARE returns only from this helper. The calling test goes on, so one run can
    // report several tables.
    template<class T>
    void checkEveryColumnArrived(const T &table, const QJsonObject &stored)
    {
        const auto rows = syncAwait(f->db.get(table.select()));
        // The size is checked first because first() on an empty list is not allowed.
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().toJson(), stored);
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<SyncFixture>();
        // Has to come before a test sets its own routes, as the later route wins.
        emptyBackend();
    }
    void cleanup() { f.reset(); }

    // The remote row is written only if its instant is strictly later than the local one; on a tie
    // the local copy stays. Times are compared as instants and not as text.
    void lastWriterRule_data()
    {
        // The device runs at UTC+1 (see CMakeLists.txt); the local copy was
        // updated at 10:00:05 UTC.
        QTest::addColumn<QString>("remote");
        QTest::addColumn<bool>("written");
        QTest::newRow("same instant") << "2024-05-01T10:00:05Z" << false;
        QTest::newRow("one second later") << "2024-05-01T10:00:06Z" << true;
        QTest::newRow("earlier") << "2024-05-01T10:00:04.999Z" << false;
        // Read as local time at UTC+1 this would be 09:00:06 UTC, older than the local copy, and
        // the row would be wrongly kept out. Read as UTC it is one second later.
        QTest::newRow("no zone is UTC, later") << "2024-05-01T10:00:06" << true;
        QTest::newRow("no zone is UTC, same") << "2024-05-01T10:00:05" << false;
        // 12:00:06 at +02:00 is 10:00:06 UTC, one second after the local copy. In the next case
        // 11:00:05 at +01:00 is 10:00:05 UTC, the same instant, although the text looks an hour
        // later.
        QTest::newRow("offset, later") << "2024-05-01T12:00:06+02:00" << true;
        QTest::newRow("offset, same") << "2024-05-01T11:00:05+01:00" << false;
        // Half a second is enough to win, so the comparison must not cut times down to whole
        // seconds.
        QTest::newRow("fraction is newer than whole seconds") << "2024-05-01T10:00:05.500Z" << true;
    }

    void lastWriterRule()
    {
        QFETCH(QString, remote);
        QFETCH(bool, written);
        // On a machine running at UTC, local time and UTC would be the same, and the cases without
        // a zone would pass whichever way they were read. The check makes a wrong time zone fail
        // loudly.
        QCOMPARE(QDateTime::currentDateTime().offsetFromUtc(), 3600);
        storeCategory("c1", "Local", QDateTime::fromString("2024-05-01T10:00:05Z", Qt::ISODate));
        f->backend.on("GET", "/categories", delta({category("c1", "Remote", remote)}));
        // An announced message that never arrives fails the test, so it is announced only where
        // the local row wins. This also checks that the conflict is logged.
        if (!written)
            QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Conflict: keeping local version for c1 on categories"));
        QVERIFY(f->pull());
        QCOMPARE(categoryName("c1"), written ? QStringLiteral("Remote") : QStringLiteral("Local"));
    }

    void aRemoteDeletionRemovesTheRowWhateverItsAge()
    {
        // The local copy is from 2030 and the deletion from 2024, so the last-writer rule alone
        // would keep the row. A deletion does not go through that rule.
        storeCategory("c1", "Local", QDateTime::fromString("2030-01-01T00:00:00Z", Qt::ISODate));
        QJsonObject gone = category("c1", "Gone", "2024-01-01T00:00:00Z");
        gone.insert("deleted_at", "2024-01-01T00:00:00Z");
        f->backend.on("GET", "/categories", delta({gone}));
        QVERIFY(f->pull());
        QCOMPARE(categoryName("c1"), QString());
    }

    void cursorsAreStoredPerBusinessAfterACommitOfRows()
    {
        // The time carries an offset so that the check below can tell whether the cursor is stored
        // as received or converted to UTC on the way.
        f->backend.on("GET", "/categories", delta({category("c1", "A", "2024-05-01T10:00:00Z")}, "2024-05-02T08:00:00.000+01:00"));
        f->backend.on("GET", "/subcategories", delta({}, "2024-05-09T00:00:00.000Z"));
        QVERIFY(f->pull());
        const auto &prefs = f->platform.preferences.values;
        QCOMPARE(prefs.value("last_synced_biz-1_categories").toString(), QStringLiteral("2024-05-02T08:00:00.000+01:00"));
        QVERIFY(!prefs.contains("last_synced_biz-1_subcategories")); // an empty list moves nothing
        QVERIFY(!prefs.contains("last_synced_categories"));

        // The next pull sends it back exactly, ":" and "+" encoded.
        f->backend.clear();
        // Clearing the backend dropped the requests of the first pull, which is why exactly one is
        // expected for categories below. The empty routes are then set up again for the second
        // pull.
        emptyBackend();
        QVERIFY(f->pull());
        const auto sent = f->backend.requests("GET", "/categories");
        QCOMPARE(sent.size(), 1);
        // Decoded in full, the parameter must equal the text received. A "+" sent without encoding
        // could be read as a space by a server and spoil the offset.
        QCOMPARE(sent[0].query.queryItemValue("last_synced_at", QUrl::FullyDecoded),
                 QStringLiteral("2024-05-02T08:00:00.000+01:00"));
        // With no cursor stored the parameter is left out altogether, which asks for the full
        // list; it is not sent empty.
        QVERIFY(f->backend.requests("GET", "/subcategories")[0].query.isEmpty());
    }

    // Cursors describe what this store file holds: a store made anew (a
    // damaged file kept aside) starts from the beginning again.
    void cursorsOfAnotherStoreAreDropped()
    {
        emptyBackend();
        auto &prefs = f->platform.preferences.values;
        prefs.insert("last_synced_biz-1_listings", "2024-01-01T00:00:00.000Z");
        // The test emits the store's signal itself, so the database is still intact. Only the
        // reaction is under test: the cursors must be gone before the next pull builds its
        // requests.
        Q_EMIT f->db.damagedFileKeptAside(QStringLiteral("tradvale.db.damaged-test"));
        QVERIFY(f->pull());
        QVERIFY(f->backend.requests("GET", "/listings")[0].query.isEmpty());
        // The listings reply was empty and so set no new cursor, which leaves the removal visible
        // here.
        QVERIFY(!prefs.contains("last_synced_biz-1_listings"));

        // The same store keeps its cursors.
        prefs.insert("last_synced_biz-1_listings", "2024-01-01T00:00:00.000Z");
        f->backend.clear();
        emptyBackend();
        QVERIFY(f->pull());
        // Dropping the cursors happens once per signal. If it were repeated at each pull, the
        // cursor put back above would be missing from this request and every pull would be a full
        // one.
        QCOMPARE(f->backend.requests("GET", "/listings")[0].query.queryItemValue("last_synced_at", QUrl::FullyDecoded),
                 QStringLiteral("2024-01-01T00:00:00.000Z"));
    }

    void aFailingEntityRollsBackAloneAndKeepsItsCursor()
    {
        // Any text will do, since the test only checks that the cursor is unchanged after the
        // failure.
        f->platform.preferences.values.insert("last_synced_biz-1_listings", "old");
        QJsonObject good{{"id", "l1"}, {"business_id", "biz-1"}, {"item_type", "PRODUCT"}, {"pricing_model", "FIXED"},
                         {"name", "Lamp"}, {"selling_price", 1200}, {"created_at", "2024-01-01T00:00:00Z"},
                         {"updated_at", "2024-01-01T00:00:00Z"}};
        QJsonObject bad = good;
        bad.insert("id", "l2");
        // A listing without a selling price cannot be stored, and there is no default for it. The
        // good row comes first in the reply, so it has already been read when the bad one fails.
        bad.remove("selling_price");
        f->backend.on("GET", "/listings", delta({good, bad}));
        f->backend.on("GET", "/locations",
                      delta({QJsonObject{{"id", "loc1"}, {"business_id", "biz-1"}, {"name", "Main"},
                                         {"created_at", "2024-01-01T00:00:00Z"}, {"updated_at", "2024-01-01T00:00:00Z"}}}));
        // The log line must name both the entity and the column that could not be read.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Error syncing entity listings: \"selling_price\""));
        QVERIFY(!f->pull());
        // The good listing is gone as well: the entity's rows share one transaction. Had l1 stayed
        // and the cursor moved, l2 would not be sent again until it changed at the server.
        QVERIFY(syncAwait(f->db.get(f->db.listings().select())).isEmpty());
        QCOMPARE(f->platform.preferences.values.value("last_synced_biz-1_listings").toString(), QStringLiteral("old"));
        // A failure in one entity does not stop the others. Locations keep their row and their
        // cursor, while the pull as a whole reports false.
        QCOMPARE(syncAwait(f->db.get(f->db.locations().select())).size(), 1);
        QVERIFY(f->platform.preferences.values.contains("last_synced_biz-1_locations"));
    }

    // The bad row comes after 1500 good ones, so a list written in several smaller transactions
    // would leave the earlier ones behind. The table has to be empty, as if the reply had never
    // come.
    void aBadRowLateInALongListRollsBackTheWholeList()
    {
        QJsonArray rows;
        for (int i = 0; i < 1500; ++i)
            rows.append(category(QStringLiteral("c%1").arg(i), "Cat", "2024-05-01T10:00:00Z"));
        QJsonObject bad = category("bad", "Bad", "2024-05-01T10:00:00Z");
        // Text that is no date fails the row; it is not replaced by the current time or by null.
        bad.insert("updated_at", "half past ten");
        rows.append(bad);
        f->backend.on("GET", "/categories", delta(rows));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Error syncing entity categories: "));
        QVERIFY(!f->pull());
        QVERIFY(syncAwait(f->db.get(f->db.categories().select())).isEmpty());
        QVERIFY(!f->platform.preferences.values.contains("last_synced_biz-1_categories"));
    }

    void pulledListingDefaultsAndJsonColumns()
    {
        f->backend.on("GET", "/listings",
                      delta({QJsonObject{{"id", "l1"}, {"business_id", "biz-1"}, {"item_type", "PRODUCT"},
                                         {"pricing_model", "FIXED"}, {"name", "Lamp"}, {"selling_price", 1200},
                                         {"media_urls", QJsonArray{"https://cdn/a.jpg"}},
                                         {"created_at", "2024-01-01T00:00:00Z"}, {"updated_at", "2024-01-01T00:00:00Z"}}}));
        f->backend.on("GET", "/staff",
                      delta({QJsonObject{{"id", "st1"}, {"user_id", "u9"}, {"business_id", "biz-1"}, {"role", "CASHIER"},
                                         {"created_at", "2024-01-01T00:00:00Z"}, {"updated_at", "2024-01-01T00:00:00Z"}}}));
        QVERIFY(f->pull());
        const auto listing = syncAwait(f->db.getFirst(f->db.listings().select()));
        // The array arrives as JSON and is kept as compact text in a text column.
        QCOMPARE(listing->mediaUrls, QStringLiteral("[\"https://cdn/a.jpg\"]"));
        // From here on the fields were missing from the reply. Some take the value the backend
        // means by leaving them out: public, pending, nothing bought. The stocks per store have no
        // such value and stay null.
        QVERIFY(listing->isPublic);
        QCOMPARE(listing->approvalStatus, std::optional<QString>("PENDING"));
        QCOMPARE(listing->totalQuantityBought, 0);
        QVERIFY(!listing->storeStocks);
        const auto staff = syncAwait(f->db.getFirst(f->db.staff().select()));
        // Missing permissions become the text of an empty array, so that whoever parses the column
        // finds valid JSON.
        QCOMPARE(staff->permissions, QStringLiteral("[]"));
        QCOMPARE(staff->inviteStatus, QStringLiteral("PENDING"));
        QVERIFY(staff->isActive);
    }

    // The counter applies the voucher rules offline: they come with the
    // settings, as the backend means them when it leaves them out.
    void pulledSettingsCarryTheVoucherRules_data()
    {
        QTest::addColumn<QJsonObject>("voucherKeys");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<double>("cap");
        QTest::newRow("given") << QJsonObject{{"enable_vouchers", true}, {"voucher_max_usage_percentage", 50},
                                              {"voucher_reward_amount", 500}}
                               << true << 50.0;
        // With no voucher keys at all, vouchers count as disabled and the cap is 100 percent. An
        // explicit null in the next case must give the same result as a missing key.
        QTest::newRow("absent") << QJsonObject{} << false << 100.0;
        QTest::newRow("null") << QJsonObject{{"enable_vouchers", QJsonValue::Null},
                                             {"voucher_max_usage_percentage", QJsonValue::Null}}
                              << false << 100.0;
    }

    void pulledSettingsCarryTheVoucherRules()
    {
        QFETCH(QJsonObject, voucherKeys);
        QFETCH(bool, enabled);
        QFETCH(double, cap);
        QJsonObject settings{{"id", "biz-1"}, {"name", "Biz One"}, {"subdomain", "biz-one"}, {"vat_percentage", 7.5},
                             {"default_currency", "NGN"}, {"updated_at", "2024-01-01T00:00:00Z"}};
        // Added key by key on top of the common settings, so the "absent" case sends no voucher
        // key and the "null" case sends real nulls.
        for (auto it = voucherKeys.begin(); it != voucherKeys.end(); ++it)
            settings.insert(it.key(), it.value());
        f->backend.on("GET", "/business/settings/sync", delta({settings}));
        QVERIFY(f->pull());
        const auto row = syncAwait(f->db.getFirst(f->db.businessSettings().select()));
        QVERIFY(row.has_value());
        QCOMPARE(row->vatPercentage, std::optional<double>(7.5));
        // Compared as optionals: a stored null would fail, so the defaults have to be written into
        // the row and not left for the reader to supply.
        QCOMPARE(row->enableVouchers, std::optional<bool>(enabled));
        QCOMPARE(row->voucherMaxUsagePercentage, std::optional<double>(cap));
    }

    void progressCountsNineSteps()
    {
        QList<double> seen;
        // The signal carries no value here, so the handler reads the progress at the moment of
        // each change.
        connect(f->engine, &SyncStatusSource::progressChanged, f->engine,
                [&seen, this] { seen << f->engine->progress(); });
        QVERIFY(f->pull());
        // The steps give 1/9, 2/9 and so on up to 1.0, nine changes in all. Setting the progress
        // to 0.0 at the start emits nothing, which is why the first expected value is cut off
        // below.
        QList<double> expected{0.0};
        for (int step = 1; step <= 9; ++step)
            expected << step / 9.0;
        // The first value is the initial 0.0, which does not change.
        QCOMPARE(seen, expected.mid(1));
        QVERIFY(!f->engine->isSyncing());
        QCOMPARE(f->engine->progress(), 1.0);
    }

    // Counted from the first pull: 30 s is skipped, the forced pull at 30 s runs, 89 s is skipped
    // as only 59 s have passed since the forced one, and 90 s runs because a full minute is over.
    // A skipped pull returns true but sends nothing, so the number of requests tells the two
    // apart.
    void unforcedPullsAreThrottledForAMinute()
    {
        QVERIFY(f->pull(false));
        const int requests = int(f->backend.requests().size());
        f->clock.advance(30'000);
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Skipping syncFromRemote: rate limit active"));
        QVERIFY(f->pull(false));
        QCOMPARE(int(f->backend.requests().size()), requests);
        // A skipped pull must leave the engine looking finished: full progress, no message and not
        // syncing. Otherwise the display would be stuck on a pull that never ran.
        QCOMPARE(f->engine->progress(), 1.0);
        QCOMPARE(f->engine->message(), QString());
        QVERIFY(!f->engine->isSyncing());

        QVERIFY(f->pull(true));
        QCOMPARE(int(f->backend.requests().size()), 2 * requests);
        f->clock.advance(59'000);
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Skipping syncFromRemote: rate limit active"));
        QVERIFY(f->pull(false)); // the forced pull started a window too
        f->clock.advance(1'000);
        QVERIFY(f->pull(false));
        QCOMPARE(int(f->backend.requests().size()), 3 * requests);
    }

    // A pull that did not get everything is tried again at the next
    // occasion, not a minute later.
    void aFailedPullIsNotThrottled()
    {
        // One failing endpoint is enough to make the whole pull count as failed, although the
        // others answer.
        f->backend.on("GET", "/listings", FakeReply::json(QJsonObject{{"status", "error"}}, 503));
        QVERIFY(!f->pull(false));
        const qsizetype requests = f->backend.requests("GET", "/categories").size();
        f->clock.advance(1'000);
        QVERIFY(!f->pull(false));
        // One second is well inside the throttle window, so the extra request for categories shows
        // that the failed pull started no window.
        QCOMPARE(f->backend.requests("GET", "/categories").size(), requests + 1);
    }

    void theOutcomeTellsWhetherEveryStepReachedTheBackend()
    {
        // Customers are pulled apart from the row lists, yet their failure alone must turn the
        // outcome to false.
        f->backend.on("GET", "/business-customers", FakeReply::json(QJsonObject{{"status", "error"}}, 500));
        QVERIFY(!f->pull());
        SessionManager::clearSession();
        QTest::ignoreMessage(QtDebugMsg, "Skipping remote sync: User is not logged in.");
        // Without a session nothing is pulled. This returns false, unlike the throttled case, so a
        // caller cannot take it for up-to-date data.
        QVERIFY(!f->pull());
    }

    void aCallDuringAPullWaitsForItsOutcome()
    {
        FakeReply slow = delta({});
        // The delay keeps the first pull running long enough for the second call to arrive in the
        // middle of it.
        slow.delayMs = 100;
        f->backend.on("GET", "/categories", slow);
        f->backend.on("GET", "/business-customers", FakeReply::json(QJsonObject{}, 503));
        std::optional<bool> first;
        // The lambda captures nothing and takes its pointers as parameters. Parameters are copied
        // into the coroutine, while captures would live in the temporary lambda and be gone once
        // the coroutine resumes after this statement.
        runDetached([](SyncEngineService *e, std::optional<bool> *out) -> QCoro::Task<> {
            *out = co_await e->syncFromRemote(true);
        }(f->engine, &first),
                    "pull");
        // The coroutine has already run up to its first wait, so the flag must be set before
        // control comes back here.
        QVERIFY(f->engine->isSyncing());
        QVERIFY(!f->pull(true)); // waits, and is told the running pull failed
        QCOMPARE(first, std::optional<bool>(false));
        // One request for both calls: even a forced call joins the running pull and does not start
        // another.
        QCOMPARE(f->backend.count("GET", "/categories"), 1);
    }

    void aSwitchDuringAPullEndsItAndPullsTheNewBusiness()
    {
        FakeReply slow = delta({category("c1", "Of A", "2024-05-01T10:00:00Z")});
        slow.delayMs = 100;
        f->backend.on("GET", "/categories", slow);
        std::optional<bool> first;
        runDetached([](SyncEngineService *e, std::optional<bool> *out) -> QCoro::Task<> {
            *out = co_await e->syncFromRemote(true);
        }(f->engine, &first),
                    "pull");
        // The request for the first business has to be on its way before the switch. Switching
        // earlier would only test a pull that starts with the new business.
        QTRY_COMPARE(f->backend.count("GET", "/categories"), 1);
        f->signIn("biz-2", "user-1");
        // The row must carry the new business's id, or the pull would ignore it as belonging to
        // another business.
        QJsonObject ofB = category("c2", "Of B", "2024-05-01T10:00:00Z");
        ofB.insert("business_id", "biz-2");
        // Set only after the first request went out, so that the slow reply still carries the
        // first business's row and the new route serves the second pull.
        f->backend.on("GET", "/categories", delta({ofB}));
        QTest::ignoreMessage(QtDebugMsg, "Ending syncFromRemote: the business changed during the pull");
        QVERIFY(f->pull(true));
        QCOMPARE(first, std::optional<bool>(false));
        // A's rows never landed after the switch; B's pull ran with B's cursors.
        QCOMPARE(categoryName("c1"), QString());
        QCOMPARE(categoryName("c2"), QStringLiteral("Of B"));
        QVERIFY(f->platform.preferences.values.contains("last_synced_biz-2_categories"));
        QVERIFY(!f->platform.preferences.values.contains("last_synced_biz-1_categories"));
        // Two requests, one for each business: the second call starts a pull of its own here and
        // does not settle for the result of the one that ended.
        QCOMPARE(f->backend.count("GET", "/categories"), 2);
    }

    // Two restocks pushed, then pulled back: one under a new id of the
    // backend's naming the local one as its key, one under its own id. Each
    // movement stays one ledger row.
    void aPulledMovementReplacesItsLocalCopy()
    {
        f->backend.on("POST", "/sync/push", &SyncFixture::ledgerAccepted);
        LocalRepository repo(&f->db);
        QStringList ids;
        for (int i = 0; i < 2; ++i) {
            InventoryLedgerCompanion entry;
            entry.businessId = QStringLiteral("biz-1");
            entry.listingId = QStringLiteral("l1");
            entry.quantityDelta = 10;
            entry.type = QStringLiteral("RESTOCK");
            // The repository makes the id and returns it. The replies below need it, as the
            // backend refers to the local movement by that id.
            ids << syncAwait(repo.createLedgerEntry(entry));
        }
        QVERIFY(f->push());
        const auto remote = [](const QString &id, const QString &key) {
            return QJsonObject{{"id", id},           {"business_id", "biz-1"}, {"listing_id", "l1"},
                               {"quantity_delta", 10}, {"type", "RESTOCK"},      {"idempotency_key", key},
                               {"created_at", "2024-05-01T10:00:00Z"}};
        };
        // "srv-1" names the first local id as its key and must take that row's place; the second
        // movement comes back under the id it already has. If rows were matched by id alone, the
        // table would end with three rows and the stock would count one restock twice.
        f->backend.on("GET", "/inventory/ledger", delta({remote("srv-1", ids[0]), remote(ids[1], ids[1])}));
        QVERIFY(f->pull());
        const auto rows = syncAwait(f->db.get(f->db.inventoryLedger().select()));
        QStringList stored;
        for (const auto &row : rows)
            stored << row.id;
        // The generated ids may sort before or after "srv-1", so both lists are sorted before they
        // are compared.
        stored.sort();
        QStringList expected{QStringLiteral("srv-1"), ids[1]};
        expected.sort();
        QCOMPARE(stored, expected);
    }

    void salesWindowReplacesSalesAndKeepsAQueuedOne()
    {
        const QDateTime now = f->clock.nowUtc();
        // Builds one entry of the sales reply, a sub-order with its order and one item inside. The
        // name sets all the ids: sale("new", ...) gives s-new, o-new and i-new. The subtotal is
        // sent as text on purpose, to be read as a whole number.
        const auto sale = [](const QString &id, const QDateTime &created, const QJsonValue &price) {
            return QJsonObject{{"id", "s-" + id}, {"order_id", "o-" + id}, {"status", "COMPLETED"},
                               {"subtotal", "3000"}, {"created_at", created.toString(Qt::ISODateWithMs)},
                               {"order", QJsonObject{{"id", "o-" + id}, {"status", "COMPLETED"}, {"total_amount", 3000},
                                                     {"created_at", created.toString(Qt::ISODateWithMs)}}},
                               {"items", QJsonArray{QJsonObject{{"id", "i-" + id}, {"sub_order_id", "s-" + id},
                                                                {"listing_id", "l1"}, {"unit_price", price},
                                                                {"quantity", 2}}}}};
        };
        // The three sales differ in how the price is written: a whole number, the same number as
        // text, and a number with a fraction.
        f->backend.on("GET", "/business-orders/sales",
                      FakeReply::json(QJsonObject{
                              {"status", "success"},
                              {"data", QJsonObject{{"items", QJsonArray{sale("new", now.addDays(-1), 1500),
                                                                        sale("text", now.addDays(-2), "1500"),
                                                                        sale("frac", now.addDays(-3), 1500.5)}}}}}));
        // Two old counter sales: one already pushed, one still queued.
        LocalRepository repo(&f->db);
        for (const QString id : {"old", "queued"}) {
            LocalOrder order;
            order.id = "o-" + id;
            order.orderNum = id;
            order.status = "COMPLETED";
            // 31 days back lies outside the 30 days asked for, so the reply could not be expected
            // to contain either sale. What decides whether one stays is its queue entry.
            order.createdAt = now.addDays(-31);
            syncAwait(repo.saveCheckoutLocally({}, order, {}));
        }
        // Saving a checkout queues it. Removing the entry of o-old puts that sale in the state of
        // one already sent.
        syncAwait(f->db.deleteWhere(f->db.syncQueue(), f->db.syncQueue().recordId == QStringLiteral("o-old")));

        QVERIFY(f->pull());
        const auto sent = f->backend.requests("GET", "/business-orders/sales");
        QCOMPARE(sent[0].query.queryItemValue("limit"), QStringLiteral("1000"));
        // 2,592,000 seconds are 30 days of 86,400 seconds, counted back from the fake clock and
        // written in UTC with milliseconds.
        QCOMPARE(sent[0].query.queryItemValue("start_date", QUrl::FullyDecoded),
                 now.addSecs(-2'592'000).toString("yyyy-MM-ddTHH:mm:ss.zzzZ"));
        QStringList orders;
        for (const auto &o : syncAwait(f->db.get(f->db.orders().select())))
            orders << o.id;
        orders.sort();
        // o-old is gone because it was neither in the reply nor in the queue. o-queued is missing
        // from the reply too, but it still has to be sent, and deleting it would lose the sale.
        QCOMPARE(orders, QStringList({"o-frac", "o-new", "o-queued", "o-text"}));
        QMap<QString, qint64> prices;
        for (const auto &item : syncAwait(f->db.get(f->db.orderItems().select())))
            prices.insert(item.id, item.price);
        QCOMPARE(prices.value("i-new"), 1500);
        QCOMPARE(prices.value("i-text"), 1500);
        // A price with a fraction is expected as 0; it is not rounded to 1500 or 1501.
        QCOMPARE(prices.value("i-frac"), 0);
        const auto subs = syncAwait(f->db.get(f->db.subOrders().select()));
        // The reply names no business for a sale, so the id has to come from the signed-in
        // session. value(0) gives an empty row when the list is empty, which makes this comparison
        // fail where an index would crash.
        QCOMPARE(subs.value(0).businessId, QStringLiteral("biz-1"));
        QCOMPARE(subs.value(0).subtotal, 3000);
    }

    // A sale still to be sent keeps this device's figures when the server's
    // copy of it comes back in the sales window.
    void aPulledSaleNeverReplacesOneStillToBeSent()
    {
        const QDateTime now = f->clock.nowUtc();
        LocalRepository repo(&f->db);
        LocalOrder order;
        order.id = "o-1";
        order.orderNum = "TV-1";
        order.status = "COMPLETED";
        order.totalAmount = 2500;
        order.createdAt = now.addDays(-1);
        LocalSubOrder subOrder;
        subOrder.id = "s-1";
        subOrder.orderId = "o-1";
        subOrder.businessId = "biz-1";
        subOrder.status = "COMPLETED";
        subOrder.subtotal = 2500;
        subOrder.createdAt = order.createdAt;
        // Stores the sale and queues it under the order's id. That entry is what protects the sale
        // in the first pull below.
        syncAwait(repo.saveCheckoutLocally({}, order, {subOrder}));
        const QString created = order.createdAt.toString(Qt::ISODateWithMs);
        // The server's copy has the same order and sub-order ids but the figure 9999 throughout,
        // so each amount shows which side it came from.
        f->backend.on("GET", "/business-orders/sales",
                      FakeReply::json(QJsonObject{
                              {"status", "success"},
                              {"data", QJsonObject{{"items", QJsonArray{QJsonObject{
                                               {"id", "s-1"}, {"order_id", "o-1"}, {"status", "COMPLETED"},
                                               {"subtotal", "9999"}, {"created_at", created},
                                               {"order", QJsonObject{{"id", "o-1"}, {"status", "COMPLETED"},
                                                                     {"total_amount", 9999}, {"created_at", created}}},
                                               {"items", QJsonArray{QJsonObject{{"id", "i-9"}, {"sub_order_id", "s-1"},
                                                                                {"listing_id", "l1"}, {"unit_price", 9999},
                                                                                {"quantity", 1}}}}}}}}}}));
        QVERIFY(f->pull());
        const auto orders = syncAwait(f->db.get(f->db.orders().select()));
        QCOMPARE(orders.size(), 1);
        QCOMPARE(orders.first().totalAmount, 2500);
        const auto subs = syncAwait(f->db.get(f->db.subOrders().select()));
        QCOMPARE(subs.size(), 1);
        QCOMPARE(subs.first().subtotal, 2500);
        // The item of the server's copy must be left out as well. Taking it would put an item
        // priced 9999 under an order that still totals 2500.
        QVERIFY(syncAwait(f->db.get(f->db.orderItems().select())).isEmpty());

        // Once sent, the server's copy is the one kept.
        syncAwait(f->db.deleteWhere(f->db.syncQueue(), f->db.syncQueue().recordId == QStringLiteral("o-1")));
        // Same reply, same time; only the queue entry is gone. The total turning from 2500 to 9999
        // is therefore due to the queue alone.
        QVERIFY(f->pull(true));
        QCOMPARE(syncAwait(f->db.get(f->db.orders().select())).first().totalAmount, 9999);
    }

    // The store keeps only its own business's rows, and a pull cursor never
    // runs ahead of the server's clock (or, when the server does not say,
    // this device's with some slack): a cursor in the future would hide every
    // change made until then.
    void theStoreKeepsItsOwnRowsAndCursorsNoLaterThanNow_data()
    {
        QTest::addColumn<QString>("syncedAt");
        QTest::addColumn<bool>("sendsDate");
        QTest::addColumn<QString>("cursor");
        // Must be the same instant as the reply's date in the test function, because the first
        // expected cursor is worked out from it.
        const QDateTime server = QDateTime::fromString("2026-01-02T03:04:05Z", Qt::ISODate);
        // The limit when the server sends no date: the fake clock's start plus 300 seconds. It
        // holds because this test never advances the clock.
        const QString deviceLimit = QDateTime::fromMSecsSinceEpoch(FakeClock::defaultStartMs, Qt::UTC)
                                            .addSecs(300)
                                            .toString(Qt::ISODateWithMs);
        // The year 2099 is cut down to one second past the server's time, so 03:04:05 gives the
        // cursor 2026-01-02T03:04:06.000Z.
        QTest::newRow("far future, the server's clock") << "2099-01-01T00:00:00.000Z" << true
                                                        << server.addSecs(1).toString(Qt::ISODateWithMs);
        QTest::newRow("far future, no server clock") << "2099-01-01T00:00:00.000Z" << false << deviceLimit;
        // 23:00 at +01:00 is 22:00 UTC, before the server's time, so nothing is cut. The cursor
        // keeps its text and offset; only a cursor that was cut is written anew in UTC.
        QTest::newRow("in the past, as written") << "2025-12-31T23:00:00.000+01:00" << true
                                                 << "2025-12-31T23:00:00.000+01:00";
    }
    void theStoreKeepsItsOwnRowsAndCursorsNoLaterThanNow()
    {
        QFETCH(QString, syncedAt);
        QFETCH(bool, sendsDate);
        QFETCH(QString, cursor);
        // Sent in the same reply as a row of our own, to show that a foreign row is passed over by
        // itself: the pull still succeeds and the cursor still moves.
        QJsonObject foreign = category("c2", "Theirs", "2024-05-01T10:00:00Z");
        foreign.insert("business_id", "biz-9");
        FakeReply reply = delta({category("c1", "Ours", "2024-05-01T10:00:00Z"), foreign}, syncedAt);
        reply.sendsDate = sendsDate;
        reply.date = QDateTime::fromString("2026-01-02T03:04:05Z", Qt::ISODate);
        f->backend.on("GET", "/categories", reply);
        // The line names the table only, without the id or the name from the row.
        QTest::ignoreMessage(QtDebugMsg, "Ignoring a row of another business on categories");
        QVERIFY(f->pull());
        QCOMPARE(categoryName("c1"), QStringLiteral("Ours"));
        QCOMPARE(categoryName("c2"), QString());
        QCOMPARE(f->platform.preferences.values.value("last_synced_biz-1_categories").toString(), cursor);
    }

    // Each pulled table is read from its own column list: a column added to
    // a table, or one whose key or kind the reading gets wrong, shows here.
    void everyDeclaredColumnIsPulled()
    {
        // Each pair holds the row to send first and the row expected in the store second. The
        // values come from the table's own column list, so a new column joins the test without a
        // change here.
        const auto categories = rowWithEveryColumn(f->db.categories(), {});
        const auto subcategories = rowWithEveryColumn(f->db.subcategories(), {});
        const auto listings = rowWithEveryColumn(f->db.listings(), {});
        const auto locations = rowWithEveryColumn(f->db.locations(), {});
        const auto staff = rowWithEveryColumn(f->db.staff(), {});
        const auto suppliers = rowWithEveryColumn(f->db.suppliers(), {});
        // The reason code is sent but must end up null, as the ledger's pull leaves that column
        // out.
        const auto ledger = rowWithEveryColumn(f->db.inventoryLedger(), {"reason_code"});
        const auto settings = rowWithEveryColumn(f->db.businessSettings(), {});
        f->backend.on("GET", "/categories", delta({categories.first}));
        f->backend.on("GET", "/subcategories", delta({subcategories.first}));
        f->backend.on("GET", "/listings", delta({listings.first}));
        f->backend.on("GET", "/locations", delta({locations.first}));
        f->backend.on("GET", "/staff", delta({staff.first}));
        f->backend.on("GET", "/suppliers", delta({suppliers.first}));
        f->backend.on("GET", "/inventory/ledger", delta({ledger.first}));
        f->backend.on("GET", "/business/settings/sync", delta({settings.first}));
        QVERIFY(f->pull());
        // Checked before the tables, so that a row which could not be read is reported as such and
        // not as a missing row further down.
        QVERIFY(f->engine->lastPullError().isEmpty());
        checkEveryColumnArrived(f->db.categories(), categories.second);
        checkEveryColumnArrived(f->db.subcategories(), subcategories.second);
        checkEveryColumnArrived(f->db.listings(), listings.second);
        checkEveryColumnArrived(f->db.locations(), locations.second);
        checkEveryColumnArrived(f->db.staff(), staff.second);
        checkEveryColumnArrived(f->db.suppliers(), suppliers.second);
        checkEveryColumnArrived(f->db.inventoryLedger(), ledger.second);
        checkEveryColumnArrived(f->db.businessSettings(), settings.second);
    }

    // A rule for a column the table does not declare (a misspelt name) would
    // silently change nothing: it is refused when the reading is set up.
    void aRuleForAnUndeclaredColumnIsRefused()
    {
        using Rule = RowShape::Rule;
        QVERIFY_THROWS_EXCEPTION(std::logic_error,
                                 RowShape(f->db.staff(), {Rule("permission").absentAs(QStringLiteral("[]"))}));
        // Two rules for one column are refused too, since it would be unclear which of them holds.
        QVERIFY_THROWS_EXCEPTION(std::logic_error,
                                 RowShape(f->db.staff(), {Rule("role").leftOut(), Rule("role").whole()}));
        // The second rule fills user_phone from another key of the reply. The row below sends both
        // keys with different values, to show which one is read.
        const RowShape shape(f->db.staff(), {Rule("role").leftOut(), Rule("user_phone").from("phone_number")});
        QVERIFY(!shape.pulledColumns().contains("role"));
        const auto row = shape.read<StaffCompanion>(f->db.staff(),
                                                    {{"id", "s1"},
                                                     {"user_id", "u1"},
                                                     {"business_id", "biz-1"},
                                                     {"role", "OWNER"},
                                                     {"permissions", QJsonArray{"sell"}},
                                                     {"phone_number", "+234"},
                                                     {"user_phone", "+1"},
                                                     {"created_at", "2024-01-01T00:00:00Z"},
                                                     {"updated_at", "2024-01-01T00:00:00Z"}});
        // The role was sent but stays absent from the companion. Absent is not the same as null: a
        // write leaves such a column alone and does not clear it.
        QVERIFY(!row.role.isPresent());
        // No rule was given for this column. An array in a JSON text column becomes compact text
        // by the column's kind alone.
        QCOMPARE(row.permissions.value(), QStringLiteral("[\"sell\"]"));
        // "+234" came under phone_number. The "+1" sent under the column's own name is ignored
        // once a rule points elsewhere.
        QCOMPARE(row.userPhone.value(), std::optional<QString>("+234"));
    }

    void customersAreStoredWithoutQueueing()
    {
        f->backend.on("GET", "/business-customers",
                      FakeReply::json(QJsonObject{{"status", "success"},
                                                  {"data", QJsonArray{QJsonObject{{"id", "k1"}, {"business_id", "biz-1"},
                                                                                  {"name", "Ada"}, {"phone_number", "+1"},
                                                                                  {"created_at", "2024-01-01T00:00:00Z"},
                                                                                  {"updated_at", "2024-01-01T00:00:00Z"}}}}}));
        QVERIFY(f->pull());
        const auto customers = syncAwait(f->db.get(f->db.businessCustomers().select()));
        QCOMPARE(customers.size(), 1);
        // The reply calls it phone_number while the row's field is phone. The missing user id in
        // the next check becomes an empty text and does not fail the row.
        QCOMPARE(customers[0].phone, std::optional<QString>("+1"));
        QCOMPARE(customers[0].userId, QString());
        // Rows that came from the server must not be queued, or each pull would send the customers
        // straight back.
        QVERIFY(f->queue().isEmpty());
    }

    // A counter sale that spent part of a voucher lowered the customer's
    // balance here; the server does not know of it while the sale is unsent
    // (queued, or set aside), so a pull keeps that lowering on top of the
    // server's balance. Once the sale has gone, or was discarded, the
    // server's balance holds as it is.
    void aPulledBalanceKeepsWhatUnsentSalesSpent()
    {
        LocalBusinessCustomer ada;
        ada.id = "k1";
        ada.businessId = "biz-1";
        ada.name = "Ada";
        ada.voucherBalance = 5000;
        ada.createdAt = ada.updatedAt = f->clock.nowUtc();
        syncAwait(f->db.insert(f->db.businessCustomers(), ada));
        // Stores a finished sale that spends part of the voucher. Saving it lowers the balance and
        // queues the sale in one call, and the spend counts as unsent for as long as that queue
        // entry exists.
        const auto sell = [&](const QString &orderId, qint64 spent) {
            LocalOrder order;
            order.id = orderId;
            order.orderNum = "TV-" + orderId;
            order.status = "COMPLETED";
            order.totalAmount = 1000;
            order.createdAt = f->clock.nowUtc();
            CheckoutDetails details;
            details.voucherSpend = CheckoutDetails::VoucherSpend{"k1", spent};
            syncAwait(LocalRepository(&f->db).saveCheckoutLocally({}, order, {}, details));
        };
        sell("o-1", 1500);
        sell("o-2", 500);
        // The second sale was refused and set aside; it is still unsent.
        syncAwait(SyncQueueOwners::setAside(f->db, f->queue().last().id, "Voucher balance is zero."));
        const auto balance = [&] {
            const auto &t = f->db.businessCustomers();
            return syncAwait(f->db.getFirst(t.select().where(t.id == QStringLiteral("k1"))))->voucherBalance;
        };
        // 5000 less 1500 and 500. Refusing the second sale gave nothing back.
        QCOMPARE(balance(), 3000);

        const auto serverSays = [&](qint64 remote) {
            f->backend.on("GET", "/business-customers",
                          FakeReply::json(QJsonObject{
                                  {"status", "success"},
                                  {"data", QJsonArray{QJsonObject{{"id", "k1"}, {"business_id", "biz-1"}, {"name", "Ada"},
                                                                  {"voucher_balance", remote},
                                                                  {"created_at", "2024-01-01T00:00:00Z"},
                                                                  {"updated_at", "2024-01-01T00:00:00Z"}}}}}));
        };
        serverSays(5000);
        QVERIFY(f->pull());
        // The server still says 5000 and both sales are unsent, so 5000 - 2000 = 3000. Taking the
        // server's figure as it is would let the customer spend the same 2000 again.
        QCOMPARE(balance(), 3000);
        // Topped up at the server meanwhile: the top-up shows, less the spends.
        serverSays(7000);
        QVERIFY(f->pull());
        // 7000 - 2000 = 5000. The spends are taken from the server's new figure, not from the
        // balance stored here, or repeated pulls would take them off again and again.
        QCOMPARE(balance(), 5000);

        // The first sale reached the server, which lowered its own balance.
        syncAwait(f->db.deleteWhere(f->db.syncQueue(), f->db.syncQueue().recordId == QStringLiteral("o-1")));
        serverSays(5500);
        QVERIFY(f->pull());
        // The server has now taken the 1500 itself, 7000 - 1500 = 5500, and only the 500 set aside
        // is still deducted here. Deducting both would count the first sale twice.
        QCOMPARE(balance(), 5000);
        // The set-aside one was discarded: the server's balance as it is.
        syncAwait(f->db.deleteWhere(f->db.syncQueue(), f->db.syncQueue().recordId == QStringLiteral("o-2")));
        QVERIFY(f->pull());
        // The reply still says 5500 and no unsent spend is left, so the figure is stored
        // unchanged.
        QCOMPARE(balance(), 5500);
        // Spends never take a balance below zero.
        sell("o-3", 5500);
        serverSays(1000);
        QVERIFY(f->pull());
        // 1000 - 5500 would be -4500; the balance stops at 0.
        QCOMPARE(balance(), 0);
    }
};

// The class is declared in a .cpp file, so the moc output has to be included below it; without
// that the test's slots could not be found and the program would not link.
TRADVALE_TEST_MAIN(PullTest)
#include "tst_pull.moc"
