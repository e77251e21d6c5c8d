#pragma once

#include "business/SignOutAction.h"

#include <QString>

#include <QCoroTask>

#include <chrono>

// The application's one sign-out (the marketplace's menu and the business
// home call it). Queued changes are sent first; when some could not be sent,
// the user is asked before they are left behind on this device. The session
// is then cleared and the marketplace home opens at once, while the logout
// goes out in the background, authorised by the tokens kept for it: a
// request that hangs never holds the user.
class SignOutService : public SignOutAction
{
    Q_OBJECT
public:
    using SignOutAction::SignOutAction;

    void signOut() override;
    QCoro::Task<> signOutAsync();

    // The backend's logout, sent with the given tokens; never raises.
    static QCoro::Task<> sendLogout(QString accessToken, QString refreshToken);

    static constexpr std::chrono::seconds logoutTimeout{10};

private:
    bool m_running = false;
};
