#pragma once

#include "api/Wallet.h"
#include "ui/Controller.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

class PaymentsController;

// The revenue tab's history panel: the movements of the wallet shown.
class RevenueHistoryController : public Controller
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of PaymentsController")
    // Rows (RevenueRules::transactionRow).
    Q_PROPERTY(QVariantList transactions READ transactionRows NOTIFY transactionsChanged)

public:
    explicit RevenueHistoryController(PaymentsController *tab);

    QVariantList transactionRows() const;

    // The history in this currency, or the default one ("USD") without.
    QCoro::Task<> fetchTransactions(std::optional<QString> currency = std::nullopt);

Q_SIGNALS:
    void transactionsChanged();

private:
    PaymentsController *m_tab;
    QList<WalletTransaction> m_transactions;
};
