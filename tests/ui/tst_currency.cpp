/*
 * Runs CurrencyFormatter and AppConfig's symbol lookup against fixed inputs and compares the exact
 * text they return. The table tests pair a _data() function, which fills rows, with a slot of the
 * same name that fetches one row and makes one comparison. The last test is stateful: it installs
 * a currency source, lets a lookup create the settings controller, then changes the currency
 * through it. That state is shared by the whole process, so it has to be taken down again.
 */
#include "TestSupport.h"

#include "business/BusinessProfileController.h"
#include "business/BusinessSettingsValues.h"
#include "core/Services.h"
#include "net/AppConfig.h"
#include "ui/CurrencyFormatter.h"

#include <QRegularExpression>

class CurrencyTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test function and each data row, so a Qt warning logged by any of them
    // counts as a failure.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral(".*"))); }

    void cleanup()
    {
        // The controller is looked up while the registry still holds it, then the registry is
        // reset. In tests that never registered one, deleting a null pointer does nothing.
        delete Services::find<BusinessProfileController>();
        Services::reset();
    }

    void formatPrice_data()
    {
        QTest::addColumn<QString>("currency");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("expected");
        // No currency: the number alone.
        QTest::newRow("absent") << QString() << 1234.5 << "1,234.50";
        QTest::newRow("blank") << "  " << 1234.5 << "1,234.50";
        QTest::newRow("millions") << "" << 1234567.891 << "1,234,567.89";
        QTest::newRow("negative") << "" << -1234.5 << "-1,234.50";
        // Rounding to two decimals leaves zero, and the minus sign must go with it: -0.001 gives
        // "0.00", not "-0.00".
        QTest::newRow("tiny negative") << "" << -0.001 << "0.00";
        // A code: the currency's sign and decimals.
        QTest::newRow("USD") << "USD" << 1234.5 << "$1,234.50";
        QTest::newRow("lower-case code") << " usd " << 1234.5 << "$1,234.50";
        QTest::newRow("NGN") << "NGN" << 99.999 << "₦100.00";
        QTest::newRow("no decimals") << "JPY" << 1234.4 << "¥1,234";
        // KWD has its own three decimals and shows its code with no space, while the unknown XYZ
        // below gets a space and two decimals.
        QTest::newRow("three decimals") << "KWD" << 1234.5 << "KWD1,234.500";
        QTest::newRow("negative code") << "EUR" << -5.0 << "-€5.00";
        QTest::newRow("unknown code") << "XYZ" << 1234.5 << "XYZ 1,234.50";
        // Anything else: the trimmed text glued to the number.
        QTest::newRow("sign") << "₦" << 1234.5 << "₦1,234.50";
        QTest::newRow("padded sign") << " ₦ " << 1234.5 << "₦1,234.50";
        QTest::newRow("four letters") << "USDT" << 1234.5 << "USDT1,234.50";
        // The first 1 after "US" belongs to the text and the second starts the number: "US1" +
        // "1,234.50".
        QTest::newRow("letters and digit") << "US1" << 1234.5 << "US11,234.50";
        QTest::newRow("non-ASCII letter") << "ÉUR" << 1234.5 << "ÉUR1,234.50";
    }

    void formatPrice()
    {
        QFETCH(QString, currency);
        QFETCH(double, amount);
        QFETCH(QString, expected);
        QCOMPARE(CurrencyFormatter::formatPrice(currency, amount), expected);
    }

    // The counter's figures: the sign, two decimals, no group separators.
    void formatPlain_data()
    {
        QTest::addColumn<QString>("currency");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("expected");
        QTest::newRow("NGN") << "NGN" << 1500.0 << "₦1500.00";
        QTest::newRow("millions") << "USD" << 1234567.891 << "$1234567.89";
        // Unlike formatPrice(), which rounds yen to whole units, the plain form keeps two decimals
        // for each currency.
        QTest::newRow("two decimals even without") << "JPY" << 12.5 << "¥12.50";
        QTest::newRow("negative") << "EUR" << -3.1 << "-€3.10";
        QTest::newRow("unknown code") << "XYZ" << 5.0 << "XYZ 5.00";
        QTest::newRow("sign") << "₦" << 7.0 << "₦7.00";
        QTest::newRow("nothing") << "" << 7.0 << "7.00";
    }

    void formatPlain()
    {
        QFETCH(QString, currency);
        QFETCH(double, amount);
        QFETCH(QString, expected);
        QCOMPARE(CurrencyFormatter::formatPlain(currency, amount), expected);
    }

    void symbolFromCode_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("symbol");
        QTest::newRow("NGN") << "NGN" << "₦";
        QTest::newRow("ngn") << "ngn" << "₦";
        QTest::newRow("Usd") << "Usd" << "$";
        QTest::newRow("eur") << "eur" << "€";
        QTest::newRow("GBP") << "GBP" << "£";
        // A code without a sign of its own comes back as typed plus a space, so an empty code
        // gives the space alone.
        QTest::newRow("KES") << "KES" << "KES ";
        QTest::newRow("kes keeps its case") << "kes" << "kes ";
        QTest::newRow("empty") << "" << " ";
    }

    void symbolFromCode()
    {
        QFETCH(QString, code);
        QFETCH(QString, symbol);
        QCOMPARE(AppConfig::getCurrencySymbolFromCode(code), symbol);
    }

    // Without business settings the naira sign shows; the lookup registers
    // the settings controller so its loading starts, and follows its currency.
    void currencySymbolFollowsBusinessSettings()
    {
        QCOMPARE(AppConfig::currencySymbol(), QStringLiteral("₦")); // no source installed
        BusinessSettingsValues::install();
        // Installing the source registers nothing yet; the currencySymbol() call below does, which
        // is why find() then succeeds.
        QVERIFY(!Services::isRegistered<BusinessProfileController>());
        QCOMPARE(AppConfig::currencySymbol(), QStringLiteral("₦"));

        auto *settings = Services::find<BusinessProfileController>();
        QVERIFY(settings);
        settings->setDefaultCurrency(QStringLiteral("usd"));
        QCOMPARE(AppConfig::currencySymbol(), QStringLiteral("$"));
        QCOMPARE(Services::find<BusinessProfileController>(), settings);
        // cleanup() resets the services but not AppConfig, so the source is replaced by an empty
        // one here.
        AppConfig::setCurrencySource({});
    }
};

TRADVALE_TEST_MAIN(CurrencyTest)
#include "tst_currency.moc"
