#include "../inventory/InventoryFixture.h"

#include "account/AccountRoutes.h"
#include "account/ForgotPasswordController.h"
#include "business/BusinessRoutes.h"
#include "business/BusinessSettingsController.h"
#include "business/CreateBusinessController.h"
#include "finance/PaymentsController.h"
#include "inventory/InventoryController.h"
#include "inventory/InventoryRoutes.h"
#include "inventory/ListingFormController.h"
#include "inventory/SuppliersController.h"
#include "marketplace/MarketplaceRoutes.h"
#include "orders/CustomerQuotesController.h"
#include "orders/CustomerSubOrderDetailController.h"
#include "orders/OrdersRoutes.h"

#include <QJsonArray>
#include <QJsonObject>

#include <functional>

namespace {

QJsonObject success(const QJsonValue &data = QJsonObject{})
{
    return QJsonObject{{"status", "success"}, {"data", data}};
}

// A reply that stays on the wire long enough for the second press to come
// while it is held.
FakeReply held(const QJsonObject &body)
{
    FakeReply reply = FakeReply::json(body);
    reply.delayMs = 400;
    return reply;
}

// One sending action: how to set its screen up, press it, and count what it
// sent (requests to the backend, or rows it queued for the backend).
struct Action
{
    const char *name;
    std::function<Controller *(InventoryFixture &)> open;
    std::function<void(Controller *)> press;
    QString key;
    std::function<int(InventoryFixture &)> sent;
};

std::function<int(InventoryFixture &)> requests(const char *method, const char *path)
{
    return [method, path](InventoryFixture &f) { return f.backend.count(method, path); };
}

int queued(InventoryFixture &f)
{
    return int(f.queue().size());
}

template<class C>
C *current()
{
    return qobject_cast<C *>(Navigator::instance().currentController());
}

const QList<Action> &actions()
{
    static const QList<Action> table{
        {"Submit Request (withdrawal)",
         [](InventoryFixture &f) -> Controller * {
             f.backend.on("GET", "/payments/wallet/list",
                          FakeReply::json(success(QJsonArray{QJsonObject{
                                  {"id", "w-usd"}, {"currency", "USD"}, {"balance_cents", 100000}}})));
             f.backend.on("GET", "/payments/wallet/transactions", FakeReply::json(success(QJsonArray{})));
             f.backend.on("GET", "/payments/withdrawals", FakeReply::json(success(QJsonArray{})));
             f.backend.on("GET", "/payments/banks",
                          FakeReply::json(success(QJsonArray{QJsonObject{
                                  {"id", "b-usd"}, {"currency", "USD"}, {"is_verified", true}}})));
             f.backend.on("GET", "/business/currencies", FakeReply::json(success(QJsonArray{})));
             f.backend.on("GET", "/kyc/status", FakeReply::json(success(QJsonObject{{"user_kyc_status", "VERIFIED"}})));
             f.backend.on("GET", "/payments/withdrawals/fee",
                          FakeReply::json(success(QJsonObject{{"transfer_fee_cents", 100}})));
             f.backend.on("POST", "/payments/withdrawals", held(QJsonObject{{"status", "success"}}));
             auto *payments = new PaymentsController;
             Services::add<PaymentsController>(payments);
             syncAwait(payments->fetchAll());
             payments->setProperty("withdrawalBankId", QStringLiteral("b-usd"));
             payments->setWithdrawalAmountText(QStringLiteral("12.00"));
             return payments;
         },
         [](Controller *c) { static_cast<PaymentsController *>(c)->submitWithdrawal(); }, "withdraw",
         requests("POST", "/payments/withdrawals")},
        {"Start Verification",
         [](InventoryFixture &f) -> Controller * {
             f.backend.on("POST", "/kyc/verify", held(success(QJsonObject{{"url", "https://verify.test/s"}})));
             auto *settings = new BusinessSettingsController;
             Services::add<BusinessSettingsController>(settings);
             return settings;
         },
         [](Controller *c) { static_cast<BusinessSettingsController *>(c)->startVerification(); }, "startVerification",
         requests("POST", "/kyc/verify")},
        {"Launch My Store (button or Enter)",
         [](InventoryFixture &f) -> Controller * {
             f.backend.on("GET", "/business/currencies", FakeReply::json(success(QJsonArray{})));
             f.backend.on("GET", "/geo/countries", FakeReply::json(success(QJsonArray{})));
             f.backend.on("POST", "/business/", held(QJsonObject{{"status", "error"}, {"message", "Taken"}}));
             Navigator::instance().replaceAll(QString::fromLatin1(MarketplaceRoutes::marketplaceHome));
             Navigator::instance().push(QString::fromLatin1(BusinessRoutes::createBusiness));
             auto *form = current<CreateBusinessController>();
             form->setName(QStringLiteral("Apex"));
             form->setSubdomain(QStringLiteral("apex"));
             return form;
         },
         [](Controller *c) { static_cast<CreateBusinessController *>(c)->create(); }, "create",
         requests("POST", "/business/")},
        {"Create category",
         [](InventoryFixture &f) -> Controller * { return f.inventory(); },
         [](Controller *c) { static_cast<InventoryController *>(c)->submitCategory({}, QStringLiteral("Phones")); },
         "saveCategory", queued},
        {"Create subcategory",
         [](InventoryFixture &f) -> Controller * {
             InventoryController *inventory = f.inventory();
             inventory->submitCategory({}, QStringLiteral("Computers"));
             (void)QTest::qWaitFor([inventory] { return inventory->categories().size() == 1; }, 5000);
             return inventory;
         },
         [](Controller *c) {
             auto *inventory = static_cast<InventoryController *>(c);
             const QString parent = inventory->categories().value(0).id;
             inventory->submitSubcategory({}, parent, QStringLiteral("Laptops"));
         },
         "saveSubcategory", queued},
        {"Adjust Stock",
         [](InventoryFixture &f) -> Controller * {
             f.storeListing(QStringLiteral("p1"), QStringLiteral("Rice"));
             InventoryController *inventory = f.inventory();
             (void)QTest::qWaitFor([inventory] { return inventory->listingById(QStringLiteral("p1")).has_value(); },
                                   5000);
             Navigator::instance().push(QLatin1String(InventoryRoutes::listingForm),
                                        QVariantMap{{"listing_id", "p1"}});
             return current<ListingFormController>();
         },
         [](Controller *c) {
             auto *form = static_cast<ListingFormController *>(c);
             form->openAdjustDialog();
             form->applyAdjustment(QStringLiteral("2"), {});
         },
         "adjustStock", queued},
        {"Add Supplier",
         [](InventoryFixture &) -> Controller * { return SuppliersController::obtain(); },
         [](Controller *c) { static_cast<SuppliersController *>(c)->submitAdd(QStringLiteral("Cargo"), {}, {}, {}); },
         "addSupplier", queued},
        {"Pay Now",
         [](InventoryFixture &f) -> Controller * {
             f.backend.on("POST", "/payments/orders/o1/pay", held(QJsonObject{{"status", "error"}, {"message", "Busy"}}));
             Navigator::instance().push(OrdersRoutes::customerSubOrderDetail,
                                        QVariantMap{{"sub_order", QVariantMap{{"id", "s1"}, {"order_id", "o1"}, {"status", "PENDING"}}},
                                                    {"default_currency", "NGN"}});
             return current<CustomerSubOrderDetailController>();
         },
         [](Controller *c) { static_cast<CustomerSubOrderDetailController *>(c)->payOrder(); }, "pay",
         requests("POST", "/payments/orders/o1/pay")},
        {"Confirm Receipt",
         [](InventoryFixture &f) -> Controller * {
             f.backend.on("POST", "/marketplace/my-sub-orders/s1/confirm-receipt",
                          held(QJsonObject{{"status", "error"}, {"message", "Busy"}}));
             Navigator::instance().push(OrdersRoutes::customerSubOrderDetail,
                                        QVariantMap{{"sub_order", QVariantMap{{"id", "s1"}, {"status", "SHIPPED"}}},
                                                    {"default_currency", "NGN"}});
             return current<CustomerSubOrderDetailController>();
         },
         [](Controller *c) {
             auto *detail = static_cast<CustomerSubOrderDetailController *>(c);
             detail->confirmReceipt();
             detail->receiptAnswered(true);
         },
         "confirmReceipt", requests("POST", "/marketplace/my-sub-orders/s1/confirm-receipt")},
        {"Request Extension",
         [](InventoryFixture &f) -> Controller * {
             f.backend.on("POST", "/marketplace/my-sub-orders/s1/request-extension",
                          held(QJsonObject{{"status", "error"}, {"message", "Busy"}}));
             Navigator::instance().push(OrdersRoutes::customerSubOrderDetail,
                                        QVariantMap{{"sub_order", QVariantMap{{"id", "s1"}, {"status", "SHIPPED"}}},
                                                    {"default_currency", "NGN"}});
             return current<CustomerSubOrderDetailController>();
         },
         [](Controller *c) {
             auto *detail = static_cast<CustomerSubOrderDetailController *>(c);
             detail->requestExtension();
             detail->extensionEntered(QStringLiteral("5"));
         },
         "requestExtension", requests("POST", "/marketplace/my-sub-orders/s1/request-extension")},
        {"Escalate dispute",
         [](InventoryFixture &f) -> Controller * {
             f.backend.on("POST", "/disputes/d1/escalate", held(QJsonObject{{"status", "error"}, {"message", "Busy"}}));
             f.backend.on("GET", "/marketplace/my-sub-orders/s1",
                          FakeReply::json(success(QJsonObject{{"id", "s1"},
                                                              {"status", "DISPUTED"},
                                                              {"active_dispute", QJsonObject{{"id", "d1"}}}})));
             Navigator::instance().push(
                     OrdersRoutes::customerSubOrderDetail,
                     QVariantMap{{"sub_order", QVariantMap{{"id", "s1"},
                                                           {"status", "DISPUTED"},
                                                           {"active_dispute", QVariantMap{{"id", "d1"}}}}},
                                 {"default_currency", "NGN"}});
             return current<CustomerSubOrderDetailController>();
         },
         [](Controller *c) { static_cast<CustomerSubOrderDetailController *>(c)->escalateDispute(); }, "escalate",
         requests("POST", "/disputes/d1/escalate")},
        {"Reject quote (buyer)",
         [](InventoryFixture &f) -> Controller * {
             f.backend.on("POST", "/quotes/q1/reject", held(QJsonObject{{"status", "error"}, {"message", "Busy"}}));
             Navigator::instance().push(QString::fromLatin1(OrdersRoutes::customerQuotes));
             return current<CustomerQuotesController>();
         },
         [](Controller *c) { static_cast<CustomerQuotesController *>(c)->rejectQuote(QStringLiteral("q1")); },
         "rejectQuote", requests("POST", "/quotes/q1/reject")},
        {"Resend invite",
         [](InventoryFixture &f) -> Controller * {
             f.backend.on("POST", "/staff/resend", held(QJsonObject{{"status", "success"}}));
             auto *settings = new BusinessSettingsController;
             Services::add<BusinessSettingsController>(settings);
             return settings;
         },
         [](Controller *c) {
             static_cast<BusinessSettingsController *>(c)->resend(QStringLiteral("new@staff.test"));
         },
         "resendInvite", requests("POST", "/staff/resend")},
        {"Send reset link",
         [](InventoryFixture &f) -> Controller * {
             f.backend.on("POST", "/auth/password-reset/request",
                          held(QJsonObject{{"status", "error"}, {"message", "Busy"}}));
             Navigator::instance().push(QString::fromLatin1(AccountRoutes::forgotPassword));
             auto *form = current<ForgotPasswordController>();
             form->setProperty("email", QStringLiteral("someone@tradvale.test"));
             return form;
         },
         [](Controller *c) { static_cast<ForgotPasswordController *>(c)->requestPasswordReset(); }, "requestReset",
         requests("POST", "/auth/password-reset/request")},
    };
    return table;
}

} // namespace

class ActionsOnceTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<InventoryFixture> f;

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<InventoryFixture>();
        f->backend.on("GET", "/marketplace/my-sub-orders/s1/timeline", FakeReply::json(success(QJsonArray{})));
        f->backend.on("GET", "/marketplace/my-sub-orders/s1", FakeReply::json(success(QJsonObject{{"id", "s1"}})));
        Navigator::instance().push(QString::fromLatin1(MarketplaceRoutes::marketplaceHome));
    }
    void cleanup()
    {
        if (auto *payments = Services::find<PaymentsController>())
            delete payments;
        if (auto *settings = Services::find<BusinessSettingsController>())
            delete settings;
        if (auto *suppliers = Services::find<SuppliersController>())
            delete suppliers;
        f.reset();
    }

    // Presses that come while the first run is still waiting (before its
    // request, and while its reply is held) send nothing; the action shows
    // as running until its reply, then takes the next press.
    void secondPressWhileRunningSendsNothing_data()
    {
        QTest::addColumn<int>("row");
        for (int row = 0; row < actions().size(); ++row)
            QTest::newRow(actions().at(row).name) << row;
    }
    void secondPressWhileRunningSendsNothing()
    {
        QFETCH(int, row);
        const Action &action = actions().at(row);
        Controller *controller = action.open(*f);
        QVERIFY(controller);
        QPointer<Controller> page(controller);
        QTRY_VERIFY(!controller->isActionRunning(action.key));
        const int before = action.sent(*f);

        action.press(controller);
        QVERIFY(controller->isActionRunning(action.key));
        QCOMPARE(controller->runningActions().value(action.key), QVariant(true));
        action.press(controller);
        QTRY_COMPARE(action.sent(*f), before + 1);
        // A local write may have ended already; a held reply has not.
        if (controller->isActionRunning(action.key))
            action.press(controller);
        QTRY_VERIFY_WITH_TIMEOUT(!page || !page->isActionRunning(action.key), 10000);
        QTest::qWait(50);
        QCOMPARE(action.sent(*f), before + 1);
    }

    // Leaving the page while the action's request or store call is pending:
    // the controller is closed and deleted before the answer arrives, and
    // the flow ends without touching it (the sanitizer build reports any
    // use of the freed controller).
    void leavingWhileAnActionIsPendingTouchesNothing_data() { secondPressWhileRunningSendsNothing_data(); }
    void leavingWhileAnActionIsPendingTouchesNothing()
    {
        QFETCH(int, row);
        const Action &action = actions().at(row);
        Controller *controller = action.open(*f);
        QVERIFY(controller);
        QPointer<Controller> page(controller);
        QTRY_VERIFY(!controller->isActionRunning(action.key));
        const int before = action.sent(*f);

        action.press(controller);
        QVERIFY(controller->isActionRunning(action.key));
        if (Navigator::instance().currentController() == controller)
            Navigator::instance().pop();
        else
            controller->shutDown();
        delete page.data();
        QVERIFY(!page);
        // Whatever was held answers now, to nobody.
        QTest::qWait(800);
        QVERIFY(action.sent(*f) <= before + 1);
    }
};

TRADVALE_TEST_MAIN(ActionsOnceTest)
#include "tst_actions_once.moc"
