#pragma once

#include "PosFixture.h"

#include "FakeBusinessContext.h"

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
        context.currency = QStringLiteral("NGN");
        Services::add<BusinessContext>(&context, {}, Services::Lifetime::Permanent);
        ToastHelper::instance().clear();
        recording = QObject::connect(&ToastHelper::instance(), &ToastHelper::posted,
                                     [this](const QString &title, const QString &message) {
                                         notices << title + QStringLiteral(" / ") + message;
                                     });
    }

    ~SalesFixture() { QObject::disconnect(recording); }

    // The signed-in member's role and affiliate code.
    void actAs(const QString &role, const QString &code)
    {
        context.role = role;
        context.affiliate = code;
        context.changed();
    }
};
