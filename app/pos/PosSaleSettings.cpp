/*
 * Copies the business's stored settings into the cart and the voucher rules, and keeps the
 * branches with the selected one. start() loads both, then reads the settings again when their
 * table or the session's token changes; branches are read again only through loadLocations(). A
 * settings read that succeeds ends with loaded(), even when no value changed. A failed read is
 * logged and signals nothing.
 */
#include "pos/PosSaleSettings.h"

#include "business/BusinessSettingsSource.h"
#include "core/Services.h"
#include "net/SessionManager.h"
#include "pos/PosCart.h"
#include "pos/PosParts.h"
#include "storage/AppDatabase.h"
#include "ui/Controller.h"

#include <QDebug>

#include <stdexcept>

PosSaleSettings::PosSaleSettings(Controller *page, PosCart &cart)
    : QObject(page)
    , m_page(page)
    , m_cart(cart)
{}

void PosSaleSettings::start()
{
    m_page->launch(loadLocations(), QStringLiteral("Load locations error"));
    // Defaults standing in for settings that never arrived would tax and
    // discount the sale wrongly, and the backend would refuse it long after
    // the customer left.
    BusinessSettingsSource::obtain();
    if (auto *db = Services::find<AppDatabase>()) {
        connect(db, &AppDatabase::tablesChanged, this, [this](const QStringList &tables) {
            // Changes to other tables are ignored, and a closed page launches no further reads.
            if (tables.contains(QStringLiteral("business_settings")) && !m_page->isClosed())
                m_page->launch(loadStored(), QStringLiteral("Load settings error"));
        });
    }
    // A switch of business brings another business's settings.
    connect(&SessionManager::notifier(), &SessionNotifier::accessTokenChanged, this, [this] {
        if (!m_page->isClosed())
            m_page->launch(loadStored(), QStringLiteral("Load settings error"));
    });
    // The first read comes after the connections, so settings stored in between are not missed.
    m_page->launch(loadStored(), QStringLiteral("Load settings error"));
}

QCoro::Task<> PosSaleSettings::loadStored()
{
    try {
        AppDatabase *db = PosParts::database();
        const auto &t = db->businessSettings();
        const auto row =
            co_await m_page->guarded(db->getFirst(t.select().where(t.id == SessionManager::getBusinessId())));
        // Settings count as stored once the voucher rules came with them: a
        // row written before they were kept says nothing about vouchers.
        const bool known = row && row->enableVouchers && row->voucherMaxUsagePercentage;
        const QString currency = known && row->defaultCurrency && !row->defaultCurrency->isEmpty()
            ? *row->defaultCurrency
            : QStringLiteral("NGN");
        // Compared before the cart is written, since the old currency is gone afterwards. The
        // signal waits until the VAT rate is set as well, so its listeners see both new values.
        const bool otherCurrency = currency != m_cart.currency();
        m_cart.setCurrency(currency);
        m_voucherRules.limitText = known ? QString::number(*row->voucherMaxUsagePercentage) : QStringLiteral("0");
        m_voucherRules.enabled = known && *row->enableVouchers;
        const bool knownFlipped = m_voucherRules.known != known;
        m_voucherRules.known = known;
        if (knownFlipped)
            Q_EMIT knownChanged();
        // A known row without a VAT percentage means a rate of 0, not unknown settings.
        const double vatRate = known ? row->vatPercentage.value_or(0.0) : 0.0;
        const bool vatChanged = m_cart.vatRate() != vatRate;
        m_cart.setVatRate(vatRate);
        if (vatChanged)
            Q_EMIT vatRateChanged();
        if (otherCurrency)
            Q_EMIT currencyChanged();
        Q_EMIT loaded();
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("Load settings error: ") + QString::fromUtf8(e.what());
    }
}

QString PosSaleSettings::message() const
{
    return m_voucherRules.known ? QString() : QStringLiteral("Connect once to load this business's settings");
}

// ---- branches ----

QCoro::Task<> PosSaleSettings::loadLocations()
{
    try {
        AppDatabase *db = PosParts::database();
        const auto &t = db->locations();
        const QList<LocalLocation> rows =
            co_await m_page->guarded(db->get(t.ofBusiness(SessionManager::getBusinessId())));
        m_branches = rows;
        Q_EMIT branchesChanged();
        // The first branch is only a default for when none is selected; a later load keeps the
        // choice already made.
        if (!m_branch && !m_branches.isEmpty()) {
            m_branch = m_branches.constFirst();
            Q_EMIT selectedBranchChanged();
        }
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("Load locations error: ") + QString::fromUtf8(e.what());
    }
}

QVariantList PosSaleSettings::branchList() const
{
    QVariantList list;
    for (const LocalLocation &branch : m_branches)
        list.append(QVariantMap{{QStringLiteral("value"), branch.id}, {QStringLiteral("name"), branch.name}});
    return list;
}

void PosSaleSettings::selectBranch(const QString &branchId)
{
    for (const LocalLocation &branch : m_branches) {
        if (branch.id == branchId) {
            // Choosing the selected branch again is silent, and an id not in the list leaves the
            // selection as it is.
            if (!m_branch || m_branch->id != branchId) {
                m_branch = branch;
                Q_EMIT selectedBranchChanged();
            }
            return;
        }
    }
}
