#pragma once

#include <QObject>
#include <QString>

// The open marketplace home's header (name and avatar in its menu), as the
// account screens may update it without including the marketplace. The home
// registers one while it is open; writers look it up with Services::find and
// skip it when no home is open.
class MarketplaceHeader : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void setUserName(const QString &name) = 0;
    virtual void setUserAvatarUrl(const QString &url) = 0;
};
