#pragma once

// Where things go (the house rules every screen follows)
// ------------------------------------------------------
// A screen is four pieces in its subsystem's folder, named after it:
//   - `FooController` (.h/.cpp), derived from Controller: every observable the
//     page shows is a Q_PROPERTY with a NOTIFY signal, set through
//     assignAndNotify (core/Observable.h); invokables return void; a long
//     or live list is a KeyedListModel (core) that changes rows in place.
//   - `FooActivity.qml`: layout and bindings only, reading `controller`.
//   - one route record in the folder's `registerRoutes` (see ui/RouteTable.h),
//     with the name in the folder's names-only `…RouteNames.h`.
//   - a test on `ScreenEnvironment` (tests/support/AppFixtures.h) that opens the
//     route through the Navigator and reads the controller and the notices.
// An API family is a class of static coroutines in its subsystem's folder that
// decodes through the reply decoder of app/net with its declared policy, with
// one table test of request shape and replies (success, refusal with message,
// undecodable, not sent). A table query lives beside its table in
// app/storage; a long-lived service is built at start-up (app/shell) and
// registered with Services::put; screens find it with Services::find.
//
// Flows. A screen's coroutine is started with launch(), and every await in it
// goes through guarded(): once the page has left the stack the flow ends at
// its next resumption, silently, without touching the controller. A busy
// flag is held with holdBusy() for the length of a scope. Requests that
// follow the common shape (success test, failure notice with the reply's
// message or a fallback, the text for a request that could not be sent) go
// through request(). A part of a screen (a flow object it owns) runs its
// coroutines through its screen's controller the same way.
//
// Actions. A press that sends or writes (save, submit, pay, create, invite,
// withdraw) starts its flow with runOnce(name, ...): while that run is in
// flight a second press (or Enter) starts nothing. The run's own busy state
// is in `runningActions` (name -> true), which the bound control reads,
// `enabled: !controller.runningActions.withdraw`; loads never touch it.

#include <QObject>
#include <QPointer>
#include <QUrlQuery>
#include <QVariant>

#include <QCoroTask>

#include <concepts>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

// Thrown into a screen flow that resumes after its page has gone; launch()
// ends the flow silently. Deliberately not a std::exception, so the flows'
// own `catch (const std::exception &)` never takes it for a failure.
struct PageLeft
{
};

// Holds a busy flag up for the length of a scope: set on creation, cleared
// when the scope ends however it ends (a failure, the page leaving), or
// earlier with release().
class BusyScope
{
public:
    BusyScope() = default;
    explicit BusyScope(std::function<void(bool)> set) : m_set(std::move(set))
    {
        if (m_set)
            m_set(true);
    }
    BusyScope(BusyScope &&other) noexcept : m_set(std::exchange(other.m_set, {})) {}
    BusyScope &operator=(BusyScope &&other) noexcept
    {
        release();
        m_set = std::exchange(other.m_set, {});
        return *this;
    }
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;
    ~BusyScope() { release(); }

    void release()
    {
        if (auto set = std::exchange(m_set, {}))
            set(false);
    }

private:
    std::function<void(bool)> m_set;
};

// The common shape of a screen's request: what counts as success, and what
// the failure notice says.
struct RequestFlow
{
    // The success test of the reply. Required.
    std::function<bool(const QVariantMap &reply)> succeeded;
    // A reply that could not be read: handled as a request that raised.
    std::function<bool(const QVariantMap &reply)> unreadable;
    // A refusal: the title, and the text when the reply carries no "message".
    QString refusedTitle = QStringLiteral("Error");
    QString fallback;
    // A request that raised (not sent, unreadable): the title and text; with
    // withErrorText the error's own text is appended to it.
    QString raisedTitle = QStringLiteral("Error");
    QString raisedText;
    bool withErrorText = false;
    // Shows a failure notice (title, message) in the screen's style.
    std::function<void(const QString &, const QString &)> notify;
};

// The base of every screen controller. The navigator builds it with the route's
// arguments, registers it, runs init(), and runs close() when the page goes
// away (cancel watches, timers and pending work there).
class Controller : public QObject
{
    Q_OBJECT
    // The actions now running, by name (each true); an action not running
    // has no key. Typed loosely for QML, which reads it by the action's name.
    Q_PROPERTY(QVariant runningActions READ runningActions NOTIFY runningActionsChanged)
public:
    explicit Controller(QObject *parent = nullptr) : QObject(parent) {}

    virtual void init() {}
    virtual void close() {}

    // Called by the navigator when the page leaves the stack. The controller
    // may still exist for the page's exit transition, but counts as gone.
    void shutDown()
    {
        if (m_closed)
            return;
        m_closed = true;
        close();
    }
    bool isClosed() const { return m_closed; }

    // The argument the page was opened with and the query of its route name
    // ("/route?ref=X" gives ref=X).
    QVariant arguments() const { return m_arguments; }
    QUrlQuery routeQuery() const { return m_routeQuery; }
    void setRoute(const QVariant &arguments, const QUrlQuery &query)
    {
        m_arguments = arguments;
        m_routeQuery = query;
    }

    // Arguments as a map with text keys; anything else counts as an empty map.
    QVariantMap argumentMap() const
    {
        return m_arguments.typeId() == QMetaType::QVariantMap ? m_arguments.toMap() : QVariantMap{};
    }

    // The reply's "message" when it is a non-empty text, else the fallback.
    static QString messageOr(const QVariantMap &reply, const QString &fallback);

    // The flow helpers are public so that the parts of a screen (a flow
    // object it owns, a dialog) run their coroutines for the screen's page.

    // Starts a screen flow without waiting for it. A flow that meets its
    // page gone (PageLeft) ends silently; any other escaping error is logged
    // as "<what>: <error>".
    void launch(QCoro::Task<> flow, const QString &what);

    // Awaits a step of a flow; when the flow resumes after the page has left
    // (or the controller is gone), raises PageLeft instead of going on,
    // whether the step succeeded or failed.
    template<class T>
    QCoro::Task<T> guarded(QCoro::Task<T> step)
    {
        return resumeWhileShown(QPointer<Controller>(this), std::move(step));
    }

    // A busy flag's setter that does nothing once the page has left (nothing
    // shows the flag any more) or the controller is gone.
    template<class C>
        requires std::derived_from<C, Controller>
    std::function<void(bool)> busySetter(void (C::*setter)(bool))
    {
        return [page = QPointer<C>(static_cast<C *>(this)), setter](bool on) {
            if (page && !page->isClosed())
                (page.data()->*setter)(on);
        };
    }

    // Sets the busy flag through `setter` until the scope ends.
    template<class C>
        requires std::derived_from<C, Controller>
    [[nodiscard]] BusyScope holdBusy(void (C::*setter)(bool))
    {
        return BusyScope(busySetter(setter));
    }

    // Sends a request while the page is shown and applies the flow's success
    // test. A refusal or a raised error shows the flow's failure notice and
    // gives nullopt; a success gives the reply. PageLeft passes through.
    QCoro::Task<std::optional<QVariantMap>> request(QCoro::Task<QVariantMap> call, RequestFlow flow);

    // Runs the flow that `makeFlow()` starts as the action `action`, unless a
    // run of that action is still in flight: then nothing is started and the
    // answer is false. The action counts as running from this call until its
    // flow ends, however it ends (a reply, a failure, a refusal found before
    // sending, the page leaving). Errors escaping the flow are logged as
    // launch() does, under the action's name.
    template<class MakeFlow>
        requires std::is_invocable_r_v<QCoro::Task<>, MakeFlow>
    bool runOnce(const QString &action, MakeFlow &&makeFlow)
    {
        if (m_runningActions.contains(action))
            return false;
        setActionRunning(action, true);
        launch(actionRun(QPointer<Controller>(this), action, std::forward<MakeFlow>(makeFlow)()), action);
        return true;
    }
    bool isActionRunning(const QString &action) const { return m_runningActions.contains(action); }
    QVariantMap runningActions() const { return m_runningActions; }

Q_SIGNALS:
    void runningActionsChanged();

private:
    static QCoro::Task<> actionRun(QPointer<Controller> page, QString action, QCoro::Task<> flow);
    void setActionRunning(const QString &action, bool running);

    template<class T>
    static QCoro::Task<T> resumeWhileShown(QPointer<Controller> page, QCoro::Task<T> step)
    {
        // A step that fails after the page has left ends the flow the same
        // way as one that succeeds: its catch blocks must not run on a
        // controller that is closed or gone.
        if constexpr (std::is_void_v<T>) {
            try {
                co_await std::move(step);
            } catch (...) {
                ensureShown(page);
                throw;
            }
            ensureShown(page);
        } else {
            std::optional<T> value;
            try {
                value.emplace(co_await std::move(step));
            } catch (...) {
                ensureShown(page);
                throw;
            }
            ensureShown(page);
            co_return std::move(*value);
        }
    }

    static void ensureShown(const QPointer<Controller> &page)
    {
        if (!page || page->isClosed())
            throw PageLeft{};
    }

    QVariant m_arguments;
    QUrlQuery m_routeQuery;
    QVariantMap m_runningActions;
    bool m_closed = false;
};

// The lifetime guard of a screen's coroutine: false once the controller is
// deleted or its page has left the stack, whichever comes first. For the few
// places that must not raise (dialog objects, services); screens use
// launch() and guarded().
template<class T>
class ControllerGuard
{
public:
    explicit ControllerGuard(T *controller) : m_controller(controller) {}
    explicit operator bool() const { return m_controller && !m_controller->isClosed(); }
    T *operator->() const { return m_controller.data(); }
    T *get() const { return m_controller.data(); }

private:
    QPointer<T> m_controller;
};

// Chosen over the plain QPointer guard of core/Async.h for controllers.
template<class T>
    requires std::derived_from<T, Controller>
ControllerGuard<T> guard(T *controller)
{
    return ControllerGuard<T>(controller);
}
