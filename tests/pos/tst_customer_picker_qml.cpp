#include "CounterWindow.h"
#include "FakeBackend.h"
#include "FakePlatform.h"
#include "QmlDriver.h"
#include "TestSupport.h"
#include "TestTokens.h"

#include "business/BusinessHomeController.h"
#include "business/BusinessRouteNames.h"
#include "core/Services.h"
#include "net/SessionManager.h"
#include "pos/PosScannerController.h"
#include "shell/MyApp.h"
#include "storage/AppDatabase.h"
#include "ui/Navigator.h"

#include <QKeyEvent>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <memory>

// The counter's customer picker in a real window, driven as a cashier does:
// the search of the business's customers, the chosen customer's box, and
// the dialog that links a registered user.
class TestCustomerPickerQml : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakePlatform> m_platform;
    std::unique_ptr<FakeBackend> m_backend;
    QTemporaryDir m_dir;
    std::unique_ptr<AppDatabase> m_db;
    QQmlApplicationEngine *m_engine = nullptr;
    QQuickWindow *m_window = nullptr;
    std::unique_ptr<QmlDriver> m_ui;

    QQuickItem *item(const char *name) const { return m_ui->item(QLatin1String(name)); }
    bool shown(const char *name) const { return item(name) && item(name)->isVisible(); }
    PosScannerController *pos() const
    {
        QQuickItem *view = item("posView");
        return view ? view->property("pos").value<PosScannerController *>() : nullptr;
    }

    void storeCustomer(const QString &id, const QString &name, std::optional<QString> phone,
                       std::optional<QString> email)
    {
        LocalBusinessCustomer c;
        c.id = id;
        c.businessId = QStringLiteral("biz-1");
        c.name = name;
        c.phone = phone;
        c.email = email;
        c.createdAt = c.updatedAt = QDateTime::currentDateTime();
        syncAwait(m_db->insertOrReplace(m_db->businessCustomers(), c));
    }

    // The rows the list shows: name and contact line.
    QMap<QString, QString> rowsShown() const
    {
        QMap<QString, QString> rows;
        QQuickItem *list = item("customerList");
        if (!list || !list->isVisible())
            return rows;
        auto *content = list->property("contentItem").value<QQuickItem *>();
        for (QQuickItem *row : content->childItems()) {
            if (row->property("contact").isValid() && row->isVisible())
                rows.insert(row->property("name").toString(), row->property("contact").toString());
        }
        return rows;
    }

    QQuickItem *rowOf(const QString &name) const
    {
        auto *content = item("customerList")->property("contentItem").value<QQuickItem *>();
        for (QQuickItem *row : content->childItems()) {
            if (row->property("name").toString() == name)
                return row;
        }
        return nullptr;
    }

    void key(int code, const QString &text = {}) const
    {
        QKeyEvent down(QEvent::KeyPress, code, Qt::NoModifier, text);
        QCoreApplication::sendEvent(m_window, &down);
        QKeyEvent up(QEvent::KeyRelease, code, Qt::NoModifier, text);
        QCoreApplication::sendEvent(m_window, &up);
    }

    // The text of the picker's search field.
    QString searchText() const { return item("customerSearchField")->property("text").toString(); }

    // Types into the picker's search field as a person does: the keys come
    // slower than a scanner's, so the scanner leaves them to the field.
    void typeInSearch(const QString &text) const
    {
        QQuickItem *field = item("customerSearchField")->property("field").value<QQuickItem *>();
        field->forceActiveFocus(Qt::TabFocusReason);
        QVERIFY(QTest::qWaitFor([field] { return field->hasActiveFocus(); }));
        // Each key's hits are drawn before the next key.
        for (const QChar letter : text) {
            m_ui->type(QString(letter));
            QTest::qWait(200);
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_platform = std::make_unique<FakePlatform>();
        m_backend = std::make_unique<FakeBackend>();
        m_backend->useAsAppBackend();
        m_db = std::make_unique<AppDatabase>(m_dir.filePath(QStringLiteral("tradvale.db")));
        Services::put(m_db.get());
        storeCustomer("c-1", "Ada Adeyemi", QStringLiteral("08031234567"), QStringLiteral("ada@mail.test"));
        storeCustomer("c-2", "Bola Adeyemi", std::nullopt, QStringLiteral("bola@mail.test"));
        storeCustomer("c-3", "Chidi Adeyemi", std::nullopt, std::nullopt);
        storeCustomer("c-4", "Tunde Bakare", QStringLiteral("08020000000"), std::nullopt);

        openCounterWindow(m_engine, m_window, m_ui);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(pos());
        QTRY_VERIFY(shown("customerSearchField"));
    }

    void cleanupTestCase()
    {
        Navigator::instance().reset();
        delete m_engine;
        Services::reset();
        m_db.reset();
        m_backend.reset();
        m_platform.reset();
    }

    // Typing lists the matches at once with their contact line; clearing the
    // field empties the list.
    void typingListsTheMatches()
    {
        typeInSearch("adeyemi");
        QTRY_COMPARE(rowsShown().size(), 3);
        const QMap<QString, QString> rows = rowsShown();
        QCOMPARE(rows.value("Ada Adeyemi"), QStringLiteral("08031234567"));
        QCOMPARE(rows.value("Bola Adeyemi"), QStringLiteral("bola@mail.test"));
        QCOMPARE(rows.value("Chidi Adeyemi"), QStringLiteral("No contact info"));
        for (int i = 0; i < 7; ++i) {
            key(Qt::Key_Backspace);
            QTest::qWait(200);
        }
        QTRY_COMPARE(searchText(), QString());
        QTRY_VERIFY(!shown("customerList"));
    }

    // Choosing a row replaces the field with the customer's box; removing the
    // customer brings the field back, empty.
    void choosingAndRemovingACustomer()
    {
        typeInSearch("ada");
        QTRY_VERIFY(rowOf("Ada Adeyemi"));
        QTRY_VERIFY(shown("customerList"));
        QCOMPARE(rowsShown().size(), 1);
        // Down moves into the hits and Enter takes the one chosen.
        key(Qt::Key_Down);
        QTest::qWait(70);
        key(Qt::Key_Return, QStringLiteral("\r"));
        QTRY_VERIFY(shown("chosenCustomer"));
        QCOMPARE(item("chosenCustomer")->property("text").toString(), QStringLiteral("Customer: Ada Adeyemi"));
        QVERIFY(!shown("customerSearchField"));
        QVERIFY(pos()->selectedCustomer());
        QCOMPARE(pos()->selectedCustomer()->id, QStringLiteral("c-1"));

        item("removeCustomerButton")->forceActiveFocus(Qt::TabFocusReason);
        key(Qt::Key_Space, QStringLiteral(" "));
        QTRY_VERIFY(shown("customerSearchField"));
        QVERIFY(!shown("chosenCustomer"));
        QCOMPARE(searchText(), QString());
        QVERIFY(!pos()->selectedCustomer());
    }

    // The dialog opens on "No users found. Try a different query."; a search
    // of spaces asks nothing; "Close" closes it.
    void theLinkDialogOpensEmpty()
    {
        m_ui->click(item("newCustomerButton"));
        QTRY_VERIFY(shown("noUsersFound"));
        QQuickItem *query = item("userQueryField")->property("field").value<QQuickItem *>();
        QTRY_VERIFY(query->hasActiveFocus());
        m_ui->type("   ");
        key(Qt::Key_Return, QStringLiteral("\r"));
        QTest::qWait(100);
        QCOMPARE(m_backend->count("GET", "/business-customers/search"), 0);
        QVERIFY(shown("noUsersFound"));
        key(Qt::Key_Escape);
        QTRY_VERIFY(!shown("userQueryField"));
    }
};

TRADVALE_TEST_MAIN(TestCustomerPickerQml)
#include "tst_customer_picker_qml.moc"
