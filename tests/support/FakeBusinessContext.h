#pragma once

#include "ui/BusinessContext.h"

// The open business as a test sets it; changed() tells its readers.
class FakeBusinessContext : public BusinessContext
{
public:
    QString role = QStringLiteral("ADMIN");
    QString currency = QStringLiteral("USD");
    QString subdomain;
    QString affiliate;

    QString userRole() const override { return role; }
    QString businessCurrency() const override { return currency; }
    QString businessSubdomain() const override { return subdomain; }
    QString affiliateCode() const override { return affiliate; }
    QString staffId() const override { return {}; }
    void changed() { Q_EMIT contextChanged(); }
};
