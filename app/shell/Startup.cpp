/*
 * Holds the start-up sequence as a list of named coroutine steps and the loop that awaits them one
 * after another. The steps hand nothing to each other directly: an earlier one puts an object in
 * Services and a later one looks it up, which makes the order of the list matter. The referral
 * check and the window preparation are launched detached, so they can overlap later steps and
 * their errors do not pass through the loop. tradvaleMain() hands the whole run to the crash
 * reporter as a callback.
 */
#include "shell/Startup.h"

#include "business/BusinessController.h"
#include "business/BusinessSettingsValues.h"
#include "business/SignOutService.h"
#include "core/Async.h"
#include "core/Services.h"
#include "finance/BusinessOrdersDashboard.h"
#include "launch/DeepLinkService.h"
#include "launch/DeferredAttributionService.h"
#include "net/AppConfig.h"
#include "net/SessionManager.h"
#include "net/SocketService.h"
#include "orders/MarketplaceCartController.h"
#include "platform/BackendPlatformClient.h"
#include "platform/CrashReporter.h"
#include "platform/Platform.h"
#include "platform/PreferencesStore.h"
#include "platform/WindowManager.h"
#include "shell/MyApp.h"
#include "storage/AppDatabase.h"
#include "sync/CustomerService.h"
#include "sync/MediaSyncService.h"
#include "sync/SyncEngineService.h"
#include "sync/SyncManagerService.h"
#include "ui/MainWindow.h"
#include "ui/ToastHelper.h"

#include <QDebug>

namespace {

// Gives a step with no work something to call: run() invokes step.run unchecked, and an empty
// std::function would throw std::bad_function_call.
QCoro::Task<> noop()
{
    co_return;
}

} // namespace

QList<StartupStep> StartupRunner::standardSteps()
{
    // Keep dependencies in order when adding a step. The session store comes before the live
    // socket, which uses the stored token, and before the root view, whose build() reads the saved
    // theme mode. The database comes before the sync services that are constructed with it.
    return {
        // The toolkit's binding is the application object the host created.
        {QStringLiteral("ui binding"), noop},
        {QStringLiteral("session store"),
         []() -> QCoro::Task<> {
             // Amounts shown anywhere follow the business's default currency.
             BusinessSettingsValues::install();
             co_await SessionManager::initSharedPrefrence();
         }},
        {QStringLiteral("back-end platform client"),
         []() -> QCoro::Task<> { co_await Platform::get<BackendPlatformClient>().initialize(AppConfig::platformOptions()); },
         true},
        {QStringLiteral("database"),
         []() -> QCoro::Task<> {
             // The file opens with the first statement.
             auto *database = Services::put(new AppDatabase);
             // Both notices are connected in the step that creates the database, before any
             // statement can open the file. A signal emitted with no receiver is lost, and
             // changesCannotBeSaved comes only once.
             QObject::connect(database, &AppDatabase::damagedFileKeptAside, database, [] {
                 ToastHelper::show(QStringLiteral("Local data damaged"),
                                   QStringLiteral("Your local data was damaged and has been kept aside. A fresh "
                                                  "copy will be filled from the server at the next sync."));
             });
             QObject::connect(database, &AppDatabase::changesCannotBeSaved, database, [](const QString &why) {
                 ToastHelper::show(QStringLiteral("Changes cannot be saved"), why);
             });
             // Nothing is awaited here, so this co_return is what makes the lambda a coroutine
             // that yields a finished task.
             co_return;
         }},
        {QStringLiteral("sync services"),
         []() -> QCoro::Task<> {
             auto &preferences = Platform::get<PreferencesStore>();
             // Relies on the database step having registered the object.
             auto *database = Services::find<AppDatabase>();
             auto *engine = Services::put(new SyncEngineService(database, &preferences));
             engine->initializeConnectivityListener();
             auto *customers = Services::put(new CustomerService);
             Services::put(new VoucherService);
             auto *media = Services::put(new MediaSyncService(database));
             media->onInit();
             // Created last in this step because it takes the three services made above as
             // arguments.
             auto *manager = Services::put(new SyncManagerService(customers, media, engine));
             manager->onInit();
             co_return;
         }},
        {QStringLiteral("live socket"),
         []() -> QCoro::Task<> {
             // Connects with the token stored now; does not wait for the connection.
             co_await Services::put(new SocketService)->init();
         }},
        {QStringLiteral("deep links"),
         []() -> QCoro::Task<> {
             Services::put(new DeepLinkService);
             // The explicit type argument registers the service as SignOutAction, so code that
             // needs it can ask for that type without knowing the concrete class. The dashboard
             // source and the cart below follow the same pattern.
             Services::put<SignOutAction>(new SignOutService);
             // The marketplace's account menu, business switcher and carousel
             // read the memberships before any business home is open: the
             // business home's shared controller lives as long as the program.
             BusinessController::installShared();
             Services::put<BusinessDashboardSource>(new BusinessOrdersDashboard);
             Services::put<ShoppingCart>(new MarketplaceCartController);
             co_return;
         }},
        {QStringLiteral("referral check"),
         []() -> QCoro::Task<> {
             // Not awaited to its end, so a slow check does not hold back the window. A failure
             // goes to runDetached with this text instead of ending the start.
             runDetached(DeferredAttributionService::checkDeferredAttribution(),
                         QStringLiteral("Deferred attribution check failed"));
             co_return;
         }},
        {QStringLiteral("window manager"),
         []() -> QCoro::Task<> { co_await Platform::get<WindowManager>().ensureInitialized(); }},
        {QStringLiteral("window"),
         []() -> QCoro::Task<> {
             // Runs alongside the root view: the window is shown once ready.
             runDetached(
                 []() -> QCoro::Task<> {
                     // The closure is a temporary that may be gone while its coroutine is still
                     // suspended. It captures nothing, so nothing dangles; anything added here
                     // should be a local or a parameter, not a capture.
                     auto &manager = Platform::get<WindowManager>();
                     co_await MainWindow::prepare(manager, WindowOptions::start());
                     // Awaited after prepare(), so the ready step begins only once preparation has
                     // finished.
                     co_await MainWindow::readyStep(manager);
                 }(),
                 QStringLiteral("Window preparation failed"));
             co_return;
         }},
        {QStringLiteral("root view"),
         []() -> QCoro::Task<> {
             // Throws when the main window cannot be created, which makes run() return false. The
             // returned engine needs no owner here, since build() ties its deletion to
             // aboutToQuit.
             MyApp::build();
             co_return;
         }},
    };
}

QCoro::Task<bool> StartupRunner::run(QList<StartupStep> steps)
{
    // The list is a by-value parameter and lives in the coroutine's frame, so this reference stays
    // valid while a step is suspended.
    for (const StartupStep &step : steps) {
        try {
            // An exception thrown inside a step surfaces at this co_await, even after the step has
            // suspended, so the try block has to enclose it. Exceptions not derived from
            // std::exception pass through to the caller.
            co_await step.run();
        } catch (const std::exception &e) {
            // For example, a failing "back-end platform client" is logged and "database" runs
            // next, while a failing "database" returns false before "sync services" starts.
            // Services registered by earlier steps stay registered.
            if (step.failureIgnored) {
                qDebug().noquote() << "Start-up step failed, continuing:" << step.name << "-" << e.what();
                continue;
            }
            qCritical().noquote() << "Start-up failed at" << step.name + QStringLiteral(":") << e.what();
            co_return false;
        }
    }
    co_return true;
}

QCoro::Task<> tradvaleMain()
{
    CrashReportOptions options;
    options.dsn = AppConfig::crashReportDsn();
    options.tracesSampleRate = 1.0;
    options.profilesSampleRate = 1.0;
    // Screens show tokens, two-factor secrets and balances: no screenshots.
    options.attachScreenshot = false;
    co_await Platform::get<CrashReporter>().start(options, []() -> QCoro::Task<> {
        co_await StartupRunner::run(StartupRunner::standardSteps());
    });
}
