#pragma once

#include <QObject>
#include <QPointer>
#include <QUrlQuery>
#include <QVariant>

#include <concepts>

// The base of every screen controller. The navigator builds it with the route's
// arguments, registers it, runs init(), and runs close() when the page goes
// away (cancel watches, timers and pending work there).
class Controller : public QObject
{
    Q_OBJECT
public:
    explicit Controller(QObject *parent = nullptr) : QObject(parent) {}

    virtual void init() {}
    virtual void close() {}

    // Called by the navigator when the page leaves the stack. The controller
    // may still exist for the page's exit transition, but counts as gone.
    void shutDown()
    {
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

private:
    QVariant m_arguments;
    QUrlQuery m_routeQuery;
    bool m_closed = false;
};

// The lifetime guard of a screen's coroutine: false once the controller is
// deleted or its page has left the stack, whichever comes first.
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
