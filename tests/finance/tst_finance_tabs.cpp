#include "FinanceFixture.h"

#include "finance/FinanceTabs.h"

#include <QJSEngine>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>

// The finance tab views reach their controllers through FinanceTabs, from
// script. A parentless object an invokable hands to script becomes the
// script's to collect unless someone says otherwise; these controllers live
// as long as the business home, so a collection while the tab is shown must
// leave them alone.
class TestFinanceTabs : public QObject
{
    Q_OBJECT

    std::unique_ptr<FinanceFixture> f;

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<FinanceFixture>();
        const FakeReply none = FakeReply::json(QJsonObject{{"status", "success"}, {"data", QJsonArray{}}});
        for (const char *path :
             {"/ad-campaigns/balance", "/ad-campaigns/", "/payments/wallet/list", "/payments/wallet/transactions",
              "/payments/withdrawals", "/payments/banks", "/business/currencies", "/business-orders/",
              "/business-orders/dashboard", "/quotes/business"})
            f->backend.on("GET", QLatin1String(path), none);
    }
    void cleanup()
    {
        QTest::qWait(100);
        f.reset();
    }

    void controllersHandedToScriptOutliveACollection_data()
    {
        QTest::addColumn<QString>("tab");
        for (const char *tab : {"campaigns", "payments", "orders", "quotes"})
            QTest::newRow(tab) << QString::fromLatin1(tab);
    }
    void controllersHandedToScriptOutliveACollection()
    {
        QFETCH(QString, tab);
        FinanceTabs tabs;
        QJSEngine engine;
        QJSEngine::setObjectOwnership(&tabs, QJSEngine::CppOwnership);
        engine.globalObject().setProperty(QStringLiteral("tabs"), engine.newQObject(&tabs));
        const QString call = QStringLiteral("tabs.%1()").arg(tab);

        // The view takes its controller and lets go of it (a rebuilt tab).
        QPointer<QObject> controller = engine.evaluate(call).toQObject();
        QVERIFY(controller);
        engine.collectGarbage();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY2(controller, "the collector deleted a controller the business home still holds");

        // The next build of the tab finds the same controller, and uses it.
        QCOMPARE(engine.evaluate(call).toQObject(), controller.data());
        QVERIFY(!engine.evaluate(call + QStringLiteral(".runningActions")).isError());
        delete controller.data();
    }
};

TRADVALE_TEST_MAIN(TestFinanceTabs)
#include "tst_finance_tabs.moc"
