/*
 * Pins the rules for wallets, transactions, bank accounts and payout forms to fixed inputs and
 * results. Sample replies are written as QVariantMaps, turned into typed values by the `from()`
 * functions and then handed to the rules, so a change in either the parsing or the rule shows
 * here. Qt Test pairs the slots by name: one ending in `_data` fills a table, and its partner runs
 * once for each row of it. The slots share no state, so they can run alone or in any order.
 */
#include "TestSupport.h"

#include "api/PaymentsApi.h"
#include "api/Wallet.h"
#include "finance/RevenueRules.h"

#include <QTest>

using namespace RevenueRules;

class TestRevenueRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:

    void walletChoice_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("index");
        QTest::newRow("business currency") << "NGN" << 1;
        QTest::newRow("no wallet in it") << "GBP" << 0;
        // An empty target falls back to index 0, the same as a currency that no wallet has.
        QTest::newRow("not known yet") << "" << 0;
    }
    void walletChoice()
    {
        QFETCH(QString, target);
        QFETCH(int, index);
        const QList<Wallet> wallets = Wallet::listFrom(
            QVariantList{QVariantMap{{"currency", "USD"}}, QVariantMap{{"currency", "NGN"}}}, WalletKind::Revenue);
        QCOMPARE(chooseWallet(wallets, target), index);
        // With no wallets the answer is -1 whatever the target, so a caller must check the index
        // before using it.
        QCOMPARE(chooseWallet({}, target), -1);
    }

    void balances()
    {
        const auto walletBalance = [](const QVariantMap &wallet) {
            return Wallet::from(wallet, WalletKind::Revenue).balance.minor();
        };
        // `balance_cents` wins when both keys are there. Both keys count minor units: a `balance`
        // of 2500 stays 2500 and is not multiplied by 100.
        QCOMPARE(walletBalance({{"balance_cents", 150000}, {"balance", 9}}), 150000);
        QCOMPARE(walletBalance({{"balance", 2500}}), 2500);
        QCOMPARE(walletBalance({}), 0);
    }

    void historyRows_data()
    {
        QTest::addColumn<QVariantMap>("transaction");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<bool>("credit");
        QTest::newRow("credit flag") << QVariantMap{{"is_credit", true}, {"amount_cents", 125000}} << "+NGN 1250.00" << true;
        // Either sign of a credit is enough: the type makes this one a credit although the flag
        // says false. The amount of 5 is in minor units, hence 0.05.
        QTest::newRow("credit type") << QVariantMap{{"is_credit", false}, {"type", "CREDIT"}, {"amount", 5}}
                                     << "+NGN 0.05" << true;
        // With neither flag nor type the row is a debit. Text is read as a number of minor units
        // too, so "2500" shows as 25.00.
        QTest::newRow("amount as text") << QVariantMap{{"amount", "2500"}} << "-NGN 25.00" << false;
        // An amount that is not a number counts as zero and keeps the debit's minus sign.
        QTest::newRow("unreadable amount") << QVariantMap{{"amount", "n/a"}} << "-NGN 0.00" << false;
    }
    void historyRows()
    {
        QFETCH(QVariantMap, transaction);
        QFETCH(QString, amount);
        QFETCH(bool, credit);
        const QVariantMap row = transactionRow(WalletTransaction::from(transaction, WalletKind::Revenue), "NGN");
        QCOMPARE(row.value("amount").toString(), amount);
        QCOMPARE(row.value("credit").toBool(), credit);
        // None of the rows has a description, so the title falls back to this fixed word.
        QCOMPARE(row.value("title").toString(), "Transaction");
    }

    // A server time is UTC and shows in local time (the test runs at +9 h).
    void historyTimes()
    {
        // The lambda has the name of the rule it wraps, so the call inside must be qualified; the
        // bare name would mean the lambda itself.
        const auto transactionRow = [](const QVariantMap &transaction, const QString &currency) {
            return RevenueRules::transactionRow(WalletTransaction::from(transaction, WalletKind::Revenue), currency);
        };
        const QVariantMap row = transactionRow({{"created_at", "2025-03-05T14:07:00Z"}, {"description", "Payout"}}, "USD");
        // 14:07 UTC plus nine hours is 23:07 on the same day.
        QCOMPARE(row.value("subtitle").toString(), QStringLiteral("Mar 05, 2025 • 11:07 PM"));
        QCOMPARE(row.value("title").toString(), "Payout");
        // A time without a zone mark is taken as UTC as well, so it gives the same text as the one
        // ending in Z.
        QCOMPARE(transactionRow({{"created_at", "2025-03-05T14:07:00"}}, "USD").value("subtitle").toString(),
                 QStringLiteral("Mar 05, 2025 • 11:07 PM"));
        QCOMPARE(transactionRow({{"created_at", "yesterday"}}, "USD").value("subtitle").toString(), QString());
    }

    void banks()
    {
        const BankAccount unverified = BankAccount::from(QVariantMap{{"id", "b1"}, {"currency", "NGN"}});
        const BankAccount verified =
            BankAccount::from(QVariantMap{{"id", "b2"}, {"status", "VERIFIED"}, {"currency", "NGN"}});
        // The mere presence of `pending_update` counts, even as an empty map, and it outranks
        // `is_verified` in the state checked below.
        const BankAccount changing = BankAccount::from(
            QVariantMap{{"id", "b3"}, {"is_verified", true}, {"pending_update", QVariantMap{}}, {"currency", "USD"}});
        const auto ids = [](const QList<BankAccount> &banks) {
            QStringList list;
            for (const BankAccount &bank : banks)
                list << bank.idText();
            return list;
        };
        // The verified account is chosen although it stands second; an unverified one is shown
        // when there is nothing better.
        QCOMPARE(shownBank({unverified, verified})->idText(), "b2");
        QCOMPARE(shownBank({unverified})->idText(), "b1");
        QVERIFY(!shownBank({}));
        QCOMPARE(verified.state(), "verified");
        QCOMPARE(changing.state(), "pendingModification");
        QCOMPARE(unverified.state(), "pending");
        // Payouts need a verified account in the wallet's currency: b1 fails the first condition
        // and b3, in USD, the second.
        QCOMPARE(ids(payoutBanks({unverified, verified, changing}, "NGN")), QStringList{"b2"});
        QCOMPARE(ids(payoutBanks({unverified, verified, changing}, "GBP")), QStringList{});
    }

    void countryFields_data()
    {
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("routing");
        QTest::addColumn<bool>("swift");
        // An empty string means the country has no routing label. The two answers are independent:
        // CA has a label without SWIFT, EU has SWIFT without a label.
        QTest::newRow("NG") << "NG" << "" << false;
        QTest::newRow("US") << "US" << "ABA Routing Number" << true;
        QTest::newRow("GB") << "GB" << "Sort Code" << true;
        QTest::newRow("CA") << "CA" << "Transit Number" << false;
        QTest::newRow("EU") << "EU" << "" << true;
    }
    void countryFields()
    {
        QFETCH(QString, country);
        QFETCH(QString, routing);
        QFETCH(bool, swift);
        QCOMPARE(routingLabel(country), routing);
        QCOMPARE(showsSwift(country), swift);
    }

    void nameLookup_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("bank");
        QTest::addColumn<QString>("country");
        QTest::addColumn<bool>("resolving");
        QTest::addColumn<bool>("starts");
        QTest::newRow("seven digits") << "0123456" << "058" << "NG" << false << false;
        // The lookup starts at eight digits, before the ten of a full number are typed.
        QTest::newRow("eight digits") << "01234567" << "058" << "NG" << false << true;
        QTest::newRow("ten digits") << "0123456789" << "058" << "NG" << false << true;
        // Nine digits would be enough; the lookup already running is what holds this one back.
        QTest::newRow("while one runs") << "012345678" << "058" << "NG" << true << false;
        QTest::newRow("no bank chosen") << "0123456789" << "" << "NG" << false << false;
        QTest::newRow("other country") << "0123456789" << "058" << "GB" << false << false;
    }
    void nameLookup()
    {
        QFETCH(QString, number);
        QFETCH(QString, bank);
        QFETCH(QString, country);
        QFETCH(bool, resolving);
        QFETCH(bool, starts);
        QCOMPARE(startsLookup(number, bank, country, resolving), starts);
    }

    void bankBodies_data()
    {
        QTest::addColumn<QString>("swift");
        QTest::addColumn<QString>("existing");
        QTest::addColumn<QString>("business");
        QTest::addColumn<QByteArray>("body");
        // An empty SWIFT code and an empty existing id leave their keys out of the body.
        QTest::newRow("new") << "" << "" << "biz-1"
                             << QByteArray(R"({"business_id":"biz-1","country":"NG","currency":"NGN","account_name":"Ada Obi",)"
                                           R"("account_number":"0123456789","bank_name":"058","bank_code":"058"})");
        // Blanks are not the same as empty here: they are trimmed, but `swift_code` is still sent,
        // as an empty string. The empty business id drops `business_id`.
        QTest::newRow("change with blanks in swift")
                << "   " << "ba-9" << ""
                << QByteArray(R"({"country":"NG","currency":"NGN","account_name":"Ada Obi","account_number":"0123456789",)"
                              R"("bank_name":"058","bank_code":"058","swift_code":"","bank_account_id":"ba-9"})");
    }
    void bankBodies()
    {
        QFETCH(QString, swift);
        QFETCH(QString, existing);
        QFETCH(QString, business);
        QFETCH(QByteArray, body);
        // The blanks around the name and number must be gone from the body. The form holds "058"
        // once, and the body carries it as both `bank_name` and `bank_code`.
        BankForm form{business, "NG", "NGN", " Ada Obi ", "0123456789 ", "  ", "058", "", swift, "", existing};
        // The comparison is byte for byte, so the order of the keys matters too.
        QCOMPARE(bankBody(form).toJson(), body);
    }

    void accountIdOfReplies()
    {
        const auto bankAccountId = [](const QVariantMap &reply, const QString &existing) {
            return BankSaved::from(reply).accountIdOr(existing);
        };
        // The id is sought in `data.bank_account_id`, then `data.id`, then the top-level `id`, and
        // last comes the caller's existing id.
        QCOMPARE(bankAccountId({{"data", QVariantMap{{"bank_account_id", "a"}, {"id", "b"}}}}, "z"), "a");
        QCOMPARE(bankAccountId({{"data", QVariantMap{{"id", "b"}}}, {"id", "c"}}, "z"), "b");
        // A `data` that is not a map is passed over, and the search goes on at the top level.
        QCOMPARE(bankAccountId({{"data", "x"}, {"id", "c"}}, "z"), "c");
        QCOMPARE(bankAccountId({}, "z"), "z");
        QCOMPARE(bankAccountId({}, ""), "");
    }

    void countdown()
    {
        QCOMPARE(countdownText(900), "15:00");
        // 65 seconds are one minute and five seconds; both parts are padded to two digits.
        QCOMPARE(countdownText(65), "01:05");
        QCOMPARE(countdownText(0), "00:00");
    }
};

TRADVALE_TEST_MAIN(TestRevenueRules)
#include "tst_revenue_rules.moc"
