/*
 * Forwards the account screens' texts to the toast helper: the error and success calls pick a
 * preset by kind, the two plain ones keep the default colours, and only the last overrides the
 * placement.
 */
#include "account/ProfileNotices.h"

#include "ui/ToastHelper.h"

namespace ProfileNotices {

void failure(const QString &title, const QString &message)
{
    ToastHelper::showNotice(ToastHelper::Kind::Error, title, message);
}

void success(const QString &title, const QString &message)
{
    ToastHelper::showNotice(ToastHelper::Kind::Success, title, message);
}

void plain(const QString &title, const QString &message)
{
    ToastHelper::show(title, message);
}

void plainAtBottom(const QString &title, const QString &message)
{
    ToastHelper::Options options;
    options.placement = ToastHelper::Placement::Bottom;
    ToastHelper::show(title, message, options);
}

} // namespace ProfileNotices
