#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>

// The user's business memberships and the moves between them: the
// marketplace's avatar menu, business switcher and carousel use it without
// including the business home's screens. The business folder's shared
// controller is registered as this at start-up (Services::find<
// BusinessMemberships>); readers cope with its absence.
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
