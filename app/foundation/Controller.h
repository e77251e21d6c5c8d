#pragma once

#include <QObject>
#include <QUrlQuery>
#include <QVariant>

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
};
