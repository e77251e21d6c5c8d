#pragma once

#include "../sync/SyncFixture.h"

#include "business/BusinessSettingsSource.h"
#include "pos/PosScannerController.h"

#include <QSignalSpy>

// The business settings, set by the test. Screens read them through
// BusinessSettingsSource; the counter reads them as stored on the device, so
// where a fixture installs `store`, each change is also stored there.
class FakeBusinessSettings : public BusinessSettingsSource
{
    Q_OBJECT
public:
    QString currency = QStringLiteral("NGN");
    double vat = 0;
    QString limit = QStringLiteral("100.0");
    bool vouchers = true;
    std::function<void()> store;

    QString defaultCurrency() const override { return currency; }
    double vatPercentage() const override { return vat; }
    QString voucherMaxUsageText() const override { return limit; }

    void setVat(double value)
    {
        vat = value;
        stored();
        Q_EMIT vatPercentageChanged();
    }
    void setLimit(const QString &value)
    {
        limit = value;
        stored();
        Q_EMIT voucherMaxUsageTextChanged();
    }
    void setCurrency(const QString &value)
    {
        currency = value;
        stored();
        Q_EMIT defaultCurrencyChanged();
    }
    void setVouchers(bool on)
    {
        vouchers = on;
        stored();
    }

private:
    void stored()
    {
        if (store)
            store();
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
        settings.store = [this] { storeSettings(); };
        storeSettings(false);
        pos.start();
        if (!QTest::qWaitFor([this] { return pos.settingsKnown(); }))
            qWarning("The counter did not read the stored settings");
    }

    // The settings as the pull or the settings screen stores them, and the
    // open counter reading them again.
    void storeSettings(bool wait = true)
    {
        BusinessSettingsCompanion row;
        row.id = QStringLiteral("biz-1");
        row.name = QStringLiteral("Biz One");
        row.subdomain = QStringLiteral("biz-one");
        row.defaultCurrency = std::optional(settings.currency);
        row.vatPercentage = std::optional(settings.vat);
        row.enableVouchers = std::optional(settings.vouchers);
        bool parsed = false;
        const double limit = settings.limit.toDouble(&parsed);
        // A limit that does not parse stands for "no cap", as the counter
        // reads it.
        row.voucherMaxUsagePercentage = std::optional(parsed ? limit : 100.0);
        // Each read of the stored settings ends with the figures redrawn.
        QSignalSpy reread(&pos, &PosScannerController::figuresChanged);
        syncAwait(db.insertOnConflictUpdate(db.businessSettings(), row));
        if (wait && !QTest::qWaitFor([&] { return !reread.isEmpty() && pos.settingsKnown(); }))
            qWarning("The counter did not read the stored settings");
    }

    // Forgets the stored settings, as on a device that never loaded them.
    void forgetSettings()
    {
        syncAwait(db.deleteWhere(db.businessSettings(), db.businessSettings().id == QStringLiteral("biz-1")));
        if (!QTest::qWaitFor([this] { return !pos.settingsKnown(); }))
            qWarning("The counter still reads settings");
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
