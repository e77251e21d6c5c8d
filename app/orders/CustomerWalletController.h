#pragma once

#include "api/Wallet.h"
#include "ui/Controller.h"

#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <QtQml/qqmlregistration.h>
#include <optional>

// The buyer's currency wallets and the history of the one selected: the
// marketplace home's "wallets" tab. Read-only; pulling reloads.
//
// Only the last history asked for is shown: quick taps on two cards start two
// loads, and a reply for an earlier tap is dropped, whenever it arrives.
class CustomerWalletController : public Controller
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("obtained through OrdersTabs")
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool isLoadingTransactions READ isLoadingTransactions NOTIFY isLoadingTransactionsChanged)
    Q_PROPERTY(QVariantList wallets READ walletCards NOTIFY walletsChanged)
    Q_PROPERTY(QVariantList transactions READ transactionRows NOTIFY transactionsChanged)
    Q_PROPERTY(bool hasWallets READ hasWallets NOTIFY walletsChanged)

public:
    using Controller::Controller;
    // The tab's controller, made and registered on first use.
    static CustomerWalletController *obtain();

    void init() override;

    bool isLoading() const { return m_isLoading; }
    bool isLoadingTransactions() const { return m_isLoadingTransactions; }
    const QList<Wallet> &wallets() const { return m_wallets; }
    // The wallet shown; none before the first list or when there is none.
    const std::optional<Wallet> &selectedWallet() const { return m_selectedWallet; }
    const QList<WalletTransaction> &transactions() const { return m_transactions; }
    bool hasWallets() const { return !m_wallets.isEmpty(); }

    // Cards: "title", "balanceText", "selected", "gradientStart", "gradientEnd", "index".
    QVariantList walletCards() const;
    // Rows: "description", "timeText", "reference", "amountText", "isCredit".
    QVariantList transactionRows() const;

    Q_INVOKABLE void refresh();
    Q_INVOKABLE void selectWalletAt(int index);

    QCoro::Task<> fetchWallets(bool isRefresh = false);
    QCoro::Task<> fetchTransactions(QString currency, bool showLoader = true);
    QCoro::Task<> selectWallet(Wallet wallet);

    static QString formatTransactionTime(const QString &createdAt);

Q_SIGNALS:
    void isLoadingChanged();
    void isLoadingTransactionsChanged();
    void walletsChanged();
    void transactionsChanged();

private:
    void setIsLoading(bool loading);
    void setIsLoadingTransactions(bool loading);
    void setSelectedWallet(std::optional<Wallet> wallet);

    bool m_isLoading = true;
    bool m_isLoadingTransactions = false;
    QList<Wallet> m_wallets;
    std::optional<Wallet> m_selectedWallet;
    QList<WalletTransaction> m_transactions;
    quint64 m_historyRequest = 0;
};
