#pragma once

#include "core/Money.h"
#include "ui/Controller.h"

#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

class OtpVerificationDialog;

// The business home's "salesrep" tab: the business's sales representatives
// with their unpaid commission, and their payout, either from the business
// wallet (authorised by a code mailed to the administrator) or in cash
// (confirmed by a permit code the representative generated).
//
// Made by its view for as long as the tab is shown; start() loads the list.
class SalesRepsController : public Controller
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    // Shown cards: {"id", "name", "initial", "email", "code", "active",
    // "canPay", "amount", "amountMuted"}.
    Q_PROPERTY(QVariantList reps READ repRows NOTIFY repsChanged)
    Q_PROPERTY(QString currency READ currency NOTIFY repsChanged)
    Q_PROPERTY(QString currencyIcon READ currencyIcon NOTIFY repsChanged)
    // The "Payout Method" choice, open for one representative.
    Q_PROPERTY(bool methodDialogOpen READ methodDialogOpen NOTIFY methodDialogOpenChanged)
    Q_PROPERTY(OtpVerificationDialog *codeDialog READ codeDialog CONSTANT)

public:
    explicit SalesRepsController(QObject *parent = nullptr);

    Q_INVOKABLE void start();
    Q_INVOKABLE void stop() { shutDown(); }
    void init() override;

    // The "Pay" button: opens the method choice.
    Q_INVOKABLE void pay(const QString &staffId);
    // "Pay via Business Wallet" / "Pay Manually (Cash)"; both close the choice.
    Q_INVOKABLE void payViaWallet();
    Q_INVOKABLE void payInCash();
    Q_INVOKABLE void dismissMethodDialog();

    QCoro::Task<> fetchSalesReps();
    QCoro::Task<bool> requestPayoutOtp(QString staffId);
    QCoro::Task<bool> confirmPayout(QString staffId, QString code, QString method);

    const QVariantList &reps() const { return m_reps; }
    QVariantList repRows() const;
    QString currency() const { return m_currency; }
    QString currencyIcon() const { return Money::iconFor(m_currency); }
    bool isLoading() const { return m_isLoading; }
    bool methodDialogOpen() const { return m_methodDialogOpen; }
    OtpVerificationDialog *codeDialog() const { return m_codeDialog; }

Q_SIGNALS:
    void isLoadingChanged();
    void repsChanged();
    void methodDialogOpenChanged();
    // A payout flow step ended (tests wait on it).
    void payoutFinished(bool paid);

private:
    void initCurrency();
    void setLoading(bool loading);
    void setMethodDialogOpen(bool open);
    QCoro::Task<> walletPayout(QString staffId);
    void askForCode(const QString &staffId, const QString &title, const QString &subtitle, const QString &method);
    QCoro::Task<> confirmFlow(QString staffId, QString code, QString method);

    bool m_started = false;
    bool m_isLoading = false;
    QVariantList m_reps;
    QString m_currency;
    bool m_methodDialogOpen = false;
    QString m_payingStaffId;
    OtpVerificationDialog *m_codeDialog;
};
