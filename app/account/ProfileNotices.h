#pragma once

#include <QString>

// The bottom notices of the account screens (profile, two-factor setup,
// identity check, settings): white text at the bottom of the window, on the
// red accent for failures and on the success green for completed changes.
namespace ProfileNotices {

void failure(const QString &title, const QString &message);
void success(const QString &title, const QString &message);
// A notice in the default colours and position (copy confirmations, links).
void plain(const QString &title, const QString &message);

} // namespace ProfileNotices
