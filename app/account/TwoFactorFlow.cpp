/*
 * Runs the switching on and off of two-factor sign-in as coroutines that alternate between
 * requests and dialogs. Setting up asks for a secret, shows it, and sends the code the user
 * enters; switching off asks for a code first and sends one request. The flag changes only after
 * the backend confirms, so a cancelled or refused flow leaves it alone. The page supplies the
 * launching, the guarded awaits and the busy flag, which is up during requests but not while a
 * dialog waits.
 */
#include "account/TwoFactorFlow.h"

#include "account/AuthApi.h"
#include "account/ProfileNotices.h"
#include "account/UserProfile.h"
#include "core/Observable.h"
#include "ui/Controller.h"

#include <stdexcept>

namespace {

// Judges by the "status" text inside the reply. A missing entry reads as an empty string and so
// counts as failure.
bool isSuccessStatus(const QVariantMap &reply)
{
    return reply.value(QStringLiteral("status")).toString() == QLatin1String("success");
}

} // namespace

// The page is kept as a plain pointer and used without a null check by toggle() and each flow, so
// it must be valid and outlive this object.
TwoFactorFlow::TwoFactorFlow(Controller *page, std::function<void(bool)> setBusy, QObject *parent)
    : QObject(parent), m_page(page), m_setBusy(std::move(setBusy))
{
}

void TwoFactorFlow::toggle(bool enable)
{
    if (enable)
        m_page->launch(setupAndVerify(), QStringLiteral("Two-factor setup failed"));
    else
        m_page->launch(disable(), QStringLiteral("Two-factor disable failed"));
}

void TwoFactorFlow::readFrom(const UserProfile &profile)
{
    // Raises before the flag is touched if the value has the wrong type, leaving the old one in
    // place.
    setEnabled(profile.is2faEnabled());
}

void TwoFactorFlow::dismissDialogs()
{
    // Both are dismissed without asking which is open.
    m_setupDialog.dismiss();
    m_disableDialog.dismiss();
}

// Every await goes through the page: this object lives as long as the page's
// controller, so a flow that resumes after the page has gone ends there.
QCoro::Task<> TwoFactorFlow::setupAndVerify()
{
    try {
        // If the request raises, leaving the try block lowers the busy flag before the notice is
        // shown.
        BusyScope busy(m_setBusy);
        const QVariantMap setup = co_await m_page->guarded(AuthApi::setup2fa());
        // Lowered before the dialog opens; otherwise the page would look busy for as long as the
        // user takes to enter the code.
        busy.release();
        // Thrown only to reach the handler below, which shows one general notice. An unreadable
        // reply has no message worth showing, unlike a readable refusal.
        if (AuthApi::isUndecodable(setup))
            throw std::runtime_error("unreadable setup reply");
        const QVariant data = setup.value(QStringLiteral("data"));
        // Success alone is not enough, since the dialog takes its secret and address from the
        // "data" map.
        if (!isSuccessStatus(setup) || data.typeId() != QMetaType::QVariantMap) {
            ProfileNotices::failure(QStringLiteral("Error"),
                                    Controller::messageOr(setup, QStringLiteral("Failed to initiate 2FA setup")));
            co_return;
        }
        const QVariantMap secret = data.toMap();
        const std::optional<QString> code = co_await m_page->guarded(m_setupDialog.exec(
            secret.value(QStringLiteral("secret")).toString(), secret.value(QStringLiteral("provisioning_uri")).toString()));
        // No code means the dialog was left without one: the flow ends without a notice and the
        // flag stays off, as only the verify step sets it.
        if (!code)
            co_return;
        // The first scope was released, so a new one raises the flag again for the second request.
        busy = BusyScope(m_setBusy);
        const QVariantMap verified = co_await m_page->guarded(AuthApi::verify2fa(*code));
        busy.release();
        if (AuthApi::isUndecodable(verified))
            throw std::runtime_error("unreadable verify reply");
        if (isSuccessStatus(verified)) {
            setEnabled(true);
            ProfileNotices::success(QStringLiteral("Success"), QStringLiteral("Two-factor authentication is now active."));
        } else {
            ProfileNotices::failure(QStringLiteral("Verification Failed"),
                                    Controller::messageOr(verified, QStringLiteral("Invalid code. Try again.")));
        }
    } catch (const std::exception &) {
        ProfileNotices::failure(QStringLiteral("Error"), QStringLiteral("Failed to set up two-factor authentication"));
    }
}

QCoro::Task<> TwoFactorFlow::disable()
{
    // Serves both as the fallback for a refusal and as the notice when the request raises.
    const QString failed = QStringLiteral("Failed to disable 2FA");
    // Asked before anything is sent, so cancelling here costs no request and leaves two-factor
    // sign-in on.
    const std::optional<QString> code = co_await m_page->guarded(m_disableDialog.exec());
    if (!code)
        co_return;
    try {
        BusyScope busy(m_setBusy);
        const QVariantMap reply = co_await m_page->guarded(AuthApi::disable2fa(*code));
        busy.release();
        if (AuthApi::isUndecodable(reply))
            throw std::runtime_error("unreadable disable reply");
        if (isSuccessStatus(reply)) {
            // Waits for the confirmed reply; a wrong code ends in the other branch with the flag
            // still on.
            setEnabled(false);
            ProfileNotices::success(QStringLiteral("Success"), QStringLiteral("Two-factor authentication has been disabled."));
        } else {
            ProfileNotices::failure(QStringLiteral("Error"), Controller::messageOr(reply, failed));
        }
    } catch (const std::exception &) {
        ProfileNotices::failure(QStringLiteral("Error"), failed);
    }
}

void TwoFactorFlow::setEnabled(bool enabled)
{
    // The signal named here is what the settings screen passes on to its own property.
    assignAndNotify(this, m_enabled, enabled, &TwoFactorFlow::is2FAEnabledChanged);
}
