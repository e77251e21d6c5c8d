#pragma once

#include "PosFixture.h"

#include "ui/BusinessContext.h"

// The open business as the business home would present it.
class FakeBusinessContext : public BusinessContext
{
    Q_OBJECT
public:
    QString role = QStringLiteral("ADMIN");
    QString currency = QStringLiteral("NGN");
    QString code;

    QString userRole() const override { return role; }
    QString businessCurrency() const override { return currency; }
    QString businessSubdomain() const override { return {}; }
    QString affiliateCode() const override { return code; }
    QString staffId() const override { return {}; }

    void set(const QString &newRole, const QString &newCode)
    {
        role = newRole;
        code = newCode;
        Q_EMIT contextChanged();
    }
};

// A signed-in member of "biz-1" with a real database, the business settings
// and the business home's context; notices recorded as "Title / message".
struct SalesFixture : SyncFixture
{
    FakeBusinessSettings settings;
    FakeBusinessContext context;
    QStringList notices;
    QMetaObject::Connection recording;

    SalesFixture()
        : SyncFixture(false)
    {
        Services::add<BusinessSettingsSource>(&settings, {}, Services::Lifetime::Permanent);
        Services::add<BusinessContext>(&context, {}, Services::Lifetime::Permanent);
        ToastHelper::instance().clear();
        recording = QObject::connect(&ToastHelper::instance(), &ToastHelper::posted,
                                     [this](const QString &title, const QString &message) {
                                         notices << title + QStringLiteral(" / ") + message;
                                     });
    }

    ~SalesFixture() { QObject::disconnect(recording); }
};
