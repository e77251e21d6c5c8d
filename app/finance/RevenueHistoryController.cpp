/*
 * Fetches the revenue wallet's transactions and keeps them as records, which are made into display
 * rows on each read. That is why a wallet change can rewrite the amounts without a new request.
 */
#include "finance/RevenueHistoryController.h"

#include "api/PaymentsApi.h"
#include "finance/PaymentsController.h"
#include "finance/RevenueRules.h"
#include "net/SessionManager.h"

RevenueHistoryController::RevenueHistoryController(PaymentsController *tab)
    : Controller(tab)
    , m_tab(tab)
{
    // The rows are written in the shown wallet's currency.
    connect(tab, &PaymentsController::walletChanged, this, &RevenueHistoryController::transactionsChanged);
}

QVariantList RevenueHistoryController::transactionRows() const
{
    QVariantList rows;
    for (const WalletTransaction &transaction : m_transactions)
        rows.append(RevenueRules::transactionRow(transaction, m_tab->walletCurrency()));
    return rows;
}

QCoro::Task<> RevenueHistoryController::fetchTransactions(std::optional<QString> currency)
{
    // The epoch is noted before the request and compared after it.
    const quint64 epoch = m_tab->walletEpoch();
    const ApiResult<QList<WalletTransaction>> reply = co_await guarded(PaymentsApi::transactions(
        currency.value_or(QStringLiteral("USD")), WalletKind::Revenue, SessionManager::getBusinessId()));
    // A reply that belongs to an earlier epoch is dropped, and after a failure the rows already
    // shown stay.
    if (epoch != m_tab->walletEpoch() || !reply.ok())
        co_return;
    m_transactions = reply.value();
    Q_EMIT transactionsChanged();
}
