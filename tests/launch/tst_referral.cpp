#include "AppFixtures.h"
#include "TestSupport.h"

#include "launch/DeferredAttributionService.h"
#include "net/AttributionStore.h"
#include "net/SessionManager.h"
#include "ui/Navigator.h"

#include <QUrl>

namespace {

const QString checkedKey = QStringLiteral("deferred_attribution_checked");
const QString listingRoute = QStringLiteral("/marketplace-listing-detail");

enum class Padding { Kept, Dropped };
enum class Alphabet { UrlSafe, Standard };

// A link built the way a web page builds it: JSON, base64, percent-encoded.
QString link(const QByteArray &json, Alphabet alphabet = Alphabet::UrlSafe, Padding padding = Padding::Kept)
{
    QByteArray::Base64Options options =
        alphabet == Alphabet::UrlSafe ? QByteArray::Base64UrlEncoding : QByteArray::Base64Encoding;
    if (padding == Padding::Dropped)
        options |= QByteArray::OmitTrailingEquals;
    return QStringLiteral("tradvale://ref?data=") + QString::fromLatin1(QUrl::toPercentEncoding(QString::fromLatin1(json.toBase64(options))));
}

} // namespace

// The referral link copied before installation is recovered once: saved for
// its business, its listing opened, the clipboard cleared and the check
// marked done; anything unreadable is left for the next launch.
class TestReferral : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScreenEnvironment> m_env;

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<ScreenEnvironment>();
        syncAwait(SessionManager::initSharedPrefrence());
    }

    void cleanup()
    {
        m_env.reset();
    }

    void clipboard_data()
    {
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("business");      // whose attribution to read back
        QTest::addColumn<QString>("savedCode");     // empty: nothing saved
        QTest::addColumn<QString>("listing");       // empty: no listing opened
        QTest::addColumn<bool>("cleared");
        QTest::addColumn<bool>("checked");

        const QByteArray full = R"({"ref":" ab12 ","biz":"b-7","listing":"9f1c2d3e-4b5a-4c6d-8e7f-001122334455"})";
        QTest::newRow("text from another application")
            << "https://example.com/tradvale" << "b-7" << "" << "" << false << true;
        QTest::newRow("referral with a listing") << link(full) << "b-7" << "AB12"
                                                 << "9f1c2d3e-4b5a-4c6d-8e7f-001122334455" << true << true;
        QTest::newRow("referral without a listing") << link(R"({"ref":"ab12","biz":"b_7"})") << "b_7" << "AB12" << ""
                                                    << true << true;
        QTest::newRow("padding dropped") << link(R"({"ref":"x1","biz":"b1"})", Alphabet::UrlSafe, Padding::Dropped)
                                         << "b1" << "X1" << "" << true << true;
        // "???" and ">>>" encode to "/" and "+" in the standard alphabet.
        QTest::newRow("standard alphabet") << link(R"({"ref":"x1","biz":"b1","note":"???>>>"})", Alphabet::Standard)
                                           << "b1" << "X1" << "" << true << true;
        QTest::newRow("no business") << link(R"({"ref":"x1","listing":"l1"})") << "b1" << "" << "" << true << true;
        QTest::newRow("blank code") << link(R"({"ref":"   ","biz":"b1"})") << "b1" << "" << "" << true << true;
        QTest::newRow("not an object") << link(R"(["x1","b1"])") << "b1" << "" << "" << true << true;
        QTest::newRow("bad base64") << "tradvale://ref?data=%%%not*base64" << "b1" << "" << "" << false << false;
        QTest::newRow("not JSON") << link("ref=x1&biz=b1") << "b1" << "" << "" << false << false;
        QTest::newRow("business id as a number") << link(R"({"ref":"x1","biz":7})") << "7" << "" << "" << false
                                                 << false;
        QTest::newRow("listing id climbing paths") << link(R"({"ref":"x1","biz":"b1","listing":"../../admin"})")
                                                   << "b1" << "" << "" << false << false;
        QTest::newRow("business id with a query") << link(R"({"ref":"x1","biz":"b1?admin=1"})") << "b1?admin=1" << "" << ""
                                                  << false << false;
        QTest::newRow("code that is not plain") << link(R"({"ref":"x1 OR 1=1","biz":"b1"})") << "b1" << "" << ""
                                                << false << false;
        QTest::newRow("code too long") << link(R"({"ref":"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456","biz":"b1"})") << "b1"
                                       << "" << "" << false << false;
    }

    void clipboard()
    {
        QFETCH(QString, clipboard);
        QFETCH(QString, business);
        QFETCH(QString, savedCode);
        QFETCH(QString, listing);
        QFETCH(bool, cleared);
        QFETCH(bool, checked);
        if (QTest::currentDataTag() == QLatin1String("standard alphabet"))
            QVERIFY(clipboard.contains(QLatin1String("%2B")) && clipboard.contains(QLatin1String("%2F")));
        m_env->platform.clipboard.contents = clipboard;

        syncAwait(DeferredAttributionService::checkDeferredAttribution());

        QCOMPARE(AttributionStore::getActiveAffiliateForBusiness(business).value_or(QString()), savedCode);
        QCOMPARE(m_env->platform.clipboard.contents, cleared ? QString() : clipboard);
        QCOMPARE(m_env->platform.preferences.values.value(checkedKey).toBool(), checked);

        Navigator &navigator = Navigator::instance();
        m_env->clock.advance(599);
        QVERIFY(navigator.stack().isEmpty());
        m_env->clock.advance(1);
        if (listing.isEmpty()) {
            QVERIFY(navigator.stack().isEmpty());
            return;
        }
        QCOMPARE(navigator.stack(), QStringList{listingRoute});
        QCOMPARE(navigator.argumentsStack().first(),
                 QVariant(QVariantMap{{"listing_id", listing}, {"ref", QStringLiteral(" ab12 ")}}));
    }

    void recoveredOnlyOnce()
    {
        const QString referral = link(R"({"ref":"x1","biz":"b1"})");
        m_env->platform.clipboard.contents = QStringLiteral("something else");
        syncAwait(DeferredAttributionService::checkDeferredAttribution());
        QVERIFY(m_env->platform.preferences.values.value(checkedKey).toBool());

        // A link copied after the first launch is not this feature's business.
        m_env->platform.clipboard.contents = referral;
        syncAwait(DeferredAttributionService::checkDeferredAttribution());
        QCOMPARE(m_env->platform.clipboard.contents, referral);
        QVERIFY(!AttributionStore::getActiveAffiliateForBusiness(QStringLiteral("b1")));
    }

    void unreadableLinkIsExaminedAgainNextLaunch()
    {
        m_env->platform.clipboard.contents = QStringLiteral("tradvale://ref?data=!!!");
        syncAwait(DeferredAttributionService::checkDeferredAttribution());
        QVERIFY(!m_env->platform.preferences.values.contains(checkedKey));

        m_env->platform.clipboard.contents = link(R"({"ref":"x1","biz":"b1"})");
        syncAwait(DeferredAttributionService::checkDeferredAttribution());
        QCOMPARE(AttributionStore::getActiveAffiliateForBusiness(QStringLiteral("b1")), std::optional<QString>("X1"));
        QVERIFY(m_env->platform.preferences.values.value(checkedKey).toBool());
    }
};

TRADVALE_TEST_MAIN(TestReferral)
#include "tst_referral.moc"
