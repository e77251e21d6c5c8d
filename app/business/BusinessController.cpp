/*
 * Loads the user's businesses, moves the session from one to another and creates new ones.
 * fetchMemberships() and switchBusiness() only start detached coroutines; the work runs in the
 * awaitable methods, between begin() and end(), which share the counter behind the loading state.
 * A switch sends the queued changes of the open session, asks for a token, stores it, starts the
 * sync and then replaces the pages. createBusiness() takes similar steps itself when the reply has
 * a token, and otherwise leaves them to switchBusinessAsync() if it has an id. After an await,
 * members are touched only if the controller still exists.
 */
#include "business/BusinessController.h"

#include "account/AccountRouteNames.h"
#include "account/VerificationRequiredDialog.h"
#include "api/Membership.h"
#include "business/BusinessNotices.h"
#include "business/BusinessRouteNames.h"
#include "business/ChangeQueueFlush.h"
#include "core/Async.h"
#include "core/PayloadLog.h"
#include "core/Services.h"
#include "marketplace/MarketplaceRouteNames.h"
#include "net/SessionManager.h"
#include "sync/SyncEngineService.h"
#include "ui/Navigator.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <stdexcept>

namespace {

void showError(const QString &message)
{
    showBusinessNotice(ToastHelper::Kind::Error, QStringLiteral("Error"), message);
}

void showCreated()
{
    showBusinessNotice(ToastHelper::Kind::Success, QStringLiteral("Success"),
                            QStringLiteral("Business created successfully"));
}

} // namespace

void startForcedPull(const QString &logPrefix)
{
    try {
        auto *engine = Services::find<SyncEngineService>();
        // Thrown only to reach the catch below, so a missing engine ends up in the log under the
        // caller's prefix and never reaches the caller.
        if (!engine)
            throw std::runtime_error("SyncEngineService is not registered");
        // The engine is a parameter of the lambda, not a capture: parameters are copied into the
        // coroutine's frame, while captures would be gone with the temporary lambda as soon as
        // this statement ends.
        runDetached(
            [](SyncEngineService *service) -> QCoro::Task<> { co_await service->syncFromRemote(true); }(engine),
            QStringLiteral("Forced pull"));
    } catch (const std::exception &e) {
        qDebug().noquote() << logPrefix + QString::fromUtf8(e.what());
    }
}

void startQueuedPush(const QString &logPrefix)
{
    try {
        auto *engine = Services::find<SyncEngineService>();
        if (!engine)
            throw std::runtime_error("SyncEngineService is not registered");
        // Passed as a parameter for the same lifetime reason as in startForcedPull().
        runDetached(
            [](SyncEngineService *service) -> QCoro::Task<> { co_await service->processSyncQueue(); }(engine),
            QStringLiteral("Sending queued changes"));
    } catch (const std::exception &e) {
        qDebug().noquote() << logPrefix + QString::fromUtf8(e.what());
    }
}

BusinessController::BusinessController(QObject *parent) : BusinessMemberships(parent)
{
    // The list is the signed-in user's: a sign-out or the next sign-in must
    // not show the last user's businesses while the new list loads.
    connect(&SessionManager::notifier(), &SessionNotifier::sessionCleared, this,
            [this] { setMemberships({}); });
}

// Registers one object under two types, so a lookup of BusinessMemberships finds the same list as
// one of BusinessController. It has no parent, and a controller that is already registered is
// returned as it is.
BusinessController *BusinessController::installShared()
{
    if (auto *held = Services::find<BusinessController>())
        return held;
    auto *controller = new BusinessController;
    Services::add<BusinessController>(controller, {}, Services::Lifetime::Permanent);
    Services::add<BusinessMemberships>(controller, {}, Services::Lifetime::Permanent);
    return controller;
}

// The owner becomes the parent of a new controller, and release() later recognises it by that. If
// a controller is already registered, the owner is ignored and the caller merely shares it.
BusinessController *BusinessController::acquire(QObject *owner)
{
    if (auto *held = Services::find<BusinessController>())
        return held;
    auto *controller = new BusinessController(owner);
    Services::add<BusinessController>(controller);
    Services::add<BusinessMemberships>(controller);
    return controller;
}

void BusinessController::release(QObject *owner)
{
    auto *held = Services::find<BusinessController>();
    // Only the owner whose acquire() created the controller can take it down; a page that was
    // handed an existing one changes nothing here. Both registrations are removed, matching the
    // two made in acquire().
    if (!held || held->parent() != owner)
        return;
    Services::remove<BusinessController>({}, held);
    Services::remove<BusinessMemberships>({}, held);
}

// At least one count must be above zero, or the sentence would start without a subject; the caller
// checks the total first. With 2, 3 and "Shop" it reads "2 unsent changes and 3 changes that need
// attention of Shop stay on this device until its next session here."
QString BusinessController::keptChangesMessage(int unsent, int needAttention, const QString &businessName)
{
    QStringList parts;
    if (unsent > 0)
        parts << (unsent == 1 ? QStringLiteral("1 unsent change") : QStringLiteral("%1 unsent changes").arg(unsent));
    if (needAttention > 0)
        parts << (needAttention == 1 ? QStringLiteral("1 change that needs attention")
                                     : QStringLiteral("%1 changes that need attention").arg(needAttention));
    const QString changes = parts.join(QStringLiteral(" and "));
    const QString business = businessName.isEmpty() ? QStringLiteral("this business") : businessName;
    return changes + QStringLiteral(" of %1 stay on this device until its next session here.").arg(business);
}

void BusinessController::begin()
{
    // Operations can nest, as when createBusiness() awaits a switch. The counter then goes 1, 2,
    // 1, 0 and the signal is sent only at the first and last step, so the loading state does not
    // flicker. Each begin() needs its end() as long as the controller lives.
    if (++m_running == 1)
        Q_EMIT isLoadingChanged();
    setErrorMessage(QString());
}

void BusinessController::end()
{
    if (--m_running == 0)
        Q_EMIT isLoadingChanged();
}

void BusinessController::setErrorMessage(const QString &message)
{
    if (m_errorMessage != message) {
        m_errorMessage = message;
        Q_EMIT errorMessageChanged();
    }
}

void BusinessController::setMemberships(const QVariantList &list)
{
    // Compared by value, so fetching an unchanged list sends no signal.
    if (m_memberships != list) {
        m_memberships = list;
        Q_EMIT membershipsChanged();
    }
}

void BusinessController::fetchMemberships()
{
    runDetached(fetchMembershipsAsync(), QStringLiteral("Fetching memberships"));
}

void BusinessController::switchBusiness(const QString &businessId)
{
    // The pointer and the id are parameters so that the coroutine owns copies of them. An empty id
    // becomes nullopt, which switchBusinessAsync() takes as leaving for the marketplace.
    runDetached(
        [](QPointer<BusinessController> self, std::optional<QString> id) -> QCoro::Task<> {
            if (self)
                co_await self->switchBusinessAsync(id);
        }(this, businessId.isEmpty() ? std::nullopt : std::optional<QString>(businessId)),
        QStringLiteral("Switching business"));
}

QCoro::Task<> BusinessController::fetchMembershipsAsync()
{
    auto alive = guard(this);
    begin();
    try {
        const QJsonValue reply = co_await BusinessApi::getMemberships();
        // end() is skipped on purpose: the counter it would change belongs to an object that no
        // longer exists.
        if (!alive)
            co_return;
        qCDebug(lcPayload).noquote() << "Memberships:"
                                     << QJsonDocument::fromVariant(reply.toVariant()).toJson(QJsonDocument::Compact);
        // A failure brings its own message, while a refusal gets the fixed text. In both cases the
        // list loaded earlier is kept.
        const ApiResult<QVariantList> memberships = Membership::listOf(reply);
        if (memberships.ok())
            setMemberships(memberships.value());
        else
            setErrorMessage(memberships.failed() ? memberships.message()
                                                 : QStringLiteral("Failed to fetch memberships"));
    } catch (const std::exception &e) {
        if (alive)
            setErrorMessage(QString::fromUtf8(e.what()));
    }
    if (alive)
        end();
}

QCoro::Task<bool> BusinessController::switchBusinessAsync(std::optional<QString> businessId, bool announceKept)
{
    auto alive = guard(this);
    begin();
    bool switched = false;
    try {
        // Read before the new token is stored, because the notice at the end names the business
        // being left, not the one being opened.
        const QString leavingName = SessionManager::getBusinessName();
        // Whatever the open session queued goes out under its own token first;
        // what cannot go out stays queued under its owner.
        const ChangeQueueFlush::Kept kept = co_await ChangeQueueFlush::instance().sendAndCount();
        const ApiResult<QString> answer = co_await BusinessApi::switchTo(businessId);
        if (!alive)
            co_return false;
        // Thrown to share the handling of unexpected errors below: the details go into
        // errorMessage, while the notice shows a general text. A refusal shows its own message in
        // both.
        if (answer.failed())
            throw std::runtime_error(answer.message().toStdString());
        if (answer.refused()) {
            setErrorMessage(answer.messageOr(QStringLiteral("Failed to switch business")));
            showError(m_errorMessage);
        } else {
            // With an empty token, asking for business "9" while the stored one is "7" fails, and
            // asking for "7" goes on. nullopt is compared as an empty id, so leaving for the
            // marketplace without a token works only if the stored session names no business.
            const QString token = answer.value();
            // Without a new token the home would open on the old one: only
            // acceptable when the stored token already names that business.
            if (token.isEmpty() && SessionManager::getBusinessId() != businessId.value_or(QString())) {
                setErrorMessage(QStringLiteral("Failed to switch business"));
                showError(m_errorMessage);
            } else {
                // Stored before the pull, the push and the new home page are started, so that they
                // begin in the new session.
                if (!token.isEmpty())
                    SessionManager::setAuth(token);
                // The marketplace has no business data to synchronise, so neither a pull nor a
                // push is started for it.
                if (businessId) {
                    startForcedPull(QStringLiteral("Failed to trigger background sync: "));
                    // Changes an earlier session of this business left on the
                    // device were waiting for this one.
                    startQueuedPush(QStringLiteral("Failed to send queued changes: "));
                }
                Navigator::instance().replaceAll(QString::fromLatin1(businessId ? BusinessRoutes::businessHome
                                                                                : MarketplaceRoutes::marketplaceHome));
                if (kept.total() > 0 && announceKept)
                    showBusinessNotice(ToastHelper::Kind::Info, QStringLiteral("Changes Kept"),
                                       keptChangesMessage(kept.unsent, kept.needAttention, leavingName));
                switched = true;
            }
        }
    } catch (const std::exception &e) {
        if (!alive)
            co_return false;
        setErrorMessage(QString::fromUtf8(e.what()));
        showError(QStringLiteral("An unexpected error occurred"));
    }
    if (alive)
        end();
    co_return switched;
}

QCoro::Task<bool> BusinessController::createBusiness(CreateTenantRequest request)
{
    auto alive = guard(this);
    begin();
    bool created = false;
    try {
        const ApiResult<CreatedBusiness> answer = co_await BusinessApi::create(std::move(request));
        if (!alive)
            co_return false;
        if (answer.failed())
            throw std::runtime_error(answer.message().toStdString());
        if (answer.ok()) {
            const std::optional<QString> businessId = answer.value().businessId;
            const std::optional<QString> token = answer.value().accessToken;
            // An empty token counts as none and leads to the branches below.
            if (token && !token->isEmpty()) {
                // What the open session queued goes out under its own token
                // before the new business's token replaces it, as on a switch.
                (void)co_await ChangeQueueFlush::instance().sendAndCount();
                if (!alive)
                    co_return false;
                SessionManager::setAuth(*token);
                // Unlike a switch, this starts no push: a business created just now has no changes
                // waiting from an earlier session.
                if (businessId)
                    startForcedPull(QStringLiteral("Failed to trigger background sync: "));
                // Started without waiting, so the new home page opens at once and the list follows
                // when it arrives.
                fetchMemberships();
                showCreated();
                Navigator::instance().replaceAll(QString::fromLatin1(BusinessRoutes::businessHome));
                created = true;
            } else if (businessId) {
                showCreated();
                // The switch runs its own begin() and end() inside the ones of this method, so the
                // loading state stays on throughout. False leaves out the notice about kept
                // changes.
                created = co_await switchBusinessAsync(businessId, false);
            } else {
                // Neither a token nor an id: the business exists, but nothing
                // here can open it; its home on the old token would show
                // another business (or none). The memberships list it.
                co_await fetchMembershipsAsync();
                if (!alive)
                    co_return false;
                showCreated();
                Navigator::instance().replaceAll(QString::fromLatin1(MarketplaceRoutes::marketplaceHome));
                created = true;
            }
        } else if (answer.code() == QLatin1String("EMAIL_NOT_VERIFIED")) {
            // This refusal opens a dialog in place of the error notice and sets no errorMessage.
            showVerificationRequiredDialog(QStringLiteral("Email Verification Required"),
                                           QStringLiteral("You must verify your email address before creating a business."));
        } else {
            setErrorMessage(answer.messageOr(QStringLiteral("Failed to create business")));
            showError(m_errorMessage);
        }
    } catch (const std::exception &e) {
        if (!alive)
            co_return false;
        setErrorMessage(QString::fromUtf8(e.what()));
        showError(QStringLiteral("An unexpected error occurred"));
    }
    if (alive)
        end();
    co_return created;
}
