#include "TestSupport.h"
#include "FakeClock.h"

#include "core/Async.h"
#include "core/JsonWriter.h"
#include "core/MinorUnits.h"
#include "core/Services.h"

#include <QJsonArray>
#include <QJsonDocument>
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

    // Request bodies must be the bytes QJsonDocument would write, whatever the
    // value: the writer takes a short way for plain texts.
    void orderedJsonWritesValuesAsQJsonDocument_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("plain text") << QJsonValue("Supplier 12 / Main St. (north) #3");
        QTest::newRow("empty text") << QJsonValue("");
        QTest::newRow("quote and backslash") << QJsonValue("a\"b\\c");
        QTest::newRow("line breaks and tab") << QJsonValue("a\nb\r\tc\b\f");
        QTest::newRow("other control characters") << QJsonValue(QString::fromLatin1("a\x01" "b\x1f"));
        QTest::newRow("delete character") << QJsonValue(QString::fromLatin1("a\x7f"));
        QTest::newRow("accented") << QJsonValue(QString::fromUtf8("Caf\xc3\xa9 \xe2\x82\xa6"));
        QTest::newRow("outside the basic plane") << QJsonValue(QString::fromUtf8("\xf0\x9f\x98\x80"));
        QTest::newRow("lone surrogate") << QJsonValue(QString(QChar(0xd800)));
        QTest::newRow("integer") << QJsonValue(1500);
        QTest::newRow("negative fraction") << QJsonValue(-12.25);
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
        QTest::ignoreMessage(QtWarningMsg, "Loading failed: boom");
        runDetached(failingTask(), QStringLiteral("Loading failed"));
    }

    void typedAmountsBecomeExactMinorUnits_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("expected"); // -1: refused
        QTest::newRow("cents") << "19.99" << qint64(1999);
        QTest::newRow("below one") << "0.29" << qint64(29);
        QTest::newRow("whole") << "5000" << qint64(500000);
        QTest::newRow("half rounds away from zero") << "1.005" << qint64(101);
        QTest::newRow("just below half") << "1.0049999" << qint64(100);
        QTest::newRow("blanks around") << "  12.5 " << qint64(1250);
        QTest::newRow("leading point") << ".5" << qint64(50);
        QTest::newRow("trailing point") << "7." << qint64(700);
        QTest::newRow("zero") << "0" << qint64(0);
        QTest::newRow("negative") << "-1" << qint64(-100);
        QTest::newRow("at the bound") << "10000000000000" << qint64(1'000'000'000'000'000);
        QTest::newRow("past the bound") << "10000000000000.01" << qint64(-1);
        QTest::newRow("huge") << "99999999999999999999999999" << qint64(-1);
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
        if (expected == -1)
            QVERIFY2(!parsed, qPrintable(QString::number(parsed.value_or(0))));
        else
            QCOMPARE(parsed, std::optional<qint64>(expected));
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
