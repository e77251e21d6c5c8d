/*
 * Shows titled toasts: failures and successes share one bottom layout with white text and differ
 * in background alone, while the plain form passes no options and takes the toast helper's
 * defaults.
 */
#include "foundation/ProfileNotices.h"

#include "foundation/Theme.h"
#include "foundation/ToastHelper.h"


namespace ProfileNotices {

namespace {

void bottom(const QString &title, const QString &message, QColor background)
{
    ToastHelper::Options options;
    options.placement = ToastHelper::Placement::Bottom;
    options.background = background;
    options.textColor = Qt::white;
    options.margins = QMarginsF(16, 16, 16, 16);
    ToastHelper::show(title, message, options);
}

} // namespace

void failure(const QString &title, const QString &message)
{
    bottom(title, message, Theme::error());
}

void success(const QString &title, const QString &message)
{
    // The value needs its leading FF, since fromRgba takes that byte as the opacity.
    bottom(title, message, QColor::fromRgba(0xFF69C87D));
}

void plain(const QString &title, const QString &message)
{
    ToastHelper::show(title, message);
}

} // namespace ProfileNotices
