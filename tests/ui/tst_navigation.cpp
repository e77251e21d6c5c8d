/*
 * Checks navigation: the route table, how a path and its argument become a page with a controller,
 * and how pages enter and leave the stack. Navigator and Services keep their state between tests,
 * so init() resets before each one, and a test installs its own routes before it pushes them. Of
 * the two controllers defined here, one leaves during its own init() and the other runs a request
 * whose reply is timed by a FakeClock, which shows what a running flow may still do once its page
 * or its clock has gone.
 */
#include "AppFixtures.h"
#include "FakeClock.h"
#include "TestSupport.h"

#include <QSignalSpy>

#include <chrono>
#include <memory>
#include <stdexcept>

#include "core/Clock.h"
#include "core/Services.h"
#include "marketplace/MarketplaceArguments.h"
#include "orders/OrdersArguments.h"
#include "shell/AppRoutes.h"
#include "ui/AppColor.h"
#include "ui/Navigator.h"
#include "ui/PlaceholderController.h"
#include "ui/RouteTable.h"
#include "ui/Theme.h"

namespace {

// A screen that leaves at once, as a screen does that finds the session gone.
class LeavingController : public Controller
{
    Q_OBJECT
public:
    // This runs while the push of this very page is still under way, so the stack is replaced from
    // inside another stack operation.
    void init() override { Navigator::instance().replaceAll(QStringLiteral("/login")); }
};

// A screen with one request flow, recording what the flow did.
class FlowController : public Controller
{
    Q_OBJECT
public:
    // Counts switches in both directions: a flow that finishes on a shown page leaves 2, one whose
    // page has left stays at 1.
    int busyChanges = 0;
    bool busy = false;
    QStringList steps;
    QStringList notices;

    void setBusy(bool on)
    {
        busy = on;
        ++busyChanges;
    }

    // The flow runs up to its first wait inside this call, so busy is already true when start()
    // returns.
    void start(QCoro::Task<QVariantMap> call)
    {
        launch(flow(std::move(call)), QStringLiteral("Flow failed"));
    }

private:
    QCoro::Task<> flow(QCoro::Task<QVariantMap> call)
    {
        // The holder switches busy on now and off when it is destroyed with the coroutine, so no
        // outcome needs its own release. If the page has closed by then, the release leaves the
        // controller untouched.
        auto held = holdBusy(&FlowController::setBusy);
        // request() gives a value only when succeeded accepts the reply. A refusal is announced
        // under refusedTitle with the reply's message, or with the fallback if that is empty; an
        // exception is announced under raisedTitle, with its text put after raisedText. Both give
        // an empty optional.
        const std::optional<QVariantMap> reply = co_await request(
            std::move(call),
            RequestFlow{.succeeded = [](const QVariantMap &r) { return r.value("status") == QLatin1String("success"); },
                        .refusedTitle = QStringLiteral("Refused"),
                        .fallback = QStringLiteral("Could not do it"),
                        .raisedTitle = QStringLiteral("Error"),
                        .raisedText = QStringLiteral("Failed: "),
                        .withErrorText = true,
                        .notify = [this](const QString &title, const QString &text) { notices << title + " / " + text; }});
        // Reached only if the flow is resumed with its page still shown; an abandoned flow records
        // no step.
        steps << (reply ? QStringLiteral("succeeded") : QStringLiteral("failed"));
    }
};

// A reply that arrives after `ms` of virtual time, or an error then.
QCoro::Task<QVariantMap> replyAfter(int ms, QVariantMap reply, bool raise)
{
    // The wait goes through Clock::instance(), so it ends when the test advances its FakeClock.
    // That clock must therefore exist before this function is called.
    co_await Clock::instance().sleep(std::chrono::milliseconds(ms));
    if (raise)
        throw std::runtime_error("no connection");
    co_return reply;
}

} // namespace

class TestNavigation : public QObject
{
    Q_OBJECT

    // The flow screen over the marketplace home.
    static FlowController *openFlowScreen()
    {
        Navigator &nav = Navigator::instance();
        auto routes = AppRoutes::factories();
        routes.insert(QStringLiteral("/flow"), [](const QVariant &, const QUrlQuery &) {
            return makePage<FlowController>(QStringLiteral("qrc:/x.qml"), Navigator::Transition::Slide, QString());
        });
        // The routes must be in place before the push, or /flow would be refused as unknown.
        nav.setRoutes(routes);
        // A page underneath is needed because the last page of the stack is never popped, and one
        // test pops the flow screen.
        nav.replaceAll(QStringLiteral("/marketplace-home"));
        nav.push(QStringLiteral("/flow"));
        return qobject_cast<FlowController *>(nav.currentController());
    }

private Q_SLOTS:
    void init()
    {
        // Navigator outlives a test, and some tests install routes of their own, so this runs
        // before each test and each data row.
        resetToAppRoutes();
    }

    void tableHoldsEveryRouteInOrder()
    {
        QStringList names;
        QList<Navigator::Transition> transitions;
        for (const auto &route : AppRoutes::table()) {
            names << route.name;
            transitions << route.transition;
        }
        // The documented 24 in their order, then the in-app web page; the
        // screens the folders add of their own follow in any order.
        QVERIFY(names.size() > 25);
        QCOMPARE(names.first(), QStringLiteral("/splash"));
        QCOMPARE(names.at(23), QStringLiteral("/update-required"));
        QCOMPARE(names.at(24), QStringLiteral("/web-page"));
        // indexOf() gives -1 for a missing name, so being greater than 24 also proves that the
        // route exists.
        QVERIFY(names.indexOf(QStringLiteral("/create-business")) > 24);
        QVERIFY(names.indexOf(QStringLiteral("/listing-detail")) > 24);
        QCOMPARE(names.indexOf(QStringLiteral("/marketplace-listing-detail")), 10);
        using T = Navigator::Transition;
        // Read by position, counted from 0: 0 to 9 fade, 10 to 22 slide, 23 (/update-required)
        // fades and 24 (/web-page) slides. Position 10 is /marketplace-listing-detail, the first
        // that slides.
        const QList<T> expected{T::Fade,  T::Fade,  T::Fade,  T::Fade,  T::Fade,  T::Fade,  T::Fade,
                                T::Fade,  T::Fade,  T::Fade,  T::Slide, T::Slide, T::Slide, T::Slide,
                                T::Slide, T::Slide, T::Slide, T::Slide, T::Slide, T::Slide, T::Slide,
                                T::Slide, T::Slide, T::Fade,  T::Slide};
        QCOMPARE(transitions.mid(0, 25), expected);
        for (const QString &name : names)
            QVERIFY2(Navigator::instance().hasRoute(name), qPrintable(name));
    }

    // Two folders claiming one route would make one of them unreachable.
    void routeTableRefusesASecondRecordAndKeepsItsOrder()
    {
        RouteTable table;
        table.add(placeholderRoute(QStringLiteral("/b"), Navigator::Transition::Fade));
        table.add(placeholderRoute(QStringLiteral("/a"), Navigator::Transition::Slide));
        // ignoreMessage() also demands the warning: the test fails if it is not printed.
        QTest::ignoreMessage(QtWarningMsg, "Route registered twice: /a");
        table.add(placeholderRoute(QStringLiteral("/a"), Navigator::Transition::Fade));
        QCOMPARE(table.records().size(), 2);
        // The first record wins: /a keeps Slide although the refused one asked for Fade.
        QCOMPARE(table.find(QStringLiteral("/a"))->transition, Navigator::Transition::Slide);
        // order() moves the named routes to the front and skips names the table does not hold, so
        // /b, /a becomes /a, /b. A route that is not named stays in the table behind them.
        table.order({QStringLiteral("/a"), QStringLiteral("/nowhere")});
        QCOMPARE(table.records().at(0).name, QStringLiteral("/a"));
        QCOMPARE(table.records().at(1).name, QStringLiteral("/b"));
        const auto factories = table.factories();
        // Calling the factory directly gives a page that no Navigator owns, so the test itself has
        // to unregister and delete the controller below.
        const Navigator::Page page = factories.value(QStringLiteral("/a"))(QVariantMap{{"k", 1}}, {});
        QCOMPARE(page.qml, QUrl(QStringLiteral("qrc:/Tradvale/ui/PlaceholderPage.qml")));
        QCOMPARE(page.transition, Navigator::Transition::Slide);
        QCOMPARE(qobject_cast<PlaceholderController *>(page.controller)->details(), QStringLiteral("{\"k\":1}"));
        page.unregister();
        delete page.controller;
    }

    void storefrontKey_data()
    {
        QTest::addColumn<QVariant>("argument");
        QTest::addColumn<QString>("key");
        QTest::newRow("none") << QVariant() << "b-1";
        QTest::newRow("plain text is the slug") << QVariant(QStringLiteral("mama-put")) << "mama-put";
        // The order of preference is slug, subdomain, business_id, id. This row holds three of
        // them and the slug wins.
        QTest::newRow("slug first") << QVariant(QVariantMap{{"id", "9"}, {"business_id", "b7"}, {"slug", "shop"}})
                                    << "shop";
        QTest::newRow("subdomain before ids") << QVariant(QVariantMap{{"id", "9"}, {"subdomain", "sub"}}) << "sub";
        QTest::newRow("business id before id") << QVariant(QVariantMap{{"id", "9"}, {"business_id", "b7"}}) << "b7";
        QTest::newRow("numeric id as text") << QVariant(QVariantMap{{"id", 42}}) << "42";
        // The entry exists but its value is null, so the search goes on to id and yields 9.
        QTest::newRow("null slug is not present") << QVariant(QVariantMap{{"slug", QVariant()}, {"id", "9"}}) << "9";
    }

    void storefrontKey()
    {
        QFETCH(QVariant, argument);
        QFETCH(QString, key);
        QCOMPARE(MarketplaceArguments::storefrontKey(argument), key);
    }

    void chatListFlagAndListingReferral()
    {
        QVERIFY(!OrdersArguments::chatListIsBusiness(QVariant()));
        // Only a real boolean counts. QVariant::toBool() alone would accept the text "true", so
        // the type matters here as well as the value.
        QVERIFY(!OrdersArguments::chatListIsBusiness(QVariantMap{{"is_business", "true"}}));
        QVERIFY(OrdersArguments::chatListIsBusiness(QVariantMap{{"is_business", true}}));

        const QUrlQuery query(QStringLiteral("ref=Q1"));
        QCOMPARE(MarketplaceArguments::listingReferral(QVariantMap{{"listing_id", "l1"}, {"ref", "A1"}}, query), "A1");
        QCOMPARE(MarketplaceArguments::listingReferral(QVariantMap{{"listing_id", "l1"}}, query), "Q1");
        QCOMPARE(MarketplaceArguments::listingReferral(QVariantMap{{"listing_id", "l1"}}, QUrlQuery()), QString());
    }

    void listingRouteReadsRefFromItsQuery()
    {
        Navigator &nav = Navigator::instance();
        // In ab%2012 the escape is %20 and the 12 after it is plain text, so the decoded ref is
        // "ab 12". The query is split off, and currentRoute() gives the bare path.
        nav.push(QStringLiteral("/marketplace-listing-detail?ref=ab%2012"), QVariantMap{{"listing_id", "L9"}});
        QCOMPARE(nav.currentRoute(), QStringLiteral("/marketplace-listing-detail"));
        QPointer<Controller> page = nav.currentController();
        QVERIFY(page);
        QCOMPARE(page->arguments().toMap().value("listing_id").toString(), QStringLiteral("L9"));
        QCOMPARE(page->routeQuery().queryItemValue(QStringLiteral("ref"), QUrl::FullyDecoded), QStringLiteral("ab 12"));
        // Taken before the second push and compared after the pop, so a registration left behind,
        // or one removed from the wrong page, shows up.
        const QStringList registered = Services::order();
        // The same route pushed again gets a controller of its own, with its
        // own arguments; the first page keeps its registration.
        nav.push(QStringLiteral("/marketplace-listing-detail"), QVariant());
        Controller *second = nav.currentController();
        QVERIFY(second && second != page);
        QVERIFY(second->arguments().isNull());
        QCOMPARE(page->arguments().toMap().value("listing_id").toString(), QStringLiteral("L9"));
        // The second page going leaves the first one's registration alone.
        nav.pop();
        QVERIFY(page);
        QCOMPARE(Services::order(), registered);
    }

    void stackOperations()
    {
        Navigator &nav = Navigator::instance();
        nav.replaceAll(QStringLiteral("/splash"));
        nav.push(QStringLiteral("/login"));
        nav.push(QStringLiteral("/register"), QVariantMap{{"from", "login"}});
        QCOMPARE(nav.stack(), (QStringList{"/splash", "/login", "/register"}));
        QCOMPARE(nav.argumentsStack().last().toMap().value("from"), QVariant("login"));

        QPointer<Controller> registerPage = nav.currentController();
        nav.replace(QStringLiteral("/forgot-password"));
        QCOMPARE(nav.stack(), (QStringList{"/splash", "/login", "/forgot-password"}));
        // A replaced page's controller is closed, unregistered and released.
        QVERIFY(!Services::isRegistered<PlaceholderController>(QStringLiteral("/register")));
        // Unregistering is checked at once, but the controller may be deleted later through the
        // event loop, so its end is waited for.
        QTRY_VERIFY(registerPage.isNull());

        nav.pop();
        QCOMPARE(nav.stack(), (QStringList{"/splash", "/login"}));
        nav.replaceAll(QStringLiteral("/favorites"));
        QCOMPARE(nav.stack(), QStringList{"/favorites"});
        QCOMPARE(Services::order(), QStringList{"FavoritesController"});
        // The last page is never popped.
        nav.pop();
        QCOMPARE(nav.stack(), QStringList{"/favorites"});
    }

    void initMayNavigateAway()
    {
        Navigator &nav = Navigator::instance();
        auto routes = AppRoutes::factories();
        routes.insert(QStringLiteral("/profile"), [](const QVariant &, const QUrlQuery &) {
            return makePage<LeavingController>(QStringLiteral("qrc:/x.qml"), Navigator::Transition::Slide, QString());
        });
        nav.setRoutes(routes);
        QSignalSpy replaced(&nav, &Navigator::replaceAllRequested);
        nav.replaceAll(QStringLiteral("/marketplace-home"));
        nav.push(QStringLiteral("/profile"));
        // Once the inner replaceAll() has run, the outer push must not put its page back, neither
        // on the stack nor among the services.
        QCOMPARE(nav.stack(), QStringList{"/login"});
        QVERIFY(!Services::isRegistered<LeavingController>());
        // The view hears of the pages in the order they came.
        QCOMPARE(replaced.size(), 2);
        // Argument 1 of the signal is the page's controller. The last one announced must be the
        // login page's, or the view would show a screen that the stack no longer holds.
        QCOMPARE(replaced.last().at(1).value<QObject *>(), nav.currentController());
    }

    void requestFlowOutcomes_data()
    {
        QTest::addColumn<QVariantMap>("reply");
        QTest::addColumn<bool>("raise");
        QTest::addColumn<QString>("step");
        QTest::addColumn<QStringList>("notices");
        QTest::newRow("success") << QVariantMap{{"status", "success"}} << false << "succeeded" << QStringList{};
        QTest::newRow("refused with its message")
            << QVariantMap{{"status", "error"}, {"message", "No stock"}} << false << "failed"
            << QStringList{"Refused / No stock"};
        QTest::newRow("refused without a message") << QVariantMap{{"status", "error"}, {"message", ""}} << false
                                                   << "failed" << QStringList{"Refused / Could not do it"};
        // The reply is never looked at: the exception comes first, and its text follows the
        // prefix, giving "Failed: no connection".
        QTest::newRow("not sent") << QVariantMap{} << true << "failed" << QStringList{"Error / Failed: no connection"};
    }

    void requestFlowOutcomes()
    {
        QFETCH(QVariantMap, reply);
        QFETCH(bool, raise);
        QFETCH(QString, step);
        QFETCH(QStringList, notices);
        FakeClock clock;
        QPointer<FlowController> page = openFlowScreen();
        page->start(replyAfter(100, reply, raise));
        QVERIFY(page->busy);
        clock.advance(100);
        QTRY_COMPARE(page->steps, QStringList{step});
        QCOMPARE(page->notices, notices);
        QVERIFY(!page->busy);
        QCOMPARE(page->busyChanges, 2);
    }

    // A flow whose page has left ends at its next resumption without a word
    // and without touching the screen, whether the controller still exists
    // (its page's exit) or is gone.
    void flowEndsSilentlyOnceItsPageHasLeft_data()
    {
        QTest::addColumn<bool>("deleted");
        QTest::newRow("closed") << false;
        QTest::newRow("deleted") << true;
    }

    void flowEndsSilentlyOnceItsPageHasLeft()
    {
        QFETCH(bool, deleted);
        FakeClock clock;
        QPointer<FlowController> page = openFlowScreen();
        page->start(replyAfter(100, QVariantMap{{"status", "success"}}, false));
        // Held by a view: the controller outlives its page's leaving.
        QObject item;
        // adopt() makes item the controller's parent, so pop() closes the page without deleting
        // the controller. In the closed row, item deletes it at the end of the test.
        Navigator::instance().adopt(page, &item);
        Navigator::instance().pop();
        QVERIFY(page);
        QVERIFY(page->isClosed());
        if (deleted)
            delete page.data();
        clock.advance(100);
        // Nothing is expected to happen, so there is no condition to poll; the short wait lets a
        // queued resumption run.
        QTest::qWait(20);
        // In the deleted row there is no object left to ask; what counts there is that advancing
        // the clock does not crash.
        if (!deleted) {
            QVERIFY(page->steps.isEmpty());
            QVERIFY(page->notices.isEmpty());
            // Only the switch to busy was counted, because releasing the flag skips a closed page.
            QCOMPARE(page->busyChanges, 1);
        }
    }

    // What a shown page's flow waits on may go without an answer (its clock,
    // or the network manager at exit): the flow ends without a notice and
    // lets its busy flag go.
    void flowEndsSilentlyWhenWhatItAwaitsGoes()
    {
        // Held by pointer so that the test can destroy the clock while the sleep is still pending.
        auto clock = std::make_unique<FakeClock>();
        QPointer<FlowController> page = openFlowScreen();
        page->start(replyAfter(100, QVariantMap{{"status", "success"}}, false));
        QVERIFY(page->busy);
        clock.reset();
        QVERIFY(!page->busy);
        QVERIFY(page->steps.isEmpty());
        QVERIFY(page->notices.isEmpty());
    }

    // A controller that two pages show (a shared screen state) belongs to the
    // first page: the second page going leaves it alive and working, and
    // once it is gone the stack reads it as gone, never as freed memory.
    void sharedControllerBelongsToTheFirstPage()
    {
        Navigator &nav = Navigator::instance();
        QPointer<FlowController> shared = new FlowController;
        auto routes = AppRoutes::factories();
        routes.insert(QStringLiteral("/shared"), [&shared](const QVariant &, const QUrlQuery &) {
            Navigator::Page page;
            page.qml = QUrl(QStringLiteral("qrc:/x.qml"));
            page.controller = shared.data();
            return page;
        });
        nav.setRoutes(routes);
        nav.replaceAll(QStringLiteral("/shared"));
        auto firstItem = std::make_unique<QObject>();
        nav.adopt(shared, firstItem.get());
        nav.push(QStringLiteral("/shared"));
        auto secondItem = std::make_unique<QObject>();
        // The second adopt() must not take over the parent, or destroying secondItem would delete
        // a controller the first page still shows.
        nav.adopt(shared, secondItem.get());
        QCOMPARE(shared->parent(), firstItem.get());

        nav.pop();
        secondItem.reset();
        QVERIFY(shared);
        QVERIFY(!shared->isClosed());
        QCOMPARE(nav.currentController(), shared.data());

        // Destroying the parent deletes the controller as its child. The page itself stays on the
        // stack, so currentController() has to answer null.
        firstItem.reset();
        QVERIFY(!shared);
        QCOMPARE(nav.currentController(), nullptr);
        nav.replaceAll(QStringLiteral("/marketplace-home"));
        QCOMPARE(nav.stack(), QStringList{"/marketplace-home"});
    }

    void unknownRouteIsRefused()
    {
        Navigator &nav = Navigator::instance();
        nav.replaceAll(QStringLiteral("/splash"));
        QTest::ignoreMessage(QtWarningMsg, "Unknown route: /nowhere");
        nav.push(QStringLiteral("/nowhere"));
        QCOMPARE(nav.stack(), QStringList{"/splash"});
    }

    void pageResultIsAwaited()
    {
        Navigator &nav = Navigator::instance();
        nav.replaceAll(QStringLiteral("/marketplace-home"));
        // Coroutine lambdas take what they need as parameters: captures would
        // die with the lambda temporary while the coroutine waits.
        const auto awaitFavorites = [](Navigator &n, std::optional<QVariant> &out) -> QCoro::Task<> {
            // Resumes when the pushed page goes. Both references must outlive the wait; they refer
            // to objects that live at least as long as the enclosing test.
            out = co_await n.pushForResult(QStringLiteral("/favorites"));
        };
        // Two layers: an empty optional means no answer yet, while an invalid QVariant inside it
        // means the page left without a value.
        std::optional<QVariant> result;
        auto waiter = awaitFavorites(nav, result);
        QVERIFY(!result);
        nav.pop(QStringLiteral("picked"));
        QTRY_VERIFY(result);
        QCOMPARE(*result, QVariant(QStringLiteral("picked")));

        // A page removed by a stack replacement answers with no value.
        result.reset();
        auto second = awaitFavorites(nav, result);
        nav.replaceAll(QStringLiteral("/login"));
        QTRY_VERIFY(result);
        QVERIFY(!result->isValid());
    }

    void themeModeFromSavedChoice_data()
    {
        QTest::addColumn<QString>("saved");
        QTest::addColumn<bool>("systemDark");
        QTest::addColumn<bool>("dark");
        QTest::newRow("dark") << "dark" << false << true;
        QTest::newRow("light on a dark system") << "light" << true << false;
        QTest::newRow("nothing follows a dark system") << QString() << true << true;
        QTest::newRow("empty follows a light system") << "" << false << false;
        // Only the exact lower-case words are choices, so "Dark" is treated like no choice at all.
        QTest::newRow("other text follows the system") << "Dark" << true << true;
    }

    void themeModeFromSavedChoice()
    {
        QFETCH(QString, saved);
        QFETCH(bool, systemDark);
        QFETCH(bool, dark);
        Theme &theme = Theme::instance();
        // Theme is shared between rows, so both inputs are set each time and nothing carries over
        // from the row before.
        theme.setSystemPrefersDark(systemDark);
        theme.setMode(Theme::modeFromSaved(saved));
        QCOMPARE(theme.isDark(), dark);
        QCOMPARE(AppColor::background(), QColor::fromRgba(dark ? 0xFF060812 : 0xFFF5F6FC));
        QCOMPARE(AppColor::onAccent(), dark ? QColor(Qt::black) : QColor(Qt::white));
    }
};

TRADVALE_TEST_MAIN(TestNavigation)
#include "tst_navigation.moc"
