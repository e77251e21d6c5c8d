/*
 * Turns login outcomes into toasts at the bottom of the screen, white text on red or green; the
 * error form goes through the failure form, so the two share one look.
 */
#include "foundation/LoginNotices.h"

#include "foundation/ToastHelper.h"

namespace {

ToastHelper::Options bottomNotice(QRgb background)
{
    ToastHelper::Options options;
    options.placement = ToastHelper::Placement::Bottom;
    options.background = QColor::fromRgba(background);
    options.textColor = Qt::white;
    options.margins = QMarginsF(16, 16, 16, 16);
    return options;
}

// The leading FF is the alpha byte, which fromRgba keeps; 00 there would make the background
// transparent.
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
    ToastHelper::show(QStringLiteral("Success"), message, bottomNotice(kGreen));
}

void showFailure(const QString &title, const QString &message)
{
    ToastHelper::show(title, message, bottomNotice(kRedAccent));
}

} // namespace LoginNotices
