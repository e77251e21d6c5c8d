#include "account/ProfileNotices.h"

#include "ui/Theme.h"
#include "ui/ToastHelper.h"

namespace ProfileNotices {

void failure(const QString &title, const QString &message)
{
    ToastHelper::showBottom(title, message, Theme::error());
}

void success(const QString &title, const QString &message)
{
    ToastHelper::showBottom(title, message, QColor::fromRgba(0xFF69C87D));
}

void plain(const QString &title, const QString &message)
{
    ToastHelper::show(title, message);
}

} // namespace ProfileNotices
