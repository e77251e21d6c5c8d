/*
 * Tests the business settings screen's parts for staff, branches, the branch form and manual sync
 * against a scripted backend and the fixture's local database. Most tests build the controller,
 * call init(), let the start-up requests settle, script the reply that matters and then start one
 * action. The result is read from the recorded requests, the notices, the stored rows and the sync
 * queue. A recurring rule is that a change the server could not take for now is stored and queued,
 * while one it refused outright leaves the rows as they were. The controller must go before the
 * fixture, and running pushes and pulls must end before the database does.
 */
#include "BusinessFixture.h"

#include "business/BranchDirectoryController.h"
#include "business/BusinessProfileController.h"
#include "business/BusinessSettingsController.h"
#include "business/LocationForm.h"
#include "business/ManualSyncController.h"
#include "business/StaffDirectoryController.h"
#include "business/StaffForm.h"
#include "core/Async.h"
#include "core/JsonWriter.h"
#include "sync/LocalRepository.h"
#include "sync/Payload.h"

#include <QSignalSpy>

// Needed for the FakeReply columns of the data-driven tests, whose values are stored as QVariant
// between the data function and QFETCH.
Q_DECLARE_METATYPE(FakeReply)

namespace {

// The reply of a pull endpoint: the changed rows and the time they were read. Without an argument
// it reports that nothing has changed. The time is fixed so that runs do not differ.
FakeReply delta(const QJsonArray &rows = {})
{
    return FakeReply::json(QJsonObject{{"status", "success"}, {"data", rows}, {"synced_at", "2024-05-01T10:00:00.000Z"}});
}

// A server in trouble, as opposed to one that says no. Tests use it where a change should be kept
// and tried again later.
FakeReply unavailable()
{
    return FakeReply::json(QJsonObject{{"status", "error"}, {"message", "Try later"}}, 503);
}

// Five entries of which two branches remain. Id 7 comes twice and the later one counts, "loc-a"
// has a blank city and only "is_default", and the last two have no usable id or are no object at
// all, so they are dropped.
const QJsonArray kRecords{
        QJsonObject{{"id", 7}, {"name", "Old"}, {"is_primary", false}},
        QJsonObject{{"id", "loc-a"}, {"is_primary", false}, {"is_default", true}, {"city", "  "}, {"state", "Lagos"},
                    {"country", "Nigeria"}},
        QJsonObject{{"id", 7}, {"is_primary", true}, {"city", "Ikeja"}, {"country", "Nigeria"}},
        QJsonObject{{"id", QJsonValue::Null}, {"is_primary", true}},
        QJsonValue("not a record"),
};

} // namespace

// Slots are the tests, and the plain methods above them prepare data. Each test, and each row of a
// data-driven one, gets its own fixture from init() and may replace the replies set there by
// registering the same method and path again.
class TestBusinessTeam : public QObject
{
    Q_OBJECT

    std::unique_ptr<BusinessFixture> f;
    // Declared after the fixture so that it is also destroyed first, should cleanup() not have
    // released it. Tests create it themselves, because many of them store rows beforehand.
    std::unique_ptr<BusinessSettingsController> c;

    // Every pull endpoint answers an empty success.
    void servePulls()
    {
        for (const char *entity : {"categories", "subcategories", "listings", "staff", "suppliers", "inventory/ledger",
                                   "business/settings/sync"})
            f->backend.on("GET", QStringLiteral("/") + QLatin1String(entity), delta());
        // Customers and sales do not use the common form: one answers a bare array, the other puts
        // its rows under "data" and then "items".
        f->backend.on("GET", "/business-customers", FakeReply::json(QJsonArray()));
        f->backend.on("GET", "/business-orders/sales",
                      FakeReply::json(QJsonObject{{"status", "success"}, {"data", QJsonObject{{"items", QJsonArray()}}}}));
    }

    void settle()
    {
        // Only the profile's loading can be waited for here; the short pause afterwards lets the
        // other start-up requests finish. A time-out ends just this helper, and the calling test
        // runs on although it is already marked as failed.
        QTRY_VERIFY(!c->profile()->isLoading());
        QTest::qWait(50);
    }

    LocalStaff staffRow(const QString &id, const QString &role, const QString &invite, bool active,
                        const QString &permissions = "[\"pos\"]")
    {
        LocalStaff row;
        row.id = id;
        row.userId = "u-" + id;
        row.businessId = "biz-1";
        row.role = role;
        row.permissions = permissions;
        row.userEmail = id + "@harbor.test";
        row.inviteStatus = invite;
        row.isActive = active;
        row.createdAt = QDateTime::currentDateTime();
        row.updatedAt = row.createdAt;
        return row;
    }

    // Writes straight to the table, past the controllers, so nothing is queued for the backend.
    // The queue counts in the tests rely on that.
    void storeStaff(const LocalStaff &row) { syncAwait(f->db.insertOrReplace(f->db.staff(), row)); }

    // Stores a branch that exists on this device only. Whether the backend knows it depends on
    // what the test answers under "/locations", and the two are matched by id.
    void storeLocation(const QString &id, const QString &name)
    {
        LocalLocation row;
        row.id = id;
        row.businessId = "biz-1";
        row.name = name;
        row.createdAt = QDateTime::currentDateTime();
        row.updatedAt = row.createdAt;
        syncAwait(f->db.insertOrReplace(f->db.locations(), row));
    }

    // Selects without a filter, so rows marked as deleted are included. Tests need this to tell a
    // marked row from one that is gone.
    QList<LocalStaff> allStaff() { return syncAwait(f->db.get(f->db.staff().select())); }
    QList<LocalLocation> allLocations() { return syncAwait(f->db.get(f->db.locations().select())); }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<BusinessFixture>();
        // A named business and an empty branch list are enough for the screen to load. Tests that
        // need branches from the backend register another answer before they build the controller.
        f->backend.on("GET", "/business/settings", BusinessFixture::ok({{"data", QJsonObject{{"name", "Harbor"}}}}));
        f->backend.on("GET", "/locations", BusinessFixture::ok({{"data", QJsonArray()}}));
        // Queued changes stay queued: the push finds the backend busy.
        for (const char *path : {"/staff", "/staff/resend"})
            f->backend.on("POST", QLatin1String(path), unavailable());
        servePulls();
    }

    void cleanup()
    {
        // The controller works on the fixture's database and engine, so it is released while both
        // still exist.
        c.reset();
        // A push or pull the screen started without waiting must end before
        // the engine and its database go.
        if (f) {
            // Waiting for a push and then a pull gives work already started its chance to end. The
            // check for a fixture covers a test that never got one.
            syncAwait(f->engine->processSyncQueue());
            syncAwait(f->engine->syncFromRemote(true));
        }
        f.reset();
    }

    // ---- staff ----------------------------------------------------------

    void rolePresetsReplaceTheTicks()
    {
        // init() is not called: the add form needs no loaded data, and the presets can be tested
        // without any request.
        c = std::make_unique<BusinessSettingsController>();
        c->staff()->openStaffForm(QString());
        StaffForm *form = c->staff()->staffForm();
        QVERIFY(form);
        QCOMPARE(form->role(), QStringLiteral("CASHIER"));
        QCOMPARE(form->permissions(), QStringList({"pos", "quotes"}));
        // Choosing a role sets its preset again even when the role is the one already chosen, so
        // the extra tick for "settings" is lost in the next step. Ticks made after the choice stay
        // until another role is chosen.
        form->setPermission("settings", true);
        form->chooseRole("CASHIER");
        QCOMPARE(form->permissions(), QStringList({"pos", "quotes"}));
        form->setPermission("sales", true);
        QCOMPARE(form->permissions(), QStringList({"pos", "quotes", "sales"}));
        form->chooseRole(QString()); // an empty choice is ignored
        QCOMPARE(form->permissions(), QStringList({"pos", "quotes", "sales"}));
        // The first role in the list gets every permission key. The test compares with
        // permissionKeys() instead of a written list, so a new key does not break it.
        form->chooseRoleAt(0);
        QCOMPARE(form->permissions(), StaffDirectoryController::permissionKeys());
        form->chooseRole("INVENTORY_MANAGER");
        QCOMPARE(form->permissions(), QStringList({"inventory", "suppliers"}));
        form->chooseRole("SALES_REP");
        QCOMPARE(form->permissions(), QStringList({"salesrep", "quotes"}));
    }

    void aRoleOutsideTheFourIsKeptOnSave()
    {
        // The row has two oddities at once: a role the form does not offer, and a permission text
        // that is not JSON.
        storeStaff(staffRow("s1", "OWNER", "ACCEPTED", true, "not json"));
        c = std::make_unique<BusinessSettingsController>();
        c->init();
        settle();
        c->staff()->openStaffForm("s1");
        StaffForm *form = c->staff()->staffForm();
        QVERIFY(form && form->editing());
        // The form shows no choice, as an empty role and index -1, but roleToSave() still returns
        // the stored OWNER. Without that fallback, saving another field would wipe the role.
        QCOMPARE(form->role(), QString());
        QCOMPARE(form->roleIndex(), -1);
        QVERIFY(form->permissions().isEmpty()); // an unreadable text ticks nothing
        QCOMPARE(c->staff()->staffModel()->at(0).value("permissionChips").toStringList(), QStringList());
        QCOMPARE(form->roleToSave(), QStringLiteral("OWNER"));
        // Once the user picks a role, the pick wins over the stored one.
        form->chooseRole("ADMIN");
        QCOMPARE(form->roleToSave(), QStringLiteral("ADMIN"));
    }

    void staffCards_data()
    {
        // The same inactive account reads "Suspended" after an accepted invitation and "Inactive"
        // before one. An unknown invitation state is shown as pending. Resending is offered in the
        // inactive rows whose invitation is pending or rejected.
        QTest::addColumn<QString>("invite");
        QTest::addColumn<bool>("active");
        QTest::addColumn<QString>("inviteLabel");
        QTest::addColumn<QString>("account");
        QTest::addColumn<bool>("canResend");
        QTest::newRow("accepted, active") << "ACCEPTED" << true << "Invite: Accepted" << "Active" << false;
        QTest::newRow("accepted, inactive") << "ACCEPTED" << false << "Invite: Accepted" << "Suspended" << false;
        QTest::newRow("pending, inactive") << "PENDING" << false << "Invite: Pending" << "Inactive" << true;
        QTest::newRow("rejected, inactive") << "REJECTED" << false << "Invite: Rejected" << "Inactive" << true;
        QTest::newRow("unknown, active") << "SENT" << true << "Invite: Pending" << "Active" << false;
    }

    void staffCards()
    {
        QFETCH(QString, invite);
        QFETCH(bool, active);
        // The card is built by a static function from the row alone, so no controller is needed.
        // The permission "sales_rep" has an underscore, which the chip shows as a space.
        LocalStaff row = staffRow("s1", "SALES_REP", invite, active, "[\"sales_rep\",\"pos\"]");
        const QVariantMap card = StaffDirectoryController::staffCard(row);
        // QTEST compares with the column of that name in the current data row, which is why these
        // three are not fetched above.
        QTEST(card.value("inviteLabel").toString(), "inviteLabel");
        QTEST(card.value("accountLabel").toString(), "account");
        QTEST(card.value("canResend").toBool(), "canResend");
        // The row has no name, so the card uses a placeholder and takes the initial "S" from it,
        // not from the address.
        QCOMPARE(card.value("name").toString(), QStringLiteral("Staff Member"));
        QCOMPARE(card.value("initial").toString(), QStringLiteral("S"));
        QCOMPARE(card.value("roleLabel").toString(), QStringLiteral("Sales Rep"));
        QCOMPARE(card.value("permissionChips").toStringList(), QStringList({"SALES REP", "POS"}));
        row.userEmail.reset();
        QCOMPARE(StaffDirectoryController::staffCard(row).value("email").toString(), QStringLiteral("No email"));
    }

    void invitationOutcomes_data()
    {
        // "result" is what the caller is told and "storedLocally" is whether a row and a queue
        // entry were written. A server error and a lost request count as success for the caller
        // because the invitation is kept and sent later.
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<bool>("result");
        QTest::addColumn<bool>("storedLocally");
        QTest::addColumn<QString>("notice");
        QTest::newRow("201") << FakeReply::json(QJsonObject{{"status", "success"}}, 201) << true << false << QString();
        QTest::newRow("409") << BusinessFixture::refused("User is already a staff member", 409) << false << false
                             << "Error / User is already a staff member";
        QTest::newRow("422 without message") << FakeReply::json(QJsonObject{}, 422) << false << false
                                             << "Error / Failed to add staff member.";
        // A 2xx status is not enough: 201 is taken as accepted in this table, while 202 is treated
        // as a failure and nothing is stored.
        QTest::newRow("a 2xx that is not accepted") << FakeReply::json(QJsonObject{}, 202) << false << false
                                                    << "Error / Failed to add staff member.";
        QTest::newRow("server error") << unavailable() << true << true << QString();
        QTest::newRow("not sent") << FakeReply::dropped() << true << true << QString();
    }

    void invitationOutcomes()
    {
        QFETCH(FakeReply, reply);
        QFETCH(bool, result);
        QFETCH(bool, storedLocally);
        QFETCH(QString, notice);
        c = std::make_unique<BusinessSettingsController>();
        c->init();
        settle();
        // Registered after settling, in place of the busy answer from init(), so that it meets the
        // invitation made below.
        f->backend.on("POST", "/staff", reply);
        const int pullsBefore = f->backend.count("GET", "/staff");

        QCOMPARE(syncAwait(c->staff()->addStaffMember("new@harbor.test", {"pos", "quotes"}, "CASHIER")), result);
        // The first recorded request is the screen's own attempt. For the kept invitations a push
        // may send further ones, so the total number is not checked.
        const QJsonObject sent = f->backend.requests("POST", "/staff").value(0).json().toObject();
        QCOMPARE(sent.value("user_email").toString(), QStringLiteral("new@harbor.test"));
        QCOMPARE(sent.value("permissions").toArray(), QJsonArray({"pos", "quotes"}));
        if (!notice.isEmpty())
            QVERIFY2(f->notices.contains(notice), qPrintable(f->notices.join(", ")));
        if (result && !storedLocally)
            QVERIFY(f->backend.count("GET", "/staff") > pullsBefore); // the membership comes with the pull

        // An accepted invitation leaves the table empty here. The row is expected from the pull,
        // and the scripted pull has none to give.
        const QList<LocalStaff> rows = allStaff();
        QCOMPARE(rows.size(), storedLocally ? 1 : 0);
        const QList<LocalSyncQueueItem> queue = f->queue();
        QCOMPARE(queue.size(), storedLocally ? 1 : 0);
        if (storedLocally) {
            // Until the backend has confirmed it, the new member is stored as inactive and
            // pending, and the card list already shows it.
            QCOMPARE(rows.first().isActive, false);
            QCOMPARE(rows.first().inviteStatus, QStringLiteral("PENDING"));
            QCOMPARE(rows.first().permissions, QStringLiteral("[\"pos\",\"quotes\"]"));
            QCOMPARE(queue.first().targetTable, QStringLiteral("staff"));
            QCOMPARE(queue.first().action, QStringLiteral("INSERT"));
            QCOMPARE(c->staff()->staffModel()->count(), 1);
        }
    }

    void theAddDialogChecksTheTrimmedAddress()
    {
        c = std::make_unique<BusinessSettingsController>();
        c->init();
        settle();
        f->backend.on("POST", "/staff", FakeReply::json(QJsonObject{{"status", "success"}}, 201));
        c->staff()->openStaffForm(QString());
        // The form is fetched again for each call instead of being kept, since it goes away once a
        // submit succeeds.
        c->staff()->staffForm()->setEmail("not-an-address");
        c->staff()->staffForm()->submit();
        // The notice starts with " / " because this message has an empty title; notices are
        // recorded as title, slash and message.
        QTRY_VERIFY(f->notices.contains(" / Please enter a valid email address."));
        // A malformed address is stopped before any request, and the form stays open so that it
        // can be corrected.
        QCOMPARE(f->backend.count("POST", "/staff"), 0);
        QVERIFY(c->staff()->staffForm());

        c->staff()->staffForm()->setEmail("  ada@harbor.test ");
        c->staff()->staffForm()->submit();
        QTRY_VERIFY(!c->staff()->staffForm());
        QCOMPARE(f->backend.requests("POST", "/staff").value(0).json()["user_email"].toString(),
                 QStringLiteral("ada@harbor.test"));
        QVERIFY(f->notices.contains("Success / Staff member added successfully"));
    }

    void editsAndRemovalsAreQueuedLocally()
    {
        storeStaff(staffRow("s1", "CASHIER", "ACCEPTED", true));
        // Both requests meet a busy server, so the edit and the removal stay in the queue where
        // their contents can be read.
        f->backend.on("PUT", "/staff/s1", unavailable());
        f->backend.on("DELETE", "/staff/s1", unavailable());
        c = std::make_unique<BusinessSettingsController>();
        c->init();
        settle();
        QCOMPARE(c->staff()->staffModel()->count(), 1);

        QVERIFY(syncAwait(c->staff()->updateStaffMember("s1", false, {"inventory"}, "INVENTORY_MANAGER")));
        LocalStaff row = allStaff().first();
        QCOMPARE(row.role, QStringLiteral("INVENTORY_MANAGER"));
        QCOMPARE(row.isActive, false);
        QCOMPARE(row.permissions, QStringLiteral("[\"inventory\"]"));

        QVERIFY(syncAwait(c->staff()->removeStaffMember("s1")));
        // Removing marks the row with a deletion time and does not erase it. The card list leaves
        // marked rows out, so its count falls to 0 while the table still has the row.
        QVERIFY(allStaff().first().deletedAt.has_value());
        QTRY_COMPARE(c->staff()->staffModel()->count(), 0);

        const QList<LocalSyncQueueItem> queue = f->queue();
        // The removal does not replace the edit: both stay queued, in the order they were made.
        QCOMPARE(queue.size(), 2);
        QCOMPARE(queue.at(0).action, QStringLiteral("UPDATE"));
        // The payload holds just the three edited fields, in this order. The id is not part of it.
        QCOMPARE(Payload::fromJson(queue.at(0).payload.toUtf8()).keys(),
                 QStringList({"role", "permissions", "is_active"}));
        QCOMPARE(queue.at(1).action, QStringLiteral("DELETE"));
    }

    void resendOutcomes_data()
    {
        // A refusal is final, quotes the raw body in the notice and queues nothing. A request that
        // never got out is queued and announced as offline.
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<int>("queued");
        QTest::newRow("200") << BusinessFixture::ok() << "Success / Invite resent successfully." << 0;
        QTest::newRow("404") << FakeReply::raw(R"({"message":"No pending invite"})", 404, "application/json")
                             << R"(Error / Failed to resend invite: {"message":"No pending invite"})" << 0;
        QTest::newRow("not sent") << FakeReply::dropped()
                                  << "Offline / Resend invite queued and will be sent when network is restored." << 1;
    }

    void resendOutcomes()
    {
        QFETCH(FakeReply, reply);
        QFETCH(QString, notice);
        QFETCH(int, queued);
        c = std::make_unique<BusinessSettingsController>();
        c->init();
        settle();
        f->backend.on("POST", "/staff/resend", reply);
        // Created after the start-up has settled, so pushes finished before this point are not
        // counted.
        QSignalSpy pushes(f->engine.get(), &SyncEngineService::pushPassFinished);
        syncAwait(c->staff()->resendInvite("ada@harbor.test"));
        QVERIFY2(f->notices.contains(notice), qPrintable(f->notices.join(", ")));
        const QList<LocalSyncQueueItem> queue = f->queue();
        QCOMPARE(queue.size(), queued);
        if (queued) {
            // For this entry the target is the endpoint "staff/resend" and not a table of rows,
            // and the payload is the address alone.
            QCOMPARE(queue.first().targetTable, QStringLiteral("staff/resend"));
            QCOMPARE(queue.first().action, QStringLiteral("INSERT"));
            QCOMPARE(queue.first().payload, QStringLiteral(R"({"user_email":"ada@harbor.test"})"));
        }
        // Gives a push that was started by the resend time to finish and be counted.
        QTest::qWait(100);
        QCOMPARE(pushes.count(), 0); // no push of its own
    }

    // ---- branches ------------------------------------------------------------

    void theBranchBody_data()
    {
        // The expected text is compared byte for byte, so it also fixes the order of the keys, and
        // a new field has to be added at its exact place.
        QTest::addColumn<bool>("withBusiness");
        QTest::addColumn<bool>("withExtras");
        QTest::addColumn<QByteArray>("json");
        // Creating names the business; ids and coordinates that are not set are left out of the
        // body entirely instead of being sent as null. Empty address and phone texts are still
        // sent.
        QTest::newRow("POST, nothing optional")
                << true << false
                << QByteArray(R"({"business_id":"biz-1","name":"Yaba","address":"","phone":"","is_primary":true,"is_default":true})");
        QTest::newRow("PUT with ids and pin")
                << false << true
                << QByteArray(R"({"name":"Yaba","address":"","phone":"","is_primary":true,"is_default":true,"country_id":160,"state_id":25,"city_id":3,"latitude":6.5,"longitude":3.25})");
    }

    void theBranchBody()
    {
        QFETCH(bool, withBusiness);
        QFETCH(bool, withExtras);
        QFETCH(QByteArray, json);
        LocationExtras extras;
        // Without the extras the structure keeps its defaults, which must produce no additional
        // key.
        if (withExtras)
            extras = LocationExtras{160, 25, 3, 6.5, 3.25, true};
        // The name "  Yaba " must come out as "Yaba" and the address of one space as an empty
        // text. The single flag for the main branch ends up in both "is_primary" and "is_default".
        const OrderedJson body = BranchDirectoryController::locationBody(
            withBusiness ? std::optional<QString>("biz-1") : std::nullopt, "  Yaba ", " ", "", true, extras);
        QCOMPARE(body.toJson(), json);
    }

    void branchRecordsGiveTheBadgeAndTheGeography()
    {
        // Three local rows against the backend's records: two have a counterpart there and "loc-b"
        // has none, so its card must do without badge and geography.
        storeLocation("7", "Ikeja Store");
        storeLocation("loc-a", "Yaba Store");
        storeLocation("loc-b", "Local only");
        f->backend.on("GET", "/locations", BusinessFixture::ok({{"data", kRecords}}));
        c = std::make_unique<BusinessSettingsController>();
        c->init();
        settle();
        // The records and the cards arrive separately, so each is waited for. Two of the five
        // records are usable, while all three local rows get a card.
        QTRY_COMPARE(c->branches()->remoteLocations().size(), 2);
        QTRY_COMPARE(c->branches()->locationModel()->count(), 3);
        // Looks the card up by id instead of by position, so the order of the list does not matter
        // here. The backend's numeric id 7 has to match the local text "7" for this to work.
        const auto card = [this](const QString &id) {
            return c->branches()->locationModel()->at(c->branches()->locationModel()->indexOfKey(id));
        };
        QCOMPARE(card("7").value("isMain").toBool(), true); // the later record of id 7 wins
        QCOMPARE(card("7").value("geography").toString(), QStringLiteral("Ikeja, Nigeria"));
        QCOMPARE(card("loc-a").value("isMain").toBool(), true); // "is_default" alone
        // The city of this record consists of spaces and is skipped, which leaves "Lagos, Nigeria"
        // without a leading comma.
        QCOMPARE(card("loc-a").value("geography").toString(), QStringLiteral("Lagos, Nigeria"));
        QCOMPARE(card("loc-b").value("isMain").toBool(), false);
        QCOMPARE(card("loc-b").value("geography").toString(), QString());

        // A reply that is not a full success leaves the records as they were.
        f->backend.on("GET", "/locations", FakeReply::json(QJsonObject{{"status", "success"}, {"data", "x"}}));
        syncAwait(c->branches()->fetchLocations());
        // The unusable reply must not empty the list. Otherwise the badges and geography would
        // vanish after one bad answer.
        QCOMPARE(c->branches()->remoteLocations().size(), 2);
        f->backend.on("GET", "/locations", unavailable());
        syncAwait(c->branches()->fetchLocations());
        QCOMPARE(c->branches()->remoteLocations().size(), 2);
    }

    void addingABranch_data()
    {
        // One table for adding and editing. In both, a lost request gives success with one queued
        // change, and a refusal gives failure with an empty queue.
        QTest::addColumn<bool>("editing");
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<bool>("result");
        QTest::addColumn<int>("queued");
        QTest::addColumn<QString>("notice");
        QTest::newRow("add 201") << false << FakeReply::json(QJsonObject{{"status", "success"}}, 201) << true << 0
                                 << QString();
        QTest::newRow("add 409") << false << BusinessFixture::refused("Location name already exists", 409) << false
                                 << 0 << "Error / Location name already exists";
        // A redirect is neither an acceptance nor a passing trouble, so the change is not queued
        // and the caller sees a failure.
        QTest::newRow("add 302") << false << FakeReply::raw("", 302) << false << 0 << "Error / Failed to save location.";
        QTest::newRow("add 500") << false << unavailable() << true << 1 << QString();
        QTest::newRow("add not sent") << false << FakeReply::dropped() << true << 1 << QString();
        QTest::newRow("edit 200") << true << BusinessFixture::ok() << true << 0 << QString();
        // The accepted status depends on the method: 201 is right for an addition but not for an
        // edit, which expects 200.
        QTest::newRow("edit 201") << true << FakeReply::json(QJsonObject{{"status", "success"}}, 201) << false << 0
                                  << "Error / Failed to save location.";
        QTest::newRow("edit 404") << true << BusinessFixture::refused("Location not found", 404) << false << 0
                                  << "Error / Location not found";
        QTest::newRow("edit not sent") << true << FakeReply::dropped() << true << 1 << QString();
    }

    void addingABranch()
    {
        QFETCH(bool, editing);
        QFETCH(FakeReply, reply);
        QFETCH(bool, result);
        QFETCH(int, queued);
        QFETCH(QString, notice);
        // Only an edit needs a branch beforehand. It starts with the name "Yaba", so that "Yaba
        // Main" can be recognised as the new state.
        if (editing)
            storeLocation("loc-a", "Yaba");
        f->backend.on(editing ? "PUT" : "POST", editing ? "/locations/loc-a" : "/locations", reply);
        c = std::make_unique<BusinessSettingsController>();
        c->init();
        settle();
        // Taken after the start-up, so that the comparison shows the effect of the save alone.
        const int before = allLocations().size();
        const bool saved = editing
            ? syncAwait(c->branches()->updateLocationDetails("loc-a", "Yaba Main", "1 Herbert Macaulay", "", true, 160,
                                                             std::nullopt, std::nullopt, 6.5, 3.4))
            : syncAwait(c->branches()->addLocationDetails("Yaba Main", "1 Herbert Macaulay", "", true, 160,
                                                          std::nullopt, std::nullopt, 6.5, 3.4));
        QCOMPARE(saved, result);
        if (!notice.isEmpty())
            QVERIFY2(f->notices.contains(notice), qPrintable(f->notices.join(", ")));
        const QList<LocalSyncQueueItem> queue = f->queue();
        QCOMPARE(queue.size(), queued);
        const QList<LocalLocation> rows = allLocations();
        if (queued) {
            QCOMPARE(queue.first().targetTable, QStringLiteral("locations"));
            QCOMPARE(queue.first().action, editing ? QStringLiteral("UPDATE") : QStringLiteral("INSERT"));
            // A queued edit changes its row in place and the table still has 1. A queued addition
            // brings one new row.
            QCOMPARE(rows.size(), editing ? 1 : before + 1);
            QVERIFY(std::any_of(rows.begin(), rows.end(), [](const LocalLocation &r) { return r.name == "Yaba Main"; }));
        } else {
            // When the backend answered for good, the save itself writes no row: an accepted
            // branch is left to the pull, and a refused one must leave no trace.
            QCOMPARE(rows.size(), before);
            QVERIFY(std::none_of(rows.begin(), rows.end(), [](const LocalLocation &r) { return r.name == "Yaba Main"; }));
        }
    }

    void removingABranch_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<bool>("result");
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<int>("queued");
        QTest::newRow("200") << BusinessFixture::ok() << true << true << 0;
        // A branch the backend does not know is already gone there, so 404 counts as success and
        // the local row is marked as deleted without queuing anything.
        QTest::newRow("404") << BusinessFixture::refused("Not found", 404) << true << true << 0;
        // A refusal keeps the branch, which is the one case in this table where the local row is
        // not marked.
        QTest::newRow("403") << BusinessFixture::refused("Cannot remove the main branch", 403) << false << false << 0;
        QTest::newRow("500") << unavailable() << true << true << 1;
        QTest::newRow("not sent") << FakeReply::dropped() << true << true << 1;
    }

    void removingABranch()
    {
        QFETCH(FakeReply, reply);
        QFETCH(bool, result);
        QFETCH(bool, deleted);
        QFETCH(int, queued);
        // The id has a space and a slash, both of which must be encoded to stay within one part of
        // the path.
        storeLocation("loc a/1", "Yaba");
        // The reply is registered for the plain and for the encoded spelling, so the test does not
        // depend on which form the backend matches.
        f->backend.on("DELETE", "/locations/loc a/1", reply);
        f->backend.on("DELETE", "/locations/loc%20a%2F1", reply);
        c = std::make_unique<BusinessSettingsController>();
        c->init();
        settle();
        const int pullsBefore = f->backend.count("GET", "/staff");
        QCOMPARE(syncAwait(c->branches()->removeLocationDetails("loc a/1")), result);
        QCOMPARE(allLocations().first().deletedAt.has_value(), deleted);
        QCOMPARE(f->queue().size(), queued);
        // An accepted removal is followed by a pull, visible as another request for staff. This is
        // checked for the plain success alone.
        if (QTest::currentDataTag() == QLatin1String("200"))
            QVERIFY(f->backend.count("GET", "/staff") > pullsBefore);
        if (!result)
            QVERIFY(f->notices.contains("Error / Cannot remove the main branch"));
        // The id never reaches the path unencoded.
        const QList<RecordedRequest> all = f->backend.requests();
        QVERIFY(std::none_of(all.begin(), all.end(), [](const RecordedRequest &r) { return r.path == "/locations/loc a"; }));
    }

    // With no connection a branch change is kept here at once, not after a
    // request that can only fail. The backend refuses whatever the screen
    // would send itself, so a request from the screen shows as a refusal.
    void aBranchChangedOfflineIsKeptAtOnce_data()
    {
        // The three changes differ in arguments, not in data, so the row just names which one the
        // test has to make.
        QTest::addColumn<QString>("change");
        QTest::newRow("add") << "add";
        QTest::newRow("edit") << "edit";
        QTest::newRow("remove") << "remove";
    }

    void aBranchChangedOfflineIsKeptAtOnce()
    {
        QFETCH(QString, change);
        storeLocation("loc-a", "Yaba");
        // A 409 would be final if the screen asked the backend itself: the call would return false
        // with this notice. A kept change gives neither.
        const FakeReply refusal = BusinessFixture::refused("Branch refused", 409);
        f->backend.on("POST", "/locations", refusal);
        f->backend.on("PUT", "/locations/loc-a", refusal);
        f->backend.on("DELETE", "/locations/loc-a", refusal);
        c = std::make_unique<BusinessSettingsController>();
        c->init();
        settle();
        // The connection is reported as lost after the screen has loaded, so the loading itself is
        // not affected.
        f->platform.connectivity.report({ConnectionKind::None});
        bool saved = false;
        if (change == "add")
            saved =
                syncAwait(c->branches()->addLocationDetails("Yaba Main", "1 Herbert Macaulay", "", false, std::nullopt,
                                                            std::nullopt, std::nullopt, std::nullopt, std::nullopt));
        else if (change == "edit")
            saved = syncAwait(c->branches()->updateLocationDetails("loc-a", "Yaba Main", "1 Herbert Macaulay", "",
                                                                   false, std::nullopt, std::nullopt, std::nullopt,
                                                                   std::nullopt, std::nullopt));
        else
            saved = syncAwait(c->branches()->removeLocationDetails("loc-a"));
        QVERIFY2(saved, qPrintable(f->notices.join(", ")));
        QVERIFY(!f->notices.contains("Error / Branch refused"));
        const QList<LocalLocation> rows = allLocations();
        // A removal is visible as a mark on the row, an addition or edit as the new name in the
        // table.
        if (change == "remove") {
            QVERIFY(rows.first().deletedAt.has_value());
        } else {
            QVERIFY(std::any_of(rows.begin(), rows.end(), [](const LocalLocation &r) { return r.name == "Yaba Main"; }));
            // The controller's own list must show the change too, since no pull can refresh it
            // while offline.
            QVERIFY(std::any_of(c->branches()->locations().begin(), c->branches()->locations().end(),
                                [](const LocalLocation &r) { return r.name == "Yaba Main"; }));
        }
        const QList<LocalSyncQueueItem> queue = f->queue();
        QCOMPARE(queue.size(), 1);
        QCOMPARE(queue.first().targetTable, QStringLiteral("locations"));
        // The connection comes back before cleanup() runs its push and pull, which are meant to
        // find the backend again.
        f->platform.connectivity.report({ConnectionKind::Wifi});
    }

    // A branch whose creation is still queued is unknown to the backend: an
    // edit changes the queued creation and a removal drops it, without a
    // request; after a push and a pull it does not come back.
    void aBranchWhoseCreationIsQueuedChangesInTheQueue()
    {
        // The busy answer keeps the creation in the queue, where the edit and the removal below
        // have to find it.
        f->backend.on("POST", "/locations", unavailable());
        f->backend.on("GET", "/locations", BusinessFixture::ok({{"data", QJsonArray()}}));
        c = std::make_unique<BusinessSettingsController>();
        c->init();
        settle();
        QVERIFY(syncAwait(
            c->branches()->addLocationDetails("Yaba", "1 Road", "", false, 160, std::nullopt, std::nullopt, 6.5, 3.4)));
        // The creation has been offered once and turned away for now. It still counts as unknown
        // to the backend, so it may still be rewritten.
        syncAwait(f->engine->processSyncQueue());
        QCOMPARE(f->queue().size(), 1);
        // The new branch gets its id here on the device. The queue entry knows it as recordId, and
        // it is the key for the steps that follow.
        const QString id = f->queue().first().recordId;

        QVERIFY(syncAwait(c->branches()->updateLocationDetails(id, "Yaba Mall", " 2 Road ", "0800", true, 160, 25,
                                                               std::nullopt, std::nullopt, std::nullopt)));
        QCOMPARE(f->backend.count("PUT", "/locations/" + id), 0);
        QCOMPARE(f->queue().size(), 1);
        // The entry is still a creation after the edit. A separate edit would name a branch the
        // backend has never seen.
        QCOMPARE(f->queue().first().action, QStringLiteral("INSERT"));
        // The payload is rebuilt from the edit: the address is trimmed, the state is added, and
        // the coordinates 6.5 and 3.4 are gone because the edit passed none.
        QCOMPARE(f->queue().first().payload,
                 QStringLiteral("{\"business_id\":\"biz-1\",\"name\":\"Yaba Mall\",\"address\":\"2 Road\",\"phone\":\"0800\","
                                "\"country_id\":160,\"state_id\":25,\"is_primary\":true,\"is_default\":true}"));
        QCOMPARE(allLocations().first().name, QStringLiteral("Yaba Mall"));
        syncAwait(f->engine->processSyncQueue()); // the rewritten creation is offered again
        // Taken after the last push that may send the creation, as the value that must not grow
        // once the branch is removed.
        const int posts = f->backend.count("POST", "/locations");

        QVERIFY(syncAwait(c->branches()->removeLocationDetails(id)));
        // Dropping the queued creation is enough. The local row is kept and marked as deleted, and
        // it disappears from the controller's list.
        QCOMPARE(f->backend.count("DELETE", "/locations/" + id), 0);
        QVERIFY(f->queue().isEmpty());
        QVERIFY(allLocations().first().deletedAt.has_value());
        QVERIFY(c->branches()->locations().isEmpty());

        // The backend would now accept the creation, so one that was still queued would show as
        // another request in the count below.
        f->backend.on("POST", "/locations", BusinessFixture::ok());
        syncAwait(f->engine->processSyncQueue());
        syncAwait(f->engine->syncFromRemote(true));
        QCOMPARE(f->backend.count("POST", "/locations"), posts);
        QVERIFY(allLocations().first().deletedAt.has_value());
    }

    // A creation a running push has already sent cannot be taken back: the
    // removal is queued behind it and reaches the backend after that push.
    void aBranchCreationSentByARunningPushIsRemovedAfterIt()
    {
        f->backend.on("POST", "/locations", unavailable());
        c = std::make_unique<BusinessSettingsController>();
        c->init();
        settle();
        QVERIFY(syncAwait(c->branches()->addLocationDetails("Yaba", "", "", false, std::nullopt, std::nullopt,
                                                            std::nullopt, std::nullopt, std::nullopt)));
        // The first attempt fails, which leaves the creation in the queue and lets the test read
        // its id before the second attempt starts.
        syncAwait(f->engine->processSyncQueue());
        const QString id = f->queue().first().recordId;
        const int posts = f->backend.count("POST", "/locations");
        FakeReply held = BusinessFixture::ok();
        // Holds the reply for 400 ms, which leaves the push running while the removal is made.
        held.delayMs = 400;
        f->backend.on("POST", "/locations", held);
        f->backend.on("DELETE", "/locations/" + id, BusinessFixture::ok());
        bool pushed = false;
        // The engine and the flag are passed as parameters and not captured, because the coroutine
        // outlives the temporary lambda and would lose its captures at the first suspension. The
        // flag is a local variable, so the test waits for it before it ends.
        runDetached([](SyncEngineService *e, bool *done) -> QCoro::Task<> {
            co_await e->processSyncQueue();
            *done = true;
        }(f->engine.get(), &pushed),
                    "push");
        // The request has been recorded but its reply is still held: from here on the creation can
        // no longer be withdrawn.
        QTRY_COMPARE(f->backend.count("POST", "/locations"), posts + 1);
        QVERIFY(syncAwait(c->branches()->removeLocationDetails(id)));
        // The removal has returned and its request has not been sent yet. Sent now, it could
        // overtake the creation.
        QCOMPARE(f->backend.count("DELETE", "/locations/" + id), 0);
        QTRY_VERIFY(pushed);
        // The removal goes out without another call from the test, and the queue is empty once
        // both requests have been accepted.
        QTRY_COMPARE(f->backend.count("DELETE", "/locations/" + id), 1);
        QTRY_VERIFY(f->queue().isEmpty());
        QVERIFY(allLocations().first().deletedAt.has_value());
    }

    // The backend took an invitation while a pull was running past the
    // staff step: the refresh waits for it and pulls again, so the new member
    // is on the card list when the dialog closes.
    void anInvitationAcceptedDuringAPullIsPulledAfterIt()
    {
        c = std::make_unique<BusinessSettingsController>();
        c->init();
        settle();
        // The ledger is pulled after the staff, so delaying it keeps the pull running at a point
        // where it has already read the old staff list.
        FakeReply slow = delta();
        slow.delayMs = 400;
        f->backend.on("GET", "/inventory/ledger", slow);
        f->backend.on("POST", "/staff", FakeReply::json(QJsonObject{{"status", "success"}}, 201));
        const QJsonObject member{{"id", "st-new"},        {"user_id", "u-new"},        {"business_id", "biz-1"},
                                 {"role", "CASHIER"},      {"permissions", QJsonArray{"pos"}},
                                 {"user_email", "new@harbor.test"}, {"invite_status", "PENDING"},
                                 {"created_at", "2024-05-01T10:00:00Z"}, {"updated_at", "2024-05-01T10:00:00Z"}};
        // The reply function gets a plain pointer to the backend. This is sound as long as the
        // fixture owns both, since the function is stored in that same backend.
        FakeBackend *backend = &f->backend;
        // The member appears in the staff reply once the invitation has been posted. The running
        // pull has asked before that, so only a second one can bring the row.
        f->backend.on("GET", "/staff", [backend, member](const RecordedRequest &) {
            return backend->count("POST", "/staff") > 0 ? delta({member}) : delta();
        });
        bool pulled = false;
        // Parameters again instead of captures, for the same reason as in the test above.
        runDetached([](SyncEngineService *e, bool *done) -> QCoro::Task<> {
            co_await e->syncFromRemote(true);
            *done = true;
        }(f->engine.get(), &pulled),
                    "pull");
        // Once the ledger has been asked for, the staff step is over and the invitation is certain
        // to come too late for this pull.
        QTRY_COMPARE(f->backend.count("GET", "/inventory/ledger"), 1);
        QVERIFY(syncAwait(c->staff()->addStaffMember("new@harbor.test", {"pos"}, "CASHIER")));
        // No waiting macro here on purpose: the first pull must have ended by the time
        // addStaffMember() returns, and the row must be there as well.
        QVERIFY(pulled);
        QCOMPARE(allStaff().size(), 1);
        QCOMPARE(c->staff()->staffModel()->count(), 1);
    }

    // ---- branch form -----------------------------------------------------------

    void theFormProposesTheFirstBranchAsMain()
    {
        // Ghana comes first in the list, so a form that simply took the first country would fail
        // the check for Nigeria.
        f->backend.on("GET", "/geo/countries",
                      BusinessFixture::ok({{"data", QJsonArray{QJsonObject{{"id", 1}, {"name", "Ghana"}, {"iso2", "GH"}},
                                                               QJsonObject{{"id", 160}, {"name", "Nigeria"}, {"iso2", "NG"}}}}}));
        f->backend.on("GET", "/geo/states", BusinessFixture::ok({{"data", QJsonArray{QJsonObject{{"id", 25}, {"name", "Lagos"}}}}}));
        c = std::make_unique<BusinessSettingsController>();
        c->init();
        settle();
        c->branches()->openLocationForm(QString());
        LocationForm *form = c->branches()->locationForm();
        // There is no branch yet, so the new one is proposed as the main one. After one has been
        // stored, the same form opens without the tick.
        QVERIFY(form->isPrimary());
        QTRY_COMPARE(form->countryName().value_or(QString()), QStringLiteral("Nigeria"));
        QTRY_COMPARE(form->states().size(), 1);
        // Choosing the default country loads its states, and the request has to carry that
        // country's id 160.
        QCOMPARE(f->backend.requests("GET", "/geo/states").value(0).query.toString().contains("160"), true);
        QVERIFY(!form->stateName());
        QVERIFY(!form->cityName());
        QCOMPARE(form->coordinatesLine(), QStringLiteral("Lat: None | Lng: None"));

        storeLocation("loc-a", "Yaba");
        // The row was written to the table directly, so the list picks it up from the database and
        // not from a request. The form must be opened after that, as it reads the list when it
        // opens.
        QTRY_COMPARE(c->branches()->locations().size(), 1);
        c->branches()->openLocationForm(QString());
        QVERIFY(!c->branches()->locationForm()->isPrimary());
    }

    void editingLoadsTheRecordsGeography()
    {
        storeLocation("7", "Ikeja Store");
        // Numbers arrive in mixed form: "state_id" and "latitude" are texts, the other ids and the
        // longitude are numbers. The form has to accept both.
        f->backend.on("GET", "/locations",
                      BusinessFixture::ok({{"data", QJsonArray{QJsonObject{{"id", 7}, {"is_default", true}, {"country_id", 160},
                                                                           {"state_id", "25"}, {"city_id", 3}, {"country", "Nigeria"},
                                                                           {"state", "Lagos"}, {"city", "Ikeja"},
                                                                           {"latitude", "6.6018"}, {"longitude", 3.3515}}}}}));
        // Nigeria is missing from this list, so its name in the form can only come from the
        // branch's record.
        f->backend.on("GET", "/geo/countries", BusinessFixture::ok({{"data", QJsonArray{QJsonObject{{"id", 1}, {"name", "Ghana"}, {"iso2", "GH"}}}}}));
        f->backend.on("GET", "/geo/states", BusinessFixture::ok({{"data", QJsonArray{QJsonObject{{"id", 25}, {"name", "Lagos"}}}}}));
        f->backend.on("GET", "/geo/cities",
                      BusinessFixture::ok({{"data", QJsonArray{QJsonObject{{"id", 3}, {"name", "Ikeja"}},
                                                               QJsonObject{{"id", 4}, {"name", "Epe"}, {"latitude", "6.58"}, {"longitude", "3.98"}}}}}));
        c = std::make_unique<BusinessSettingsController>();
        c->init();
        settle();
        // The form is filled from the backend's record, so that record must be here before the
        // form is opened.
        QTRY_COMPARE(c->branches()->remoteLocations().size(), 1);
        c->branches()->openLocationForm("7");
        LocationForm *form = c->branches()->locationForm();
        QVERIFY(form->editing());
        QVERIFY(form->isPrimary());
        QCOMPARE(form->countryName().value_or(QString()), QStringLiteral("Nigeria")); // no default country in edit mode
        QCOMPARE(form->cityName().value_or(QString()), QStringLiteral("Ikeja"));
        QTRY_COMPARE(form->cities().size(), 2);
        QCOMPARE(form->states().size(), 1);
        QCOMPARE(form->coordinatesLine(), QStringLiteral("Lat: 6.601800 | Lng: 3.351500"));
        // Epe brings its own position, 6.58 and 3.98. The latitude must remain 6.6018, so choosing
        // a city does not move an existing pin.
        form->chooseCity("Epe"); // a pin that is set stays
        QCOMPARE(form->latitudeOpt().value_or(0), 6.6018);
        // The text "25" is read as the whole number 25, while "2.5" gives no id at all instead of
        // being cut to 2.
        QCOMPARE(LocationForm::wholeId(form->stateId()), std::optional<qint64>(25));
        QCOMPARE(LocationForm::wholeId(QString("2.5")), std::optional<qint64>());
    }

    void capturingThePosition_data()
    {
        // The permissions are stored as int, which test data supports without declaring the enum
        // as a meta type. "afterRequest" is what the platform would answer if it were asked.
        QTest::addColumn<int>("permission");
        QTest::addColumn<int>("afterRequest");
        QTest::addColumn<bool>("hasPosition");
        QTest::addColumn<QString>("notice");
        QTest::newRow("granted") << int(LocationPermission::WhileInUse) << int(LocationPermission::WhileInUse) << true
                                 << "GPS Captured / Coordinates: 6.5244, 3.3792";
        QTest::newRow("denied") << int(LocationPermission::Denied) << int(LocationPermission::Denied) << true
                                << "Permission Denied / Location permissions are denied";
        QTest::newRow("denied on asking for good")
                << int(LocationPermission::Denied) << int(LocationPermission::DeniedForever) << true
                << "Permission Denied / Location permissions are permanently denied";
        // Asking would be granted in this row, yet the denial is expected: a permanent denial ends
        // the attempt without a request.
        QTest::newRow("denied for good") << int(LocationPermission::DeniedForever) << int(LocationPermission::WhileInUse)
                                         << true << "Permission Denied / Location permissions are permanently denied";
        QTest::newRow("time-out") << int(LocationPermission::WhileInUse) << int(LocationPermission::WhileInUse) << false
                                  << "Error / Failed to retrieve location: Position unavailable";
    }

    void capturingThePosition()
    {
        QFETCH(int, permission);
        QFETCH(int, afterRequest);
        QFETCH(bool, hasPosition);
        QFETCH(QString, notice);
        f->platform.geolocation.permission = LocationPermission(permission);
        f->platform.geolocation.permissionAfterRequest = LocationPermission(afterRequest);
        // Without a position the platform has nothing to deliver, which stands for the time-out
        // row.
        if (hasPosition)
            f->platform.geolocation.position = GeoPosition{6.52438, 3.37921, 5, QDateTime::currentDateTimeUtc()};
        c = std::make_unique<BusinessSettingsController>();
        c->init();
        settle();
        c->branches()->openLocationForm(QString());
        LocationForm *form = c->branches()->locationForm();
        form->captureCurrentLocation();
        QTRY_VERIFY2(f->notices.contains(notice), qPrintable(f->notices.join(", ")));
        // The flag has to fall after a failure too, or the form would stay busy.
        QVERIFY(!form->isLocating());
        const bool captured = notice.startsWith("GPS");
        // A failed attempt sets no coordinates. A successful one keeps full precision: the notice
        // rounds 6.52438 to 6.5244, while the form's line shows six decimals.
        QCOMPARE(form->hasCoordinates(), captured);
        if (captured)
            QCOMPARE(form->coordinatesLine(), QStringLiteral("Lat: 6.524380 | Lng: 3.379210"));
    }

    void aBlankNameIsRefusedAndASaveCloses()
    {
        f->backend.on("POST", "/locations", FakeReply::json(QJsonObject{{"status", "success"}}, 201));
        c = std::make_unique<BusinessSettingsController>();
        c->init();
        settle();
        c->branches()->openLocationForm(QString());
        LocationForm *form = c->branches()->locationForm();
        // Spaces alone count as no name. The form says so and sends nothing, so the same form can
        // be used again below.
        form->setName("   ");
        form->submit();
        QTRY_VERIFY(f->notices.contains("Error / Location Name is required"));
        QCOMPARE(f->backend.count("POST", "/locations"), 0);
        form->setName(" Yaba ");
        form->submit();
        // Saving is already under way when submit() returns, which is what lets the next step try
        // to cancel in the middle of it.
        QVERIFY(form->isSaving());
        form->cancel(); // no way out while saving
        QCOMPARE(c->branches()->locationForm(), form);
        // The form closes once the backend has accepted the branch, so the pointer above must not
        // be used after this line.
        QTRY_VERIFY(!c->branches()->locationForm());
        QVERIFY(f->notices.contains("Success / Location added successfully"));
        QCOMPARE(f->backend.requests("POST", "/locations").value(0).json()["name"].toString(), QStringLiteral("Yaba"));
    }

    // ---- manual sync -------------------------------------------------------------

    void syncWithAnEmptyQueue()
    {
        c = std::make_unique<BusinessSettingsController>();
        c->init();
        settle();
        c->manualSync()->sync();
        c->manualSync()->sync(); // a second press while it runs starts nothing
        // The manual sync shows that it is busy through the profile's saving flag, so this is also
        // the flag to wait for.
        QVERIFY(c->profile()->isSaving());
        QTRY_VERIFY(!c->profile()->isSaving());
        // Two presses must give a single "Syncing" notice, which proves that the second one was
        // ignored.
        QCOMPARE(f->notices.filter("Syncing / ").size(), 1);
        QVERIFY2(f->notices.contains("Success / Sync completed successfully."), qPrintable(f->notices.join(", ")));
    }

    void aRefusedChangeIsListed()
    {
        storeStaff(staffRow("s1", "CASHIER", "ACCEPTED", true));
        c = std::make_unique<BusinessSettingsController>();
        c->init();
        settle();
        // Registered after the start-up and before the edit, so that the first push of this edit
        // already meets the refusal.
        f->backend.on("PUT", "/staff/s1", BusinessFixture::refused("Role change not allowed", 422));
        // The edit succeeds for the caller because it is stored and queued first; the refusal
        // comes with the push.
        QVERIFY(syncAwait(c->staff()->updateStaffMember("s1", true, {"pos"}, "ADMIN")));
        // Waits until the push started by the edit has reached the backend or its failure is
        // listed, so that the manual sync is not the first to send it.
        QTRY_VERIFY(f->engine->failures().size() == 1 || f->backend.count("PUT", "/staff/s1") > 0);
        syncAwait(c->manualSync()->syncNow());
        QCOMPARE(c->manualSync()->syncFailures().size(), 1);
        const QVariantMap failure = c->manualSync()->syncFailures().first().toMap();
        QVERIFY(!failure.value("title").toString().isEmpty());
        QCOMPARE(failure.value("reason").toString(), QStringLiteral("Reason: Role change not allowed"));
        QVERIFY(f->backend.count("GET", "/staff") > 0); // the pull still ran
        // The refused change stays in the queue. Dismissing the list afterwards just hides it.
        QCOMPARE(f->queue().size(), 1);
        c->manualSync()->dismissSyncFailures();
        QVERIFY(!c->manualSync()->syncFailuresShown());
    }

    // A pull that did not get everything says why, in its first failure's words.
    void aFailedPullNamesItsFirstError()
    {
        c = std::make_unique<BusinessSettingsController>();
        c->init();
        settle();
        // Staff and suppliers both fail, with different messages. The notice must carry "Try
        // later" from the staff step, which is pulled before the suppliers.
        f->backend.on("GET", "/staff", unavailable());
        f->backend.on("GET", "/suppliers",
                      FakeReply::json(QJsonObject{{"status", "error"}, {"message", "Suppliers are resting"}}, 503));
        syncAwait(c->manualSync()->syncNow());
        QVERIFY2(f->notices.contains("Sync Failed / Failed to sync with server: Try later"),
                 qPrintable(f->notices.join(", ")));
        QVERIFY(!f->notices.contains("Success / Sync completed successfully."));
    }

    void offlineIsAFailure()
    {
        c = std::make_unique<BusinessSettingsController>();
        c->init();
        settle();
        // Requests now go to a port where nothing listens. The platform still reports a
        // connection, so the failure comes from the request itself.
        QVERIFY(FakeBackend::useClosedPortAsAppBackend());
        syncAwait(c->manualSync()->syncNow());
        // Just the beginning of the notice is compared, because the words after the colon come
        // from the failed connection. Exactly one such notice may appear.
        QVERIFY2(f->notices.filter("Sync Failed / Failed to sync with server: ").size() == 1,
                 qPrintable(f->notices.join(", ")));
        QVERIFY(!f->notices.contains("Success / Sync completed successfully."));

        // With a change waiting, the change and its reason are listed.
        storeStaff(staffRow("s1", "CASHIER", "ACCEPTED", true));
        // The result is not checked: what counts is that a change is queued, so that the next sync
        // lists it among the failures.
        syncAwait(c->staff()->updateStaffMember("s1", true, {"pos"}, "ADMIN"));
        syncAwait(c->manualSync()->syncNow());
        QCOMPARE(c->manualSync()->syncFailures().size(), 1);
        // Points the app back to the fixture's backend, which the push and pull in cleanup() are
        // meant to reach.
        f->backend.useAsAppBackend();
    }
};

TRADVALE_TEST_MAIN(TestBusinessTeam)
#include "tst_business_team.moc"
