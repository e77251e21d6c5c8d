/*
 * Passes the account notices on to ToastHelper; showError() is showFailure() under the fixed title
 * "Error", so both failure forms share one path.
 */
#include "account/LoginNotices.h"

#include "ui/ToastHelper.h"

namespace LoginNotices {

void showError(const QString &message)
{
    showFailure(QStringLiteral("Error"), message);
}

void showSuccess(const QString &message)
{
    ToastHelper::showNotice(ToastHelper::Kind::Success, QStringLiteral("Success"), message);
}

void showFailure(const QString &title, const QString &message)
{
    ToastHelper::showNotice(ToastHelper::Kind::Error, title, message);
}

} // namespace LoginNotices
