#pragma once

#include "api/BusinessApi.h"
#include "business/BusinessMemberships.h"

#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <optional>

// The user's memberships and the moves between businesses: the token
// exchange of a switch, and the creation of a business. One instance at a
// time in the container, shared by the screens alive together (the
// marketplace home, the business home, the create-business form). The
// application installs one for its whole life at start-up, so the
// marketplace's switcher lists the businesses even when no business screen
// is open; without it (a screen built on its own), an instance belongs to
// the screen whose creation made it and is forgotten when that screen goes.
class BusinessController : public BusinessMemberships
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Registered by the screens that use it")
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorMessageChanged)

public:
    // Registers the instance that lives as long as the application (also as
    // BusinessMemberships), unless one is registered already; returns it.
    static BusinessController *installShared();
    // The registered instance, or a new one belonging to `owner` and
    // registered now (also as BusinessMemberships).
    static BusinessController *acquire(QObject *owner);
    // The owner's screen has gone: forgets the instance when owner made it.
    static void release(QObject *owner);

    QVariantList memberships() const override { return m_memberships; }
    bool isLoading() const override { return m_running > 0; }
    QString errorMessage() const { return m_errorMessage; }

    // The menu's entry points; they start the flows below without waiting.
    void fetchMemberships() override;
    void switchBusiness(const QString &businessId) override;

    // Replaces the list with the backend's; never raises.
    QCoro::Task<> fetchMembershipsAsync();
    // Exchanges the token for the business (none: the personal session) and
    // opens the matching home. True on success; never raises. Queued changes
    // are sent first; `announceKept` says whether rows that could not be sent
    // are announced (not after creating a business: nothing was queued there).
    QCoro::Task<bool> switchBusinessAsync(std::optional<QString> businessId, bool announceKept = true);
    // Creates a business with its first branch and opens it. True when it was
    // created and its home (or the switch to it) followed; never raises.
    QCoro::Task<bool> createBusiness(CreateTenantRequest request);

    // The notice after a switch that left unsent changes behind.
    static QString keptChangesMessage(int unsent, int needAttention, const QString &businessName);

Q_SIGNALS:
    void errorMessageChanged();

private:
    explicit BusinessController(QObject *parent = nullptr);

    void begin();
    void end();
    void setErrorMessage(const QString &message);
    void setMemberships(const QVariantList &list);

    int m_running = 0;
    QString m_errorMessage;
    QVariantList m_memberships;
};

// Asks the sync engine for a forced pull without waiting; a failure to start
// is only logged, after `logPrefix`.
void startForcedPull(const QString &logPrefix);
// Asks the sync engine to send the signed-in session's queued changes,
// without waiting; a failure to start is only logged, after `logPrefix`.
void startQueuedPush(const QString &logPrefix);
