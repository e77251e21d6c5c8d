#pragma once

#include <QString>

// The bottom notices of the account screens (sign-in, registration, password
// recovery): white text for 3 seconds, failures on the red accent, successes
// on green.
namespace LoginNotices {

void showError(const QString &message);
void showSuccess(const QString &message);
// A failure notice with a title of its own ("Verification Failed").
void showFailure(const QString &title, const QString &message);

// The text every account screen shows when a request could not be sent.
inline QString connectionFailed()
{
    return QStringLiteral("Failed to connect to server");
}

} // namespace LoginNotices
