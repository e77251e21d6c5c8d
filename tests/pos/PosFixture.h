#pragma once

#include "../sync/SyncFixture.h"

#include "pos/PosScannerController.h"
#include "ui/BusinessSettingsSource.h"

#include <QSignalSpy>

// The business settings as the counter reads them, set by the test.
class FakeBusinessSettings : public BusinessSettingsSource
{
    Q_OBJECT
public:
    QString currency = QStringLiteral("NGN");
    double vat = 0;
    QString limit = QStringLiteral("100.0");

    QString defaultCurrency() const override { return currency; }
    double vatPercentage() const override { return vat; }
    QString voucherMaxUsageText() const override { return limit; }

    void setVat(double value)
    {
        vat = value;
        Q_EMIT vatPercentageChanged();
    }
    void setLimit(const QString &value)
    {
        limit = value;
        Q_EMIT voucherMaxUsageTextChanged();
    }
    void setCurrency(const QString &value)
    {
        currency = value;
        Q_EMIT defaultCurrencyChanged();
    }
};

// A signed-in cashier of "biz-1" with a real database, the settings above and
// an open counter (no sync engine registered: nothing is pushed).
struct PosFixture : SyncFixture
{
    FakeBusinessSettings settings;
    PosScannerController pos;
    QStringList notices;
    QMetaObject::Connection recording;

    PosFixture()
        : SyncFixture(false)
    {
        Services::add<BusinessSettingsSource>(&settings, {}, Services::Lifetime::Permanent);
        ToastHelper::instance().clear();
        recording = QObject::connect(&ToastHelper::instance(), &ToastHelper::posted,
                                     [this](const QString &title, const QString &message) {
                                         notices << title + QStringLiteral(" / ") + message;
                                     });
        pos.start();
    }

    ~PosFixture() { QObject::disconnect(recording); }

    LocalListing listing(const QString &id, double selling, std::optional<double> wholesale = std::nullopt,
                         std::optional<double> cost = std::nullopt, const QString &type = QStringLiteral("PRODUCT"))
    {
        LocalListing row;
        row.id = id;
        row.businessId = QStringLiteral("biz-1");
        row.itemType = type;
        row.pricingModel = QStringLiteral("FIXED");
        row.name = QStringLiteral("Item ") + id;
        row.sellingPrice = selling;
        row.wholesalePrice = wholesale;
        row.costPrice = cost;
        row.mediaUrls = QStringLiteral("[]");
        row.createdAt = QDateTime::fromSecsSinceEpoch(1700000000);
        row.updatedAt = row.createdAt;
        return row;
    }

    void store(LocalListing row) { syncAwait(db.insertOrReplace(db.listings(), row)); }

    LocalBusinessCustomer customer(const QString &id, std::optional<QString> code, qint64 balance)
    {
        LocalBusinessCustomer row;
        row.id = id;
        row.businessId = QStringLiteral("biz-1");
        row.name = QStringLiteral("Customer ") + id;
        row.voucherCode = code;
        row.voucherBalance = balance;
        row.createdAt = QDateTime::fromSecsSinceEpoch(1700000000);
        row.updatedAt = row.createdAt;
        return row;
    }

    // Runs one of the controller's flows to its end.
    template<class T>
    T run(QCoro::Task<T> task)
    {
        return syncAwait(std::move(task));
    }
    void run(QCoro::Task<> task) { syncAwait(std::move(task)); }
};
