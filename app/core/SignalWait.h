#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <concepts>
#include <coroutine>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>

// Raised into a coroutine that awaited a signal of an object destroyed before
// sending it: that wait could never end. A network manager takes its replies
// along, the application object its timers, a test clock its sleepers; the
// coroutines waiting on them end their chains then, instead of staying
// suspended for ever with everything their frames hold. runDetached() and a
// screen's launch() end such a chain silently, as a flow whose page left.
// Deliberately not a std::exception, so that a flow's own
// `catch (const std::exception &)` never takes it for a failure to show.
struct SenderGone
{
};

// When a coroutine awaiting a signal goes on: inside the emission, or from the
// event loop just after it (as Qt's queued connections do).
enum class Resume { AtEmission, FromEventLoop };

namespace signalwait {

template<class>
struct Arguments;
template<class Class, class Result, class... Args>
struct Arguments<Result (Class::*)(Args...)>
{
    using type = std::tuple<std::remove_cvref_t<Args>...>;
};

// What the co_await gives: nothing, the one argument, or all of them.
template<class Tuple>
struct Value
{
    using type = Tuple;
};
template<>
struct Value<std::tuple<>>
{
    using type = void;
};
template<class Arg>
struct Value<std::tuple<Arg>>
{
    using type = Arg;
};

} // namespace signalwait

// The awaitable of awaitSignal().
template<class Sender, class Signal>
class SignalWait
{
public:
    using Arguments = typename signalwait::Arguments<Signal>::type;
    using Value = typename signalwait::Value<Arguments>::type;

    SignalWait(Sender *sender, Signal signal, Resume resume)
        : m_sender(sender)
        , m_signal(signal)
        , m_resume(resume)
    {}
    SignalWait(const SignalWait &) = delete;
    SignalWait &operator=(const SignalWait &) = delete;
    ~SignalWait() { disconnect(); }

    bool await_ready() const noexcept { return !m_sender; }

    void await_suspend(std::coroutine_handle<> waiting)
    {
        m_waiting = waiting;
        Sender *sender = m_sender.data();
        m_sent = QObject::connect(
            sender, m_signal, sender,
            [this](auto &&...arguments) {
                disconnect();
                m_arguments.emplace(std::forward<decltype(arguments)>(arguments)...);
                const std::coroutine_handle<> next = m_waiting;
                // Nothing of this awaiter is touched once the coroutine goes
                // on: it ends with the co_await that made it.
                if (m_resume == Resume::FromEventLoop && QCoreApplication::instance())
                    QMetaObject::invokeMethod(
                        QCoreApplication::instance(), [next] { next.resume(); }, Qt::QueuedConnection);
                else
                    next.resume();
            },
            Qt::DirectConnection);
        // Emitted once the sender's own parts are gone; its QPointers already
        // read null, so the unwinding chain cannot reach it.
        m_gone = QObject::connect(sender, &QObject::destroyed, [this] {
            disconnect();
            m_waiting.resume();
        });
    }

    Value await_resume()
    {
        if (!m_arguments)
            throw SenderGone{};
        if constexpr (std::is_void_v<Value>)
            return;
        else if constexpr (std::tuple_size_v<Arguments> == 1)
            return std::get<0>(std::move(*m_arguments));
        else
            return std::move(*m_arguments);
    }

private:
    void disconnect()
    {
        QObject::disconnect(m_sent);
        QObject::disconnect(m_gone);
    }

    QPointer<Sender> m_sender;
    Signal m_signal;
    Resume m_resume;
    std::coroutine_handle<> m_waiting;
    QMetaObject::Connection m_sent;
    QMetaObject::Connection m_gone;
    std::optional<Arguments> m_arguments;
};

// Awaits `signal` of `sender` and gives its arguments. A sender destroyed
// before it sends (or already gone) ends the wait with SenderGone, which
// launch() and runDetached() take as the end of the chain, not a failure:
//
//     co_await awaitSignal(reply, &QNetworkReply::finished);
template<std::derived_from<QObject> Sender, class Signal>
SignalWait<Sender, Signal> awaitSignal(Sender *sender, Signal signal, Resume resume = Resume::AtEmission)
{
    return SignalWait<Sender, Signal>(sender, signal, resume);
}

// Deletes the object a wait is on when the scope ends, unless it is gone
// already: its parent took it along, which is what ended the wait.
template<class T>
class ScopedWaitee
{
public:
    explicit ScopedWaitee(T *object)
        : m_object(object)
    {}
    ScopedWaitee(const ScopedWaitee &) = delete;
    ScopedWaitee &operator=(const ScopedWaitee &) = delete;
    ~ScopedWaitee() { delete m_object.data(); }
    T *get() const { return m_object.data(); }
    T *operator->() const { return m_object.data(); }

private:
    QPointer<T> m_object;
};
