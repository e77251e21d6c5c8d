/*
 * Pins the texts, colours and dates that Countdown and Timeline produce, mostly in table-driven Qt
 * tests. A method ending in _data fills typed columns and the method of the same name without that
 * ending fetches them row by row, so column names and types have to agree between the two. The
 * countdown tests feed plain milliseconds or drive a CountdownState through a FakeClock. The date
 * tests depend on the process-wide TZ variable, which is set once at the start and changed for a
 * moment by the daylight-saving test.
 */
#include "FakeClock.h"
#include "TestSupport.h"

#include "orders/Countdown.h"
#include "orders/Timeline.h"

#include <ctime>

namespace {

// Milliseconds, held in 64 bits because the largest row, 120 * day, is 10,368,000,000 and would
// overflow a 32-bit integer.
constexpr qint64 second = 1000;
constexpr qint64 hour = 3600 * second;
constexpr qint64 day = 24 * hour;

} // namespace

class TestCountdownTimeline : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Calendar days are local: a zone far from UTC shows the conversion.
        qputenv("TZ", "Asia/Kolkata");
        // Makes the C library read the changed TZ; setting the variable alone may leave the old
        // zone in force.
        tzset();
    }

    void deliveryLook_data()
    {
        QTest::addColumn<qint64>("remaining");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QRgb>("main");
        QTest::newRow("zero") << qint64(0) << "Expired" << QRgb(0xFF616161);
        QTest::newRow("half a second") << qint64(500) << "Expiring Soon" << QRgb(0xFFD32F2F);
        // One minute below the limit, 43,140,000 ms, still belongs to the shorter tier, while
        // exactly 12 hours in the next row already belongs to the longer one. The 48-hour limit is
        // tested the same way.
        QTest::newRow("11h59m") << 11 * hour + 59 * 60 * second << "Expiring Soon" << QRgb(0xFFD32F2F);
        QTest::newRow("12h") << 12 * hour << "Under 48 Hours" << QRgb(0xFFEF6C00);
        QTest::newRow("47h59m") << 47 * hour + 59 * 60 * second << "Under 48 Hours" << QRgb(0xFFEF6C00);
        QTest::newRow("48h") << 48 * hour << "Active" << QRgb(0xFF0D9488);
    }

    void deliveryLook()
    {
        QFETCH(qint64, remaining);
        QFETCH(QString, badge);
        QFETCH(QRgb, main);
        const auto look = Countdown::deliveryLook(remaining);
        QCOMPARE(look.badge, badge);
        QCOMPARE(look.main.rgba(), main);
    }

    void formatDuration_data()
    {
        QTest::addColumn<qint64>("remaining");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "Expired";
        QTest::newRow("59 s") << 59 * second << "0m 59s";
        QTest::newRow("3h 12s") << 3 * hour + 12 * second << "3h 0m 12s";
        QTest::newRow("2d 0h 5m 3s") << 2 * day + 5 * 60 * second + 3 * second << "2d 0h 5m 3s";
        QTest::newRow("1d 0h 4m 5s") << day + 4 * 60 * second + 5 * second << "1d 0h 4m 5s";
        QTest::newRow("120 days") << 120 * day << "120d 0h 0m 0s";
    }

    void formatDuration()
    {
        QFETCH(qint64, remaining);
        QFETCH(QString, text);
        QCOMPARE(Countdown::formatDuration(remaining), text);
    }

    // On the fake clock: the first value is there at once, each second
    // recomputes, half a second left is not yet expired, and a later target
    // brings an expired countdown back at once.
    void ticksOnTheClock()
    {
        FakeClock clock;
        CountdownState state;
        // The extra 500 ms starts the countdown just above the limit and one tick carries it over:
        // 12:00:00.5 left becomes 11:59:59.5, so the badge and the hours change in the same step.
        state.setTarget(QDateTime::fromMSecsSinceEpoch(clock.nowMs() + 12 * hour + 500, Qt::UTC));
        QCOMPARE(state.badge(), QStringLiteral("Under 48 Hours"));
        QCOMPARE(state.hours(), QStringLiteral("12"));
        clock.advance(second);
        QCOMPARE(state.badge(), QStringLiteral("Expiring Soon"));
        QCOMPARE(state.hours(), QStringLiteral("11"));

        state.setTarget(QDateTime::fromMSecsSinceEpoch(clock.nowMs() + 500, Qt::UTC));
        QVERIFY(!state.expired());
        QCOMPARE(state.badge(), QStringLiteral("Expiring Soon"));
        // The four two-digit fields are joined to check them at once. With 500 ms left they all
        // round down to 00, so the digits alone can't tell whether the countdown has expired.
        QCOMPARE(state.days() + state.hours() + state.minutes() + state.seconds(), QStringLiteral("00000000"));
        clock.advance(second);
        QVERIFY(state.expired());
        QCOMPARE(state.pillText(), QStringLiteral("Expired"));

        state.setTarget(QDateTime::fromMSecsSinceEpoch(clock.nowMs() + day + 4 * 60 * second + 5 * second, Qt::UTC));
        QVERIFY(!state.expired());
        QCOMPARE(state.days() + state.hours() + state.minutes() + state.seconds(), QStringLiteral("01000405"));
        QCOMPARE(state.badge(), QStringLiteral("Under 48 Hours"));
        QCOMPARE(clock.sleepers(), 1); // one timer however often the target changes
    }

    void eventStyle_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("actor");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QRgb>("color");
        // A known type fixes label, icon and colour together. An unknown one gets its label from
        // the words of the type, and its icon and colour from the actor.
        QTest::newRow("paid") << "ORDER_PAID" << "SYSTEM" << "Payment Received" << "account_balance_wallet" << QRgb(0xFF059669);
        QTest::newRow("second acceptance") << "EXTENSION_2_ACCEPTED" << "SELLER" << "Delivery Extension Granted" << "update" << QRgb(0xFF0D9488);
        QTest::newRow("auto acceptance") << "EXTENSION_AUTO_ACCEPTED" << "SYSTEM" << "Delivery Extension Granted" << "update" << QRgb(0xFF0D9488);
        QTest::newRow("auto completed") << "AUTO_COMPLETED" << "SYSTEM" << "Order Completed" << "task_alt" << QRgb(0xFF047857);
        // Lower case misses the known ORDER_PAID, so the fallback gives "Order Paid" instead of
        // "Payment Received" and the buyer's icon and colour.
        QTest::newRow("type compared exactly") << "order_paid" << "BUYER" << "Order Paid" << "person" << QRgb(0xFF2563EB);
        QTest::newRow("unknown by lower-case admin") << "NEW_EVENT_TYPE" << "admin" << "New Event Type" << "admin_panel_settings" << QRgb(0xFFD97706);
        QTest::newRow("empty by system") << "" << "SYSTEM" << "Activity Update" << "info" << QRgb(0xFF616161);
        // Each underscore turns into one space and the empty word between them is kept, hence two
        // spaces in the label.
        QTest::newRow("double underscore") << "A__B" << "AI" << "A  B" << "smart_toy" << QRgb(0xFF7C3AED);
    }

    void eventStyle()
    {
        QFETCH(QString, type);
        QFETCH(QString, actor);
        QFETCH(QString, label);
        QFETCH(QString, icon);
        QFETCH(QRgb, color);
        const TimelineStyle style = Timeline::eventStyle(type, actor);
        QCOMPARE(style.label, label);
        QCOMPARE(style.icon, icon);
        QCOMPARE(style.color.rgba(), color);
    }

    void actorBadge_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("badge");
        QTest::newRow("type kept as sent") << "admin" << "" << "admin";
        QTest::newRow("18 whole") << "BUYER" << "ABCDEFGHIJKLMNOPQR" << "ABCDEFGHIJKLMNOPQR";
        // Up to 18 characters stay whole; a longer name keeps its first 16 and gets three dots.
        QTest::newRow("19 cut") << "BUYER" << "ABCDEFGHIJKLMNOPQRS" << "ABCDEFGHIJKLMNOP...";
        QTest::newRow("24 cut") << "BUYER" << "Twenty Four Characters!!" << "Twenty Four Char...";
    }

    void actorBadge()
    {
        QFETCH(QString, type);
        QFETCH(QString, name);
        QFETCH(QString, badge);
        QCOMPARE(Timeline::actorBadgeText(type, name), badge);
    }

    // Server times without a zone are UTC; days are the local calendar's.
    void eventDates_data()
    {
        QTest::addColumn<QVariant>("createdAt");
        QTest::addColumn<QString>("date");
        // now: 2026-03-10 10:00 local (04:30 UTC)
        QTest::newRow("today, no zone") << QVariant("2026-03-10T01:00:00") << "Today at 6:30 AM";
        // 18:00 UTC plus 5:30 is 23:30 on 9 March, the day before now. Two hours more, in the next
        // row, crosses local midnight to 1:30 on 10 March although the UTC date is the same.
        QTest::newRow("yesterday 23:30 local") << QVariant("2026-03-09T18:00:00Z") << "Yesterday at 11:30 PM";
        QTest::newRow("UTC yesterday is local today") << QVariant("2026-03-09T20:00:00Z") << "Today at 1:30 AM";
        QTest::newRow("two days ago") << QVariant("2026-03-08T04:30:00+00:00") << "Mar 8, 2026 • 10:00 AM";
        QTest::newRow("absent is now") << QVariant() << "Today at 10:00 AM";
    }

    void eventDates()
    {
        QFETCH(QVariant, createdAt);
        QFETCH(QString, date);
        const QDateTime now = QDateTime::fromString("2026-03-10T04:30:00Z", Qt::ISODate).toLocalTime();
        QVariantMap event{{"event_type", "ORDER_PLACED"}};
        // Leaves the key out altogether, since inserting an invalid value would test a present but
        // empty field.
        if (createdAt.isValid())
            event.insert("created_at", createdAt);
        QCOMPARE(Timeline::row(event, now).value("date").toString(), date);
    }

    // "Yesterday" is the calendar day before today, also when that day was
    // 23 or 25 hours long (daylight saving began or ended on it).
    void yesterdayAcrossDaylightSaving_data()
    {
        // Day and time travel separately because these rows are built under the Kolkata zone; the
        // test joins them into a QDateTime after it has switched to New York.
        QTest::addColumn<QDate>("eventDay");
        QTest::addColumn<QTime>("eventTime");
        QTest::addColumn<QDate>("nowDay");
        QTest::addColumn<QTime>("nowTime");
        QTest::addColumn<QString>("date");
        // New York: clocks went forward on 8 March 2026 and back on 1 November.
        QTest::newRow("the day after the short day") << QDate(2026, 3, 8) << QTime(12, 0) << QDate(2026, 3, 9) << QTime(0, 30)
                                                     << "Yesterday at 12:00 PM";
        // Going back 24 hours from 23:30 on this 25-hour day gives 0:30 on the same day, so
        // counting hours would miss 31 October. In the row above, 24 hours back from 0:30 on 9
        // March lands on 7 March and skips the short day.
        QTest::newRow("late on the long day") << QDate(2026, 10, 31) << QTime(20, 0) << QDate(2026, 11, 1) << QTime(23, 30)
                                              << "Yesterday at 8:00 PM";
        QTest::newRow("two days back") << QDate(2026, 10, 30) << QTime(20, 0) << QDate(2026, 11, 1) << QTime(0, 10)
                                       << "Oct 30, 2026 • 8:00 PM";
    }

    void yesterdayAcrossDaylightSaving()
    {
        QFETCH(QDate, eventDay);
        QFETCH(QTime, eventTime);
        QFETCH(QDate, nowDay);
        QFETCH(QTime, nowTime);
        QFETCH(QString, date);
        qputenv("TZ", "America/New_York");
        tzset();
        const QString shown = Timeline::formatEventDate(QDateTime(eventDay, eventTime), QDateTime(nowDay, nowTime));
        // The zone goes back before the comparison, because a failing QCOMPARE returns at once and
        // would leave New York set for the tests after it.
        qputenv("TZ", "Asia/Kolkata");
        tzset();
        QCOMPARE(shown, date);
    }

    // DECIDED stands in when the metadata names no winner. Without reasoning, or for another event
    // type, the reasoning key is absent rather than empty. No date is checked here, so the real
    // clock will do.
    void reasoningOnlyForTheArbitersDecision()
    {
        const QDateTime now = QDateTime::currentDateTime();
        const QVariantMap withWinner{{"event_type", "DISPUTE_AI_DECISION"},
                                     {"metadata", QVariantMap{{"reasoning", "Proof of delivery"}, {"winner", "SELLER"}}}};
        QCOMPARE(Timeline::row(withWinner, now).value("winner").toString(), QStringLiteral("SELLER"));
        const QVariantMap noWinner{{"event_type", "DISPUTE_AI_DECISION"}, {"metadata", QVariantMap{{"reasoning", "Late"}}}};
        QCOMPARE(Timeline::row(noWinner, now).value("winner").toString(), QStringLiteral("DECIDED"));
        const QVariantMap noReasoning{{"event_type", "DISPUTE_AI_DECISION"}, {"metadata", QVariantMap{{"winner", "BUYER"}}}};
        QVERIFY(!Timeline::row(noReasoning, now).contains("reasoning"));
        const QVariantMap otherType{{"event_type", "DISPUTE_OPENED"}, {"metadata", QVariantMap{{"reasoning", "x"}}}};
        QVERIFY(!Timeline::row(otherType, now).contains("reasoning"));
    }
};

TRADVALE_TEST_MAIN(TestCountdownTimeline)
#include "tst_countdown_timeline.moc"
