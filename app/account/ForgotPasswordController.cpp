/*
 * Asks the backend for a reset link and reports the outcome as a notice. requestPasswordReset runs
 * submit under a fixed key; submit turns down an empty address, holds the busy flag during the
 * request and leaves the screen only on success, so after a failure the user can try again with
 * the address still there.
 */
#include "account/ForgotPasswordController.h"

#include "core/Observable.h"
#include "account/AuthApi.h"
#include "account/LoginNotices.h"
#include "ui/Navigator.h"

#include <QDebug>

void ForgotPasswordController::requestPasswordReset()
{
    runOnce(QStringLiteral("requestReset"), [&] { return submit(); });
}

QCoro::Task<> ForgotPasswordController::submit()
{
    if (m_email.isEmpty()) {
        LoginNotices::showError(QStringLiteral("Please enter your email"));
        co_return;
    }
    // Taken after the check for an empty address, so that case shows no spinner.
    auto busy = holdBusy(&ForgotPasswordController::setLoading);
    try {
        const QVariantMap reply = co_await guarded(AuthApi::requestPasswordReset(m_email));
        if (AuthApi::isSuccess(reply, 200)) {
            // The notice outlives the screen: it belongs to the root view.
            LoginNotices::showSuccess(messageOr(reply, QStringLiteral("Reset link sent.")));
            Navigator::instance().pop();
        } else {
            LoginNotices::showError(messageOr(reply, QStringLiteral("Request failed")));
        }
    } catch (const std::exception &error) {
        // A request that could not be sent ends up here as an exception. The details go to the
        // debug log, and the user sees the general connection text.
        qDebug().noquote() << QStringLiteral("Password reset request failed: ") + QString::fromUtf8(error.what());
        LoginNotices::showError(LoginNotices::connectionFailed());
    }
}

void ForgotPasswordController::back()
{
    Navigator::instance().pop();
}

void ForgotPasswordController::setLoading(bool loading)
{
    assignAndNotify(this, m_isLoading, loading, &ForgotPasswordController::isLoadingChanged);
}
