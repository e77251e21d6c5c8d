/*
 * Tests switching between businesses, leaving for personal mode and signing out, by opening the
 * home through the fixture and letting it talk to a scripted backend. A test registers its
 * replies, opens the home, starts the action and then compares what it left behind: recorded
 * requests, notices, the navigation stack, the session's token and the sync queue. Replies come
 * before the home because opening it already starts requests. Session, navigator and dialog are
 * reached through statics, so each test starts with a new fixture and ends with the dialog
 * answered.
 */
#include "BusinessFixture.h"

#include "business/UnsentChangesDialog.h"

// Lets FakeReply travel inside a QVariant, which is how addColumn and QFETCH hand a scripted reply
// from a data function to its test.
Q_DECLARE_METATYPE(FakeReply)

namespace {

// The backend's switch: a token for the requested business, a personal one for {}.
FakeReply switchAnswer(const RecordedRequest &request)
{
    // A body of {} has no such key, so the value is undefined and its text empty. That is how the
    // request for personal mode reaches the branch without a business.
    const QString id = request.json().toObject().value("business_id").toString();
    // For "b-17" the token carries the role CASHIER and the name "Kiosk b-17". The tab count
    // checked after a switch depends on this role, so changing it here changes that number as
    // well.
    const QString token = id.isEmpty() ? makeLongLivedJwt({{"sub", "user-1"}, {"role", "merchant"}})
                                       : BusinessFixture::token(id, "CASHIER", "Kiosk " + id);
    return BusinessFixture::ok({{"access_token", token}});
}

// Keeps the order and the count of the memberships: a record without a name adds an empty text
// instead of being skipped, so a comparison also notices a missing or extra record.
QStringList names(const QVariantList &memberships)
{
    QStringList list;
    for (const QVariant &m : memberships)
        list << m.toMap().value("name").toString();
    return list;
}

} // namespace

class TestBusinessSwitch : public QObject
{
    Q_OBJECT

    std::unique_ptr<BusinessFixture> f;

    // Opens a home on each call, so a test calls it once and keeps the pointer. The list may still
    // be loading on return; tests that read it wait for isLoading() to turn false first.
    BusinessController *memberships() { return f->openHome()->businessController(); }

private Q_SLOTS:
    void init() { f = std::make_unique<BusinessFixture>(); }
    void cleanup()
    {
        f.reset();
        // The dialog is one instance for the whole process and outlives the fixture. A test that
        // stops while the question is open would otherwise hand an open dialog to the next one,
        // whose isOpen() checks would then pass too early.
        UnsentChangesDialog::instance().stay();
    }

    void membershipsAcceptAnArrayOrAnEnvelope_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("error");
        // The second record is inactive and has no role, yet both names are expected: loading the
        // list filters on neither.
        const QJsonArray two{QJsonObject{{"business_id", "b-1"}, {"name", "Apex"}, {"role", "ADMIN"}},
                             QJsonObject{{"business_id", "b-17"}, {"name", "Kiosk"}, {"is_active", false}}};
        QTest::newRow("bare array") << FakeReply::json(two) << QStringList{"Apex", "Kiosk"} << "";
        QTest::newRow("envelope") << BusinessFixture::ok({{"data", two}}) << QStringList{"Apex", "Kiosk"} << "";
        // The failures come with two texts. A reply that reports an error, lacks "data" or is no
        // JSON gets the general one, while a "data" of the wrong type gets a text that names the
        // problem.
        QTest::newRow("error envelope") << FakeReply::json(QJsonObject{{"status", "error"}}) << QStringList{}
                                        << "Failed to fetch memberships";
        QTest::newRow("success without data") << BusinessFixture::ok() << QStringList{}
                                              << "Failed to fetch memberships";
        QTest::newRow("data not a list") << BusinessFixture::ok({{"data", "x"}}) << QStringList{}
                                         << "\"data\" is not a list";
        QTest::newRow("undecodable") << FakeReply::raw("<html>") << QStringList{} << "Failed to fetch memberships";
    }

    void membershipsAcceptAnArrayOrAnEnvelope()
    {
        QFETCH(FakeReply, reply);
        QFETCH(QStringList, names);
        QFETCH(QString, error);
        f->backend.on("GET", "/business/memberships", reply);
        BusinessController *controller = memberships();
        // Opening the home has started the request, so names and error mean something only once
        // loading is over.
        QTRY_VERIFY(!controller->isLoading());
        // The leading :: is needed because QFETCH has declared a local variable called names,
        // which hides the helper.
        QCOMPARE(::names(controller->memberships()), names);
        QCOMPARE(controller->errorMessage(), error);
        // A failed load shows up in errorMessage() alone; the user gets no notice for it.
        QVERIFY(f->notices.isEmpty());
    }

    void theApplicationsInstanceServesTheMarketplaceWithoutABusinessScreen()
    {
        f->backend.on("GET", "/business/memberships",
                      FakeReply::json(QJsonArray{QJsonObject{{"business_id", "b-17"}, {"name", "Kiosk"}, {"role", "CASHIER"}}}));
        f->backend.on("POST", "/business/switch", switchAnswer);
        // Installed before a home is opened, so that the home finds this instance and takes it.
        // Installing twice gives the same pointer back, so a second caller does not replace what
        // others already hold.
        BusinessController *shared = BusinessController::installShared();
        QCOMPARE(BusinessController::installShared(), shared);

        // A business screen uses it, and its leaving does not take it along.
        QCOMPARE(f->openHome()->businessController(), shared);
        // Takes the home off the stack. If the home owned the controller, the lookup on the next
        // line would no longer find it.
        Navigator::instance().replaceAll(QString::fromLatin1(MarketplaceRoutes::marketplaceHome));
        QCOMPARE(Services::find<BusinessMemberships>(), shared);
        QTRY_COMPARE(::names(shared->memberships()), QStringList{"Kiosk"});

        // The marketplace's switcher reaches the business home through it.
        Services::find<BusinessMemberships>()->switchBusiness(QStringLiteral("b-17"));
        QTRY_COMPARE(Navigator::instance().currentRoute(), QString::fromLatin1(BusinessRoutes::businessHome));
        QCOMPARE(SessionManager::getBusinessId(), QStringLiteral("b-17"));

        // The list is the signed-in user's: signing out empties it.
        QTRY_VERIFY(!shared->isLoading());
        // Loading has ended by now, so the empty list below is the work of clearSession() and not
        // of a reply still on its way.
        SessionManager::clearSession();
        QVERIFY(shared->memberships().isEmpty());

        // The navigator lets go of its screens before the instance is deleted, so that no home is
        // left holding the pointer. The test deletes the instance itself because no screen owns
        // it.
        Navigator::instance().reset();
        delete shared;
    }

    void theAvatarMenuListsEveryMembershipAndSwitchesByItsValue()
    {
        f->backend.on("GET", "/business/memberships",
                      FakeReply::json(QJsonArray{QJsonObject{{"business_id", "biz-1"}, {"name", "Apex"}, {"role", "ADMIN"}},
                                                 QJsonObject{{"business_id", "b-17"}, {"is_active", false}}}));
        f->backend.on("POST", "/business/switch", switchAnswer);
        BusinessHomeController *home = f->openHome();
        QTRY_COMPARE(home->membershipEntries().size(), 2);
        // Entries keep the order of the reply. Each value is "biz_" followed by the id, so the id
        // "biz-1" becomes "biz_biz-1" and the doubled prefix is intended.
        const QVariantMap open = home->membershipEntries().at(0).toMap();
        const QVariantMap other = home->membershipEntries().at(1).toMap();
        QCOMPARE(open.value("value").toString(), QStringLiteral("biz_biz-1")); // the open business is listed too
        QCOMPARE(open.value("roleLabel").toString(), QStringLiteral("Admin"));
        QVERIFY(open.value("active").toBool());
        // This record has neither name nor role: the title falls back to "Unknown", while the role
        // label stays empty.
        QCOMPARE(other.value("title").toString(), QStringLiteral("Unknown"));
        QCOMPARE(other.value("roleLabel").toString(), QString());
        QVERIFY(!other.value("active").toBool());

        // The menu is driven by the entry's own value, not by its position. The request must then
        // carry the plain id, without the menu's prefix.
        home->chooseMenuValue(other.value("value").toString());
        // value(0) gives an empty request while none has been recorded, so the comparison can be
        // retried until the switch is sent instead of reading past the end of the list.
        QTRY_COMPARE(f->backend.requests("POST", "/business/switch").value(0).body, QByteArray(R"({"business_id":"b-17"})"));
        // The switch builds a new home even though the route is the same. The old pointer is
        // compared but not used, since its controller may be gone by now.
        QTRY_VERIFY(Navigator::instance().currentController() != home);
        QCOMPARE(SessionManager::getBusinessId(), QStringLiteral("b-17"));
    }

    void switchingSendsTheIdStoresTheTokenAndReplacesTheStack_data()
    {
        // An empty id stands for personal mode. The test turns it into nullopt, and the body must
        // then be {} rather than an object with an empty business_id.
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("businessId");
        QTest::addColumn<bool>("pulls");
        QTest::newRow("a business") << "b-17" << R"({"business_id":"b-17"})" << "/business-home" << "b-17" << true;
        // The personal token names no business: the last one is forgotten,
        // so nothing done in the marketplace is filed under it.
        QTest::newRow("personal mode") << "" << "{}" << "/marketplace-home" << "" << false;
    }

    void switchingSendsTheIdStoresTheTokenAndReplacesTheStack()
    {
        QFETCH(QString, id);
        QFETCH(QString, body);
        QFETCH(QString, route);
        QFETCH(QString, businessId);
        QFETCH(bool, pulls);
        f->backend.on("POST", "/business/switch", switchAnswer);
        BusinessController *controller = memberships();
        // Puts a second screen on the stack. A switch that merely pushed its target would leave
        // three entries, so the later comparison with a single route proves the replacement.
        Navigator::instance().push(QString::fromLatin1(MarketplaceRoutes::marketplaceHome));
        QTRY_VERIFY(!controller->isLoading());
        // The home's own pull at its opening is not the switch's.
        QTest::qWait(50);
        // Forgets the requests made so far, so that the counts below belong to the switch. The
        // switch's answer is registered again afterwards, which keeps the test independent of what
        // clear() does to replies.
        f->backend.clear();
        f->backend.on("POST", "/business/switch", switchAnswer);

        QVERIFY(syncAwait(controller->switchBusinessAsync(id.isEmpty() ? std::nullopt : std::optional<QString>(id))));
        QCOMPARE(f->backend.requests("POST", "/business/switch").value(0).body, body.toUtf8());
        QCOMPARE(Navigator::instance().stack(), QStringList{route});
        QCOMPARE(SessionManager::getBusinessId(), businessId);
        // With pulls true this waits for the first pull. With pulls false it already holds at the
        // start and proves little, hence the extra 100 ms and the second count below.
        QTRY_COMPARE(f->backend.count("GET", "/categories") > 0, pulls);
        if (!pulls) {
            QTest::qWait(100);
            QCOMPARE(f->backend.count("GET", "/categories"), 0);
        }
        if (!id.isEmpty()) {
            // Fetched anew from the navigator, because the home that was open before the switch
            // has been replaced.
            auto *home = qobject_cast<BusinessHomeController *>(Navigator::instance().currentController());
            QCOMPARE(home->visibleTabs().size(), 5); // the new token's CASHIER role
        }
    }

    void aFailedSwitchLeavesTokenAndScreen_data()
    {
        // Every row must leave the session untouched; the rows differ in the notice. A refusal
        // with a message is quoted, a missing or empty token gives the switch's own text, and a
        // malformed or absent reply gives the unexpected-error text.
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("notice");
        QTest::newRow("refused with message") << BusinessFixture::refused("Not a member", 403) << "Error / Not a member";
        QTest::newRow("refused without message") << FakeReply::json(QJsonObject{{"status", "error"}}, 403)
                                                 << "Error / Failed to switch business";
        // The home would open on the old token, showing another business.
        QTest::newRow("success without token") << BusinessFixture::ok() << "Error / Failed to switch business";
        QTest::newRow("success with an empty token") << BusinessFixture::ok({{"access_token", ""}})
                                                     << "Error / Failed to switch business";
        QTest::newRow("not an object") << FakeReply::json(QJsonArray{}) << "Error / An unexpected error occurred";
        QTest::newRow("token not a text") << BusinessFixture::ok({{"access_token", 5}})
                                          << "Error / An unexpected error occurred";
        QTest::newRow("not sent") << FakeReply::dropped() << "Error / An unexpected error occurred";
    }

    void aFailedSwitchLeavesTokenAndScreen()
    {
        QFETCH(FakeReply, reply);
        QFETCH(QString, notice);
        f->backend.on("POST", "/business/switch", reply);
        BusinessHomeController *home = f->openHome();
        // Read before the switch, so that the comparison afterwards shows the stored token was not
        // overwritten or cleared.
        const QString tokenBefore = SessionManager::getAuth();
        QVERIFY(!syncAwait(home->businessController()->switchBusinessAsync(QStringLiteral("b-2"))));
        QCOMPARE(f->notices, QStringList{notice});
        QCOMPARE(SessionManager::getAuth(), tokenBefore);
        QCOMPARE(Navigator::instance().currentController(), home);
    }

    void aSuccessWithoutTokenGoesOnWhenTheTokenNamesThatBusiness()
    {
        // The same reply makes a switch to "b-2" fail in the test above. Here the session's token
        // already names "biz-1", so going on cannot show another business, and a fresh home opens.
        f->backend.on("POST", "/business/switch", BusinessFixture::ok());
        BusinessHomeController *home = f->openHome();
        QVERIFY(syncAwait(home->businessController()->switchBusinessAsync(QStringLiteral("biz-1"))));
        QCOMPARE(Navigator::instance().stack(), QStringList{"/business-home"});
        QVERIFY(Navigator::instance().currentController() != home);
    }

    void unsentChangesStayQueuedUnderTheirBusiness()
    {
        for (int i = 0; i < 3; ++i)
            f->queueOwned(QStringLiteral("biz-1"));
        // The first is refused (set aside for a person), the others meet a
        // server in trouble (still to go out): the notice tells them apart.
        f->backend.on("POST", "/suppliers", [](const RecordedRequest &r) {
            // Of three queued suppliers "s-1" is refused for its content and two meet status 500.
            // That gives the notice its 2 unsent changes and 1 that needs attention.
            return r.json().toObject().value("id").toString() == "s-1" ? BusinessFixture::refused("Supplier exists")
                                                                       : BusinessFixture::refused("Try later", 500);
        });
        f->backend.on("POST", "/business/switch", switchAnswer);
        BusinessHomeController *home = f->openHome();
        QVERIFY(syncAwait(home->businessController()->switchBusinessAsync(QStringLiteral("b-2"))));
        QCOMPARE(f->notices, QStringList{"Changes Kept / 2 unsent changes and 1 change that needs attention of Apex "
                                         "stay on this device until its next session here."});
        // The refused change is kept as well: 2 still to go out plus 1 set aside make 3 rows.
        QCOMPARE(f->queue().size(), 3);
        const auto owners = syncAwait(SyncQueueOwners::all(f->db));
        for (const LocalSyncQueueItem &row : f->queue())
            QCOMPARE(owners.value(row.id).businessId.value_or(QString()), QStringLiteral("biz-1"));
        // Nothing of biz-1 goes out under b-2's token.
        const int sent = f->backend.count("POST", "/suppliers");
        // The session now belongs to b-2, so this push must pass over the three rows of biz-1, and
        // the count of supplier requests stays where it was.
        QVERIFY(syncAwait(f->engine->processSyncQueue()));
        QCOMPARE(f->backend.count("POST", "/suppliers"), sent);
    }

    void enteringABusinessSendsWhatItsEarlierSessionLeft()
    {
        // Left by b-2's last session here, and one of biz-1's that stays.
        f->queueOwned(QStringLiteral("b-2"));
        f->queueOwned(QStringLiteral("biz-1"));
        // The server is in trouble while biz-1 is open, so its change is tried once and stays
        // queued. The row of b-2 is not offered under that token.
        f->backend.on("POST", "/suppliers", BusinessFixture::refused("Try later", 503));
        f->backend.on("POST", "/business/switch", switchAnswer);
        BusinessHomeController *home = f->openHome();
        QVERIFY(syncAwait(home->businessController()->switchBusinessAsync(QStringLiteral("b-2"))));
        // The server recovers after the switch. The change of b-2 is then accepted and leaves the
        // queue, which falls from 2 rows to 1.
        f->backend.on("POST", "/suppliers", BusinessFixture::ok());
        QTRY_COMPARE(f->queue().size(), 1);
        const QList<RecordedRequest> sent = f->backend.requests("POST", "/suppliers");
        QCOMPARE(sent.size(), 2); // biz-1's refused before the switch, b-2's after it
        // The accepted request must carry the token stored by the switch, not the one the home was
        // opened with.
        QCOMPARE(sent.last().header("Authorization"), "Bearer " + SessionManager::getAuth().toUtf8());
        const auto owners = syncAwait(SyncQueueOwners::all(f->db));
        QCOMPARE(owners.value(f->queue().first().id).businessId.value_or(QString()), QStringLiteral("biz-1"));
    }

    void anEmptyQueueSwitchesWithoutANotice()
    {
        f->backend.on("POST", "/business/switch", switchAnswer);
        BusinessHomeController *home = f->openHome();
        QVERIFY(syncAwait(home->businessController()->switchBusinessAsync(QStringLiteral("b-2"))));
        QVERIFY(f->notices.isEmpty());
    }

    void signOutAsksBeforeLeavingUnsentChanges()
    {
        f->queueOwned(QStringLiteral("biz-1"));
        f->backend.on("POST", "/suppliers", BusinessFixture::refused("Try later", 503));
        f->backend.on("POST", "/auth/logout", BusinessFixture::ok());
        BusinessHomeController *home = f->openHome();
        // Kept now because signing out clears the session, while the logout request at the end
        // still has to carry this token.
        const QString accessToken = SessionManager::getAuth();

        home->logout();
        QTRY_VERIFY(UnsentChangesDialog::instance().isOpen());
        QCOMPARE(UnsentChangesDialog::instance().count(), 1);
        QVERIFY(UnsentChangesDialog::instance().message().startsWith("1 change has not reached the server"));
        // Counted while the dialog waits for an answer, so that the one extra push below can be
        // put down to "Stay".
        const int pushes = f->backend.count("POST", "/suppliers");
        UnsentChangesDialog::instance().stay();
        // "Stay": still signed in, the queue kept and the push tried again.
        QTRY_COMPARE(f->backend.count("POST", "/suppliers"), pushes + 1);
        QVERIFY(SessionManager::isLoggedIn());
        QCOMPARE(Navigator::instance().currentController(), home);
        QCOMPARE(f->queue().size(), 1);
        QCOMPARE(f->backend.count("POST", "/auth/logout"), 0);

        home->logout();
        QTRY_VERIFY(UnsentChangesDialog::instance().isOpen());
        UnsentChangesDialog::instance().signOut();
        // Signing out leads to the marketplace and keeps the queued change for the next session.
        // The logout request is waited for separately, since the screen does not wait for it.
        QTRY_COMPARE(Navigator::instance().stack(), QStringList{"/marketplace-home"});
        QVERIFY(!SessionManager::isLoggedIn());
        QCOMPARE(f->queue().size(), 1);
        QTRY_COMPARE(f->backend.count("POST", "/auth/logout"), 1);
        QCOMPARE(f->backend.requests("POST", "/auth/logout").value(0).header("authorization"),
                 "Bearer " + accessToken.toUtf8());
    }

    void signOutCountsWhatNeedsAttentionApart()
    {
        f->queueOwned(QStringLiteral("biz-1"));
        f->queueOwned(QStringLiteral("biz-1"));
        f->backend.on("POST", "/suppliers", [](const RecordedRequest &r) {
            return r.json().toObject().value("id").toString() == "s-1" ? BusinessFixture::refused("Supplier exists")
                                                                       : BusinessFixture::refused("Try later", 500);
        });
        BusinessHomeController *home = f->openHome();
        home->logout();
        QTRY_VERIFY(UnsentChangesDialog::instance().isOpen());
        // Two rows are queued but the count is 1: the refused "s-1" is not counted as unsent and
        // gets its own sentence in the message.
        QCOMPARE(UnsentChangesDialog::instance().count(), 1);
        QCOMPARE(UnsentChangesDialog::instance().message(),
                 QStringLiteral("1 change has not reached the server yet. They stay on this device until you sign in "
                                "here again, and are sent then. 1 change needs attention: the server refused it, and it "
                                "stays on this device until someone retries or discards it under \"Needs attention\"."));
        // "Stay" pushes again: only the change still to go out is tried.
        const int sent = f->backend.count("POST", "/suppliers");
        UnsentChangesDialog::instance().stay();
        QTRY_COMPARE(f->backend.count("POST", "/suppliers"), sent + 1);
        QTest::qWait(200);
        QCOMPARE(f->queue().size(), 2);
    }

    void signOutDoesNotWaitForAHangingLogout()
    {
        FakeReply slow = BusinessFixture::ok();
        // The answer is held back for five seconds. The checks after signing out must already hold
        // without it.
        slow.delayMs = 5000;
        f->backend.on("POST", "/auth/logout", slow);
        BusinessHomeController *home = f->openHome();
        syncAwait(f->signOut->signOutAsync());
        Q_UNUSED(home);
        QCOMPARE(Navigator::instance().stack(), QStringList{"/marketplace-home"});
        QVERIFY(!SessionManager::isLoggedIn());
        // Nothing is queued here, so signing out goes through without a question.
        QVERIFY(!UnsentChangesDialog::instance().isOpen());
        QTRY_COMPARE(f->backend.count("POST", "/auth/logout"), 1);
        // The request gives up on the clock, not on the server.
        f->clock.advance(11000);
    }
};

// The test class is declared in a source file, so the moc output included below must come after
// it; without that include the Q_OBJECT class does not link.
TRADVALE_TEST_MAIN(TestBusinessSwitch)
#include "tst_business_switch.moc"
