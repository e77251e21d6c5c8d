#pragma once

#include <QString>

// The bottom notices of the account screens (profile, two-factor setup,
// identity check, settings): the notice table's error and success presets at the
// bottom of the window.
namespace ProfileNotices {

void failure(const QString &title, const QString &message);
void success(const QString &title, const QString &message);
// A notice in the default colours and position (copy confirmations, links).
void plain(const QString &title, const QString &message);
// The default colours at the bottom of the window (the copied secret).
void plainAtBottom(const QString &title, const QString &message);

} // namespace ProfileNotices
