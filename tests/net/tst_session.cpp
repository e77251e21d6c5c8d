/*
 * Checks how the signed-in session and the affiliate attributions are stored, expire and are
 * cleared, using fake stores and a clock the tests move by hand. init() gives each test, and each
 * data row, a new platform and a clock at kNow, then opens the stores. The tests call the static
 * functions of SessionManager and AttributionStore and check the outcome through the getters or
 * directly in the fakes. Tokens belong in the secure store, the attribution text and device
 * choices in the preferences. A getter shows a new token at once, while the secure store may
 * receive it later, so tests expecting it there poll or first await a start.
 */
#include "FakeClock.h"
#include "FakePlatform.h"
#include "TestSupport.h"
#include "TestTokens.h"

#include "net/AttributionStore.h"
#include "net/SessionManager.h"

#include <QJsonArray>
#include <QSignalSpy>

#include <memory>

namespace {

constexpr qint64 kNow = 1'700'000'000'000; // the fake clock's start, a whole second
// In milliseconds: 30 * 24 * 3600 * 1000. The product is above the 32-bit signed maximum of
// 2'147'483'647, so it needs a 64-bit type.
constexpr qint64 kThirtyDays = 2'592'000'000;

// A payload segment written by hand, for tokens the encoder would not make.
QString tokenWithPayload(const QByteArray &payloadSegment)
{
    // The first and last segments are the same for each row, so a difference in outcome comes from
    // the payload segment alone. fromLatin1 passes characters outside the base64 alphabet through
    // unchanged, which the "not base64" row relies on.
    return QStringLiteral("eyJhbGciOiJIUzI1NiJ9.") + QString::fromLatin1(payloadSegment) + QStringLiteral(".sig");
}

QByteArray base64Url(const QByteArray &text, bool keepPadding = false)
{
    // JWT segments normally carry no trailing '=', so dropping it is the default; keepPadding is
    // for the one row that tests a padded segment.
    return text.toBase64(keepPadding ? QByteArray::Base64UrlEncoding
                                     : QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

} // namespace

// The fakes are rebuilt for each test because the session functions are static and their state
// would otherwise reach from one test into the next.
class SessionTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakePlatform> m_platform;
    // Declared after the platform, so it is also destroyed before it, the same order cleanup()
    // uses.
    std::unique_ptr<FakeClock> m_clock;

    // Goes through m_platform on each call instead of keeping a reference, so it still points at
    // the right store after a test has replaced the platform.
    FakePreferences &preferences() { return m_platform->preferences; }
    FakeSecureStore &secureStore() { return m_platform->secureStore; }
    // Gives empty text when the key is absent. The raw text is returned, not parsed JSON, because
    // several tests check the order of the keys in it.
    QString attributionsText() { return preferences().values.value("affiliate_attributions").toString(); }

private Q_SLOTS:
    void init()
    {
        // Any warning logged during a test fails it. Qt Test forgets these patterns after each
        // test function, so this has to be set again here.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        m_platform = std::make_unique<FakePlatform>();
        m_clock = std::make_unique<FakeClock>(kNow);
        // Must follow the creation of the platform: the stores are opened on the platform that
        // exists now, and values set before they are open are not kept.
        syncAwait(SessionManager::initSharedPrefrence());
    }

    void cleanup()
    {
        m_clock.reset();
        m_platform.reset();
    }

    void nothingStoredMeansSignedOut()
    {
        QCOMPARE(SessionManager::getAuth(), QString());
        QCOMPARE(SessionManager::getRefreshToken(), QString());
        // A missing token counts as expired, so callers need no separate check for "no token", and
        // with both tokens expired nobody is logged in.
        QVERIFY(SessionManager::isAccessTokenExpired());
        QVERIFY(SessionManager::isRefreshTokenExpired());
        QVERIFY(!SessionManager::isLoggedIn());
        QCOMPARE(SessionManager::getUserRole(), QString());
        QVERIFY(!SessionManager::getIsEmailVerified());
        QVERIFY(!SessionManager::isOnboardingCompleted());
        // Unlike the text getters, which give an empty string, the theme tells "never chosen"
        // apart from a stored value by nullopt.
        QCOMPARE(SessionManager::getSavedThemeMode(), std::nullopt);
    }

    void aStoreNotYetOpenGivesEmptyValuesAndKeepsNothing()
    {
        // Replaces the platform that init() opened and does not open the new one. From here on
        // preferences() and secureStore() look at the new, empty fakes.
        m_platform = std::make_unique<FakePlatform>(); // the opened stores are gone
        // The token is valid for another minute and carries a role, so the empty results below
        // come from the closed stores, not from a token that could not be used.
        SessionManager::setAuth(makeJwtExpiringIn(kNow, 60, {{"role", "merchant"}}));
        SessionManager::setUserName(QStringLiteral("Ada"));
        QCOMPARE(SessionManager::getAuth(), QString());
        QCOMPARE(SessionManager::getUserRole(), QString());
        QVERIFY(preferences().values.isEmpty());
        QVERIFY(secureStore().values.isEmpty());
    }

    // Each row gives a token, the time at which it is judged and the expected answer. A token that
    // cannot be read as a JWT with a numeric exp must count as expired; no row expects an error.
    void tokenExpiry_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<qint64>("nowMs");
        QTest::addColumn<bool>("expired");
        // exp is in whole seconds while the clock runs in milliseconds. kNow divides without
        // remainder, so exp * 1000 is exactly kNow and the rows below can test the boundary to the
        // millisecond.
        const qint64 exp = kNow / 1000;
        QTest::newRow("empty") << QString() << kNow << true;
        QTest::newRow("valid for a minute") << makeJwtExpiringIn(kNow, 60) << kNow << false;
        // The token is still good at the very instant of exp and expires one millisecond later, as
        // the next row shows.
        QTest::newRow("at the instant of exp") << makeJwt({{"exp", exp}}) << kNow << false;
        QTest::newRow("a millisecond after exp") << makeJwt({{"exp", exp}}) << kNow + 1 << true;
        // With the fraction kept, 1'700'000'000.9 s would last until kNow + 900 and the token
        // would still be valid at kNow + 1. Expecting "expired" here pins the cut to whole
        // seconds.
        QTest::newRow("fraction of exp dropped") << makeJwt({{"exp", exp + 0.9}}) << kNow + 1 << true;
        QTest::newRow("fraction, before the whole second") << makeJwt({{"exp", exp + 0.9}}) << kNow << false;
        // 1e300 does not fit in a qint64, and converting such a double to an integer is undefined
        // in C++. The expected result is a token that is still valid.
        QTest::newRow("absurdly far exp") << makeJwt({{"exp", 1e300}}) << kNow << false;
        // The payload alone would be valid for a long time, so only the number of segments can
        // make this row and the next one expired.
        QTest::newRow("two segments") << QStringLiteral("a.") + base64Url("{\"exp\":9999999999}") << kNow << true;
        QTest::newRow("four segments")
            << QStringLiteral("a.%1.c.d").arg(QString::fromLatin1(base64Url("{\"exp\":9999999999}"))) << kNow
            << true;
        // Payloads of 18, 19 and 20 bytes encode to 24, 26 and 27 characters:
        // none, two and one padding characters missing.
        QTest::newRow("no padding needed") << tokenWithPayload(base64Url("{\"exp\":9999999999}")) << kNow << false;
        // The trailing space is legal JSON whitespace. It makes the payload 19 bytes long and
        // changes nothing else, so only the encoded length differs from the row before.
        QTest::newRow("two padding characters restored")
            << tokenWithPayload(base64Url("{\"exp\":9999999999} ")) << kNow << false;
        QTest::newRow("one padding character restored")
            << tokenWithPayload(base64Url("{\"exp\":9999999999}  ")) << kNow << false;
        // The same 19 bytes with "==" kept make 28 characters, already a multiple of four, so a
        // decoder that restores padding must add none.
        QTest::newRow("padding already present")
            << tokenWithPayload(base64Url("{\"exp\":9999999999} ", true)) << kNow << false;
        // The bytes 0xff and 0xfe occur nowhere in UTF-8. The exp beside them is fine, yet the
        // whole payload has to be rejected.
        QTest::newRow("payload not UTF-8")
            << tokenWithPayload(base64Url("{\"exp\":9999999999,\"n\":\"\xff\xfe\"}")) << kNow << true;
        QTest::newRow("url-safe characters '-' and '_'")
            << tokenWithPayload(base64Url("{\"exp\":9999999999,\"n\":\"~~~?\?\?>>>\"}")) << kNow << false;
        // Four characters, so the length is acceptable; it is the '*', found in neither base64
        // alphabet, that makes the segment invalid.
        QTest::newRow("not base64") << tokenWithPayload("e30*") << kNow << true;
        QTest::newRow("not JSON") << tokenWithPayload(base64Url("exp=9999999999")) << kNow << true;
        QTest::newRow("a JSON list") << tokenWithPayload(base64Url("[9999999999]")) << kNow << true;
        QTest::newRow("no exp") << makeJwt({{"sub", "u1"}}) << kNow << true;
        // Converted to a number, this text would be far in the future and the token valid. The row
        // requires that text is not converted.
        QTest::newRow("exp as text") << makeJwt({{"exp", "9999999999"}}) << kNow << true;
    }
    void tokenExpiry()
    {
        QFETCH(QString, token);
        QFETCH(qint64, nowMs);
        QFETCH(bool, expired);
        // The clock is set before the token is stored, so storing and checking both happen at the
        // row's time.
        m_clock->setNow(nowMs);
        SessionManager::setAuth(token);
        SessionManager::setRefreshToken(token);
        QCOMPARE(SessionManager::isAccessTokenExpired(), expired);
        QCOMPARE(SessionManager::isRefreshTokenExpired(), expired);
        // Both tokens are the same here, so this cannot show which of them decides; the next test
        // gives them different lifetimes.
        QCOMPARE(SessionManager::isLoggedIn(), !expired);
    }

    void anExpiredAccessTokenWithALiveRefreshTokenIsSignedIn()
    {
        // exp lies one second before the clock. The refresh token has an hour left, and that alone
        // keeps the user signed in, since it can still obtain a new access token.
        SessionManager::setAuth(makeJwtExpiringIn(kNow, -1));
        SessionManager::setRefreshToken(makeJwtExpiringIn(kNow, 3600));
        QVERIFY(SessionManager::isAccessTokenExpired());
        QVERIFY(SessionManager::isLoggedIn());
    }

    void setAuthCopiesTheIdentityClaims()
    {
        // The token has no exp and so counts as expired, yet its claims are copied: copying does
        // not depend on the token being current.
        SessionManager::setAuth(makeJwt({{"sub", "u1"},
                                         {"business_name", "Ada's Shop"},
                                         {"role", "merchant"},
                                         {"user_name", "ada"},
                                         {"user_email", "ada@example.com"},
                                         {"first_name", "Ada"},
                                         {"last_name", "Lovelace"},
                                         {"phone", "5550100"},
                                         {"phone_country_code", "+44"},
                                         {"business_id", "b1"}}));
        QCOMPARE(SessionManager::getUserId(), QStringLiteral("u1"));
        QCOMPARE(SessionManager::getBusinessName(), QStringLiteral("Ada's Shop"));
        QCOMPARE(SessionManager::getUserRole(), QStringLiteral("merchant"));
        QCOMPARE(SessionManager::getUserName(), QStringLiteral("ada"));
        QCOMPARE(SessionManager::getUserEmail(), QStringLiteral("ada@example.com"));
        QCOMPARE(SessionManager::getUserFirstName(), QStringLiteral("Ada"));
        QCOMPARE(SessionManager::getUserLastName(), QStringLiteral("Lovelace"));
        QCOMPARE(SessionManager::getUserPhone(), QStringLiteral("5550100"));
        QCOMPARE(SessionManager::getUserPhoneCountryCode(), QStringLiteral("+44"));
        QCOMPARE(SessionManager::getBusinessId(), QStringLiteral("b1"));

        // A renewed token of the same business without some claims keeps
        // their earlier copies.
        SessionManager::setAuth(makeJwt({{"sub", "u1"}, {"business_id", "b1"},
                                         {"business_name", QJsonValue::Null}, {"role", "staff"}}));
        // Null is treated like an absent claim. The old name may stay only because the token still
        // names business b1; the next test covers a token that names none.
        QCOMPARE(SessionManager::getBusinessName(), QStringLiteral("Ada's Shop"));
        QCOMPARE(SessionManager::getBusinessId(), QStringLiteral("b1"));
        QCOMPARE(SessionManager::getUserRole(), QStringLiteral("staff"));
        QCOMPARE(SessionManager::getUserPhone(), QStringLiteral("5550100"));
    }

    void aTokenWithoutABusinessForgetsTheLastBusiness_data()
    {
        QTest::addColumn<QJsonObject>("personalClaims");
        QTest::addColumn<QString>("role");
        // The empty role is the expected result: the ADMIN role of the earlier business token must
        // not carry over to a token without one.
        QTest::newRow("claim absent") << QJsonObject{{"sub", "u1"}} << QString();
        QTest::newRow("claim null") << QJsonObject{{"sub", "u1"}, {"business_id", QJsonValue::Null},
                                                   {"business_name", QJsonValue::Null}}
                                    << QString();
        // What the personal token itself carries is still copied.
        QTest::newRow("role of its own") << QJsonObject{{"sub", "u1"}, {"role", "buyer"}} << QStringLiteral("buyer");
    }

    void aTokenWithoutABusinessForgetsTheLastBusiness()
    {
        QFETCH(QJsonObject, personalClaims);
        QFETCH(QString, role);
        SessionManager::setAuth(makeJwt({{"sub", "u1"}, {"user_name", "ada"}, {"business_id", "b1"},
                                         {"business_name", "Ada's Shop"}, {"role", "ADMIN"}}));
        // The switch to the personal marketplace, or a sign-in or renewal
        // whose token names no business.
        SessionManager::setAuth(makeJwt(personalClaims));
        // Id, name and role are forgotten together. If only the id were cleared, the user would
        // keep the ADMIN role of b1 outside that business.
        QCOMPARE(SessionManager::getBusinessId(), QString());
        QCOMPARE(SessionManager::getBusinessName(), QString());
        QCOMPARE(SessionManager::getUserRole(), role);
        // The user's own claims are not the business's: their copies stay.
        QCOMPARE(SessionManager::getUserId(), QStringLiteral("u1"));
        QCOMPARE(SessionManager::getUserName(), QStringLiteral("ada"));

        // Back into a business: its claims are copied again.
        SessionManager::setAuth(makeJwt({{"sub", "u1"}, {"business_id", "b2"}, {"business_name", "Greenleaf"},
                                         {"role", "CASHIER"}}));
        QCOMPARE(SessionManager::getBusinessId(), QStringLiteral("b2"));
        QCOMPARE(SessionManager::getBusinessName(), QStringLiteral("Greenleaf"));
        QCOMPARE(SessionManager::getUserRole(), QStringLiteral("CASHIER"));
    }

    void claimsThatAreNotTextAreCopiedAsTheirNumberOrStopTheCopy()
    {
        // Numbers become their plain text, 42 as "42" and 7.5 as "7.5". The flag in role ends the
        // copying, and the claims are taken in an order that reaches sub and business_name before
        // role and business_id after it.
        SessionManager::setAuth(makeJwt({{"sub", 42}, {"business_name", 7.5}, {"role", true}, {"business_id", "b9"}}));
        QCOMPARE(SessionManager::getUserId(), QStringLiteral("42"));
        QCOMPARE(SessionManager::getBusinessName(), QStringLiteral("7.5"));
        // A flag is no identity: copying ends there.
        QCOMPARE(SessionManager::getUserRole(), QString());
        // A well-formed text claim, but it comes after the flag, so b9 is not copied.
        QCOMPARE(SessionManager::getBusinessId(), QString());
    }

    void anUndecodableTokenIsStoredAndCopiesNothing()
    {
        SessionManager::setAuth(makeJwt({{"role", "merchant"}}));
        // A token that cannot be decoded is not the same as one that names no business: it says
        // nothing about the user, so the earlier role stays.
        SessionManager::setAuth(QStringLiteral("not-a-token"));
        QCOMPARE(SessionManager::getAuth(), QStringLiteral("not-a-token"));
        QCOMPARE(SessionManager::getUserRole(), QStringLiteral("merchant"));
    }

    void tokensLiveInTheSecureStoreOnly()
    {
        SessionManager::setAuth(QStringLiteral("access-1"));
        SessionManager::setRefreshToken(QStringLiteral("refresh-1"));
        SessionManager::setAuth(QStringLiteral("access-2"));
        // Polls because setAuth() and setRefreshToken() return without waiting for the secure
        // store. Of the two writes to "auth" the later one has to win, so they must not overtake
        // each other.
        QTRY_COMPARE(secureStore().values,
                     (QHash<QString, QString>{{"auth", "access-2"}, {"refreshToken", "refresh-1"}}));
        QVERIFY(!preferences().contains("auth") && !preferences().contains("refreshToken"));

        // A new launch reads them back.
        syncAwait(SessionManager::initSharedPrefrence());
        QCOMPARE(SessionManager::getAuth(), QStringLiteral("access-2"));
        QCOMPARE(SessionManager::getRefreshToken(), QStringLiteral("refresh-1"));
    }

    // When both stores hold an access token, the one from the preferences wins and overwrites the
    // secure store's: "old-access" replaces "older-access".
    void tokensKeptWithThePreferencesMoveToTheSecureStore()
    {
        preferences().values.insert("auth", "old-access");
        preferences().values.insert("refreshToken", "old-refresh");
        secureStore().values.insert("auth", "older-access");
        syncAwait(SessionManager::initSharedPrefrence());
        QCOMPARE(SessionManager::getAuth(), QStringLiteral("old-access"));
        QCOMPARE(SessionManager::getRefreshToken(), QStringLiteral("old-refresh"));
        // No polling here: the move has to be complete when the awaited start returns.
        QCOMPARE(secureStore().values,
                 (QHash<QString, QString>{{"auth", "old-access"}, {"refreshToken", "old-refresh"}}));
        // The moved entries must be gone, or the next start would move them again over newer
        // tokens.
        QVERIFY(preferences().values.isEmpty());
    }

    // Tokens in a preferences file that others could have written are no proof
    // of a sign-in: they are dropped, and the secure store's session holds.
    void tokensInASharedPreferencesFileAreDropped()
    {
        // Makes the fake report a file that is not the user's alone. This flag is the only
        // difference in setup that turns the move of the test above into a drop.
        preferences().unshared = false;
        preferences().values.insert("auth", "planted-access");
        preferences().values.insert("refreshToken", "planted-refresh");
        secureStore().values.insert("auth", "older-access");
        syncAwait(SessionManager::initSharedPrefrence());
        QCOMPARE(SessionManager::getAuth(), QStringLiteral("older-access"));
        // The secure store had no refresh token, so the result is empty; the value from the
        // preferences is not used to fill the gap.
        QCOMPARE(SessionManager::getRefreshToken(), QString());
        QCOMPARE(secureStore().values, (QHash<QString, QString>{{"auth", "older-access"}}));
        QVERIFY(preferences().values.isEmpty());
    }

    void clearSessionForgetsTheIdentityAndKeepsTheDeviceChoices()
    {
        // The spy has to exist before clearSession(), because a signal emitted earlier would not
        // be counted.
        QSignalSpy cleared(&SessionManager::notifier(), &SessionNotifier::sessionCleared);
        SessionManager::setAuth(makeJwt({{"sub", "u1"}, {"role", "merchant"}, {"business_id", "b1"}}));
        SessionManager::setRefreshToken(QStringLiteral("refresh"));
        SessionManager::setUserCurrency(QStringLiteral("NGN"));
        SessionManager::setUserAvatarUrl(QStringLiteral("https://img/a.png"));
        SessionManager::setIsEmailVerified(true);
        SessionManager::setOnboardingCompleted();
        syncAwait(SessionManager::saveThemeMode(QStringLiteral("dark")));
        AttributionStore::saveAffiliateAttribution(QStringLiteral("b1"), QStringLiteral("ref"));
        // These three keys are written straight into the fake. isLoggedIn must be removed by the
        // sign-out, while the other two belong to the device and must stay.
        preferences().values.insert("isLoggedIn", true);
        preferences().values.insert("deferred_attribution_checked", true);
        preferences().values.insert("last_synced_/listings", "2024-01-01T00:00:00Z");

        SessionManager::clearSession();

        // Checked without polling: the signal is emitted, once, before clearSession() returns.
        QCOMPARE(cleared.count(), 1);
        QCOMPARE(SessionManager::getAuth(), QString());
        QCOMPARE(SessionManager::getRefreshToken(), QString());
        QTRY_VERIFY(secureStore().values.isEmpty());
        // Sign-out also forgets who was signed in.
        QCOMPARE(SessionManager::getUserId(), QString());
        QStringList kept = preferences().values.keys();
        kept.sort();
        // Compares the complete list of keys, so currency, avatar and email flag are shown to be
        // gone, and any further key that outlives a sign-out fails here too. Sorting removes the
        // dependence on the container's order.
        QCOMPARE(kept, (QStringList{"affiliate_attributions", "deferred_attribution_checked", "last_synced_/listings",
                                    "onboardingCompleted", "themeMode"}));
    }

    void aNewSignInInheritsNothingFromTheLastOne()
    {
        SessionManager::setAuth(makeJwt({{"sub", "u1"}, {"role", "merchant"}, {"business_id", "b1"}}));
        SessionManager::setRefreshToken(QStringLiteral("refresh-1"));
        SessionManager::setUserCurrency(QStringLiteral("NGN"));

        // The new token has neither a role nor a business, so a leftover from u1 would show up in
        // the getters below.
        SessionManager::startSession(makeJwt({{"sub", "u2"}}), QStringLiteral("refresh-2"));

        QCOMPARE(SessionManager::getUserId(), QStringLiteral("u2"));
        QCOMPARE(SessionManager::getBusinessId(), QString());
        QCOMPARE(SessionManager::getUserRole(), QString());
        // The currency is set by its own call and not taken from a token, so only a full clearing
        // of the old session removes it.
        QCOMPARE(SessionManager::getUserCurrency(), QString());
        QCOMPARE(SessionManager::getRefreshToken(), QStringLiteral("refresh-2"));
        // The old session's removal and the new session's write concern the same key. The write
        // must come last, or the new refresh token would be lost from the store.
        QTRY_COMPARE(secureStore().values.value("refreshToken"), QStringLiteral("refresh-2"));
    }

    void themeChoiceWaitsUntilPersisted()
    {
        syncAwait(SessionManager::saveThemeMode(QStringLiteral("light")));
        // The await has to cover a flush, so that the choice is on disk when the caller goes on.
        // The count starts with the platform built in init().
        QCOMPARE(preferences().flushes, 1);
        QCOMPARE(SessionManager::getSavedThemeMode(), std::optional<QString>(QStringLiteral("light")));
    }

    void attributionsAreStoredWithTheirExactText()
    {
        // The code is trimmed and put in upper case before storing: "  ab12x " becomes AB12X.
        AttributionStore::saveAffiliateAttribution(QStringLiteral("b1"), QStringLiteral("  ab12x "),
                                                   QStringLiteral("l9"));
        m_clock->advance(5);
        AttributionStore::saveAffiliateAttribution(QStringLiteral("b2"), QStringLiteral("zz"));
        // The keys stand in the order they were written. QJsonObject sorts its keys and would put
        // listing_id before timestamp, so its output would not match this text. An entry saved
        // without a listing has no listing_id at all.
        QCOMPARE(attributionsText(),
                 QStringLiteral("{\"b1\":{\"code\":\"AB12X\",\"expires_at\":%1,\"timestamp\":%2,\"listing_id\":\"l9\"},"
                                "\"b2\":{\"code\":\"ZZ\",\"expires_at\":%3,\"timestamp\":%4}}")
                     .arg(kNow + kThirtyDays).arg(kNow).arg(kNow + 5 + kThirtyDays).arg(kNow + 5));

        // Saving again for a business replaces its entry in place and restarts its 30 days.
        m_clock->advance(5);
        // b1 stays in first place although it is saved last, and its listing_id disappears because
        // the new entry replaces the old one whole instead of being merged into it.
        AttributionStore::saveAffiliateAttribution(QStringLiteral("b1"), QStringLiteral("new"));
        QCOMPARE(attributionsText(),
                 QStringLiteral("{\"b1\":{\"code\":\"NEW\",\"expires_at\":%1,\"timestamp\":%2},"
                                "\"b2\":{\"code\":\"ZZ\",\"expires_at\":%3,\"timestamp\":%4}}")
                     .arg(kNow + 10 + kThirtyDays).arg(kNow + 10).arg(kNow + 5 + kThirtyDays).arg(kNow + 5));
    }

    void attributionsExpireAfterThirtyDays()
    {
        AttributionStore::saveAffiliateAttribution(QStringLiteral("b1"), QStringLiteral("one"));
        AttributionStore::saveAffiliateAttribution(QStringLiteral("b2"), QStringLiteral("two"));

        // The last millisecond in which the entry counts.
        m_clock->setNow(kNow + kThirtyDays - 1);
        QCOMPARE(AttributionStore::getActiveAffiliateForBusiness(QStringLiteral("b1")), QStringLiteral("ONE"));

        m_clock->setNow(kNow + kThirtyDays);
        // An attribution is over at the very instant of expires_at, unlike a token, which is still
        // valid at its exp. The lookup also removes the expired entry from the stored text.
        QCOMPARE(AttributionStore::getActiveAffiliateForBusiness(QStringLiteral("b1")), std::nullopt);
        // Only the entry asked for is pruned.
        QVERIFY(!attributionsText().contains(QLatin1String("\"b1\"")));
        // b2 has expired as well but was not asked for, so it is still there and now stands first.
        QVERIFY(attributionsText().startsWith(QLatin1String("{\"b2\":{\"code\":\"TWO\"")));
        QCOMPARE(AttributionStore::getActiveAffiliateForBusiness(QStringLiteral("unknown")), std::nullopt);
    }

    void quotesAndBackslashesSurviveTheStoredText()
    {
        const QString business = QStringLiteral("b\"1\\");
        AttributionStore::saveAffiliateAttribution(business, QStringLiteral("a\"b\\c"), QStringLiteral("l\"\\"));
        // fromJson gives a null document on a syntax error, so this shows that the text is valid
        // JSON for an independent parser.
        QVERIFY(!QJsonDocument::fromJson(attributionsText().toUtf8()).isNull());
        QCOMPARE(AttributionStore::getActiveAffiliateForBusiness(business), QStringLiteral("A\"B\\C"));
        QVERIFY(attributionsText().contains(QLatin1String("\"listing_id\":\"l\\\"\\\\\"")));
    }

    void unreadableAttributionsReadAsNone_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("afterSave");
        // The entry that saving "x" for b2 at kNow produces. Each row expects it after whatever
        // could be kept of the stored text.
        const QString saved = QStringLiteral("\"b2\":{\"code\":\"X\",\"expires_at\":%1,\"timestamp\":%2}")
                                  .arg(kNow + kThirtyDays)
                                  .arg(kNow);
        // Text that cannot be parsed must not block saving: the new entry takes its place.
        QTest::newRow("not JSON") << "{b1: nope" << u'{' + saved + u'}';
        QTest::newRow("a list") << "[{\"code\":\"A\"}]" << u'{' + saved + u'}';
        // b0 holds a number and is dropped by the next save. b1 is an object and is written back
        // as it was, even though it has no timestamp.
        QTest::newRow("entries that are not objects dropped")
            << QStringLiteral("{\"b0\":5,\"b1\":{\"code\":\"A\",\"expires_at\":%1}}").arg(kNow + 1)
            << QStringLiteral("{\"b1\":{\"code\":\"A\",\"expires_at\":%1},").arg(kNow + 1) + saved + u'}';
    }
    void unreadableAttributionsReadAsNone()
    {
        QFETCH(QString, stored);
        QFETCH(QString, afterSave);
        preferences().values.insert("affiliate_attributions", stored);
        // b0 gives no result in all three rows: in the first two nothing can be read, and in the
        // third its value is 5 instead of an object.
        QCOMPARE(AttributionStore::getActiveAffiliateForBusiness(QStringLiteral("b0")), std::nullopt);
        AttributionStore::saveAffiliateAttribution(QStringLiteral("b2"), QStringLiteral("x"));
        QCOMPARE(attributionsText(), afterSave);
    }

    void emptyBusinessOrCodeStoresNothing()
    {
        AttributionStore::saveAffiliateAttribution(QString(), QStringLiteral("code"));
        AttributionStore::saveAffiliateAttribution(QStringLiteral("b1"), QString());
        // Not even an empty object is written when the business or the code is empty.
        QVERIFY(!preferences().contains("affiliate_attributions"));
        QCOMPARE(AttributionStore::getActiveAffiliateForBusiness(QString()), std::nullopt);
    }
};

TRADVALE_TEST_MAIN(SessionTest)
#include "tst_session.moc"
