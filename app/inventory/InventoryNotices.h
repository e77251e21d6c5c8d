#pragma once

#include "ui/ToastHelper.h"

// The catalogue's notices float at the top of the window for three seconds,
// in the palette's colours for their kind (Plain: the neutral notice).
inline void showInventoryNotice(ToastHelper::Kind kind, const QString &title, const QString &message)
{
    ToastHelper::Options options = ToastHelper::preset(kind);
    options.placement = ToastHelper::Placement::Top;
    options.duration = std::chrono::seconds(3);
    ToastHelper::show(title, message, options);
}
