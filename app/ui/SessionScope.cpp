#include "ui/SessionScope.h"

#include "net/SessionManager.h"
#include "ui/BusinessContext.h"
#include "ui/Navigator.h"

#include <QJSEngine>
#include <QPointer>

#include <memory>

void SessionScope::bind(Controller *made, DataOwner owner, std::function<void()> unregister)
{
    // The tab views get these controllers from invokables; a parentless
    // object returned that way would become the script engine's to collect
    // while its owner still holds it. Its end is decided here.
    QJSEngine::setObjectOwnership(made, QJSEngine::CppOwnership);
    const QString user = SessionManager::getUserId();
    const QString business = SessionManager::getBusinessId();
    QPointer<BusinessContext> home = owner == DataOwner::Business ? Services::find<BusinessContext>() : nullptr;
    auto ended = std::make_shared<bool>(false);
    // Closed and unregistered at once; deleted with the page being left (a
    // view may still read the controller during its exit transition), or
    // with the business home it served.
    auto end = [page = QPointer<Controller>(made), unregister, ended, home](bool homeGone) {
        if (!page)
            return;
        if (!*ended) {
            *ended = true;
            page->shutDown();
            unregister();
        }
        if (homeGone) {
            page->deleteLater();
        } else if (!home) {
            Controller *leaving = Navigator::instance().currentController();
            if (leaving && leaving != page)
                QObject::connect(leaving, &QObject::destroyed, page.data(), &QObject::deleteLater);
            else
                page->deleteLater();
        }
    };
    QObject::connect(&SessionManager::notifier(), &SessionNotifier::sessionCleared, made, [end] { end(false); });
    QObject::connect(&SessionManager::notifier(), &SessionNotifier::accessTokenChanged, made,
                     [end, owner, user, business](const QString &) {
                         if (SessionManager::getUserId() != user
                             || (owner == DataOwner::Business && SessionManager::getBusinessId() != business))
                             end(false);
                     });
    if (home)
        QObject::connect(home, &QObject::destroyed, made, [end] { end(true); });
}
