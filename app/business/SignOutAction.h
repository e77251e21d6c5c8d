#pragma once

#include <QObject>

// The one sign-out of the application, shared by the marketplace's menu and
// the business home. The implementation (SignOutService, beside it; the shell
// registers it in the container at start-up) first tries to send the change queue and asks before leaving
// unsent changes behind, then keeps the tokens it needs to revoke the
// session, clears the session, opens the marketplace home at once and sends
// the logout in the background with a time-out.
class SignOutAction : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    Q_INVOKABLE virtual void signOut() = 0;
};
