#pragma once

#include "core/Money.h"
#include "ui/Controller.h"

#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <utility>

class PaymentsController;

// The revenue wallet's balance panel: "Withdraw", the withdrawal sheet with
// its fee and total, and the checks before the request goes (the identity
// check and the e-mail, each with its verification-required dialog).
class WithdrawalController : public Controller
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of PaymentsController")
    Q_PROPERTY(QString userKycStatus READ userKycStatus NOTIFY kycChanged)
    // The verification-required dialog: shown while the title is not empty.
    Q_PROPERTY(QString dialogTitle READ dialogTitle NOTIFY dialogChanged)
    Q_PROPERTY(QString dialogBody READ dialogBody NOTIFY dialogChanged)
    Q_PROPERTY(QString withdrawalBankId MEMBER m_withdrawalBankId NOTIFY withdrawalChanged)
    Q_PROPERTY(
        QString withdrawalAmountText READ withdrawalAmountText WRITE setWithdrawalAmountText NOTIFY withdrawalChanged)
    Q_PROPERTY(bool showsWithdrawalSummary READ showsWithdrawalSummary NOTIFY withdrawalChanged)
    Q_PROPERTY(QString withdrawalAmountLine READ withdrawalAmountLine NOTIFY withdrawalChanged)
    Q_PROPERTY(QString withdrawalFeeLine READ withdrawalFeeLine NOTIFY withdrawalChanged)
    Q_PROPERTY(QString withdrawalTotalLine READ withdrawalTotalLine NOTIFY withdrawalChanged)

public:
    explicit WithdrawalController(PaymentsController *tab);

    QString userKycStatus() const { return m_userKycStatus; }
    QString dialogTitle() const { return m_dialogTitle; }
    QString dialogBody() const { return m_dialogBody; }
    QString withdrawalAmountText() const { return m_withdrawalAmountText; }
    void setWithdrawalAmountText(const QString &text);
    bool showsWithdrawalSummary() const;
    QString withdrawalAmountLine() const;
    QString withdrawalFeeLine() const;
    QString withdrawalTotalLine() const;

    // "Withdraw" on the wallet card: opens the sheet (withdrawalSheetRequested)
    // or says why not.
    Q_INVOKABLE void openWithdrawal();
    Q_INVOKABLE void submitWithdrawal();
    Q_INVOKABLE void closeDialog(bool toProfile);

    // Another wallet is shown: a sheet open on the old one's figures starts again.
    void walletChosen();

    // Awaitable steps for tests and for the tab.
    QCoro::Task<> fetchKycStatus();
    QCoro::Task<> fetchWithdrawals();
    QCoro::Task<bool> requestWithdrawal(QString bankAccountId, qint64 amountCents);
    QCoro::Task<> withdrawalFlow();

Q_SIGNALS:
    void kycChanged();
    void dialogChanged();
    void withdrawalChanged();
    void withdrawalSheetRequested();
    void withdrawalDone();

private:
    QCoro::Task<> fetchFee(qint64 amountCents, QString currency);
    void showDialog(const QString &title, const QString &body);
    QString walletCurrency() const;

    PaymentsController *m_tab;
    QVariantList m_withdrawals;
    QString m_userKycStatus = QStringLiteral("UNVERIFIED");
    QString m_businessKycStatus = QStringLiteral("UNVERIFIED");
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
