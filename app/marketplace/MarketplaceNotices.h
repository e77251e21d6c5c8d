#pragma once

#include "ui/ToastHelper.h"

#include <QString>

// Where the browsing screens put their notices: the controllers' at the
// bottom of the window with the default look; the listing page's own
// refusals ("Visit Store", "Message") at the top.
namespace MarketplaceNotices {

inline void bottom(const QString &title, const QString &message)
{
    ToastHelper::Options options;
    options.placement = ToastHelper::Placement::Bottom;
    options.margins = QMarginsF(16, 16, 16, 16);
    ToastHelper::show(title, message, options);
}

inline void top(const QString &title, const QString &message)
{
    ToastHelper::show(title, message);
}

} // namespace MarketplaceNotices
