#pragma once

// How a screen joins the application
// ----------------------------------
// Every subsystem folder declares its route names in a names-only header
// (`launch/LaunchRoutes.h`, `account/AccountRoutes.h`, …) that includes
// nothing but Qt and app/ui, so any folder at or above ui may name a route
// without depending on the screen behind it. Beside it, the folder's
// `registerRoutes(RouteTable &)` adds one record per route: the name, the
// factory of the page's controller, the QML page and the transition. The
// shell (app/shell) calls every folder's registerRoutes and hands the table to
// the Navigator. A route whose screen is not built yet registers a
// placeholder record (placeholderRoute) in the folder that will own it.
//
// A new screen therefore needs: `FooController` + `FooActivity.qml` in its
// folder, its name in the folder's `…Routes.h`, one `add(screenRoute<…>(…))`
// line in the folder's registerRoutes, and a test on `ScreenEnvironment`.
// Arguments are read by the controller (Controller::arguments()); argument
// rules that other screens share live beside the screen in its folder.

#include "ui/Navigator.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>

// One route: what it opens and how.
struct RouteRecord
{
    QString name;
    // Builds the page's controller (registered, see registerScreen) from the
    // route's arguments and the query of its name.
    std::function<Navigator::Page(const QVariant &arguments, const QUrlQuery &query)> makeController;
    QUrl page;
    Navigator::Transition transition = Navigator::Transition::Fade;
};

class RouteTable
{
public:
    // Adds a route; a second record for a name that is already there is
    // refused with a warning (two folders must not claim one route).
    void add(RouteRecord record);

    const QList<RouteRecord> &records() const { return m_records; }
    const RouteRecord *find(const QString &name) const;

    // Puts the named routes first, in the given order; the others follow in
    // the order they were added.
    void order(const QStringList &names);

    // The page factories for the Navigator.
    QHash<QString, Navigator::PageFactory> factories() const;

private:
    QList<RouteRecord> m_records;
};

// The qrc address of a page of the one QML module ("account/LoginActivity.qml").
inline QUrl modulePage(const QString &path)
{
    return QUrl(QStringLiteral("qrc:/Tradvale/") + path);
}

// A route whose controller C is built without arguments (it reads them in
// init()) and registered untagged.
template<class C>
RouteRecord screenRoute(const QString &name, const QString &qml, Navigator::Transition transition)
{
    return RouteRecord{name,
                       [](const QVariant &, const QUrlQuery &) {
                           auto *controller = new C;
                           Navigator::Page page;
                           page.controller = controller;
                           page.unregister = registerScreen<C>(controller);
                           return page;
                       },
                       modulePage(qml), transition};
}

// A route whose screen is not built yet: the placeholder page shows the route
// and `describe`'s account of its arguments (by default the argument map).
using ArgumentDescriber = std::function<QString(const QVariant &arguments, const QUrlQuery &query)>;
RouteRecord placeholderRoute(const QString &name, Navigator::Transition transition,
                             ArgumentDescriber describe = {});

// The default account of a placeholder's arguments: the map as compact JSON,
// nothing when it is empty.
QString describeArgumentMap(const QVariant &arguments);
