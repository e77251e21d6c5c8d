/*
 * Checks that a sending action runs once at a time: pressing it again while it is pending must
 * send nothing more, and leaving its page meanwhile must end the flow quietly. A static table
 * describes the actions as small functions that open a screen, press the button and count what
 * went out, and both tests run over that same table by row index. A row registers its backend
 * replies before the load or press that asks for them, and the tests take a baseline count only
 * after the screen is open. The fixture, the navigation stack and the service registry are shared
 * state, so they are set up before a row runs and cleared after it.
 */
#include "../inventory/InventoryFixture.h"

#include "account/AccountRouteNames.h"
#include "account/ForgotPasswordController.h"
#include "account/ProfileController.h"
#include "account/SettingsController.h"
#include "business/BranchDirectoryController.h"
#include "business/BusinessProfileController.h"
#include "business/BusinessRouteNames.h"
#include "business/BusinessSettingsController.h"
#include "business/CreateBusinessController.h"
#include "business/IdentityCheckController.h"
#include "business/LocationForm.h"
#include "business/StaffDirectoryController.h"
#include "business/StaffForm.h"
#include "finance/AdCampaignsController.h"
#include "finance/BusinessOrdersController.h"
#include "finance/FinanceRouteNames.h"
#include "finance/PaymentsController.h"
#include "finance/PayoutBankForm.h"
#include "finance/PayoutBanksController.h"
#include "finance/QuotesController.h"
#include "finance/WholesalePortalController.h"
#include "finance/WithdrawalController.h"
#include "inventory/CategoryDirectory.h"
#include "inventory/InventoryController.h"
#include "inventory/InventoryRouteNames.h"
#include "inventory/ListingFormController.h"
#include "inventory/RestockFormController.h"
#include "inventory/SuppliersController.h"
#include "marketplace/MarketplaceRouteNames.h"
#include "orders/CustomerQuotesController.h"
#include "orders/CustomerSubOrderDetailController.h"
#include "orders/DisputeEvidenceController.h"
#include "orders/MarketplaceCartController.h"
#include "orders/MarketplaceCheckoutController.h"
#include "orders/OrdersRouteNames.h"
#include "pos/SalesRepsController.h"

#include <QJsonArray>
#include <QJsonObject>

#include <functional>

namespace {

// Wraps a payload in the envelope the fake backend answers with. Called without an argument, it
// yields a success whose data is an empty object; a list payload is passed as a QJsonArray and
// converts to QJsonValue.
QJsonObject success(const QJsonValue &data = QJsonObject{})
{
    return QJsonObject{{"status", "success"}, {"data", data}};
}

// A reply that stays on the wire long enough for the second press to come
// while it is held.
FakeReply held(const QJsonObject &body)
{
    FakeReply reply = FakeReply::json(body);
    // The 400 ms must outlast the presses made right after the first one, and must stay well below
    // the waits in the tests: the leaving test waits 800 ms, which gives a held reply time to
    // arrive after its controller is gone.
    reply.delayMs = 400;
    return reply;
}

// One sending action: how to set its screen up, press it, and count what it
// sent (requests to the backend, or rows it queued for the backend).
struct Action
{
    // Becomes the name of the data row, so it is what a failure report shows and what selects a
    // single action on the command line. Rows may share a key, as the two saveStaff rows do, but
    // their names differ.
    const char *name;
    // Brings the screen to the point where one press would send, and returns the controller that
    // reports the run. It must not press the action itself. The tests check the returned pointer
    // for null before going on.
    std::function<Controller *(InventoryFixture &)> open;
    // Gets back the controller that open returned and casts it statically, so the type named in
    // press must match the type open returned. It is called up to three times on one screen and
    // therefore has to be repeatable.
    std::function<void(Controller *)> press;
    // Must be the key under which the returned controller reports the run. With another key
    // isActionRunning would stay false, and the test would take the branch meant for writes that
    // finish within the press.
    QString key;
    // Gives a running total for the fixture, not the count of one press. The tests compare it with
    // a baseline, so requests or rows that the setup itself produced do not matter.
    std::function<int(InventoryFixture &)> sent;
};

// The lambda copies the two pointers and not the text behind them. The table is static and
// outlives the caller, so pass string literals or other text that lives as long as the program.
std::function<int(InventoryFixture &)> requests(const char *method, const char *path)
{
    return [method, path](InventoryFixture &f) { return f.backend.count(method, path); };
}

// The cast gives null when the page on top has a controller of another type, for example because a
// push did not open the expected route. Several openers use the result at once, so a new row must
// push the matching route first.
template<class C>
C *current()
{
    return qobject_cast<C *>(Navigator::instance().currentController());
}

// Counts the whole queue whatever table a row is for, which suits actions that queue exactly one
// row in a run. Use queuedFor when an action writes to several tables.
int queued(InventoryFixture &f)
{
    return int(f.queue().size());
}

// Rows queued for one table: an action that also queues rows of others
// counts once a run.
std::function<int(InventoryFixture &)> queuedFor(const char *table)
{
    // Keeps just the pointer to the table name, so a literal is expected here as in requests().
    // The queue is read afresh on each call, which lets the tests poll the count while a write is
    // in progress.
    return [table](InventoryFixture &f) {
        int rows = 0;
        for (const LocalSyncQueueItem &row : f.queue())
            rows += row.targetTable == QLatin1String(table) ? 1 : 0;
        return rows;
    };
}

// Use this for actions where the content of the answer does not matter: the tests look at how many
// requests went out and when the run ends, and an error reply ends a run just as a success does.
FakeReply busy() { return held(QJsonObject{{"status", "error"}, {"message", "Busy"}}); }

// The business settings page (staff, branches, settings), registered as the
// business home registers it; `load` runs its first load and waits for it.
BusinessSettingsController *settingsPage(InventoryFixture &f, bool load)
{
    // The controller is created with new and found again through the service registry, which is
    // how cleanup() gets hold of it for deletion. Callers take one of its parts, such as staff()
    // or branches(), and return that as the page.
    auto *settings = new BusinessSettingsController;
    Services::add<BusinessSettingsController>(settings);
    if (load) {
        // These replies have to be registered before init() starts the load. The branch has id 7,
        // the same id the branch rows use in their request paths and local rows.
        f.backend.on("GET", "/business/settings",
                     FakeReply::json(success(
                         QJsonObject{{"name", "Harbor"}, {"subdomain", "harbor"}, {"default_currency", "NGN"}})));
        f.backend.on(
            "GET", "/locations",
            FakeReply::json(success(QJsonArray{QJsonObject{{"id", "7"}, {"name", "Ikeja"}, {"is_primary", false}}})));
        f.backend.on("GET", "/business/currencies", FakeReply::json(success(QJsonArray{QJsonObject{{"code", "NGN"}}})));
        // The result of the wait is dropped, so a load that takes longer than 5 seconds does not
        // fail here; it shows later, when the action is checked.
        settings->init();
        (void)QTest::qWaitFor([settings] { return !settings->profile()->isLoading(); }, 5000);
    }
    return settings;
}

void storeStaff(InventoryFixture &f, const QString &id)
{
    LocalStaff row;
    row.id = id;
    row.userId = QStringLiteral("u-") + id;
    row.businessId = QStringLiteral("biz-1");
    row.role = QStringLiteral("CASHIER");
    // Permissions are stored as JSON text in a string column, so the value is a serialized array
    // and not a list.
    row.permissions = QStringLiteral("[\"pos\"]");
    row.userEmail = id + QStringLiteral("@harbor.test");
    row.inviteStatus = QStringLiteral("ACCEPTED");
    row.isActive = true;
    row.createdAt = row.updatedAt = QDateTime::currentDateTime();
    syncAwait(f.db.insertOrReplace(f.db.staff(), row));
}

// Writes a branch directly to the local store, without going through the controller, and waits for
// it to finish. Nothing is sent by the screen for this, so it is plain setup for the edit, remove
// and restock rows.
void storeBranch(InventoryFixture &f, const QString &id, const QString &name)
{
    LocalLocation row;
    row.id = id;
    row.businessId = QStringLiteral("biz-1");
    row.name = name;
    row.createdAt = row.updatedAt = QDateTime::currentDateTime();
    syncAwait(f.db.insertOrReplace(f.db.locations(), row));
}

// Stores a supplier before the page that lists it is opened. The row carries the business id
// biz-1, the same one the staff and branch helpers use, so rows from different helpers belong
// together.
void storeSupplier(InventoryFixture &f, const QString &id, const QString &name)
{
    LocalSupplier row;
    row.id = id;
    row.businessId = QStringLiteral("biz-1");
    row.name = name;
    row.createdAt = row.updatedAt = QDateTime::currentDateTimeUtc();
    syncAwait(f.db.insertOrReplace(f.db.suppliers(), row));
}

// The revenue wallet's controller, its first load done.
PaymentsController *paymentsPage(InventoryFixture &f)
{
    // Everything fetchAll() may ask for gets a reply first. The wallet and the bank account are
    // both in USD, the account is verified and so is the user, so a withdrawal or a bank check can
    // start from this state without further setup.
    f.backend.on("GET", "/payments/wallet/list",
                 FakeReply::json(success(
                     QJsonArray{QJsonObject{{"id", "w-usd"}, {"currency", "USD"}, {"balance_cents", 100000}}})));
    f.backend.on("GET", "/payments/wallet/transactions", FakeReply::json(success(QJsonArray{})));
    f.backend.on("GET", "/payments/withdrawals", FakeReply::json(success(QJsonArray{})));
    f.backend.on(
        "GET", "/payments/banks",
        FakeReply::json(success(QJsonArray{QJsonObject{{"id", "b-usd"}, {"currency", "USD"}, {"is_verified", true}}})));
    f.backend.on("GET", "/payments/banks/supported-countries", FakeReply::json(success(QJsonArray{})));
    f.backend.on("GET", "/business/currencies", FakeReply::json(success(QJsonArray{})));
    f.backend.on("GET", "/kyc/status", FakeReply::json(success(QJsonObject{{"user_kyc_status", "VERIFIED"}})));
    auto *payments = new PaymentsController;
    Services::add<PaymentsController>(payments);
    // Blocks until the first load has ended, so the parts taken from this controller, withdrawal()
    // and banks(), already have the wallet and bank data when a row starts to fill them.
    syncAwait(payments->fetchAll());
    return payments;
}

// The ad campaigns tab's controller, its first load done.
AdCampaignsController *campaignsPage(InventoryFixture &f)
{
    // The balance of 100000 cents is 1000.00, far above the amounts the campaign rows enter, so a
    // low balance cannot be what stops their presses.
    f.backend.on("GET", "/ad-campaigns/balance", FakeReply::json(success(QJsonObject{{"balance_cents", 100000}})));
    f.backend.on("GET", "/ad-campaigns/", FakeReply::json(success(QJsonArray{})));
    auto *ads = new AdCampaignsController;
    Services::add<AdCampaignsController>(ads);
    syncAwait(ads->fetchAll());
    return ads;
}

// The wholesale portal page, its settings loaded.
WholesalePortalController *wholesalePage(InventoryFixture &f)
{
    // The reply must be in place before the push, because opening the route creates the controller
    // that asks for these settings. The terms and the minimum order loaded here are what a later
    // save sends out unchanged.
    f.backend.on("GET", "/business/wholesale-portal",
                 FakeReply::json(success(QJsonObject{{"subdomain", "harbor"},
                                                     {"wholesale_token", "tok-1"},
                                                     {"wholesale_enabled", false},
                                                     {"wholesale_terms", "Cash only."},
                                                     {"wholesale_min_order_amount", 0},
                                                     {"default_currency", "NGN"}})));
    Navigator::instance().push(QString::fromLatin1(FinanceRoutes::wholesalePortal));
    auto *hub = current<WholesalePortalController>();
    (void)QTest::qWaitFor([hub] { return !hub->loading(); }, 5000);
    // The wait above dereferences this pointer, so a push that opened another page would crash
    // there before the test could report a null controller.
    return hub;
}

// A delivered sub-order's page.
CustomerSubOrderDetailController *deliveredSubOrder()
{
    // The sub-order is handed over in the route arguments, so the page has its status and items at
    // once. The item L1 is the listing the review row later names.
    Navigator::instance().push(OrdersRoutes::customerSubOrderDetail,
                               QVariantMap{{"sub_order",
                                            QVariantMap{{"id", "s1"},
                                                        {"status", "DELIVERED"},
                                                        {"items", QVariantList{QVariantMap{{"listing_id", "L1"}}}}}},
                                           {"default_currency", "NGN"}});
    return current<CustomerSubOrderDetailController>();
}

// The list is built on the first call and kept for the life of the program. Tests hold references
// into it and data rows carry plain indexes, so its order must not change while tests run. The
// lambdas receive the fixture as an argument and must not keep it, since each row gets a new one.
const QList<Action> &actions()
{
    static const QList<Action> table{
        {"Submit Request (withdrawal)",
         [](InventoryFixture &f) -> Controller * {
             // The amount of 12.00 is 1200 cents. With the fee of 100 cents that makes 1300, well
             // within the 100000 cents of the wallet that paymentsPage() sets up.
             f.backend.on("GET", "/payments/withdrawals/fee",
                          FakeReply::json(success(QJsonObject{{"transfer_fee_cents", 100}})));
             f.backend.on("POST", "/payments/withdrawals", held(QJsonObject{{"status", "success"}}));
             WithdrawalController *withdrawal = paymentsPage(f)->withdrawal();
             // The id is that of the verified USD account from paymentsPage(). Setting a property
             // by name is not checked when compiling: a misspelt name would just add a dynamic
             // property to the object and leave the form field empty.
             withdrawal->setProperty("withdrawalBankId", QStringLiteral("b-usd"));
             withdrawal->setWithdrawalAmountText(QStringLiteral("12.00"));
             return withdrawal;
         },
         [](Controller *c) { static_cast<WithdrawalController *>(c)->submitWithdrawal(); }, "withdraw",
         requests("POST", "/payments/withdrawals")},
        {"Start Verification",
         [](InventoryFixture &f) -> Controller * {
             // The reply is held like the others, so the run is still open at the second press. No
             // settings load is needed here, which is why the controller is registered without
             // calling init().
             f.backend.on("POST", "/kyc/verify", held(success(QJsonObject{{"url", "https://verify.test/s"}})));
             auto *settings = new BusinessSettingsController;
             Services::add<BusinessSettingsController>(settings);
             return settings->identity();
         },
         [](Controller *c) { static_cast<IdentityCheckController *>(c)->startVerification(); }, "startVerification",
         requests("POST", "/kyc/verify")},
        {"Launch My Store (button or Enter)",
         [](InventoryFixture &f) -> Controller * {
             // Both lists answer empty, so the form opens without options to choose from, and the
             // name and subdomain below are all that this row fills in.
             f.backend.on("GET", "/business/currencies", FakeReply::json(success(QJsonArray{})));
             f.backend.on("GET", "/geo/countries", FakeReply::json(success(QJsonArray{})));
             f.backend.on("POST", "/business/", held(QJsonObject{{"status", "error"}, {"message", "Taken"}}));
             // Clears the stack down to the home page before opening the form, so the page below
             // it is known when the leaving test pops the form.
             Navigator::instance().replaceAll(QString::fromLatin1(MarketplaceRoutes::marketplaceHome));
             Navigator::instance().push(QString::fromLatin1(BusinessRoutes::createBusiness));
             auto *form = current<CreateBusinessController>();
             form->setName(QStringLiteral("Apex"));
             form->setSubdomain(QStringLiteral("apex"));
             return form;
         },
         [](Controller *c) { static_cast<CreateBusinessController *>(c)->create(); }, "create",
         requests("POST", "/business/")},
        {"Create category", [](InventoryFixture &f) -> Controller * { return f.inventory(); },
         [](Controller *c) {
             static_cast<InventoryController *>(c)->directory()->submitCategory({}, QStringLiteral("Phones"));
         },
         "saveCategory", queued},
        {"Create subcategory",
         [](InventoryFixture &f) -> Controller * {
             InventoryController *inventory = f.inventory();
             // A subcategory needs a parent, so the setup creates one with the same kind of action
             // under test. Its own queue row is absorbed by the baseline: if the queue holds 1 row
             // before the press, 2 are expected after it.
             inventory->directory()->submitCategory({}, QStringLiteral("Computers"));
             (void)QTest::qWaitFor([inventory] { return inventory->categories().size() == 1; }, 5000);
             return inventory;
         },
         [](Controller *c) {
             auto *inventory = static_cast<InventoryController *>(c);
             // The parent id is read at press time because it is generated when the category is
             // created and is not known to the table. With an empty list, value(0) gives a default
             // category instead of failing.
             const QString parent = inventory->categories().value(0).id;
             inventory->directory()->submitSubcategory({}, parent, QStringLiteral("Laptops"));
         },
         "saveSubcategory", queued},
        {"Adjust Stock",
         [](InventoryFixture &f) -> Controller * {
             // The listing goes into the store first, then the inventory controller has to have
             // it, and only then is the form pushed with its id. In another order the form could
             // look for a listing that is not loaded yet.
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
             // One press stands for the whole gesture of opening the dialog and applying a change
             // of 2. The repeated press therefore also opens the dialog again while the first
             // change may still be running.
             form->adjustment()->openAdjustDialog();
             form->adjustment()->applyAdjustment(QStringLiteral("2"), {});
         },
         "adjustStock", queued},
        {"Add Supplier", [](InventoryFixture &) -> Controller * { return SuppliersController::obtain(); },
         [](Controller *c) { static_cast<SuppliersController *>(c)->submitAdd(QStringLiteral("Cargo"), {}, {}, {}); },
         "addSupplier", queued},
        {"Save supplier (edit)",
         [](InventoryFixture &f) -> Controller * {
             // The supplier must exist before the edit, and its name Cargo differs from the Cargo
             // Ltd of the press, so there is a real change to store.
             storeSupplier(f, QStringLiteral("sup-1"), QStringLiteral("Cargo"));
             return SuppliersController::obtain();
         },
         [](Controller *c) {
             static_cast<SuppliersController *>(c)->submitEdit(QStringLiteral("sup-1"), QStringLiteral("Cargo Ltd"), {},
                                                               {}, {});
         },
         "editSupplier", queuedFor("suppliers")},
        {"Pay Now",
         [](InventoryFixture &f) -> Controller * {
             // The path holds the id of the order, o1, and not that of the sub-order, s1. That is
             // why the route data below carries order_id as well, and the two must agree or the
             // request would go to an unregistered path.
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
             // This path uses the sub-order id s1 from the route data, and the status below is
             // SHIPPED, the state from which this row confirms receipt.
             f.backend.on("POST", "/marketplace/my-sub-orders/s1/confirm-receipt",
                          held(QJsonObject{{"status", "error"}, {"message", "Busy"}}));
             Navigator::instance().push(OrdersRoutes::customerSubOrderDetail,
                                        QVariantMap{{"sub_order", QVariantMap{{"id", "s1"}, {"status", "SHIPPED"}}},
                                                    {"default_currency", "NGN"}});
             return current<CustomerSubOrderDetailController>();
         },
         [](Controller *c) {
             auto *detail = static_cast<CustomerSubOrderDetailController *>(c);
             // Confirming takes two calls: the first asks the question, the second passes the
             // answer yes, which the dialog would otherwise deliver. The repeated press goes
             // through both again, so neither half may start a second run.
             detail->confirmReceipt();
             detail->receiptAnswered(true);
         },
         "confirmReceipt", requests("POST", "/marketplace/my-sub-orders/s1/confirm-receipt")},
        {"Request Extension",
         [](InventoryFixture &f) -> Controller * {
             // Registered under s1 like the receipt row. The error reply leaves this row with one
             // request to count and nothing else to set up.
             f.backend.on("POST", "/marketplace/my-sub-orders/s1/request-extension",
                          held(QJsonObject{{"status", "error"}, {"message", "Busy"}}));
             Navigator::instance().push(OrdersRoutes::customerSubOrderDetail,
                                        QVariantMap{{"sub_order", QVariantMap{{"id", "s1"}, {"status", "SHIPPED"}}},
                                                    {"default_currency", "NGN"}});
             return current<CustomerSubOrderDetailController>();
         },
         [](Controller *c) {
             auto *detail = static_cast<CustomerSubOrderDetailController *>(c);
             // As with the receipt, the dialog is bypassed: the first call opens the question and
             // the second hands over the entered text, here 5, in the form the input field gives
             // it.
             detail->requestExtension();
             detail->extensionEntered(QStringLiteral("5"));
         },
         "requestExtension", requests("POST", "/marketplace/my-sub-orders/s1/request-extension")},
        {"Escalate dispute",
         [](InventoryFixture &f) -> Controller * {
             // The request path uses the dispute id d1, which the page takes from the
             // active_dispute of the sub-order and not from the sub-order id.
             f.backend.on("POST", "/disputes/d1/escalate", held(QJsonObject{{"status", "error"}, {"message", "Busy"}}));
             // init() gives this path a bare sub-order with just an id. This reply adds the
             // dispute, matching the route data, so a reload of the page and the data it was
             // opened with agree about d1.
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
             // The press passes the quote id itself, so no list of quotes is prepared for the
             // page.
             f.backend.on("POST", "/quotes/q1/reject", held(QJsonObject{{"status", "error"}, {"message", "Busy"}}));
             Navigator::instance().push(QString::fromLatin1(OrdersRoutes::customerQuotes));
             return current<CustomerQuotesController>();
         },
         [](Controller *c) { static_cast<CustomerQuotesController *>(c)->rejectQuote(QStringLiteral("q1")); },
         "rejectQuote", requests("POST", "/quotes/q1/reject")},
        {"Resend invite",
         [](InventoryFixture &f) -> Controller * {
             // Uses a success reply, unlike the rows with a busy one, and an address passed
             // directly by the press. The settings load is left out because the staff list is not
             // consulted by this row.
             f.backend.on("POST", "/staff/resend", held(QJsonObject{{"status", "success"}}));
             auto *settings = new BusinessSettingsController;
             Services::add<BusinessSettingsController>(settings);
             return settings->staff();
         },
         [](Controller *c) { static_cast<StaffDirectoryController *>(c)->resend(QStringLiteral("new@staff.test")); },
         "resendInvite", requests("POST", "/staff/resend")},
        {"Send reset link",
         [](InventoryFixture &f) -> Controller * {
             f.backend.on("POST", "/auth/password-reset/request",
                          held(QJsonObject{{"status", "error"}, {"message", "Busy"}}));
             Navigator::instance().push(QString::fromLatin1(AccountRoutes::forgotPassword));
             auto *form = current<ForgotPasswordController>();
             // The address is set through the property system because this row treats the form as
             // the view would. As above, the name has to match a declared property or the form
             // stays empty.
             form->setProperty("email", QStringLiteral("someone@tradvale.test"));
             return form;
         },
         [](Controller *c) { static_cast<ForgotPasswordController *>(c)->requestPasswordReset(); }, "requestReset",
         requests("POST", "/auth/password-reset/request")},
        {"Save (business settings)",
         [](InventoryFixture &f) -> Controller * {
             // The page is fully loaded before the save, so the profile holds the name, subdomain
             // and currency from the settings reply. Saving right after that load is enough to
             // send a request.
             f.backend.on("PUT", "/business/settings", busy());
             return settingsPage(f, true)->profile();
         },
         [](Controller *c) { static_cast<BusinessProfileController *>(c)->save(); }, "saveSettings",
         requests("PUT", "/business/settings")},
        {"Invite staff",
         [](InventoryFixture &f) -> Controller * {
             f.backend.on("POST", "/staff", busy());
             StaffDirectoryController *settings = settingsPage(f, false)->staff();
             // Opening the form without an id means a new member, and the submit then posts to
             // /staff. With an id the same form edits a stored member and its change goes to the
             // local queue, as the role row below shows.
             settings->openStaffForm(QString());
             settings->staffForm()->setEmail(QStringLiteral("ada@harbor.test"));
             return settings;
         },
         [](Controller *c) { static_cast<StaffDirectoryController *>(c)->staffForm()->submit(); }, "saveStaff",
         requests("POST", "/staff")},
        {"Change a staff member's role",
         [](InventoryFixture &f) -> Controller * {
             // The member is stored first and the wait below lets the staff model pick it up, so
             // that opening the form for s1 finds someone to edit.
             storeStaff(f, QStringLiteral("s1"));
             StaffDirectoryController *settings = settingsPage(f, true)->staff();
             (void)QTest::qWaitFor([settings] { return settings->staffModel()->count() == 1; }, 5000);
             settings->openStaffForm(QStringLiteral("s1"));
             // storeStaff() writes the role CASHIER, so choosing ADMIN is a real change. The
             // submit uses the same key as an invitation, but it is counted by the rows queued for
             // the staff table.
             settings->staffForm()->chooseRole(QStringLiteral("ADMIN"));
             return settings;
         },
         [](Controller *c) { static_cast<StaffDirectoryController *>(c)->staffForm()->submit(); }, "saveStaff",
         queuedFor("staff")},
        {"Remove a staff member",
         [](InventoryFixture &f) -> Controller * {
             storeStaff(f, QStringLiteral("s1"));
             // The staff part is returned with the page loaded. The press calls the confirming
             // half directly, so the question put to the user beforehand is not part of this row.
             return settingsPage(f, true)->staff();
         },
         [](Controller *c) { static_cast<StaffDirectoryController *>(c)->confirmRemoveStaff(QStringLiteral("s1")); },
         "removeStaff", queuedFor("staff")},
        {"Add a branch",
         [](InventoryFixture &f) -> Controller * {
             // Registered ahead of settingsPage() although the load does not use it; only the
             // press posts to this path. The load itself reads /locations with GET, and the fake
             // backend counts by method as well as path.
             f.backend.on("POST", "/locations", busy());
             BranchDirectoryController *settings = settingsPage(f, true)->branches();
             settings->openLocationForm(QString());
             settings->locationForm()->setName(QStringLiteral("Yaba"));
             return settings;
         },
         [](Controller *c) { static_cast<BranchDirectoryController *>(c)->locationForm()->submit(); }, "saveLocation",
         requests("POST", "/locations")},
        {"Edit a branch",
         [](InventoryFixture &f) -> Controller * {
             // Stored with the same id and name as the branch in the /locations reply. The wait
             // for exactly one location below relies on this, since a different id would make two
             // branches.
             storeBranch(f, QStringLiteral("7"), QStringLiteral("Ikeja"));
             f.backend.on("PUT", "/locations/7", busy());
             BranchDirectoryController *settings = settingsPage(f, true)->branches();
             (void)QTest::qWaitFor([settings] { return settings->locations().size() == 1; }, 5000);
             settings->openLocationForm(QStringLiteral("7"));
             // Ikeja becomes Ikeja Store, so the submit has a change to send, and because the form
             // was opened for id 7 it goes to PUT /locations/7 and not to the POST of a new
             // branch.
             settings->locationForm()->setName(QStringLiteral("Ikeja Store"));
             return settings;
         },
         [](Controller *c) { static_cast<BranchDirectoryController *>(c)->locationForm()->submit(); }, "saveLocation",
         requests("PUT", "/locations/7")},
        {"Remove a branch",
         [](InventoryFixture &f) -> Controller * {
             f.backend.on("DELETE", "/locations/7", busy());
             // The branch is stored before the page loads, and its id is the one in the path and
             // in the press. The confirming call is made directly, as for staff.
             storeBranch(f, QStringLiteral("7"), QStringLiteral("Ikeja"));
             return settingsPage(f, true)->branches();
         },
         [](Controller *c) { static_cast<BranchDirectoryController *>(c)->confirmRemoveLocation(QStringLiteral("7")); },
         "removeLocation", requests("DELETE", "/locations/7")},
        {"Save profile",
         [](InventoryFixture &f) -> Controller * {
             // Gives the page a complete profile to load. Without a registered reply the fields
             // would start from whatever a failed load leaves.
             f.backend.on("GET", "/auth/profile",
                          FakeReply::json(success(
                              QJsonObject{{"first_name", "Ada"}, {"last_name", "Obi"}, {"email", "ada@x.test"}})));
             f.backend.on("PUT", "/auth/profile", busy());
             Navigator::instance().push(QString::fromLatin1(AccountRoutes::profile));
             auto *profile = current<ProfileController>();
             (void)QTest::qWaitFor([profile] { return !profile->isLoading(); }, 5000);
             // Edit mode and the names come after the wait for the load, so the profile reply is
             // not still on its way when the new first name, Adaeze instead of Ada, is entered.
             profile->toggleEditMode();
             profile->setFirstName(QStringLiteral("Adaeze"));
             profile->setLastName(QStringLiteral("Obi"));
             return profile;
         },
         [](Controller *c) { static_cast<ProfileController *>(c)->saveProfile(); }, "saveProfile",
         requests("PUT", "/auth/profile")},
        {"Update Password",
         [](InventoryFixture &f) -> Controller * {
             // The settings page asks for the profile when it opens, and the reply says two-factor
             // sign-in is off, which keeps that feature out of this row.
             f.backend.on("GET", "/auth/profile", FakeReply::json(success(QJsonObject{{"is_2fa_enabled", false}})));
             f.backend.on("POST", "/auth/change-password", busy());
             Navigator::instance().push(QString::fromLatin1(AccountRoutes::settings));
             auto *settings = current<SettingsController>();
             // The sheet is opened first and the three fields are filled afterwards, in the order
             // a user would do it. The new password and its confirmation are identical, so a
             // mismatch cannot be what holds the request back.
             settings->openPasswordSheet();
             settings->setCurrentPassword(QStringLiteral("old pass"));
             settings->setNewPassword(QStringLiteral("new pass 1"));
             settings->setConfirmPassword(QStringLiteral("new pass 1"));
             return settings;
         },
         [](Controller *c) { static_cast<SettingsController *>(c)->updatePassword(); }, "changePassword",
         requests("POST", "/auth/change-password")},
        {"Launch campaign",
         [](InventoryFixture &f) -> Controller * {
             f.backend.on("POST", "/ad-campaigns/", busy());
             return campaignsPage(f);
         },
         [](Controller *c) {
             // Amounts are passed as the text a user types. 10.00 and 0.10 are 1000 and 10 cents,
             // both small next to the balance of 100000 cents that campaignsPage() loads.
             static_cast<AdCampaignsController *>(c)->submitLaunch(QStringLiteral("l-1"), QStringLiteral("10.00"),
                                                                   QStringLiteral("0.10"), false);
         },
         "launchCampaign", requests("POST", "/ad-campaigns/")},
        {"Fund ad credits",
         [](InventoryFixture &f) -> Controller * {
             f.backend.on("POST", "/ad-campaigns/fund/request", busy());
             return campaignsPage(f);
         },
         [](Controller *c) {
             // The amount 2.50 is 250 cents. What is counted is the request for funding; checking
             // the code that follows is a row of its own.
             static_cast<AdCampaignsController *>(c)->submitFunding(QStringLiteral("wallet"), QStringLiteral("2.50"));
         },
         "fundAds", requests("POST", "/ad-campaigns/fund/request")},
        {"Verify & Fund (ad credit code)",
         [](InventoryFixture &f) -> Controller * {
             f.backend.on("POST", "/ad-campaigns/fund/verify", busy());
             return campaignsPage(f);
         },
         [](Controller *c) { static_cast<AdCampaignsController *>(c)->submitOtp(QStringLiteral("123456")); },
         "confirmAdsCode", requests("POST", "/ad-campaigns/fund/verify")},
        {"Mark as In-Transit",
         [](InventoryFixture &f) -> Controller * {
             f.backend.on("PUT", "/business-orders/s1/status", busy());
             // The controller is registered but its list is not loaded, as the press names the
             // sub-order s1 itself. Registration is still needed, because cleanup() finds and
             // deletes it that way.
             auto *orders = new BusinessOrdersController;
             Services::add<BusinessOrdersController>(orders);
             return orders;
         },
         [](Controller *c) { static_cast<BusinessOrdersController *>(c)->markInTransit(QStringLiteral("s1")); },
         "updateStatus", requests("PUT", "/business-orders/s1/status")},
        {"Send Reply (quote price)",
         [](InventoryFixture &f) -> Controller * {
             f.backend.on("PATCH", "/quotes/q1/reply", busy());
             // Built like the orders controller above: registered for cleanup, with no load, and
             // the quote id, price and note all supplied by the press.
             auto *quotes = new QuotesController;
             Services::add<QuotesController>(quotes);
             return quotes;
         },
         [](Controller *c) {
             static_cast<QuotesController *>(c)->submitPrice(QStringLiteral("q1"), QStringLiteral("19.99"),
                                                             QStringLiteral("All materials included"));
         },
         "replyQuote", requests("PATCH", "/quotes/q1/reply")},
        {"Save wholesale settings",
         [](InventoryFixture &f) -> Controller * {
             f.backend.on("PATCH", "/business/wholesale-portal/settings", busy());
             // Nothing is edited after the load, so the save sends the settings as they came from
             // wholesalePage(). The wait inside that helper matters here, because saving during
             // the load would have no settings to send.
             return wholesalePage(f);
         },
         [](Controller *c) { static_cast<WholesalePortalController *>(c)->saveSettings(); }, "saveWholesale",
         requests("PATCH", "/business/wholesale-portal/settings")},
        {"Regenerate wholesale link",
         [](InventoryFixture &f) -> Controller * {
             f.backend.on("POST", "/business/wholesale-portal/regenerate", busy());
             return wholesalePage(f);
         },
         [](Controller *c) {
             auto *hub = static_cast<WholesalePortalController *>(c);
             // The first call raises the question and the second confirms it, so the repeated
             // press asks again while the first request is held and must still not send another.
             hub->askRegenerate();
             hub->confirmRegenerate();
         },
         "regenerateLink", requests("POST", "/business/wholesale-portal/regenerate")},
        {"Save bank account",
         [](InventoryFixture &f) -> Controller * {
             f.backend.on("POST", "/payments/banks/add", busy());
             PayoutBanksController *banks = paymentsPage(f)->banks();
             PayoutBankForm *form = banks->bankForm();
             // The form is opened before it is filled, so that opening it cannot clear the values.
             // The account number keeps its leading zero because it is text and not a number.
             form->open({});
             form->setAccountNumber(QStringLiteral("0123456789"));
             form->setProperty("accountName", QStringLiteral("ADA OBI"));
             return banks;
         },
         [](Controller *c) { static_cast<PayoutBanksController *>(c)->bankForm()->submit(); }, "saveBank",
         requests("POST", "/payments/banks/add")},
        {"Verify bank account",
         [](InventoryFixture &f) -> Controller * {
             f.backend.on("POST", "/payments/banks/verify", busy());
             PayoutBanksController *banks = paymentsPage(f)->banks();
             // Opens the check for b-usd, an account that paymentsPage() loaded, so the form has a
             // target before the code is submitted. The held reply is registered ahead of that,
             // and the press is the first to use it.
             banks->bankForm()->openVerification(QStringLiteral("b-usd"));
             return banks;
         },
         [](Controller *c) {
             static_cast<PayoutBanksController *>(c)->bankForm()->submitVerification(QStringLiteral("123456"));
         },
         "verifyBank", requests("POST", "/payments/banks/verify")},
        {"Pay a sales representative",
         [](InventoryFixture &f) -> Controller * {
             // The representative has unpaid commission and is active, so there is something to
             // pay. The id st-1 returns in the path of the request and in the press.
             f.backend.on(
                 "GET", "/staff/sales-reps",
                 FakeReply::json(success(QJsonArray{QJsonObject{
                     {"id", "st-1"}, {"user_name", "bola"}, {"unpaid_commission", 250000}, {"is_active", true}}})));
             f.backend.on("POST", "/staff/st-1/payout/request-otp", busy());
             auto *reps = new SalesRepsController;
             Services::add<SalesRepsController>(reps);
             reps->start();
             (void)QTest::qWaitFor([reps] { return !reps->isLoading(); }, 5000);
             return reps;
         },
         [](Controller *c) {
             auto *reps = static_cast<SalesRepsController *>(c);
             // The first call picks the representative and the second chooses the wallet as the
             // way to pay. The request counted is the one for a confirmation code, which comes
             // before any payout, so this row never gets as far as moving the money.
             reps->pay(QStringLiteral("st-1"));
             reps->payViaWallet();
         },
         "payout", requests("POST", "/staff/st-1/payout/request-otp")},
        {"Confirm Restock",
         [](InventoryFixture &f) -> Controller * {
             // Supplier, branch and listing are all in the local store before the form opens. The
             // supplier is named in the route arguments, while the listing has to appear in the
             // form's own list, which the wait below watches for.
             storeSupplier(f, QStringLiteral("sup-1"), QStringLiteral("Agro Ltd"));
             storeBranch(f, QStringLiteral("L1"), QStringLiteral("Abuja"));
             f.storeListing(QStringLiteral("a"), QStringLiteral("Rice"));
             Navigator::instance().push(QLatin1String(InventoryRoutes::restockForm),
                                        QVariantMap{{"supplier_id", "sup-1"}});
             auto *form = current<RestockFormController>();
             (void)QTest::qWaitFor([form] { return !form->listingItems().isEmpty(); }, 5000);
             // The listing is chosen first and then gets a quantity of 10 at a unit cost of 100, a
             // total of 1000. One listing means one ledger row in a run, which is what the count
             // of inventory_ledger rows expects.
             form->selectListing(QStringLiteral("a"));
             form->setProperty("quantityText", QStringLiteral("10"));
             form->setProperty("unitCostText", QStringLiteral("100"));
             return form;
         },
         [](Controller *c) { static_cast<RestockFormController *>(c)->confirm(); }, "restock",
         queuedFor("inventory_ledger")},
        {"Save listing",
         [](InventoryFixture &f) -> Controller * {
             // Called for its effect alone: the inventory controller exists before the form is
             // pushed. No listing id is passed in the push, so the form starts a new listing.
             f.inventory();
             Navigator::instance().push(QLatin1String(InventoryRoutes::listingForm));
             auto *form = current<ListingFormController>();
             // The global category is synced after the form is open, so the form has to notice it.
             // The wait below checks that the option has arrived and that saving is possible,
             // while the name is still to be entered.
             syncAwait(f.repo().syncGlobalCategories(QJsonArray{QJsonObject{{"id", "g1"},
                                                                            {"name", "Food"},
                                                                            {"slug", "food"},
                                                                            {"type", "BOTH"},
                                                                            {"subcategories", QJsonArray()}}}));
             (void)QTest::qWaitFor(
                 [form] { return form->categories()->globalCategoryOptions().size() == 1 && form->canSave(); }, 5000);
             // Chosen only after the option list holds g1, since before that the id would refer to
             // a category the form does not know.
             form->categories()->setSelectedGlobalCategoryId(QStringLiteral("g1"));
             form->setProperty("name", QStringLiteral("Rice 5kg"));
             return form;
         },
         [](Controller *c) { static_cast<ListingFormController *>(c)->requestSave(); }, "saveListing",
         queuedFor("listings")},
        {"Place Order (Checkout)",
         [](InventoryFixture &f) -> Controller * {
             // One lamp at 1250 gives a subtotal of 1250, and the breakdown has a single business,
             // b1, with the same total. The cart item below uses the same price and business, so
             // the calculated totals fit the cart.
             const QJsonObject totals{
                 {"subtotal", 1250},
                 {"total_amount", 1250},
                 {"business_breakdowns",
                  QJsonArray{QJsonObject{{"business_id", "b1"}, {"subtotal", 1250}, {"total_amount", 1250}}}}};
             f.backend.on("POST", "/marketplace/checkout/calculate", FakeReply::json(success(totals)));
             f.backend.on("POST", "/marketplace/checkout", busy());
             f.backend.on("GET", "/business/currencies",
                          FakeReply::json(success(QJsonArray{QJsonObject{{"code", "NGN"}}})));
             // Registered under the ShoppingCart type, because findCart() looks the cart up by
             // that type and not by the concrete class. cleanup() deletes it through the same
             // lookup.
             Services::put<ShoppingCart>(new MarketplaceCartController);
             findCart()->addToCart(QVariantMap{{"id", "L1"},
                                               {"name", "Lamp"},
                                               {"business_id", "b1"},
                                               {"business_name", "Shop One"},
                                               {"selling_price", 1250}});
             // The cart page goes below the checkout, as when a user comes from the cart, so
             // leaving the checkout has a cart to return to. The item is already in the cart by
             // then, which the checkout needs to calculate totals.
             Navigator::instance().push(OrdersRoutes::marketplaceCart);
             Navigator::instance().push(OrdersRoutes::checkout);
             auto *checkout = current<MarketplaceCheckoutController>();
             (void)QTest::qWaitFor(
                 [checkout] {
                     // All three conditions are needed. Before the calculation starts, both flags
                     // can be false while no totals exist yet, and during a repeated calculation
                     // totals may be present while a flag is still true.
                     return !checkout->totals().isEmpty() && !checkout->isLoading() && !checkout->isCalculating();
                 },
                 5000);
             return checkout;
         },
         [](Controller *c) { static_cast<MarketplaceCheckoutController *>(c)->placeOrder(); }, "placeOrder",
         requests("POST", "/marketplace/checkout")},
        {"Submit review",
         [](InventoryFixture &f) -> Controller * {
             f.backend.on("POST", "/marketplace/my-sub-orders/s1/reviews", busy());
             // The sub-order is DELIVERED, and its item L1 is the listing reviewed in the press
             // below.
             return deliveredSubOrder();
         },
         [](Controller *c) {
             auto *detail = static_cast<CustomerSubOrderDetailController *>(c);
             // The review dialog is opened for L1 and then answered with 4 stars and a text,
             // without a user. Both calls belong to one press, so the repeated press opens the
             // dialog again while the first review is held.
             detail->openReview(QStringLiteral("L1"), QStringLiteral("Lamp"));
             detail->reviewSubmitted(4, QStringLiteral("Good"));
         },
         "submitReview", requests("POST", "/marketplace/my-sub-orders/s1/reviews")},
        {"Submit dispute evidence",
         [](InventoryFixture &f) -> Controller * {
             f.backend.on("POST", "/disputes/initiate", busy());
             Navigator::instance().push(QStringLiteral("/dispute-initiation"), QVariantMap{{"sub_order_id", "s1"}});
             auto *screen = current<DisputeEvidenceController>();
             // The composed text becomes evidence only when addTextEvidence() is called, so both
             // lines are needed before the submit has something to send.
             screen->setComposeText(QStringLiteral("Cracked screen"));
             screen->addTextEvidence();
             return screen;
         },
         [](Controller *c) { static_cast<DisputeEvidenceController *>(c)->submit(); }, "submitEvidence",
         requests("POST", "/disputes/initiate")},
    };
    return table;
}

} // namespace

// Runs the table through two tests, one for repeated presses and one for leaving early. Qt Test
// calls init() and cleanup() around each data row, so an action finds a new fixture and no
// controllers from the row before.
class ActionsOnceTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<InventoryFixture> f;

private Q_SLOTS:
    // Runs before each data row and replaces the fixture, so request counts and the queue start
    // from nothing. Rows that need other replies add them in their own open function.
    void init()
    {
        f = std::make_unique<InventoryFixture>();
        // Sub-order pages for s1 are opened by several rows, so the replies they may load are
        // registered once here.
        f->backend.on("GET", "/marketplace/my-sub-orders/s1/timeline", FakeReply::json(success(QJsonArray{})));
        f->backend.on("GET", "/marketplace/my-sub-orders/s1", FakeReply::json(success(QJsonObject{{"id", "s1"}})));
        // Puts a home page at the bottom of the stack, so that popping an action's page in the
        // leaving test uncovers another page.
        Navigator::instance().push(QString::fromLatin1(MarketplaceRoutes::marketplaceHome));
    }
    // Runs after each row, also when a check failed midway. The leaving test may have deleted some
    // of these controllers itself, so each is looked up and deleted only if it is still found.
    void cleanup()
    {
        if (auto *payments = Services::find<PaymentsController>())
            delete payments;
        if (auto *settings = Services::find<BusinessSettingsController>())
            delete settings;
        if (auto *suppliers = Services::find<SuppliersController>())
            delete suppliers;
        if (auto *ads = Services::find<AdCampaignsController>())
            delete ads;
        if (auto *reps = Services::find<SalesRepsController>())
            delete reps;
        if (auto *orders = Services::find<BusinessOrdersController>())
            delete orders;
        if (auto *quotes = Services::find<QuotesController>())
            delete quotes;
        // A null result is fine here, because deleting a null pointer does nothing; the checkout
        // row is the one that creates a cart.
        delete findCart();
        // Must come last: the controllers deleted above were built against this fixture's backend
        // and database and may still use them while they are being destroyed.
        f.reset();
    }

    // Presses that come while the first run is still waiting (before its
    // request, and while its reply is held) send nothing; the action shows
    // as running until its reply, then takes the next press.
    void secondPressWhileRunningSendsNothing_data()
    {
        // The column carries an index and not the Action itself, so no metatype has to be declared
        // for the struct. The table is shared by both tests, since the other data function calls
        // this one.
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
        // Opening a screen may start work of its own. The action has to be idle before the first
        // press, or that press would itself count as a repeated one.
        QTRY_VERIFY(!controller->isActionRunning(action.key));
        // Taken after the setup has finished, so requests and rows made by open are left out. From
        // here on exactly one more is allowed, however often the action is pressed.
        const int before = action.sent(*f);

        action.press(controller);
        if (!controller->isActionRunning(action.key)) {
            // A write to the local store can end within the press itself, its
            // store call done before the flow came to await it: the run is
            // over, and a later press is a new one. It wrote its change once.
            QCOMPARE(action.sent(*f), before + 1);
            return;
        }
        // Reads the same state from the map of running actions, where the key must hold a true
        // value, so the map and isActionRunning() are checked against each other.
        QCOMPARE(controller->runningActions().value(action.key), QVariant(true));
        // No event loop turn lies between the first press and this one, so a flow that waits
        // before sending has not sent yet. This catches a guard that is set only once the request
        // goes out.
        action.press(controller);
        // Polls with the event loop running until the first run has sent. It passes as soon as the
        // count is reached, so a surplus request could still follow; the last comparison covers
        // that.
        QTRY_COMPARE(action.sent(*f), before + 1);
        // A local write may have ended already (and a form closed with
        // it); a held reply has not.
        if (page && page->isActionRunning(action.key))
            action.press(page);
        // A page that is already gone counts as finished, because its form may have closed on
        // success. The limit of 10 seconds leaves ample room over the 400 ms of a held reply.
        QTRY_VERIFY_WITH_TIMEOUT(!page || !page->isActionRunning(action.key), 10000);
        // Gives the event loop another 50 ms, so that a request from one of the repeated presses
        // that was merely delayed until the run ended would show up in the count.
        QTest::qWait(50);
        // Compares again with the same expected value. Had a repeated press been queued instead of
        // dropped, the count would now be before + 2.
        QCOMPARE(action.sent(*f), before + 1);
    }

    // Leaving the page while the action's request or store call is pending:
    // the controller is closed and deleted before the answer arrives, and
    // the flow ends without touching it (the sanitizer build reports any
    // use of the freed controller).
    void leavingWhileAnActionIsPendingTouchesNothing_data() { secondPressWhileRunningSendsNothing_data(); }
    // Opens and presses as the other test does, then takes the page away while the action waits.
    // Rows whose write ends within the press return early, because nothing is pending that could
    // outlive the page.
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
        if (!controller->isActionRunning(action.key))
            return; // a local write that ended within the press: nothing is left pending
        // There are two ways to leave. A controller on top of the navigation stack is popped like
        // a page, while one that a row only registered as a service, or a part of one, is shut
        // down directly.
        if (Navigator::instance().currentController() == controller)
            Navigator::instance().pop();
        else
            controller->shutDown();
        // The pop may already have deleted the controller. In that case the QPointer is null and
        // the delete does nothing; otherwise it goes now, ahead of the held reply.
        delete page.data();
        QVERIFY(!page);
        // Whatever was held answers now, to nobody.
        QTest::qWait(800);
        // Not an exact comparison, because the page may have closed before its request went out.
        // Both 0 and 1 more than the baseline are accepted, and 2 would mean that leaving caused
        // another send.
        QVERIFY(action.sent(*f) <= before + 1);
    }
};

TRADVALE_TEST_MAIN(ActionsOnceTest)
#include "tst_actions_once.moc"
