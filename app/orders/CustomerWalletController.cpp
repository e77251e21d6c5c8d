#include "orders/CustomerWalletController.h"

#include "api/PaymentsApi.h"
#include "core/Money.h"
#include "core/Observable.h"
#include "core/Services.h"
#include "sync/SyncSupport.h"
#include "ui/SessionScope.h"
#include "ui/ToastHelper.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <exception>

namespace {

const QString kStatus = QStringLiteral("status");
const QString kData = QStringLiteral("data");
const QString kCurrency = QStringLiteral("currency");

bool succeeded(const QVariantMap &reply)
{
    return reply.value(kStatus).toString() == QLatin1String("success") && reply.contains(kData)
        && !reply.value(kData).isNull();
}

std::pair<QString, QString> gradientOf(const QString &currency)
{
    if (currency == QLatin1String("USD"))
        return {QStringLiteral("#35A79C"), QStringLiteral("#2F65F6")};
    if (currency == QLatin1String("NGN"))
        return {QStringLiteral("#11998E"), QStringLiteral("#38EF7D")};
    if (currency == QLatin1String("EUR"))
        return {QStringLiteral("#1F4068"), QStringLiteral("#162447")};
    return {QStringLiteral("#8E2DE2"), QStringLiteral("#4A00E0")};
}

} // namespace

CustomerWalletController *CustomerWalletController::obtain()
{
    if (auto *registered = Services::find<CustomerWalletController>())
        return registered;
    auto *made = new CustomerWalletController;
    Services::add<CustomerWalletController>(made);
    SessionScope::endWithOwner(made, DataOwner::Account);
    made->init();
    return made;
}

void CustomerWalletController::init()
{
    launch(fetchWallets(), QStringLiteral("Loading wallets"));
}

void CustomerWalletController::setIsLoading(bool loading)
{
    assignAndNotify(this, m_isLoading, loading, &CustomerWalletController::isLoadingChanged);
}

void CustomerWalletController::setIsLoadingTransactions(bool loading)
{
    assignAndNotify(this, m_isLoadingTransactions, loading, &CustomerWalletController::isLoadingTransactionsChanged);
}

void CustomerWalletController::setSelectedWallet(const QVariantMap &wallet)
{
    m_selectedWallet = wallet;
    Q_EMIT walletsChanged();
}

QVariantList CustomerWalletController::walletCards() const
{
    QVariantList cards;
    const QVariant selectedId = m_selectedWallet.value(QStringLiteral("id"));
    for (int i = 0; i < m_wallets.size(); ++i) {
        const QVariantMap wallet = m_wallets.at(i).toMap();
        const QString currency = wallet.value(kCurrency).toString().isEmpty() ? QStringLiteral("USD")
                                                                               : wallet.value(kCurrency).toString();
        const auto [start, end] = gradientOf(currency);
        cards.append(QVariantMap{
            {QStringLiteral("index"), i},
            {QStringLiteral("title"), currency + QStringLiteral(" Wallet")},
            {QStringLiteral("balanceText"),
             Money::fromMinorValue(wallet.value(QStringLiteral("balance_cents")), currency).grouped()},
            {QStringLiteral("selected"),
             !m_selectedWallet.isEmpty() && wallet.value(QStringLiteral("id")) == selectedId},
            {QStringLiteral("gradientStart"), start},
            {QStringLiteral("gradientEnd"), end},
        });
    }
    return cards;
}

QString CustomerWalletController::formatTransactionTime(const QString &createdAt)
{
    const std::optional<QDateTime> parsed = syncutil::parseServerTime(createdAt);
    const QDateTime at = parsed ? parsed->toLocalTime() : QDateTime::currentDateTime();
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(at, QStringLiteral("MMM d, yyyy • h:mm AP"));
}

QVariantList CustomerWalletController::transactionRows() const
{
    QVariantList rows;
    for (const QVariant &entry : m_transactions) {
        const QVariantMap tx = entry.toMap();
        const bool credit = tx.value(QStringLiteral("is_credit")).toBool();
        const QString currency = tx.value(kCurrency).toString().isEmpty() ? QStringLiteral("USD")
                                                                           : tx.value(kCurrency).toString();
        const QString description = tx.value(QStringLiteral("description")).toString();
        rows.append(QVariantMap{
            {QStringLiteral("description"), description.isEmpty() ? QStringLiteral("Transaction") : description},
            {QStringLiteral("timeText"), formatTransactionTime(tx.value(QStringLiteral("created_at")).toString())},
            {QStringLiteral("reference"), tx.value(QStringLiteral("reference")).toString()},
            {QStringLiteral("amountText"),
             (credit ? QStringLiteral("+") : QStringLiteral("-"))
                 + Money::fromMinorValue(tx.value(QStringLiteral("amount")), currency).grouped()},
            {QStringLiteral("isCredit"), credit},
        });
    }
    return rows;
}

void CustomerWalletController::refresh()
{
    launch(fetchWallets(true), QStringLiteral("Refreshing wallets"));
}

void CustomerWalletController::selectWalletAt(int index)
{
    if (index < 0 || index >= m_wallets.size())
        return;
    launch(selectWallet(m_wallets.at(index).toMap()), QStringLiteral("Loading wallet history"));
}

QCoro::Task<> CustomerWalletController::fetchWallets(bool isRefresh)
{
    // The first spinner lasts until the first history is in as well; a pull
    // leaves the content in place.
    BusyScope busy;
    if (!isRefresh)
        busy = holdBusy(&CustomerWalletController::setIsLoading);
    try {
        const QVariantMap reply = (co_await guarded(PaymentsApi::getWalletList(QStringLiteral("user")))).toMap();
        if (!succeeded(reply))
            co_return;
        m_wallets = reply.value(kData).toList();
        Q_EMIT walletsChanged();
        if (m_wallets.isEmpty()) {
            setSelectedWallet({});
            co_await fetchTransactions(QString(), false);
        } else if (m_selectedWallet.isEmpty()) {
            co_await selectWallet(m_wallets.first().toMap());
        } else {
            const QString currency = m_selectedWallet.value(kCurrency).toString();
            const auto same = std::find_if(m_wallets.cbegin(), m_wallets.cend(), [&](const QVariant &wallet) {
                return wallet.toMap().value(kCurrency).toString() == currency;
            });
            if (same != m_wallets.cend()) {
                setSelectedWallet(same->toMap());
                co_await fetchTransactions(currency, false);
            } else {
                co_await selectWallet(m_wallets.first().toMap());
            }
        }
    } catch (const std::exception &) {
        ToastHelper::show(QStringLiteral("Error"), QStringLiteral("Failed to load wallets."));
    }
}

QCoro::Task<> CustomerWalletController::selectWallet(QVariantMap wallet)
{
    setSelectedWallet(wallet);
    co_await fetchTransactions(wallet.value(kCurrency).toString(), true);
}

QCoro::Task<> CustomerWalletController::fetchTransactions(QString currency, bool showLoader)
{
    const quint64 request = ++m_historyRequest;
    if (showLoader)
        setIsLoadingTransactions(true);
    try {
        const QVariantMap reply
            = (co_await guarded(PaymentsApi::getWalletTransactions(currency, QStringLiteral("user")))).toMap();
        // A later choice has been made meanwhile: its own load fills the history.
        if (request != m_historyRequest)
            co_return;
        if (succeeded(reply)) {
            m_transactions = reply.value(kData).toList();
            Q_EMIT transactionsChanged();
        }
    } catch (const std::exception &) {
        if (request == m_historyRequest)
            ToastHelper::show(QStringLiteral("Error"), QStringLiteral("Failed to load transaction history."));
    }
    if (request == m_historyRequest)
        setIsLoadingTransactions(false);
}
