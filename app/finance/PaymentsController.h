#pragma once

#include "core/JsonWriter.h"
#include "finance/PayoutBankForm.h"
#include "ui/Controller.h"

#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

class BusinessContext;

// The business home's "billing" tab: the revenue wallet in the business
// currency with its history and payout bank, the withdrawal sheet behind the
// identity and e-mail checks, and a sales representative's payout permit PIN.
class PaymentsController : public Controller
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Obtained through FinanceTabs.payments()")
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool isSubmitting READ isSubmitting NOTIFY isSubmittingChanged)
    Q_PROPERTY(bool isSalesRep READ isSalesRep NOTIFY contextChanged)
    Q_PROPERTY(QString title READ title NOTIFY contextChanged)
    Q_PROPERTY(QVariantList wallets READ wallets NOTIFY walletChanged)
    Q_PROPERTY(QVariantMap selectedWallet READ selectedWallet NOTIFY walletChanged)
    Q_PROPERTY(qint64 balanceCents READ balanceCents NOTIFY walletChanged)
    Q_PROPERTY(QString walletCurrency READ walletCurrency NOTIFY walletChanged)
    Q_PROPERTY(QString balanceText READ balanceText NOTIFY walletChanged)
    // A sales representative's balance in the wallet's own currency.
    Q_PROPERTY(QString commissionText READ commissionText NOTIFY walletChanged)
    Q_PROPERTY(QString affiliateCode READ affiliateCode NOTIFY contextChanged)
    // History rows (RevenueRules::transactionRow).
    Q_PROPERTY(QVariantList transactions READ transactionRows NOTIFY transactionsChanged)
    Q_PROPERTY(QVariantList banks READ banks NOTIFY banksChanged)
    Q_PROPERTY(QVariantMap shownBank READ shownBank NOTIFY banksChanged)
    // "verified", "pendingModification", "pending", or "" without an account.
    Q_PROPERTY(QString shownBankState READ shownBankState NOTIFY banksChanged)
    Q_PROPERTY(QString shownBankLine READ shownBankLine NOTIFY banksChanged)
    Q_PROPERTY(QString shownBankName READ shownBankName NOTIFY banksChanged)
    Q_PROPERTY(QString shownBankRouting READ shownBankRouting NOTIFY banksChanged)
    Q_PROPERTY(QVariant shownBankId READ shownBankId NOTIFY banksChanged)
    Q_PROPERTY(QString userKycStatus READ userKycStatus NOTIFY kycChanged)
    Q_PROPERTY(QString permitPin READ permitPin NOTIFY permitChanged)
    Q_PROPERTY(int permitSecondsLeft READ permitSecondsLeft NOTIFY permitChanged)
    Q_PROPERTY(QString permitExpiry READ permitExpiry NOTIFY permitChanged)
    Q_PROPERTY(bool isGeneratingPin READ isGeneratingPin NOTIFY permitChanged)
    // The verification-required dialog: shown while the title is not empty.
    Q_PROPERTY(QString dialogTitle READ dialogTitle NOTIFY dialogChanged)
    Q_PROPERTY(QString dialogBody READ dialogBody NOTIFY dialogChanged)
    // The withdrawal sheet.
    Q_PROPERTY(QVariantList payoutBanks READ payoutBanks NOTIFY banksChanged)
    Q_PROPERTY(QString withdrawalBankId MEMBER m_withdrawalBankId NOTIFY withdrawalChanged)
    Q_PROPERTY(QString withdrawalAmountText READ withdrawalAmountText WRITE setWithdrawalAmountText NOTIFY withdrawalChanged)
    Q_PROPERTY(bool showsWithdrawalSummary READ showsWithdrawalSummary NOTIFY withdrawalChanged)
    Q_PROPERTY(QString withdrawalAmountLine READ withdrawalAmountLine NOTIFY withdrawalChanged)
    Q_PROPERTY(QString withdrawalFeeLine READ withdrawalFeeLine NOTIFY withdrawalChanged)
    Q_PROPERTY(QString withdrawalTotalLine READ withdrawalTotalLine NOTIFY withdrawalChanged)
    Q_PROPERTY(PayoutBankForm *bankForm READ bankForm CONSTANT)

public:
    static constexpr int permitLifetimeSeconds = 900;

    explicit PaymentsController(QObject *parent = nullptr);
    ~PaymentsController() override;

    static PaymentsController *obtain();

    void init() override;
    void close() override;

    bool isLoading() const { return m_isLoading; }
    bool isSubmitting() const { return m_isSubmitting; }
    bool isSalesRep() const;
    QString title() const;
    QVariantList wallets() const { return m_wallets; }
    QVariantMap selectedWallet() const { return m_selectedWallet.value_or(QVariantMap()); }
    qint64 balanceCents() const { return m_balanceCents; }
    QString walletCurrency() const { return m_walletCurrency; }
    QString balanceText() const;
    QString commissionText() const;
    QString affiliateCode() const;
    QVariantList transactionRows() const;
    QVariantList banks() const { return m_banks; }
    QVariantMap shownBank() const;
    QString shownBankState() const;
    QString shownBankLine() const;
    QString shownBankName() const;
    QString shownBankRouting() const;
    QVariant shownBankId() const { return shownBank().value(QStringLiteral("id")); }
    QString userKycStatus() const { return m_userKycStatus; }
    QString permitPin() const { return m_permitPin; }
    int permitSecondsLeft() const { return m_permitSecondsLeft; }
    QString permitExpiry() const;
    bool isGeneratingPin() const { return m_isGeneratingPin; }
    QString dialogTitle() const { return m_dialogTitle; }
    QString dialogBody() const { return m_dialogBody; }
    QVariantList payoutBanks() const;
    QString withdrawalAmountText() const { return m_withdrawalAmountText; }
    void setWithdrawalAmountText(const QString &text);
    bool showsWithdrawalSummary() const;
    QString withdrawalAmountLine() const;
    QString withdrawalFeeLine() const;
    QString withdrawalTotalLine() const;
    PayoutBankForm *bankForm() const { return m_bankForm; }

    Q_INVOKABLE void fetchData();
    // "Withdraw" on the wallet card: opens the sheet (withdrawalSheetRequested)
    // or says why not.
    Q_INVOKABLE void openWithdrawal();
    Q_INVOKABLE void submitWithdrawal();
    Q_INVOKABLE void generatePin();
    Q_INVOKABLE void copyPin();
    Q_INVOKABLE void closeDialog(bool toProfile);

    // Awaitable steps for tests and for the bank form.
    QCoro::Task<> fetchAll();
    QCoro::Task<> fetchWallets();
    QCoro::Task<> selectWallet(QVariantMap wallet);
    QCoro::Task<> fetchTransactions(std::optional<QString> currency = std::nullopt);
    QCoro::Task<> fetchWithdrawals();
    QCoro::Task<> fetchBanks(std::optional<QString> currency = std::nullopt);
    QCoro::Task<> fetchSupportedCurrencies();
    QCoro::Task<> fetchKycStatus();
    QCoro::Task<std::optional<QVariantMap>> addBank(OrderedJson body, bool modify);
    QCoro::Task<bool> verifyBank(QVariant bankAccountId, QString code);
    QCoro::Task<bool> requestWithdrawal(QString bankAccountId, qint64 amountCents);
    QCoro::Task<> generatePermitCode();
    QCoro::Task<> withdrawalFlow();

Q_SIGNALS:
    void isLoadingChanged();
    void isSubmittingChanged();
    void contextChanged();
    void walletChanged();
    void transactionsChanged();
    void banksChanged();
    void kycChanged();
    void permitChanged();
    void dialogChanged();
    void withdrawalChanged();
    void withdrawalSheetRequested();
    void withdrawalDone();

private:
    void setLoading(bool on);
    void setSubmitting(bool on);
    void setGeneratingPin(bool on);
    QString businessCurrency() const;
    void startPermitCountdown();
    QCoro::Task<> permitCountdown(quint64 run);
    QCoro::Task<> fetchFee(qint64 amountCents, QString currency);
    void showDialog(const QString &title, const QString &body);
    void onContextChanged();

    QPointer<BusinessContext> m_context;
    PayoutBankForm *m_bankForm = nullptr;
    bool m_isLoading = false;
    bool m_isSubmitting = false;
    QVariantList m_wallets;
    std::optional<QVariantMap> m_selectedWallet;
    QString m_chosenFor; // the business currency the wallet was chosen for
    qint64 m_balanceCents = 0;
    QString m_walletCurrency = QStringLiteral("USD");
    // Bumped when another wallet is chosen: replies asked for an older one
    // are dropped.
    quint64 m_walletEpoch = 0;
    QVariantList m_transactions;
    QVariantList m_withdrawals;
    QVariantList m_banks;
    QVariantList m_supportedCurrencies;
    QString m_kycStatus = QStringLiteral("UNVERIFIED");
    QString m_userKycStatus = QStringLiteral("UNVERIFIED");
    QString m_businessKycStatus = QStringLiteral("UNVERIFIED");
    QString m_permitPin;
    int m_permitSecondsLeft = 0;
    bool m_isGeneratingPin = false;
    quint64 m_permitRun = 0;
    QString m_dialogTitle;
    QString m_dialogBody;
    QString m_withdrawalBankId;
    QString m_withdrawalAmountText;
    std::optional<qint64> m_withdrawalAmount;
    // The fee of the amount it was asked for; a fee of another amount (or
    // wallet) is never used for a submit.
    std::optional<std::pair<qint64, qint64>> m_fee; // amount, fee
    bool m_calculatingFee = false;
    // The amount whose fee could not be had (refused or unsent).
    std::optional<qint64> m_feeFailedFor;
    quint64 m_feeRequest = 0;
};
