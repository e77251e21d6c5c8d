#pragma once

#include "net/SessionManager.h"
#include "ui/Controller.h"

#include <QtQml/qqmlregistration.h>

// The controller of a route whose screen is not built yet: the page shows the
// route and what it was opened with.
class PlaceholderController : public Controller
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the navigator")
    Q_PROPERTY(QString route READ route CONSTANT)
    Q_PROPERTY(QString details READ details CONSTANT)
    // Until the marketplace home exists, its placeholder is where a signed-in
    // user starts a new store.
    Q_PROPERTY(bool offersCreateStore READ offersCreateStore CONSTANT)

public:
    PlaceholderController(QString route, QString details, QObject *parent = nullptr)
        : Controller(parent), m_route(std::move(route)), m_details(std::move(details))
    {
    }

    QString route() const { return m_route; }
    QString details() const { return m_details; }
    bool offersCreateStore() const
    {
        return m_route == QLatin1String("/marketplace-home") && SessionManager::isLoggedIn();
    }

private:
    QString m_route;
    QString m_details;
};
