#include "account/LoginNotices.h"

#include "ui/ToastHelper.h"

namespace {

constexpr QRgb kRedAccent = 0xFFFF5252;
constexpr QRgb kGreen = 0xFF4CAF50;

} // namespace

namespace LoginNotices {

void showError(const QString &message)
{
    showFailure(QStringLiteral("Error"), message);
}

void showSuccess(const QString &message)
{
    ToastHelper::showBottom(QStringLiteral("Success"), message, QColor::fromRgba(kGreen));
}

void showFailure(const QString &title, const QString &message)
{
    ToastHelper::showBottom(title, message, QColor::fromRgba(kRedAccent));
}

} // namespace LoginNotices
