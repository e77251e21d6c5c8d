#pragma once

#include "ui/ToastHelper.h"

#include <QLoggingCategory>

// The log of the business settings tab and its parts.
Q_DECLARE_LOGGING_CATEGORY(lcBusinessSettings)

// The business workspace's notices float at the top of the window for three
// seconds, in the palette's colours for their kind.
inline void showBusinessNotice(ToastHelper::Kind kind, const QString &title, const QString &message)
{
    ToastHelper::Options options = ToastHelper::preset(kind);
    options.placement = ToastHelper::Placement::Top;
    options.duration = std::chrono::seconds(3);
    ToastHelper::show(title, message, options);
}
