#include "account/ForgotPasswordController.h"

#include "core/Async.h"
#include "account/AuthApi.h"
#include "account/LoginNotices.h"
#include "ui/Navigator.h"

#include <QDebug>

void ForgotPasswordController::requestPasswordReset()
{
    runDetached(submit(), QStringLiteral("Password reset request failed"));
}

QCoro::Task<> ForgotPasswordController::submit()
{
    if (m_email.isEmpty()) {
        LoginNotices::showError(QStringLiteral("Please enter your email"));
        co_return;
    }
    auto alive = guard(this);
    setLoading(true);
    try {
        const QVariantMap reply = co_await AuthApi::requestPasswordReset(m_email);
        if (!alive)
            co_return;
        if (AuthApi::isSuccess(reply, 200)) {
            // The notice outlives the screen: it belongs to the root view.
            LoginNotices::showSuccess(AuthApi::messageOr(reply, QStringLiteral("Reset link sent.")));
            Navigator::instance().pop();
        } else {
            LoginNotices::showError(AuthApi::messageOr(reply, QStringLiteral("Request failed")));
        }
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("Password reset request failed: ") + QString::fromUtf8(error.what());
        if (alive)
            LoginNotices::showError(LoginNotices::connectionFailed());
    }
    if (alive)
        setLoading(false);
}

void ForgotPasswordController::back()
{
    Navigator::instance().pop();
}

void ForgotPasswordController::setLoading(bool loading)
{
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    Q_EMIT isLoadingChanged();
}
