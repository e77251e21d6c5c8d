#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>

// What the other folders may know of the open business, and ask of the
// user's memberships, without including the business home's screens.
//
// The business home registers its implementations in the container
// (Services::put<BusinessContext>, Services::put<BusinessMemberships>);
// readers look them up with Services::find and cope with their absence
// (no business open, or a test without the business folder).

// The open business as the business home sees it. Read-only.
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

// The user's business memberships and the moves between them: the
// marketplace's avatar menu, business switcher and carousel use it.
class BusinessMemberships : public QObject
{
    Q_OBJECT
    // Each entry is the backend's membership map ("business_id",
    // "business_name", "role", "is_active", ...).
    Q_PROPERTY(QVariantList memberships READ memberships NOTIFY membershipsChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)

public:
    using QObject::QObject;

    virtual QVariantList memberships() const = 0;
    virtual bool isLoading() const = 0;

    // Reloads the list; failures end in a notice of the implementation's own.
    Q_INVOKABLE virtual void fetchMemberships() = 0;
    // Opens the business with this id; an empty id goes back to the user's
    // personal (marketplace) session. Runs the whole switch, notices and
    // navigation included.
    Q_INVOKABLE virtual void switchBusiness(const QString &businessId) = 0;

Q_SIGNALS:
    void membershipsChanged();
    void isLoadingChanged();
};
