#pragma once

#include <QObject>
#include <QString>

// The open marketplace home's header (the account's name and avatar in its
// menu), as the account's profile updates it. The name and avatar are the
// account's, and the marketplace already includes this folder's services,
// so the account declares what it writes to and the marketplace home
// implements it. The home registers one while it is open; writers look it up
// with Services::find and skip it when no home is open.
class MarketplaceHeader : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void setUserName(const QString &name) = 0;
    virtual void setUserAvatarUrl(const QString &url) = 0;
};
