#include "TestSupport.h"
#include "FakeClock.h"

#include "core/Async.h"
#include "core/JsonWriter.h"
#include "core/Services.h"

#include <QJsonArray>
#include <QJsonObject>

#include <memory>

using namespace std::chrono_literals;

namespace {

class Alpha : public QObject
{
    Q_OBJECT
};

class Beta : public QObject
{
    Q_OBJECT
};

QCoro::Task<> failingTask()
{
    throw std::runtime_error("boom");
    co_return;
}

} // namespace

class TestCore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        Services::reset();
    }

    void registryKeepsOrderAndFirstRegistration()
    {
        auto *alpha = Services::put(new Alpha);
        Services::put(new Beta, QStringLiteral("shop-1"));
        QPointer<Alpha> second = new Alpha;
        // A type registered twice gives back the first object; the second is released.
        QCOMPARE(Services::put(second.data()), alpha);
        QVERIFY(second.isNull());
        QCOMPARE(Services::order(), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta#shop-1")}));
        QCOMPARE(Services::find<Alpha>(), alpha);
        QVERIFY(!Services::isRegistered<Beta>());
        QVERIFY(Services::isRegistered<Beta>(QStringLiteral("shop-1")));
        Services::remove<Alpha>();
        QVERIFY(!Services::find<Alpha>());
        delete alpha;
    }

    // Screens register their controllers with add(): the place goes to the
    // first live object, nothing is deleted, a page leaving forgets only its
    // own entry, and a deleted object is never handed out.
    void screenRegistrationsNeverHandOutTheWrongObject()
    {
        auto first = std::make_unique<Alpha>();
        auto second = std::make_unique<Alpha>();
        QVERIFY(Services::add(first.get(), QStringLiteral("/route")));
        QVERIFY(!Services::add(second.get(), QStringLiteral("/route")));
        QCOMPARE(Services::find<Alpha>(QStringLiteral("/route")), first.get());
        // The second page goes: the first keeps its entry.
        Services::remove<Alpha>(QStringLiteral("/route"), second.get());
        QCOMPARE(Services::find<Alpha>(QStringLiteral("/route")), first.get());
        // The first dies without unregistering: its place is free again.
        first.reset();
        QVERIFY(!Services::find<Alpha>(QStringLiteral("/route")));
        QVERIFY(!Services::isRegistered<Alpha>(QStringLiteral("/route")));
        QVERIFY(Services::add(second.get(), QStringLiteral("/route")));
        QCOMPARE(Services::find<Alpha>(QStringLiteral("/route")), second.get());
        QCOMPARE(Services::order(), QStringList{QStringLiteral("Alpha#/route")});
    }

    void orderedJsonKeepsKeyOrderAndEscapes()
    {
        OrderedJson inner;
        inner.add(QStringLiteral("code"), QStringLiteral("A\"B\\C")).add(QStringLiteral("expires_at"), 12.0);
        OrderedJson outer;
        outer.add(QStringLiteral("zeta"), inner).add(QStringLiteral("alpha"), QJsonArray{1, true});
        QCOMPARE(outer.toJson(), QByteArray("{\"zeta\":{\"code\":\"A\\\"B\\\\C\",\"expires_at\":12},\"alpha\":[1,true]}"));
        QCOMPARE(OrderedJson().toJson(), QByteArray("{}"));
    }

    void detachedTaskFailureIsLoggedNotThrown()
    {
        QTest::ignoreMessage(QtWarningMsg, "Loading failed: boom");
        runDetached(failingTask(), QStringLiteral("Loading failed"));
    }

    void fakeClockWakesSleepersInDeadlineOrder()
    {
        FakeClock clock;
        QStringList woken;
        auto sleeper = [&](int ms, QString name) -> QCoro::Task<> {
            co_await Clock::instance().sleep(std::chrono::milliseconds(ms));
            woken << name;
        };
        auto late = sleeper(300, QStringLiteral("late"));
        auto early = sleeper(100, QStringLiteral("early"));
        clock.advance(99);
        QVERIFY(woken.isEmpty());
        clock.advance(1);
        QCOMPARE(woken, QStringList{QStringLiteral("early")});
        clock.advance(500);
        QCOMPARE(woken, (QStringList{QStringLiteral("early"), QStringLiteral("late")}));
        QCOMPARE(clock.nowMs(), 1'700'000'000'600);
    }
};

TRADVALE_TEST_MAIN(TestCore)
#include "tst_core.moc"
