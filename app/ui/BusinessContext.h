#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>

#include <QCoroTask>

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
    // Each entry is the backend's membership map ("business_id", "name",
    // "role", "is_active", ...).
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

// The dashboard figures' request. The orders folder owns the request and the
// business home shows the figures; neither includes the other, so the shell
// registers the orders folder's implementation here at start-up.
class BusinessDashboardSource : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // The decoded envelope; raises when the request cannot be sent.
    virtual QCoro::Task<QVariantMap> getDashboardStats() = 0;
};

// The view each business-home tab shows, by tab key. Every folder adds its
// own tabs from its registerRoutes, so the business home names no other
// folder's screens. A view's root item gets the business home's controller
// in a property named "controller" when it declares one.
namespace BusinessTabViews {

void add(const QString &key, const QUrl &page);
// The registered view, or an empty address when nobody registered the key.
QUrl find(const QString &key);
// Tests: forgets every registration.
void clear();

} // namespace BusinessTabViews
