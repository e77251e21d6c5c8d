/*
 * Exercises the customer list and its add dialog through CustomersController, with scripted
 * backend replies and a real local database. Replies are registered before the call that triggers
 * the request, because start() sends the sync itself. Most results arrive through the event loop,
 * so the tests wait with QTRY macros for the load or the search to end before reading rows. The
 * database, the backend, the settings and the recorded notices live in one SalesFixture that is
 * rebuilt for each test and each data row.
 */
#include "SalesFixture.h"

#include "pos/CustomersController.h"
#include "sync/CustomerService.h"

namespace {

// A customer as the sync reply carries it. An empty phone or email goes out as an empty string,
// not as null or a missing key.
QJsonObject customerJson(const QString &id, const QString &name, const QString &phone, const QString &email)
{
    return QJsonObject{{"id", id},        {"business_id", "biz-1"}, {"name", name},
                       {"phone_number", phone}, {"email", email},   {"total_spent", 0},
                       {"created_at", "2026-01-02T09:30:00Z"}, {"updated_at", "2026-01-02T09:30:00Z"}};
}

// Keeps the order of the rows, so comparing the result checks the list's order as well as its
// members.
QStringList names(const QList<LocalBusinessCustomer> &rows)
{
    QStringList out;
    for (const auto &row : rows)
        out << row.name;
    return out;
}

} // namespace

class TestCustomers : public QObject
{
    Q_OBJECT

    std::unique_ptr<SalesFixture> f;

    // Writes one customer of the signed-in business straight into the local store, bypassing the
    // controller. It waits for the write, so a controller started afterwards finds the row;
    // std::nullopt stands for a value that is absent, as opposed to empty.
    void storeCustomer(const QString &id, const QString &name, std::optional<QString> phone, std::optional<QString> email)
    {
        LocalBusinessCustomer row;
        row.id = id;
        row.businessId = QStringLiteral("biz-1");
        row.name = name;
        row.phone = phone;
        row.email = email;
        // The same moment as the timestamps in customerJson(), so the dates do not tell a stored
        // row from a synced one.
        row.createdAt = QDateTime(QDate(2026, 1, 2), QTime(9, 30), Qt::UTC);
        row.updatedAt = row.createdAt;
        syncAwait(f->db.insertOrReplace(f->db.businessCustomers(), row));
    }

private Q_SLOTS:
    // Qt Test also calls this before each data row, which lets filter() store the same three ids
    // every time.
    void init() { f = std::make_unique<SalesFixture>(); }
    // Ends the old fixture before the next begins. Left to the assignment in init(), the new
    // fixture would be built while the old one was still alive.
    void cleanup() { f.reset(); }

    // The list shows what the backend returned to the sync, read back from
    // the local store; without a connection, the stored customers.
    void syncThenLocalRead()
    {
        storeCustomer("c-local", "Local Only", std::nullopt, std::nullopt);
        f->backend.on("POST", "/business-customers/sync",
                      FakeReply::json(QJsonObject{
                          {"success", true},
                          {"customers", QJsonArray{customerJson("c-new", "From Backend", "0803", "b@x.test")}}}));
        CustomersController customers;
        QVERIFY(customers.showsSpinner() == false);
        customers.start();
        // Read before the event loop runs again, so start() has to enter the loading state before
        // it returns.
        QVERIFY(customers.showsSpinner());
        QTRY_VERIFY(!customers.isLoading());
        QCOMPARE(f->backend.count("POST", "/business-customers/sync"), 1);
        // The reply names only c-new, yet c-local stays: a sync adds to the stored customers and
        // does not replace them.
        QCOMPARE(names(customers.customers()), (QStringList{"Local Only", "From Backend"}));
        QCOMPARE(Services::find<CustomerService>() != nullptr, true);

        // A refresh keeps the list on screen while it runs.
        f->backend.on("POST", "/business-customers/sync", FakeReply::dropped());
        customers.refresh();
        QVERIFY(customers.isLoading());
        QVERIFY(!customers.showsSpinner());
        QTRY_VERIFY(!customers.isLoading());
        // The dropped connection costs nothing: the customer that came with the earlier reply is
        // still listed.
        QCOMPARE(names(customers.customers()), (QStringList{"Local Only", "From Backend"}));
    }

    void filter_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("blanks show all") << "   " << QStringList{"Ada Obi", "Bello", "Chika"};
        QTest::newRow("name in capitals") << "ADA" << QStringList{"Ada Obi"};
        // The blanks around the query are trimmed and a part of the number is enough: 0803 is the
        // start of Bello's 08031234567.
        QTest::newRow("phone") << " 0803 " << QStringList{"Bello"};
        // The @ keeps the name Chika from matching, so the hit can come only from the email
        // address, compared without regard to case.
        QTest::newRow("email in capitals") << "CHIKA@" << QStringList{"Chika"};
        QTest::newRow("absent phone and email never match") << "none" << QStringList{};
    }

    void filter()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, shown);
        storeCustomer("c-1", "Ada Obi", std::nullopt, std::nullopt);
        storeCustomer("c-2", "Bello", QStringLiteral("08031234567"), std::nullopt);
        storeCustomer("c-3", "Chika", std::nullopt, QStringLiteral("chika@example.test"));
        // With the sync dropped, the list holds exactly the three customers stored above.
        f->backend.on("POST", "/business-customers/sync", FakeReply::dropped());
        CustomersController customers;
        customers.start();
        QTRY_COMPARE(customers.customers().size(), 3);
        customers.setSearchQuery(query);
        QCOMPARE(names(customers.filteredCustomers()), shown);
        // The count follows the filter and not the whole list: "ADA" gives 1 although three
        // customers are loaded.
        QCOMPARE(customers.customerCount(), int(shown.size()));
    }

    // Minor units shown in the business currency; optional lines left out.
    void detailRows()
    {
        // The row is neither stored nor loaded: customerRow() formats whatever it is given, so the
        // controller is not started here.
        LocalBusinessCustomer row;
        row.id = "c-1";
        row.name = "Ada";
        // Present but empty, which has to read the same as an absent phone: "No phone".
        row.phone = QString();
        // 123456 minor units are 1234 whole units and 56 hundredths, shown as 1,234.56.
        row.totalSpent = 123456;
        row.voucherCode = QStringLiteral("V-1");
        row.voucherBalance = 5000;
        // Local time on both dates, so the expected text is the same in whatever time zone the
        // test runs.
        row.lastPurchaseDate = QDateTime(QDate(2026, 2, 3), QTime(14, 5), Qt::LocalTime);
        row.createdAt = QDateTime(QDate(2026, 1, 2), QTime(9, 30), Qt::LocalTime);
        CustomersController customers;
        QVariantMap shown = customers.customerRow(row);
        QCOMPARE(shown.value("subtitle").toString(), QStringLiteral("No phone"));
        QStringList lines;
        for (const QVariant &detail : shown.value("details").toList())
            lines << detail.toMap().value("label").toString() + ": " + detail.toMap().value("value").toString();
        QCOMPARE(lines, (QStringList{"Total Spent: ₦1,234.56", "Voucher Code: V-1", "Voucher Balance: ₦50.00",
                                     "Last Purchase: 2026-02-03 14:05", "Registered On: 2026-01-02 09:30"}));

        row.voucherCode.reset();
        row.lastPurchaseDate.reset();
        row.email = QStringLiteral("ada@example.test");
        // The same controller formats the next row in dollars, so the currency has to be looked up
        // at each formatting and not kept from construction.
        f->settings.setCurrency("USD");
        lines.clear();
        for (const QVariant &detail : customers.customerRow(row).value("details").toList())
            lines << detail.toMap().value("label").toString() + ": " + detail.toMap().value("value").toString();
        // The balance is still 5000, but without a voucher code its line goes too. The email, now
        // present, comes first.
        QCOMPARE(lines, (QStringList{"Email: ada@example.test", "Total Spent: $1,234.56", "Registered On: 2026-01-02 09:30"}));
    }

    // The add dialog: an empty search sends nothing; a linked user closes it
    // with a top notice; a refused link keeps it open.
    void addDialog()
    {
        // Stays registered for the whole test, so a sync after the link is answered with the same
        // customer.
        f->backend.on("POST", "/business-customers/sync",
                      FakeReply::json(QJsonObject{{"success", true},
                                                  {"customers", QJsonArray{customerJson("c-9", "Tola", "", "")}}}));
        f->backend.on("GET", "/business-customers/search",
                      FakeReply::json(QJsonObject{{"success", true},
                                                  {"users", QJsonArray{QJsonObject{{"id", "u-9"}, {"first_name", "Tola"},
                                                                                   {"last_name", "B"}, {"email", "t@x.test"}}}}}));
        CustomersController customers;
        customers.start();
        QTRY_VERIFY(!customers.isLoading());
        customers.openAddDialog();
        QVERIFY(customers.addDialogOpen());
        customers.searchUsers("   ");
        QCOMPARE(f->backend.count("GET", "/business-customers/search"), 0);
        customers.searchUsers(" tola ");
        QTRY_COMPARE(customers.foundUsers().size(), 1);
        // The blanks around " tola " are removed before the query is sent.
        QCOMPARE(f->backend.requests("GET", "/business-customers/search").first().query.queryItemValue("query"),
                 QStringLiteral("tola"));
        const QVariantMap user = customers.foundUsers().first().toMap();
        // The name joins first_name and last_name with a space; the reply has no phone for this
        // user, and the line shows the email.
        QCOMPARE(user.value("name").toString(), QStringLiteral("Tola B"));
        QCOMPARE(user.value("line").toString(), QStringLiteral("t@x.test"));

        f->backend.on("POST", "/business-customers/add_registered",
                      FakeReply::json(QJsonObject{{"success", false}, {"message", "Already a customer"}}, 409));
        customers.addUser("u-9");
        QTRY_COMPARE(f->notices.size(), 1);
        // The notice has the controller's own wording; the backend's "Already a customer" is not
        // passed on.
        QCOMPARE(f->notices.last(), QStringLiteral("Error / Failed to link customer"));
        QVERIFY(ToastHelper::instance().isAtTop());
        QVERIFY(customers.addDialogOpen());

        // Replaces the refusal registered above for the same path, so the second attempt succeeds.
        f->backend.on("POST", "/business-customers/add_registered",
                      FakeReply::json(QJsonObject{{"success", true}, {"customer", QJsonObject{{"id", "c-9"}}}}, 201));
        customers.addUser("u-9");
        QTRY_VERIFY(!customers.addDialogOpen());
        QCOMPARE(f->notices.last(), QStringLiteral("Success / Customer added successfully"));
        // The refused attempt was recorded too, hence the last request and not the first.
        QCOMPARE(f->backend.requests("POST", "/business-customers/add_registered").last().json()["user_id"].toString(),
                 QStringLiteral("u-9"));
        // The dialog may close while the list is still loading, so the list is read after that
        // load ends.
        QTRY_VERIFY(!customers.isLoading());
        QVERIFY(names(customers.customers()).contains("Tola"));

        // Opening again starts from an empty result.
        customers.openAddDialog();
        // The search above left one user behind, which opening the dialog has to clear.
        QVERIFY(customers.foundUsers().isEmpty());
    }

    // Two searches in flight, the older answering last: the newer query's
    // users stay, and the search ends only with it.
    void anOlderSearchNeverOverwritesANewerOne()
    {
        f->backend.on("POST", "/business-customers/sync", FakeReply::json(QJsonObject{{"success", true}, {"customers", QJsonArray{}}}));
        // Builds the user from the query itself, so the name shown tells which of the two searches
        // it came from.
        f->backend.on("GET", "/business-customers/search", [](const RecordedRequest &request) {
            const QString query = request.query.queryItemValue("query");
            FakeReply reply = FakeReply::json(QJsonObject{
                    {"success", true}, {"users", QJsonArray{QJsonObject{{"id", "u-" + query}, {"first_name", query}}}}});
            // Holds back the first answer for 400 ms, while the one for "tola" goes out without
            // delay.
            if (query == QLatin1String("to"))
                reply.delayMs = 400;
            return reply;
        });
        CustomersController customers;
        customers.start();
        QTRY_VERIFY(!customers.isLoading());
        customers.openAddDialog();
        customers.searchUsers("to");
        // The first request must have reached the backend before the second search starts, or the
        // two would not overlap.
        QTRY_COMPARE(f->backend.count("GET", "/business-customers/search"), 1);
        customers.searchUsers("tola");
        QTRY_COMPARE(customers.foundUsers().size(), 1);
        QCOMPARE(customers.foundUsers().first().toMap().value("name").toString(), QStringLiteral("tola"));
        // Longer than the 400 ms delay, so the late answer for "to" has had time to arrive and
        // must have been ignored.
        QTest::qWait(550);
        QCOMPARE(customers.foundUsers().first().toMap().value("name").toString(), QStringLiteral("tola"));
        QVERIFY(!customers.isSearching());
    }
};

TRADVALE_TEST_MAIN(TestCustomers)
#include "tst_customers.moc"
