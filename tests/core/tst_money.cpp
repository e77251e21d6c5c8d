/*
 * Checks how Money reads, rounds, adds and prints amounts, each held as a 64-bit count of
 * hundredths whatever the currency. A slot ending in _data fills a table, and Qt Test then runs
 * the slot of the same name once per row, so column names and types must agree between the two.
 * One rounding rule runs through the tables: a half goes away from zero, for negative amounts too.
 * Bad input ends in one of two ways: typed text and checked arithmetic give no value, while
 * numbers and stored values that cannot be read become zero.
 */
#include "TestSupport.h"

#include "core/Money.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <limits>

class MoneyTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Typed text is read from its digits: no double ever sees it.
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<qint64>("minor");
        QTest::newRow("whole") << "5000" << true << qint64(500000);
        QTest::newRow("cents") << "19.99" << true << qint64(1999);
        // The double nearest 1.005 lies just below it and would round to 100. Only the digits
        // themselves give 100.5 minor units, and so 101.
        QTest::newRow("half a cent rounds up") << "1.005" << true << qint64(101);
        // All digits count in a single rounding: 100.49999 gives 100. Rounding in steps, first to
        // 1.005, would wrongly reach 101.
        QTest::newRow("just under half") << "1.0049999" << true << qint64(100);
        QTest::newRow("leading point") << ".5" << true << qint64(50);
        QTest::newRow("blanks around") << "  12.5 " << true << qint64(1250);
        QTest::newRow("negative") << "-3.10" << true << qint64(-310);
        QTest::newRow("negative half rounds away") << "-0.005" << true << qint64(-1);
        // The bound itself is accepted: 10^13 major units are 10^15 minor units. The next row is
        // one minor unit more and is refused.
        QTest::newRow("at the bound") << "10000000000000" << true << qint64(1'000'000'000'000'000);
        QTest::newRow("past the bound") << "10000000000000.01" << false << qint64(0);
        QTest::newRow("grouped") << "1,000" << false << qint64(0);
        // An exponent is refused in typed text, though the same 1e2 is accepted as a reply's
        // number in fromJsonMajor.
        QTest::newRow("exponent") << "1e2" << false << qint64(0);
        QTest::newRow("two points") << "1.2.3" << false << qint64(0);
        QTest::newRow("empty") << "" << false << qint64(0);
        QTest::newRow("sign alone") << "-" << false << qint64(0);
        QTest::newRow("not a number") << "NaN" << false << qint64(0);
        // These 23 digits do not fit in 64 bits, so the reader has to refuse them before the value
        // wraps round.
        QTest::newRow("huge") << "99999999999999999999999" << false << qint64(0);
    }

    void parse()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QFETCH(qint64, minor);
        const auto money = Money::parse(text, QStringLiteral("NGN"));
        // The zero in a refused row is only a filler; the amount is compared, and the optional
        // opened, when a value is expected.
        QCOMPARE(money.has_value(), accepted);
        if (accepted) {
            QCOMPARE(money->minor(), minor);
            QCOMPARE(money->currency(), QStringLiteral("NGN"));
        }
    }

    // A reply's major-unit number is read by its shortest decimal, so what
    // the backend wrote is what is kept.
    void fromJsonMajor_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("minor");
        QTest::newRow("19.99") << QByteArray("19.99") << qint64(1999);
        // This is what 0.1 + 0.2 gives in doubles. The excess is far below half a minor unit, so
        // 30 is kept.
        QTest::newRow("a sum of tenths") << QByteArray("0.30000000000000004") << qint64(30);
        QTest::newRow("1.005") << QByteArray("1.005") << qint64(101);
        // 0.125 is exact in binary, so this row tests the tie rule alone: 12.5 becomes 13.
        QTest::newRow("0.125") << QByteArray("0.125") << qint64(13);
        QTest::newRow("exponent") << QByteArray("1e2") << qint64(10000);
        QTest::newRow("whole") << QByteArray("1500") << qint64(150000);
        QTest::newRow("negative half") << QByteArray("-0.125") << qint64(-13);
        // fromMajor returns a plain Money and not an optional, so a number out of range has to
        // come back as zero.
        QTest::newRow("past 64 bits") << QByteArray("1e300") << qint64(0);
    }

    void fromJsonMajor()
    {
        QFETCH(QByteArray, json);
        QFETCH(qint64, minor);
        // A JSON document holds an object or an array, so the number is wrapped in an object. That
        // way it passes through the same kind of parsing as a reply, not through a C++ literal.
        const double value =
            QJsonDocument::fromJson("{\"v\":" + json + "}").object().value(QStringLiteral("v")).toDouble();
        QCOMPARE(Money::fromMajor(value).minor(), minor);
    }

    // What the store keeps and what replies carry in minor units.
    void fromMinor()
    {
        QCOMPARE(Money::fromStoredMinor(1250.0).minor(), qint64(1250));
        QCOMPARE(Money::fromStoredMinor(1249.5).minor(), qint64(1250));
        QCOMPARE(Money::fromStoredMinor(-0.5).minor(), qint64(-1));
        // Infinity and 1e19 lie outside qint64, whose maximum is about 9.22e18. Converting such a
        // double directly is undefined behaviour, so the range has to be checked first.
        QCOMPARE(Money::fromStoredMinor(std::numeric_limits<double>::infinity()).minor(), qint64(0));
        QCOMPARE(Money::fromStoredMinor(1e19).minor(), qint64(0));
        QCOMPARE(Money::fromMinorValue(QStringLiteral(" 2500 ")).minor(), qint64(2500));
        QCOMPARE(Money::fromMinorValue(12500.0).minor(), qint64(12500));
        QCOMPARE(Money::fromMinorValue(QStringLiteral("abc")).minor(), qint64(0));
        QCOMPARE(Money::fromMinorValue(QVariant()).minor(), qint64(0));
        QCOMPARE(Money::fromMinorJson(QJsonValue(QStringLiteral("2500")), QStringLiteral("NGN")),
                 Money(2500, QStringLiteral("NGN")));
    }

    void percent_data()
    {
        QTest::addColumn<qint64>("amount");
        QTest::addColumn<double>("percent");
        QTest::addColumn<qint64>("expected");
        // 50 × 15 / 100 = 7.5, which goes to 8; the row with -50 goes to -8 in the same way.
        QTest::newRow("15 % of 50 rounds up") << qint64(50) << 15.0 << qint64(8);
        QTest::newRow("7.5 % exactly") << qint64(10000) << 7.5 << qint64(750);
        QTest::newRow("7.5 % half away") << qint64(10) << 7.5 << qint64(1);
        QTest::newRow("negative half away") << qint64(-50) << 15.0 << qint64(-8);
        // 1000 × 0.15 / 100 is exactly 1.5 and rounds to 2. The double for 0.15 lies slightly
        // below it, so using its binary value could give 1.
        QTest::newRow("decimal percent kept exact") << qint64(1000) << 0.15 << qint64(2);
        QTest::newRow("zero percent") << qint64(999) << 0.0 << qint64(0);
    }

    void percent()
    {
        QFETCH(qint64, amount);
        QFETCH(double, percent);
        QFETCH(qint64, expected);
        // The expected value is a Money in NGN, so the result has to be comparable with one of the
        // same currency, not just a number.
        QCOMPARE(Money(amount, QStringLiteral("NGN")).percent(percent), Money(expected, QStringLiteral("NGN")));
    }

    void arithmeticRefusesOverflow()
    {
        const Money big(std::numeric_limits<qint64>::max() / 2);
        // Three times half the maximum does not fit in qint64. Passing the type's own maximum as
        // the second argument leaves the 64-bit overflow as the thing to refuse.
        QVERIFY(!big.times(3, std::numeric_limits<qint64>::max()));
        // A sum one minor unit past the default bound gives no value, although it is far from
        // overflowing the type.
        QVERIFY(!Money(MinorUnits::kDefaultBound).plus(Money(1)));
        QCOMPARE(Money(150, QStringLiteral("USD")).times(3)->minor(), qint64(450));
        QCOMPARE(Money(150).plus(Money(-200))->minor(), qint64(-50));
        QVERIFY(!Money(std::numeric_limits<qint64>::max()).checkedPercent(200));
        QVERIFY(!Money(1).checkedPercent(qInf()));
    }

    // Each form with a naira, a dollar, an unknown code, a zero-decimal and
    // a three-decimal currency, and a sign given as is.
    void format_data()
    {
        // The last four columns are the four text forms. The first two look up a symbol for the
        // currency; the last two print the currency string as it was given.
        QTest::addColumn<qint64>("minor");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("grouped");
        QTest::addColumn<QString>("counter");
        QTest::addColumn<QString>("coded");
        QTest::addColumn<QString>("priceList");
        QTest::newRow("NGN") << qint64(4500000) << "NGN"
                             << "₦45,000.00"
                             << "₦45000.00"
                             << "NGN 45000.00"
                             << "NGN45,000.00";
        QTest::newRow("USD") << qint64(123450) << "USD"
                             << "$1,234.50"
                             << "$1234.50"
                             << "USD 1234.50"
                             << "USD1,234.50";
        // The symbol is found despite the blanks and the lower case, but the coded forms keep the
        // string untouched. That is why two blanks stand before 1234.50: one from the code, one
        // from the separator.
        QTest::newRow("lower-case code") << qint64(123450) << " usd "
                                         << "$1,234.50"
                                         << "$1234.50"
                                         << " usd  1234.50"
                                         << " usd 1,234.50";
        QTest::newRow("unknown code") << qint64(123450) << "XYZ"
                                      << "XYZ 1,234.50"
                                      << "XYZ 1234.50"
                                      << "XYZ 1234.50"
                                      << "XYZ1,234.50";
        // The minor count is still in hundredths: 123450 is 1234.5 yen. Only the grouped form
        // follows the currency's own decimals, and it rounds the half up to 1,235.
        QTest::newRow("zero decimals") << qint64(123450) << "JPY"
                                       << "¥1,235"
                                       << "¥1234.50"
                                       << "JPY 1234.50"
                                       << "JPY1,234.50";
        QTest::newRow("zero decimals, under half") << qint64(123440) << "JPY"
                                                   << "¥1,234"
                                                   << "¥1234.40"
                                                   << "JPY 1234.40"
                                                   << "JPY1,234.40";
        // A third decimal is added as a zero; the count is not reread as thousandths.
        QTest::newRow("three decimals") << qint64(123450) << "KWD"
                                        << "KWD1,234.500"
                                        << "KWD1234.50"
                                        << "KWD 1234.50"
                                        << "KWD1,234.50";
        QTest::newRow("sign") << qint64(120000) << "₦"
                              << "₦1,200.00"
                              << "₦1200.00"
                              << "₦ 1200.00"
                              << "₦1,200.00";
        QTest::newRow("no currency") << qint64(123456789) << ""
                                     << "1,234,567.89"
                                     << "1234567.89"
                                     << "1234567.89"
                                     << "1,234,567.89";
        QTest::newRow("five minor units") << qint64(5) << "₦"
                                          << "₦0.05"
                                          << "₦0.05"
                                          << "₦ 0.05"
                                          << "₦0.05";
        // The minus stands before the symbol in the first two forms and after the code in the last
        // two.
        QTest::newRow("negative") << qint64(-310) << "EUR"
                                  << "-€3.10"
                                  << "-€3.10"
                                  << "EUR -3.10"
                                  << "EUR-3.10";
        // -0.40 rounds to zero, and zero carries no minus, so the sign has to be settled after the
        // rounding.
        QTest::newRow("negative that rounds to nothing") << qint64(-40) << "JPY"
                                                         << "¥0"
                                                         << "-¥0.40"
                                                         << "JPY -0.40"
                                                         << "JPY-0.40";
        // The lowest qint64 has no positive counterpart, so negating it to get at its digits would
        // overflow.
        QTest::newRow("most negative") << std::numeric_limits<qint64>::min() << ""
                                       << "-92,233,720,368,547,758.08"
                                       << "-92233720368547758.08"
                                       << "-92233720368547758.08"
                                       << "-92,233,720,368,547,758.08";
    }

    void format()
    {
        QFETCH(qint64, minor);
        QFETCH(QString, currency);
        const Money money(minor, currency);
        // QTEST compares with the named column of the current row and leaves the slot at the first
        // form that differs.
        QTEST(money.grouped(), "grouped");
        QTEST(money.counter(), "counter");
        QTEST(money.coded(), "coded");
        QTEST(money.priceList(), "priceList");
    }

    void decimal()
    {
        QCOMPARE(Money(150000).decimal(), QStringLiteral("1500.00"));
        // Small amounts are padded to three digits before the point is set: 7 becomes 0.07.
        QCOMPARE(Money(-7).decimal(), QStringLiteral("-0.07"));
        QCOMPARE(Money(0, QStringLiteral("NGN")).decimal(), QStringLiteral("0.00"));
    }
};

TRADVALE_TEST_MAIN(MoneyTest)
#include "tst_money.moc"
