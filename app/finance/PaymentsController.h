#pragma once

#include "api/Wallet.h"
#include "ui/Controller.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

class BusinessContext;
class PayoutBanksController;
class PayoutPermitController;
class RevenueHistoryController;
class WithdrawalController;

Q_MOC_INCLUDE("finance/PayoutBanksController.h")
Q_MOC_INCLUDE("finance/PayoutPermitController.h")
Q_MOC_INCLUDE("finance/RevenueHistoryController.h")
Q_MOC_INCLUDE("finance/WithdrawalController.h")

// The business home's "billing" tab. It chooses the revenue wallet shown (the
// one in the business currency) and holds one part per panel, each following
// that wallet: the balance's withdrawal sheet, the payout bank, the history,
// and a sales representative's commission with its payout permit PIN.
class PaymentsController : public Controller
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Obtained through FinanceTabs.payments()")
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool isSalesRep READ isSalesRep NOTIFY contextChanged)
    Q_PROPERTY(QString title READ title NOTIFY contextChanged)
    Q_PROPERTY(qint64 balanceCents READ balanceCents NOTIFY walletChanged)
    Q_PROPERTY(QString walletCurrency READ walletCurrency NOTIFY walletChanged)
    Q_PROPERTY(QString balanceText READ balanceText NOTIFY walletChanged)
    Q_PROPERTY(WithdrawalController *withdrawal READ withdrawal CONSTANT)
    Q_PROPERTY(PayoutBanksController *banks READ banks CONSTANT)
    Q_PROPERTY(RevenueHistoryController *history READ history CONSTANT)
    Q_PROPERTY(PayoutPermitController *permit READ permit CONSTANT)

public:
    explicit PaymentsController(QObject *parent = nullptr);
    ~PaymentsController() override;

    static PaymentsController *obtain();

    void init() override;
    void close() override;

    bool isLoading() const { return m_isLoading; }
    bool isSalesRep() const;
    QString title() const;
    QString businessCurrency() const;
    QString affiliateCode() const;
    QString staffId() const;

    // The wallet shown: its balance, in its currency ("USD" when it names
    // none, or before any wallet is known).
    Money balance() const { return m_balance; }
    qint64 balanceCents() const { return m_balance.minor(); }
    QString walletCurrency() const { return m_balance.currency(); }
    QString balanceText() const { return m_balance.grouped(); }
    const std::optional<Wallet> &selectedWallet() const { return m_selectedWallet; }
    // Bumped when another wallet is chosen: a panel drops the replies it
    // asked for an older one.
    quint64 walletEpoch() const { return m_walletEpoch; }

    WithdrawalController *withdrawal() const { return m_withdrawal; }
    PayoutBanksController *banks() const { return m_banks; }
    RevenueHistoryController *history() const { return m_history; }
    PayoutPermitController *permit() const { return m_permit; }

    Q_INVOKABLE void fetchData();

    // Awaitable steps for tests and for the panels.
    QCoro::Task<> fetchAll();
    QCoro::Task<> fetchWallets();
    QCoro::Task<> selectWallet(Wallet wallet);

Q_SIGNALS:
    void isLoadingChanged();
    void contextChanged();
    void walletChanged();

private:
    void setLoading(bool on);
    void onContextChanged();

    QPointer<BusinessContext> m_context;
    WithdrawalController *m_withdrawal = nullptr;
    PayoutBanksController *m_banks = nullptr;
    RevenueHistoryController *m_history = nullptr;
    PayoutPermitController *m_permit = nullptr;
    bool m_isLoading = false;
    QList<Wallet> m_wallets;
    std::optional<Wallet> m_selectedWallet;
    QString m_chosenFor; // the business currency the wallet was chosen for
    Money m_balance{0, QStringLiteral("USD")};
    quint64 m_walletEpoch = 0;
};
