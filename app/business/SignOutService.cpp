/*
 * Signs the user out in a fixed order: send the queued changes, ask about those that remain, copy
 * the tokens, clear the session, open the marketplace home, and only then send the logout. The
 * running flag covers the part that can wait on the network or the user, and is released before
 * the logout goes out.
 */
#include "business/SignOutService.h"

#include "business/ChangeQueueFlush.h"
#include "business/UnsentChangesDialog.h"
#include "core/Async.h"
#include "core/Services.h"
#include "marketplace/MarketplaceRouteNames.h"
#include "net/AppConfig.h"
#include "net/Http.h"
#include "net/SessionManager.h"
#include "sync/SyncEngineService.h"
#include "ui/Navigator.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>

void SignOutService::signOut()
{
    runDetached(signOutAsync(), QStringLiteral("Signing out"));
}

QCoro::Task<> SignOutService::signOutAsync()
{
    // A second press while the first is still sending or asking does nothing.
    if (m_running)
        co_return;
    m_running = true;
    // This object may be destroyed during the awaits below, so m_running is written afterwards
    // only while the guard still holds.
    auto alive = guard(this);
    // Without a login the queue and the question are skipped, but the clearing and the navigation
    // below still run.
    if (SessionManager::isLoggedIn()) {
        const ChangeQueueFlush::Kept kept = co_await ChangeQueueFlush::instance().sendAndCount();
        if (kept.total() > 0) {
            const bool leave = co_await UnsentChangesDialog::instance().ask(kept.unsent, kept.needAttention);
            if (!leave) {
                // "Stay": the session goes on, and the push is tried again.
                if (auto *engine = Services::find<SyncEngineService>())
                    runDetached([](SyncEngineService *e) -> QCoro::Task<> { co_await e->processSyncQueue(); }(engine),
                                QStringLiteral("Pushing after staying signed in"));
                if (alive)
                    m_running = false;
                co_return;
            }
        }
    }
    // Cleared first: the tokens kept here authorise the logout, because an
    // ordinary authenticated request after clearing would carry none.
    const QString accessToken = SessionManager::getAuth();
    const QString refreshToken = SessionManager::getRefreshToken();
    SessionManager::clearSession();
    Navigator::instance().replaceAll(QString::fromLatin1(MarketplaceRoutes::marketplaceHome));
    if (alive)
        m_running = false;
    // The logout is static and takes both tokens by value, so it depends neither on this object
    // nor on the cleared session.
    runDetached(sendLogout(accessToken, refreshToken), QStringLiteral("Logout"));
}

QCoro::Task<> SignOutService::sendLogout(QString accessToken, QString refreshToken)
{
    // With no access token there is nothing to authorise the request with, so none is sent.
    if (accessToken.isEmpty())
        co_return;
    QNetworkRequest request{QUrl(AppConfig::logoutEndpoint())};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("Authorization", "Bearer " + accessToken.toUtf8());
    const QByteArray body =
        QJsonDocument(QJsonObject{{QStringLiteral("refresh_token"), refreshToken}}).toJson(QJsonDocument::Compact);
    HttpOptions options;
    // Both limits are the same ten seconds: the total one also ends a reply that keeps trickling
    // in and so never counts as idle.
    options.idleTimeout = logoutTimeout;
    options.totalTimeout = logoutTimeout;
    // The user is already signed out on this device, so a failure is only logged.
    try {
        co_await Http::send(request, "POST", body, options);
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("Logout API error: ") + QString::fromUtf8(e.what());
    }
}
