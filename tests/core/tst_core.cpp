/*
 * Exercises the core helpers on their own: the service registry, the ordered JSON writer,
 * coroutine waits and sleeps, the parser for typed amounts and the test clock. The lifetime tests
 * share one device: a shared_ptr is copied into each coroutine frame, so its use count tells how
 * many frames are still alive. Sleeps go through Clock::instance(), which a FakeClock takes over
 * while it exists, so a test has to create one before the sleep begins. The registry outlives a
 * single test and is emptied before each.
 */
#include "TestSupport.h"
#include "FakeClock.h"

#include "core/Async.h"
#include "core/Clock.h"
#include "core/JsonWriter.h"
#include "core/MinorUnits.h"
#include "core/Services.h"
#include "core/SignalWait.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

using namespace std::chrono_literals;

namespace {

// The registry lists entries by class name, so renaming Alpha or Beta changes the strings expected
// from Services::order().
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
    // Never reached, but it makes the function a coroutine. Without it the exception would leave
    // the call itself instead of being kept in the task.
    co_return;
}

// Signals with no, one and two arguments, for the three shapes of result a wait can have: nothing,
// a bare value and a tuple.
class Sender : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void plain();
    void one(int value);
    void two(int number, QString text);
};

// Awaits, holding `held` in its frame for as long as it waits.
template<class Awaitable>
QCoro::Task<> holding(Awaitable wait, [[maybe_unused]] std::shared_ptr<int> held)
{
    co_await std::move(wait);
}

// A coroutine keeps its by-value parameters in its frame, so this copy of the pointer lives
// exactly as long as the frame. A reference would not add to the use count.
QCoro::Task<> waitHolding(Sender *sender, [[maybe_unused]] std::shared_ptr<int> held)
{
    co_await awaitSignal(sender, &Sender::plain);
}

QCoro::Task<> sleepHolding(std::chrono::milliseconds duration, [[maybe_unused]] std::shared_ptr<int> held)
{
    // The clock is looked up when the sleep starts, so the same helper serves both the system
    // clock and a test clock.
    co_await Clock::instance().sleep(duration);
}

} // namespace

class TestCore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // Entries left by an earlier test would show up in order() and take places that the next
        // test expects to be free.
        Services::reset();
    }

    void registryKeepsOrderAndFirstRegistration()
    {
        auto *alpha = Services::put(new Alpha);
        Services::put(new Beta, QStringLiteral("shop-1"));
        // A QPointer turns null when its object is deleted, which is how the release of the
        // refused object is seen.
        QPointer<Alpha> second = new Alpha;
        // A type registered twice gives back the first object; the second is released.
        QCOMPARE(Services::put(second.data()), alpha);
        QVERIFY(second.isNull());
        QCOMPARE(Services::order(), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta#shop-1")}));
        QCOMPARE(Services::find<Alpha>(), alpha);
        // Beta was registered under a tag only, so a lookup without the tag must not find it.
        QVERIFY(!Services::isRegistered<Beta>());
        QVERIFY(Services::isRegistered<Beta>(QStringLiteral("shop-1")));
        // Only the entry is forgotten. The object lives on, which is why it is deleted by hand
        // below.
        Services::remove<Alpha>();
        QVERIFY(!Services::find<Alpha>());
        delete alpha;
        delete Services::find<Beta>(QStringLiteral("shop-1"));
    }

    // Screens register their controllers with add(): the place goes to the
    // first live object, nothing is deleted, a page leaving forgets only its
    // own entry, and a deleted object is never handed out.
    void screenRegistrationsNeverHandOutTheWrongObject()
    {
        // The unique_ptrs own both objects throughout; add() only lends them to the registry and
        // tells by its result whether the place was free.
        auto first = std::make_unique<Alpha>();
        auto second = std::make_unique<Alpha>();
        QVERIFY(Services::add(first.get(), QStringLiteral("/route")));
        QVERIFY(!Services::add(second.get(), QStringLiteral("/route")));
        // Keeps the first entry, because the second page's attempt failed and took nothing.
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
        // A single entry: the dead first object left no leftover beside the second one.
        QCOMPARE(Services::order(), QStringList{QStringLiteral("Alpha#/route")});
    }

    void orderedJsonKeepsKeyOrderAndEscapes()
    {
        OrderedJson inner;
        inner.add(QStringLiteral("code"), QStringLiteral("A\"B\\C")).add(QStringLiteral("expires_at"), 12.0);
        OrderedJson outer;
        // "zeta" is added first and must be written first, where a QJsonObject would sort "alpha"
        // ahead of it. The nested writer keeps its own order too, and 12.0 comes out as 12.
        outer.add(QStringLiteral("zeta"), inner).add(QStringLiteral("alpha"), QJsonArray{1, true});
        QCOMPARE(outer.toJson(), QByteArray("{\"zeta\":{\"code\":\"A\\\"B\\\\C\",\"expires_at\":12},\"alpha\":[1,true]}"));
        QCOMPARE(OrderedJson().toJson(), QByteArray("{}"));
    }

    // Request bodies must be the bytes QJsonDocument would write, whatever the
    // value: the writer takes a short way for plain texts.
    void orderedJsonWritesValuesAsQJsonDocument_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("plain text") << QJsonValue("Supplier 12 / Main St. (north) #3");
        QTest::newRow("empty text") << QJsonValue("");
        QTest::newRow("quote and backslash") << QJsonValue("a\"b\\c");
        QTest::newRow("line breaks and tab") << QJsonValue("a\nb\r\tc\b\f");
        // The literal is split because a hex escape takes in all hex digits that follow: "\x01b"
        // would be read as one character.
        QTest::newRow("other control characters") << QJsonValue(QString::fromLatin1("a\x01" "b\x1f"));
        QTest::newRow("delete character") << QJsonValue(QString::fromLatin1("a\x7f"));
        QTest::newRow("accented") << QJsonValue(QString::fromUtf8("Caf\xc3\xa9 \xe2\x82\xa6"));
        // Two UTF-16 units in the QString but one character, so a writer that encoded unit by unit
        // would differ from Qt.
        QTest::newRow("outside the basic plane") << QJsonValue(QString::fromUtf8("\xf0\x9f\x98\x80"));
        // Half of such a pair, which has no valid UTF-8 form; the writer must still give the same
        // bytes as Qt.
        QTest::newRow("lone surrogate") << QJsonValue(QString(QChar(0xd800)));
        QTest::newRow("integer") << QJsonValue(1500);
        QTest::newRow("negative fraction") << QJsonValue(-12.25);
        // Above the range of a 64-bit integer, so it cannot be written by way of one.
        QTest::newRow("large") << QJsonValue(1e20);
        QTest::newRow("true") << QJsonValue(true);
        QTest::newRow("false") << QJsonValue(false);
        QTest::newRow("null") << QJsonValue(QJsonValue::Null);
        QTest::newRow("array") << QJsonValue(QJsonArray{"x", 1, QJsonValue::Null});
        QTest::newRow("object") << QJsonValue(QJsonObject{{"b", 1}, {"a", "\""}});
    }

    void orderedJsonWritesValuesAsQJsonDocument()
    {
        QFETCH(QJsonValue, value);
        // QJsonDocument takes only an array or an object at the top, so the value is wrapped in an
        // array and the brackets are cut off again: 1500 gives the six bytes [1500], and mid(1, 4)
        // leaves 1500.
        const QByteArray document = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        QCOMPARE(OrderedJson::encode(value), document.mid(1, document.size() - 2));
        if (value.isString()) {
            // The same text as a key.
            QCOMPARE(OrderedJson().add(value.toString(), 1).toJson(),
                     QJsonDocument(QJsonObject{{value.toString(), 1}}).toJson(QJsonDocument::Compact));
        }
    }

    void detachedTaskFailureIsLoggedNotThrown()
    {
        // Announced before the run. QTest fails the test if the message never comes, so this
        // checks both that the failure is logged and how it reads.
        QTest::ignoreMessage(QtWarningMsg, "Loading failed: boom");
        runDetached(failingTask(), QStringLiteral("Loading failed"));
    }

    // A wait on an object destroyed before it sends ends, and so does the
    // chain above it: what the frames hold is released, and runDetached says
    // nothing of it.
    void aWaitOnAnObjectThatGoesEndsItsChain()
    {
        auto sender = std::make_unique<Sender>();
        const auto held = std::make_shared<int>();
        runDetached(holding(waitHolding(sender.get(), held), held), QStringLiteral("Waiting"));
        // The local pointer, the frame of holding() and the frame of waitHolding() make three.
        QCOMPARE(held.use_count(), 3);
        sender.reset();
        // Back to the local one without any event loop turn: destroying the sender ends both
        // frames on the spot.
        QCOMPARE(held.use_count(), 1);

        // A null sender counts as one already gone. Awaited directly, the wait reports this as an
        // exception, which the detached chain above kept silent.
        QVERIFY_THROWS_EXCEPTION(SenderGone, syncAwait(waitHolding(nullptr, held)));
    }

    void aWaitGivesTheSignalsArguments()
    {
        Sender sender;
        // The sender comes in as a parameter, which is copied into the frame; a capture would stay
        // in the lambda object and depend on its lifetime.
        auto one = [](Sender *s) -> QCoro::Task<int> { co_return co_await awaitSignal(s, &Sender::one); };
        auto two = [](Sender *s) -> QCoro::Task<std::tuple<int, QString>> {
            co_return co_await awaitSignal(s, &Sender::two);
        };
        // Both tasks run up to their wait when called, so they are listening before the signals
        // are sent.
        auto gotOne = one(&sender);
        auto gotTwo = two(&sender);
        Q_EMIT sender.one(7);
        Q_EMIT sender.two(8, QStringLiteral("eight"));
        // No events are processed in between, so by default a wait resumes within the emission
        // itself.
        QVERIFY(gotOne.isReady() && gotTwo.isReady());
        QCOMPARE(syncAwait(std::move(gotOne)), 7);
        QCOMPARE(syncAwait(std::move(gotTwo)), std::make_tuple(8, QStringLiteral("eight")));
    }

    // Resumed from the event loop, a wait goes on after the emission, even
    // when its sender is destroyed in between: it had its signal.
    void aQueuedWaitResumesAfterTheEmission()
    {
        auto sender = std::make_unique<Sender>();
        bool resumed = false;
        auto wait = [](Sender *s, bool *done) -> QCoro::Task<> {
            co_await awaitSignal(s, &Sender::plain, Resume::FromEventLoop);
            *done = true;
        };
        auto running = wait(sender.get(), &resumed);
        Q_EMIT sender->plain();
        // The emission has only queued the resumption.
        QVERIFY(!resumed);
        sender.reset();
        // Delivers queued calls alone, without running the event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        QVERIFY(resumed);
        // Would throw if the wait had ended with the loss of its sender instead of with its
        // signal.
        syncAwait(std::move(running));
    }

    // A sleep whose timer goes while it waits ends its chain: the system
    // clock's timers go with the application object (at exit), a test
    // clock's with that clock.
    void aSleepWhoseTimerGoesEndsItsChain_data()
    {
        QTest::addColumn<bool>("onTestClock");
        QTest::newRow("system clock") << false;
        QTest::newRow("test clock") << true;
    }

    void aSleepWhoseTimerGoesEndsItsChain()
    {
        QFETCH(bool, onTestClock);
        // Created before the sleep starts, so that the sleep lands on it. A null pointer leaves
        // the system clock in charge.
        auto testClock = onTestClock ? std::make_unique<FakeClock>() : nullptr;
        const auto held = std::make_shared<int>();
        runDetached(sleepHolding(std::chrono::hours(1), held), QStringLiteral("Sleeping"));
        QCOMPARE(held.use_count(), 2);
        if (onTestClock) {
            testClock.reset();
        } else {
            // Each pending sleep on the system clock is an alarm directly under the application
            // object. Deleting the only one has the same effect on the sleep as the application
            // going.
            const QList<ClockAlarm *> alarms =
                QCoreApplication::instance()->findChildren<ClockAlarm *>(QString(), Qt::FindDirectChildrenOnly);
            QCOMPARE(alarms.size(), 1);
            delete alarms.first();
        }
        QCOMPARE(held.use_count(), 1);
    }

    void typedAmountsBecomeExactMinorUnits_data()
    {
        QTest::addColumn<QString>("text");
        // Because -1 marks a refusal, a row for "-0.01", which would also be -1, cannot be
        // expressed here.
        QTest::addColumn<qint64>("expected"); // -1: refused
        QTest::newRow("cents") << "19.99" << qint64(1999);
        // In binary floating point 0.29 * 100 falls just under 29, so cutting off the fraction
        // would give 28.
        QTest::newRow("below one") << "0.29" << qint64(29);
        QTest::newRow("whole") << "5000" << qint64(500000);
        // The double nearest to 1.005 lies below it and would round to 100. The expected 101 needs
        // the decimal digits as typed.
        QTest::newRow("half rounds away from zero") << "1.005" << qint64(101);
        QTest::newRow("just below half") << "1.0049999" << qint64(100);
        QTest::newRow("blanks around") << "  12.5 " << qint64(1250);
        QTest::newRow("leading point") << ".5" << qint64(50);
        QTest::newRow("trailing point") << "7." << qint64(700);
        QTest::newRow("zero") << "0" << qint64(0);
        QTest::newRow("negative") << "-1" << qint64(-100);
        // The largest amount taken is 10^13 units, or 10^15 minor units; one cent more is refused
        // in the next row.
        QTest::newRow("at the bound") << "10000000000000" << qint64(1'000'000'000'000'000);
        QTest::newRow("past the bound") << "10000000000000.01" << qint64(-1);
        QTest::newRow("huge") << "99999999999999999999999999" << qint64(-1);
        // Grouping is refused, not skipped, so "1,000" can become neither 1 nor 1000.
        QTest::newRow("grouped") << "1,000" << qint64(-1);
        QTest::newRow("exponent") << "1e30" << qint64(-1);
        QTest::newRow("nan") << "NaN" << qint64(-1);
        QTest::newRow("infinity") << "Infinity" << qint64(-1);
        QTest::newRow("letters") << "abc" << qint64(-1);
        QTest::newRow("two points") << "1.2.3" << qint64(-1);
        QTest::newRow("empty") << "" << qint64(-1);
        QTest::newRow("sign alone") << "-" << qint64(-1);
        QTest::newRow("point alone") << "." << qint64(-1);
    }

    void typedAmountsBecomeExactMinorUnits()
    {
        QFETCH(QString, text);
        QFETCH(qint64, expected);
        const std::optional<qint64> parsed = MinorUnits::parse(text);
        // If a text is accepted against expectation, the message shows the number it was read as.
        if (expected == -1)
            QVERIFY2(!parsed, qPrintable(QString::number(parsed.value_or(0))));
        else
            QCOMPARE(parsed, std::optional<qint64>(expected));
    }

    void fakeClockWakesSleepersInDeadlineOrder()
    {
        FakeClock clock;
        QStringList woken;
        // Captures by reference, so the lambda and the list must outlive the sleeping tasks; both
        // are declared before them.
        auto sleeper = [&](int ms, QString name) -> QCoro::Task<> {
            co_await Clock::instance().sleep(std::chrono::milliseconds(ms));
            woken << name;
        };
        // The longer sleep starts first, so waking in order of start would give the wrong list.
        auto late = sleeper(300, QStringLiteral("late"));
        auto early = sleeper(100, QStringLiteral("early"));
        // One millisecond short of the first deadline nothing wakes; the next step lands exactly
        // on 100 and wakes "early" alone.
        clock.advance(99);
        QVERIFY(woken.isEmpty());
        clock.advance(1);
        QCOMPARE(woken, QStringList{QStringLiteral("early")});
        clock.advance(500);
        QCOMPARE(woken, (QStringList{QStringLiteral("early"), QStringLiteral("late")}));
        // The steps add up to 99 + 1 + 500 = 600 ms, counted from the clock's fixed start at
        // 1'700'000'000'000.
        QCOMPARE(clock.nowMs(), 1'700'000'000'600);
    }
};

TRADVALE_TEST_MAIN(TestCore)
#include "tst_core.moc"
