#pragma once

#include <QObject>
#include <QString>

// The open business as the business home sees it, read-only: what the other
// folders may know of it without including the business home's screens.
//
// It sits here, below the business folder that implements it, because
// readers below the feature folders need it too: SessionScope ends a
// business's controllers with the home that registered it, and the sync
// folder's list of set-aside changes reads the role. The business home
// registers its implementation in the container while it is open
// (Services::add<BusinessContext>); readers look it up with Services::find
// and cope with its absence (no business open, or a test without the
// business folder).
class BusinessContext : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString userRole READ userRole NOTIFY contextChanged)
    Q_PROPERTY(QString role READ userRole NOTIFY contextChanged)
    Q_PROPERTY(QString businessCurrency READ businessCurrency NOTIFY contextChanged)
    Q_PROPERTY(QString businessSubdomain READ businessSubdomain NOTIFY contextChanged)
    Q_PROPERTY(QString affiliateCode READ affiliateCode NOTIFY contextChanged)
    Q_PROPERTY(QString staffId READ staffId NOTIFY contextChanged)

public:
    using QObject::QObject;

    virtual QString userRole() const = 0;
    virtual QString businessCurrency() const = 0;
    virtual QString businessSubdomain() const = 0;
    virtual QString affiliateCode() const = 0;
    virtual QString staffId() const = 0;

Q_SIGNALS:
    void contextChanged();
};
